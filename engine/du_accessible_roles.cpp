// Roles, accessible names and event ids of controls, and the win events they report.
#include "du_accessible.h"

#include "du_button.h"
#include "du_check_box.h"
#include "du_oleacc.h"
#include "du_plugin.h"
#include "du_plugin_registry.h"
#include "du_radio.h"
#include "du_tab_button.h"
#include "du_window.h"
#include "du_window_host.h"

#include <oleacc.h>

#include <cwctype>
#include <map>
#include <string>

namespace {

// ---- Roles ----

std::wstring Lower(LPCWSTR text)
{
    // Copies the text and lower-cases it one character at a time with towlower, so a null text
    // becomes an empty string. Role tags are matched in any case: "Button" and "BUTTON" both find
    // the "button" record.
    std::wstring lower = text ? text : L"";
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    return lower;
}

// Gives the tooltip of a control of type Control. A control of another type gets null, and its
// accessible name then falls back to the control's name.
template <typename Control>
LPCWSTR TooltipOf(duPlugin* plugin)
{
    auto* control = dynamic_cast<Control*>(plugin);
    return control ? control->GetTooltip() : nullptr;
}

std::map<std::wstring, duAccessibleRole>& RoleTable()
{
    // Built on the first call only, by a function-local static. Later duRegisterAccessibleRole
    // calls add to or replace entries in this same map. Keys must be lower-case because every
    // lookup goes through Lower.
    static std::map<std::wstring, duAccessibleRole> table = [] {
        using Check = duAccessibleCheck;
        std::map<std::wstring, duAccessibleRole> roles;
        // Fields are positional: role, action, checkedAction, focusable, check, tooltip. typesTab
        // keeps its default of false for all of these tags.
        roles[L"duwindow"] = {ROLE_SYSTEM_WINDOW, nullptr, nullptr, false, Check::None, nullptr};
        roles[L"layout"] = {ROLE_SYSTEM_GROUPING, nullptr, nullptr, false, Check::None, nullptr};
        roles[L"gridlayout"] = {ROLE_SYSTEM_GROUPING, nullptr, nullptr, false, Check::None, nullptr};
        roles[L"button"] = {ROLE_SYSTEM_PUSHBUTTON, L"press", nullptr, true, Check::None, &TooltipOf<duButton>};
        // A checkbox offers "check" while unchecked and "uncheck" while checked. A radio has no
        // checkedAction, so it keeps offering "check".
        roles[L"checkbox"] = {ROLE_SYSTEM_CHECKBUTTON, L"check", L"uncheck", true, Check::Checked,
                              &TooltipOf<duCheckBox>};
        roles[L"radio"] = {ROLE_SYSTEM_RADIOBUTTON, L"check", nullptr, true, Check::Checked, &TooltipOf<duRadio>};
        roles[L"tabbutton"] = {ROLE_SYSTEM_PAGETAB, L"select", nullptr, true, Check::Selected,
                               &TooltipOf<duTabButton>};
        roles[L"static"] = {ROLE_SYSTEM_STATICTEXT, nullptr, nullptr, false, Check::None, nullptr};
        return roles;
    }();
    return table;
}

// ---- What is kept per control: its event id and a role the application gave it ----

LONG g_lastId = 0;
// g_idOf and g_controlOf map in opposite directions. duAccessibleId and duAccessibleForget keep
// them in step. g_lastId only grows, so ids are not reused within the process.
std::map<duPlugin*, LONG> g_idOf;
std::map<LONG, duPlugin*> g_controlOf;
std::map<duPlugin*, LONG> g_roleOf;

// The window host of a live control, or null.
duWindowHost* LiveHost(duPlugin* plugin)
{
    // Validity is checked before GetHost, so a destroyed control is never dereferenced. A host
    // that is torn down counts as no host.
    if (!IsValidPlugin(plugin))
        return nullptr;
    duWindowHost* host = plugin->GetHost();
    return host && !host->tornDown ? host : nullptr;
}

// NotifyWinEvent for a control; nothing while it is not live in an attached window.
void Notify(duPlugin* plugin, DWORD event)
{
    // The id is computed only after the control is known to be live, because duAccessibleId would
    // otherwise answer CHILDID_SELF.
    if (!LiveHost(plugin))
        return;
    ::NotifyWinEvent(event, plugin->GetHwnd(), OBJID_CLIENT, duAccessibleId(plugin));
}

}  // namespace

// ---- Roles ----

int duRegisterAccessibleRole(LPCWSTR tag, const duAccessibleRole& role)
{
    // A non-empty tag always succeeds and overwrites any record already registered under the same
    // lower-cased key.
    if (!tag || !*tag)
        return 0;
    RoleTable()[Lower(tag)] = role;
    return 1;
}

