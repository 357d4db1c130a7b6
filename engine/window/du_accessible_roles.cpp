// Roles, accessible names, values and states, event ids of controls and their parts, and the win
// events they report.
#include "window/du_accessible.h"

#include "window/du_control_factory.h"
#include "window/du_notify.h"
#include "window/du_oleacc.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "window/du_window.h"
#include "window/du_window_host.h"
#include "skin/du_xml.h"

#include <oleacc.h>

#include <climits>
#include <cwctype>
#include <functional>
#include <map>
#include <unordered_map>
#include <string>
#include <utility>

namespace {

// ---- Roles ----

std::wstring Lower(LPCWSTR text)
{
    std::wstring lower = text ? text : L"";
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    return lower;
}

// The same in a kept buffer, for the lookups on every event: nothing is allocated.
const std::wstring& LowerKept(LPCWSTR text)
{
    static std::wstring lower;
    lower.assign(text ? text : L"");
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    return lower;
}

// Filled by the families' registration functions (the engine's own ones register before any
// other role is registered or looked up, so that a later registration of their tags wins).
std::unordered_map<std::wstring, duAccessibleRole>& RoleTable()
{
    static std::unordered_map<std::wstring, duAccessibleRole> table;
    return table;
}

// ---- What is kept per control: its event id and a role the application gave it ----

using Part = std::pair<duPlugin*, int>;
LONG g_lastId = 0;
std::map<Part, LONG> g_idOf;
std::map<LONG, Part> g_partOf;
std::map<duPlugin*, LONG> g_roleOf;
std::map<duPlugin*, size_t> g_reportedValue;  // a hash of the value last reported changed

// The window host of a live control, or null.
duWindowHost* LiveHost(duPlugin* plugin)
{
    if (!IsValidPlugin(plugin))
        return nullptr;
    duWindowHost* host = plugin->GetHost();
    return host && !host->IsTornDown() ? host : nullptr;
}

// NotifyWinEvent for a control or one of its parts; nothing while it is not live in an attached
// window.
void Notify(duPlugin* plugin, DWORD event, int part = DU_ACC_SELF)
{
    if (!::IsWinEventHookInstalled(event) || !LiveHost(plugin))
        return;
    ::NotifyWinEvent(event, plugin->GetHwnd(), OBJID_CLIENT, duAccessiblePartId(plugin, part));
}

// A value change of the control, unless its value is the one reported last (a control may tell
// its window twice about one change).
void NotifyValueChange(duPlugin* plugin)
{
    std::wstring value;
    if (!duAccessibleValue(plugin, &value)) {
        LPCWSTR text = plugin->GetText();  // a refused value still changes, and is still compared
        value = text ? text : L"";
    }
    const size_t hash = std::hash<std::wstring>()(value);
    auto reported = g_reportedValue.find(plugin);
    if (reported != g_reportedValue.end() && reported->second == hash)
        return;
    g_reportedValue[plugin] = hash;
    Notify(plugin, EVENT_OBJECT_VALUECHANGE);
}

// An accessibility attribute of the control's skin element; empty when the skin gives none or
// its description is gone with a released skin.
std::wstring SkinAttribute(duPlugin* plugin, const char* name)
{
    duWindowHost* host = LiveHost(plugin);
    const TiXmlElement* element = host && host->GetWindowManager() ? plugin->GetElement() : nullptr;
    return element ? duXmlAttribute(element, name) : std::wstring();
}

// The skin gives the control a non-empty accessibility attribute. Asked on every show and hide of
// a layout: only an attribute that is there is converted.
bool HasSkinAttribute(duPlugin* plugin, const char* name)
{
    duWindowHost* host = LiveHost(plugin);
    const TiXmlElement* element = host && host->GetWindowManager() ? plugin->GetElement() : nullptr;
    return duXmlHasAttribute(element, name) && !duXmlAttribute(element, name).empty();
}

// The text of the control the acclabel attribute names, in the same window; empty without one.
std::wstring LabelText(duPlugin* plugin)
{
    const std::wstring label = SkinAttribute(plugin, "acclabel");
    duPlugin* labelControl = label.empty() ? nullptr : GetPluginByName(plugin->GetHwnd(), label.c_str());
    if (!IsValidPlugin(labelControl) || labelControl == plugin)
        return std::wstring();
    LPCWSTR text = labelControl->GetText();
    return text ? text : L"";
}

// A row of a list whose rows are its child controls: any child but its scroll bars.
bool IsRow(duPlugin* plugin)
{
    duPlugin* parent = plugin->GetParent();
    return IsValidPlugin(parent) && duGetAccessibleRole(parent).rowRole != 0 &&
           duGetAccessibleRole(plugin).role != ROLE_SYSTEM_SCROLLBAR;
}

// The percentage a text ends its last number with ("...42%" gives "42%"), or empty.
std::wstring PercentageOf(const std::wstring& text)
{
    const size_t percent = text.rfind(L'%');
    if (percent == std::wstring::npos || percent == 0)
        return std::wstring();
    size_t first = percent;
    while (first > 0 && std::iswdigit(text[first - 1]))
        --first;
    return first == percent ? std::wstring() : text.substr(first, percent - first + 1);
}

// What a notification the control sends its window means to assistive technology; the selection
// of an item is reported as that item's.
const struct {
    UINT code;
    DWORD event;
    bool ofCurrentItem;
} kNotificationEvents[] = {
    {DUM_EDITCHANGE, EVENT_OBJECT_VALUECHANGE, false},
    {DUM_SLIDERCHANGED, EVENT_OBJECT_VALUECHANGE, false},
    {DUM_LBSELCHANGED, EVENT_OBJECT_SELECTION, true},
    {DUM_TREEITEMCLICK, EVENT_OBJECT_SELECTION, true},
};

}  // namespace

