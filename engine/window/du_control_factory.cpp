// The control factory's table and the one place that registers the engine's own families.
#include "window/du_control_factory.h"

#include "window/du_plugin.h"

#include <map>
#include <string>

namespace {

// onSkinChange may be null; duGetSkinChangeHandler hands it back as stored.
struct Entry {
    duControlCreator creator;
    duSkinChangeHandler onSkinChange;
};

using Table = std::map<std::wstring, Entry>;

// Tags are ASCII words compared in any case.
std::wstring Key(LPCWSTR tag)
{
    // Only A to Z are folded, so "Button" and "BUTTON" share the key "button" while other
    // characters must match exactly; the tag must not be null.
    std::wstring key(tag);
    for (wchar_t& c : key) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return key;
}

Table& RawTable()
{
    static Table table;
    return table;
}

// The engine's families are registered before the first use of the table.
Table& FactoryTable()
{
    // The flag is set before the registration runs, so that a registration made during it, which
    // reaches this table again, does not start it a second time.
    static bool registered = false;
    if (!registered) {
        registered = true;
        duRegisterEngineControls();
    }
    return RawTable();
}

}  // namespace

void duRegisterEngineControls()
{
    duRegisterWindowControls();
    duRegisterLayoutControls();
    duRegisterButtonControls();
}

int duRegisterControl(LPCWSTR tag, duControlCreator creator, duSkinChangeHandler onSkinChange)
{
    if (!tag || !*tag || !creator)
        return 0;
    // Registering a tag again replaces its creator and handler.
    FactoryTable()[Key(tag)] = Entry{creator, onSkinChange};
    return 1;
}

int duUnregisterControl(LPCWSTR tag)
{
    // An empty tag is accepted and simply finds nothing, giving 0.
    if (!tag)
        return 0;
    return FactoryTable().erase(Key(tag)) ? 1 : 0;
}

duPlugin* duCreateControl(LPCWSTR tag)
{
    if (!tag || !*tag)
        return nullptr;
    const Table& table = FactoryTable();
    auto found = table.find(Key(tag));
    if (found == table.end())
        return nullptr;
    // Each call makes a new control; it gets its type information before it is returned.
    duPlugin* plugin = found->second.creator();
    duAssignTypeInfo(plugin);
    return plugin;
}

duSkinChangeHandler duGetSkinChangeHandler(LPCWSTR tag)
{
    if (!tag || !*tag)
        return nullptr;
    const Table& table = FactoryTable();
    auto found = table.find(Key(tag));
    return found == table.end() ? nullptr : found->second.onSkinChange;
}

std::vector<std::wstring> duRegisteredControlTags()
{
    std::vector<std::wstring> tags;
    // Tags come in the map's order, sorted lowercase keys, not in registration order.
    for (const auto& entry : FactoryTable())
        tags.push_back(entry.first);
    return tags;
}