const duAccessibleRole& duGetAccessibleRole(duPlugin* plugin)
{
    // A default-constructed record: ROLE_SYSTEM_CLIENT (10), no action, not focusable, no check
    // state, no tooltip.
    static const duAccessibleRole unknown;
    if (!plugin)
        return unknown;
    const auto& table = RoleTable();
    auto found = table.find(Lower(plugin->GetType()));
    return found == table.end() ? unknown : found->second;
}

LONG duAccessibleRoleOf(duPlugin* plugin)
{
    // A role set by the application wins over the tag's record, including for tags that have no
    // record.
    auto given = g_roleOf.find(plugin);
    return given != g_roleOf.end() ? given->second : duGetAccessibleRole(plugin).role;
}

int duSetAccessibleRole(duPlugin* plugin, LONG role)
{
    if (!IsValidPlugin(plugin))
        return 0;
    // A second call for the same control overwrites the first. The entry stays until
    // duAccessibleForget.
    g_roleOf[plugin] = role;
    return 1;
}

std::wstring duAccessibleName(duPlugin* plugin)
{
    if (!plugin)
        return std::wstring();
    // The name is the first non-empty value of: the text, then the tooltip supplied by the role
    // record, then the control name.
    if (LPCWSTR text = plugin->GetText(); text && *text)
        return text;
    const duAccessibleRole& record = duGetAccessibleRole(plugin);
    if (LPCWSTR tooltip = record.tooltip ? record.tooltip(plugin) : nullptr; tooltip && *tooltip)
        return tooltip;
    return plugin->GetName();
}

std::wstring duAccessibleRoleText(LONG role)
{
    using RoleText = decltype(&::GetRoleTextW);
    // Resolved once. When the oleacc function is not available, every call falls back to "role N",
    // for example "role 43".
    static const auto roleText = duOleaccFunction<RoleText>("GetRoleTextW");
    wchar_t text[128] = {};
    if (roleText && roleText(static_cast<DWORD>(role), text, 128) > 0)
        return text;
    return L"role " + std::to_wstring(role);
}

LONG duAccessibleId(duPlugin* plugin)
{
    duWindowHost* host = LiveHost(plugin);
    if (!host)
        return CHILDID_SELF;
    // The root control and controls that are not live both answer CHILDID_SELF, so they never get
    // an entry in the maps.
    if (plugin == host->GetRoot())
        return CHILDID_SELF;
    auto found = g_idOf.find(plugin);
    if (found != g_idOf.end())
        return found->second;
    // The first control to ask gets -1 and the next gets -2. An id stays fixed for the control's
    // lifetime.
    const LONG id = -(++g_lastId);
    g_idOf[plugin] = id;
    g_controlOf[id] = plugin;
    return id;
}

void duAccessibleForget(duPlugin* plugin)
{
    // The application-given role is erased even when the control never received an event id.
    g_roleOf.erase(plugin);
    auto found = g_idOf.find(plugin);
    if (found == g_idOf.end())
        return;
    g_controlOf.erase(found->second);
    g_idOf.erase(found);
}

duPlugin* duAccessibleControlOf(LONG id)
{
    auto found = g_controlOf.find(id);
    // An id that is still mapped to a control which is no longer valid resolves to null.
    return found != g_controlOf.end() && IsValidPlugin(found->second) ? found->second : nullptr;
}

// ---- Events ----

void duAccessibleEvent(duPlugin* plugin, DWORD event)
{
    Notify(plugin, event);
}

void duAccessibleCheckChanged(duPlugin* plugin)
{
    // Only roles that show a checked or selected state report a state change; a plain button
    // reports nothing.
    if (IsValidPlugin(plugin) && duGetAccessibleRole(plugin).check != duAccessibleCheck::None)
        Notify(plugin, EVENT_OBJECT_STATECHANGE);
}

void duAccessibleTextChanged(duPlugin* plugin)
{
    Notify(plugin, EVENT_OBJECT_NAMECHANGE);
    // The value change uses duAccessibleRoleOf, so a text control that the application turned into
    // a progress bar also reports its percentage.
    if (IsValidPlugin(plugin) && duAccessibleRoleOf(plugin) == ROLE_SYSTEM_PROGRESSBAR)
        Notify(plugin, EVENT_OBJECT_VALUECHANGE);
}

void duAccessibleFocusChanged(duWindowHost* host)
{
    // Focus events are sent only while this window really holds the keyboard focus.
    if (!host || host->tornDown || ::GetFocus() != host->hwnd)
        return;
    duPlugin* focus = host->focusPlugin;
    // The root is skipped because its id would be CHILDID_SELF, which names the window's client
    // object rather than a focused control.
    if (IsValidPlugin(focus) && focus != host->GetRoot())
        Notify(focus, EVENT_OBJECT_FOCUS);
}

void duAccessibleAlert(HWND hwnd)
{
    duWindowHost* host = duGetWindowHost(hwnd);
    if (host && !host->tornDown)
        ::NotifyWinEvent(EVENT_SYSTEM_ALERT, hwnd, OBJID_CLIENT, CHILDID_SELF);
}