// ---- Roles ----

int duRegisterAccessibleRole(LPCWSTR tag, const duAccessibleRole& role)
{
    if (!tag || !*tag)
        return 0;
    duEnsureEngineControls();
    RoleTable()[Lower(tag)] = role;
    return 1;
}

const duAccessibleRole& duGetAccessibleRole(duPlugin* plugin)
{
    static const duAccessibleRole unknown;
    if (!plugin)
        return unknown;
    duEnsureEngineControls();
    const auto& table = RoleTable();
    auto found = table.find(LowerKept(plugin->GetType()));
    return found == table.end() ? unknown : found->second;
}

LONG duAccessibleRoleOf(duPlugin* plugin)
{
    auto given = g_roleOf.find(plugin);
    if (given != g_roleOf.end())
        return given->second;
    if (IsValidPlugin(plugin) && IsRow(plugin))
        return duGetAccessibleRole(plugin->GetParent()).rowRole;
    return duGetAccessibleRole(plugin).role;
}

int duSetAccessibleRole(duPlugin* plugin, LONG role)
{
    if (!IsValidPlugin(plugin))
        return 0;
    g_roleOf[plugin] = role;
    return 1;
}

std::wstring duAccessibleName(duPlugin* plugin)
{
    if (!IsValidPlugin(plugin))
        return std::wstring();
    if (std::wstring given = SkinAttribute(plugin, "accname"); !given.empty())
        return given;
    if (std::wstring label = LabelText(plugin); !label.empty())
        return label;
    const duAccessibleRole& record = duGetAccessibleRole(plugin);
    if (record.contentName)
        return record.contentName(plugin);
    if (LPCWSTR text = plugin->GetText(); !record.textIsValue && text && *text)
        return text;
    if (LPCWSTR tooltip = record.tooltip ? record.tooltip(plugin) : nullptr; tooltip && *tooltip)
        return tooltip;
    // No skin name ever: "close_btn" means nothing to a person.
    return IsRow(plugin) ? duAccessibleRowName(plugin) : std::wstring();
}

std::wstring duAccessibleRowName(duPlugin* row)
{
    std::wstring name;
    for (duPlugin* child = IsValidPlugin(row) ? row->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
        if (!IsValidPlugin(child) || !child->IsVisible())
            continue;
        std::wstring part = duAccessibleName(child);
        if (part.empty())
            part = duAccessibleRowName(child);
        if (!part.empty())
            name += (name.empty() ? L"" : L", ") + part;
    }
    return name;
}

bool duAccessibleValue(duPlugin* plugin, std::wstring* value)
{
    value->clear();
    if (!IsValidPlugin(plugin) || (duAccessibleState(plugin) & STATE_SYSTEM_PROTECTED))
        return false;
    const duAccessibleRole& record = duGetAccessibleRole(plugin);
    if (record.value)
        return record.value(plugin, value);
    if (record.textIsValue) {
        LPCWSTR text = plugin->GetText();
        *value = text ? text : L"";
        return true;
    }
    if (duAccessibleRoleOf(plugin) == ROLE_SYSTEM_PROGRESSBAR) {
        // A text shown as a progress bar: its percentage, once it shows one.
        LPCWSTR text = plugin->GetText();
        *value = PercentageOf(text ? text : L"");
        return !value->empty();
    }
    return false;
}

LONG duAccessibleState(duPlugin* plugin)
{
    if (!IsValidPlugin(plugin))
        return 0;
    const duAccessibleRole& record = duGetAccessibleRole(plugin);
    duWindowHost* host = plugin->GetHost();
    const HWND hwnd = plugin->GetHwnd();
    LONG states = 0;
    if (!plugin->IsShown() || !::IsWindowVisible(hwnd))
        states |= STATE_SYSTEM_INVISIBLE;
    if (plugin->IsDisable()) {
        states |= STATE_SYSTEM_UNAVAILABLE;
    } else if (record.focusable) {
        states |= STATE_SYSTEM_FOCUSABLE;
        if (host && host->Input().Focus() == plugin && ::GetFocus() == hwnd)
            states |= STATE_SYSTEM_FOCUSED;
    }
    if (host && host->Input().Hot() == plugin)
        states |= STATE_SYSTEM_HOTTRACKED;
    const bool checked = (plugin->GetState() & 0xFF00) != 0;
    if (record.check == duAccessibleCheck::Checked && checked)
        states |= STATE_SYSTEM_CHECKED;
    if (record.check == duAccessibleCheck::Selected)
        states |= STATE_SYSTEM_SELECTABLE | (checked ? STATE_SYSTEM_SELECTED : 0);
    const LONG role = duAccessibleRoleOf(plugin);
    if (role == ROLE_SYSTEM_STATICTEXT || role == ROLE_SYSTEM_PROGRESSBAR)
        states |= STATE_SYSTEM_READONLY;
    if (record.states)
        states |= record.states(plugin);
    if (IsRow(plugin)) {
        duPlugin* list = plugin->GetParent();
        if (const auto rowStates = duGetAccessibleRole(list).rowStates)
            states |= rowStates(list, plugin);
    }
    return states;
}

bool duAccessibleExposed(duPlugin* plugin)
{
    if (!IsValidPlugin(plugin))
        return false;
    duWindowHost* host = plugin->GetHost();
    if ((host && plugin == host->GetRoot()) || g_roleOf.count(plugin) || IsRow(plugin))
        return true;
    if (!duGetAccessibleRole(plugin).arranges)
        return true;
    LPCWSTR text = plugin->GetText();
    return (text && *text) || HasSkinAttribute(plugin, "accname") || HasSkinAttribute(plugin, "acclabel");
}

std::wstring duAccessibleRoleText(LONG role)
{
    using RoleText = decltype(&::GetRoleTextW);
    static const auto roleText = duOleaccFunction<RoleText>("GetRoleTextW");
    wchar_t text[128] = {};
    if (roleText && roleText(static_cast<DWORD>(role), text, 128) > 0)
        return text;
    return L"role " + std::to_wstring(role);
}

LONG duAccessibleId(duPlugin* plugin)
{
    return duAccessiblePartId(plugin, DU_ACC_SELF);
}

LONG duAccessiblePartId(duPlugin* plugin, int part)
{
    duWindowHost* host = LiveHost(plugin);
    if (!host)
        return CHILDID_SELF;
    if (plugin == host->GetRoot() && part == DU_ACC_SELF)
        return CHILDID_SELF;
    const Part key(plugin, part);
    auto found = g_idOf.find(key);
    if (found != g_idOf.end())
        return found->second;
    const LONG id = -(++g_lastId);
    g_idOf[key] = id;
    g_partOf[id] = key;
    return id;
}

void duAccessibleForget(duPlugin* plugin)
{
    g_roleOf.erase(plugin);
    g_reportedValue.erase(plugin);
    auto first = g_idOf.lower_bound(Part(plugin, INT_MIN));
    auto last = first;
    for (; last != g_idOf.end() && last->first.first == plugin; ++last)
        g_partOf.erase(last->second);
    g_idOf.erase(first, last);
}

duPlugin* duAccessibleControlOf(LONG id)
{
    int part = DU_ACC_SELF;
    duPlugin* plugin = duAccessiblePartOf(id, &part);
    return part == DU_ACC_SELF ? plugin : nullptr;
}

duPlugin* duAccessiblePartOf(LONG id, int* part)
{
    auto found = g_partOf.find(id);
    if (found == g_partOf.end() || !IsValidPlugin(found->second.first))
        return nullptr;
    *part = found->second.second;
    return found->second.first;
}

// ---- Events ----

void duAccessibleEvent(duPlugin* plugin, DWORD event)
{
    // Nothing to tell when no client listens (asked of the system; some answer yes always).
    if (!::IsWinEventHookInstalled(event))
        return;
    if (!LiveHost(plugin))
        return;
    if (duAccessibleExposed(plugin)) {
        Notify(plugin, event);
        return;
    }
    // A layout left out of the tree: its children appear or go with it.
    if (event != EVENT_OBJECT_SHOW && event != EVENT_OBJECT_HIDE)
        return;
    for (duPlugin* child = plugin->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (IsValidPlugin(child) && child->IsVisible())
            duAccessibleEvent(child, event);
    }
}

void duAccessibleValueChanged(duPlugin* plugin)
{
    if (LiveHost(plugin))
        NotifyValueChange(plugin);
}

void duAccessibleItemEvent(duPlugin* plugin, int index, DWORD event)
{
    if (index >= 0)
        Notify(plugin, event, index);
}

void duAccessibleCheckChanged(duPlugin* plugin)
{
    if (!IsValidPlugin(plugin))
        return;
    const duAccessibleCheck check = duGetAccessibleRole(plugin).check;
    if (check == duAccessibleCheck::None)
        return;
    Notify(plugin, EVENT_OBJECT_STATECHANGE);
}

void duAccessibleSelectedChanged(duPlugin* plugin, bool selected)
{
    Notify(plugin, EVENT_OBJECT_STATECHANGE);
    // The one it became: its list's selection moved there.
    if (selected && IsValidPlugin(plugin))
        Notify(plugin, EVENT_OBJECT_SELECTION);
}

void duAccessibleTextChanged(duPlugin* plugin)
{
    if (!IsValidPlugin(plugin))
        return;
    if (duGetAccessibleRole(plugin).textIsValue) {
        NotifyValueChange(plugin);
        return;
    }
    Notify(plugin, EVENT_OBJECT_NAMECHANGE);
    if (IsValidPlugin(plugin) && duAccessibleRoleOf(plugin) == ROLE_SYSTEM_PROGRESSBAR)
        NotifyValueChange(plugin);
}

void duAccessibleNotified(duPlugin* plugin, UINT code)
{
    if (!IsValidPlugin(plugin))
        return;
    for (const auto& row : kNotificationEvents) {
        if (row.code != code)
            continue;
        if (!row.ofCurrentItem) {
            NotifyValueChange(plugin);
            return;
        }
        const duAccessibleItems* items = duGetAccessibleRole(plugin).items;
        if (items && items->current)
            duAccessibleItemEvent(plugin, items->current(plugin), row.event);
        return;
    }
}

void duAccessibleFocusChanged(duWindowHost* host)
{
    if (!host || host->IsTornDown() || ::GetFocus() != host->GetHwnd())
        return;
    duPlugin* focus = host->Input().Focus();
    if (IsValidPlugin(focus) && focus != host->GetRoot())
        Notify(focus, EVENT_OBJECT_FOCUS);
}

void duAccessibleAlert(HWND hwnd)
{
    duWindowHost* host = duGetWindowHost(hwnd);
    if (host && !host->IsTornDown())
        ::NotifyWinEvent(EVENT_SYSTEM_ALERT, hwnd, OBJID_CLIENT, CHILDID_SELF);
}
