// Control services: timers, capture, message hooks, focus, tooltips, show/hide, delete, clone.
#include "window/du_services.h"

#include "window/du_accessible.h"
#include "window/du_control_factory.h"
#include "window/du_notify.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "core/du_trace.h"
#include "core/du_values.h"
#include "window/du_window.h"
#include "window/du_window_host.h"
#include "skin/du_xml.h"

#include <commctrl.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

// The host of a live control's window, or null.
duWindowHost* HostOf(duPlugin* plugin)
{
    // A dead control and a window being torn down both give null, so every service below does
    // nothing for them.
    if (!IsValidPlugin(plugin))
        return nullptr;
    duWindowHost* host = plugin->GetHost();
    return host && !host->IsTornDown() ? host : nullptr;
}

// Breadth first; the list is its own queue, as a row shown by every scroll asks for its subtree.
std::vector<duPlugin*> Subtree(duPlugin* top)
{
    // The vector grows while it is read by index, not by iterator, since push_back may reallocate.
    // Order is top first, then level by level: top with children A and B, where A has a child C,
    // gives top, A, B, C.
    std::vector<duPlugin*> plugins{top};
    for (size_t next = 0; next < plugins.size(); ++next) {
        for (duPlugin* child = plugins[next]->GetFirstChild(); child; child = child->GetNextSibling())
            plugins.push_back(child);
    }
    return plugins;
}

// A destroyed control's timers go with it: a later control allocated at the same address must
// not receive them.
void KillTimersOf(duWindowHost* host, duPlugin* plugin)
{
    // The registry hands back every id it held for the control, and each is killed on the host
    // window.
    for (UINT id : host->Registries().RemoveTimersOf(plugin))
        ::KillTimer(host->GetHwnd(), id);
}

// The 44-byte tool record (with lParam) that every common-controls version accepts.
const UINT kToolInfoSize = 44;
// The record passed is always the full structure, so a cbSize of 44 never describes more memory
// than it holds.
static_assert(sizeof(TTTOOLINFOW) >= kToolInfoSize, "tool record");

bool UsesTrackingTool(HWND hwnd)
{
    // A child-styled window whose parent is the desktop gets a tracked tooltip at the cursor;
    // every other window gets a tool over its client area.
    return (::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) && ::GetParent(hwnd) == ::GetDesktopWindow();
}

}  // namespace

void ShowPlugin(duPlugin* plugin, BOOL show)
{
    // Normalised so that any nonzero `show`, such as 2, compares equal to a visible state of TRUE.
    const BOOL value = show ? TRUE : FALSE;
    duWindowHost* host = HostOf(plugin);
    // When the state already matches, nothing is notified again.
    if (!host || (plugin->IsVisible() ? TRUE : FALSE) == value)
        return;
    duRoutingScope scope;
    plugin->SetVisible(value);
    // The whole subtree is walked: each hosted native window follows its member's IsShown, not
    // `value`.
    for (duPlugin* member : Subtree(plugin)) {
        HWND hosted = member->GetHostedWindow();
        if ((duEqualsNoCase(member->GetType(), L"hwndobj") || duEqualsNoCase(member->GetType(), L"flash")) && hosted &&
            ::IsWindow(hosted))
            ::ShowWindow(hosted, member->IsShown() ? SW_SHOW : SW_HIDE);
    }
    duPlugin* parent = plugin->GetParent();
    if (IsValidPlugin(parent))
        parent->OnChildShow(plugin, value);
    // Checked again because the parent's OnChildShow may have destroyed the control.
    if (IsValidPlugin(plugin))
        NotifyHost(plugin, DUM_SHOWCONTROL, value, 0);
    // A handler or the notification may have torn the window down.
    if (host->IsTornDown())
        return;

    // The point passed is one pixel above and left of the control's rectangle, outside it.
    auto leave = [](duPlugin* control) {
        RECT rect;
        control->GetRect(&rect);
        control->OnMouseLeave(POINT{rect.left - 1, rect.top - 1});
    };
    // Focus, hot and capture controls that are no longer shown are dropped. The teardown checks
    // between steps are there because the leave handlers may destroy the window.
    duPlugin* focus = host->Input().Focus();
    if (IsValidPlugin(focus) && !focus->IsShown()) {
        focus->SetFocus(FALSE);
        leave(focus);
        host->Input().SetFocus(nullptr);
    }
    duPlugin* hot = host->Input().Hot();
    if (!host->IsTornDown() && IsValidPlugin(hot) && !hot->IsShown()) {
        leave(hot);
        host->Input().SetHot(nullptr);
    }
    duPlugin* capture = host->Input().Capture();
    if (!host->IsTornDown() && IsValidPlugin(capture) && !capture->IsShown()) {
        // The system capture is released only when this window holds it.
        if (::GetCapture() == host->GetHwnd())
            ::ReleaseCapture();
        host->Input().SetCapture(nullptr);
    }
}

int SetPluginTimer(duPlugin* plugin, UINT id, UINT elapse)
{
    duWindowHost* host = HostOf(plugin);
    // The system timer is set on the host window with the raw id, so all of the window's controls
    // share one id space; the registry maps each id back to its control. If the registry refuses,
    // 0 is returned before any timer is set.
    if (!host || !host->Registries().AddTimer(id, plugin))
        return 0;
    ::SetTimer(host->GetHwnd(), id, elapse, nullptr);
    return 1;
}

int KillPluginTimer(duPlugin* plugin, UINT id)
{
    duWindowHost* host = HostOf(plugin);
    if (!host)
        return 0;
    // Only an id the registry knew is killed on the window.
    if (!host->Registries().RemoveTimer(id))
        return 0;
    ::KillTimer(host->GetHwnd(), id);
    return 1;
}

duPlugin* SetPluginCapture(duPlugin* plugin)
{
    duWindowHost* host = HostOf(plugin);
    if (!host)
        return nullptr;
    duRoutingScope scope;
    ::SetCapture(host->GetHwnd());
    // System capture is taken first. The previous control is then told which control replaces it,
    // and the new one is stored unless that handler tore the window down. The previous control is
    // returned.
    duPlugin* previous = host->Input().Capture();
    if (IsValidPlugin(previous))
        previous->OnCaptureChanged(plugin);
    if (!host->IsTornDown())
        host->Input().SetCapture(plugin);
    return previous;
}

int ReleasePluginCapture(duPlugin* plugin)
{
    duWindowHost* host = HostOf(plugin);
    if (!host)
        return 0;
    duRoutingScope scope;
    // Cleared first: releasing the system capture sends WM_CAPTURECHANGED and mouse messages.
    host->Input().SetCapture(nullptr);
    ::ReleaseCapture();
    if (IsValidPlugin(plugin))
        plugin->OnCaptureChanged(nullptr);
    return 1;
}

duPlugin* GetCapturePlugin(duPlugin* plugin)
{
    duWindowHost* host = HostOf(plugin);
    // The argument only selects the window.
    return host ? host->Input().Capture() : nullptr;
}

int RegisterMessageHook(duPlugin* plugin)
{
    duWindowHost* host = HostOf(plugin);
    return host && host->Registries().AddHook(plugin) ? 1 : 0;
}

int UnregisterMessageHook(duPlugin* plugin)
{
    duWindowHost* host = HostOf(plugin);
    return host ? host->Registries().RemoveHook(plugin) : 0;
}

void DeletePlugin(duPlugin* plugin)
{
    duWindowHost* host = HostOf(plugin);
    // The root cannot be deleted.
    if (!host || plugin == host->GetRoot())
        return;
    duRoutingScope scope;
    const std::vector<duPlugin*> subtree = Subtree(plugin);
    // Every parent hears of each member's deletion, top first, before anything is unlinked.
    for (duPlugin* member : subtree) {
        duPlugin* parent = member->GetParent();
        if (IsValidPlugin(parent) && IsValidPlugin(member))
            parent->OnChildDelete(member);
    }
    // A handler may have deleted the subtree (or the window) already.
    if (!IsValidPlugin(plugin) || host->IsTornDown())
        return;
    // Only the top is unlinked; its descendants stay attached below it.
    plugin->Unlink();
    // Each member is cleared from focus, hot and capture and removed from the z-order, names,
    // hooks and timers before it is destroyed, so nothing routed later reaches a freed control.
    for (duPlugin* member : subtree) {
        if (!IsValidPlugin(member))
            continue;
        if (host->Input().Focus() == member)
            host->Input().SetFocus(nullptr);
        if (host->Input().Hot() == member)
            host->Input().SetHot(nullptr);
        if (host->Input().Capture() == member) {
            host->Input().SetCapture(nullptr);
            if (::GetCapture() == host->GetHwnd())
                ::ReleaseCapture();
            member->OnCaptureChanged(nullptr);
        }
        if (host->GetZorderList())
            host->GetZorderList()->Remove(member);
        host->Registries().RemoveName(member->GetName(), member);
        host->Registries().RemoveHook(member);
        KillTimersOf(host, member);
        duDestroyPlugin(member);
    }
}

duPlugin* ClonePlugin(duPlugin* templ, duPlugin* newParent, duWindowHost* host, int index)
{
    // The template's element lives in its skin's description: a window whose skin was released
    // has none left to read.
    if (!IsValidPlugin(templ) || !IsValidPlugin(newParent) || !host || host->IsTornDown() || !host->GetZorderList() ||
        !host->GetWindowManager())
        return nullptr;
    // A template without an element cannot be cloned.
    const TiXmlElement* element = templ->GetElement();
    if (!element)
        return nullptr;
    // The control type comes from the element's tag.
    duPlugin* copy = duCreateControl(duXmlTag(element).c_str());
    if (!copy)
        return nullptr;
    duRoutingScope scope;
    // The copy gets its parent before Load but joins the parent's children only after every
    // OnCreate has run. A failed load destroys the copy.
    copy->SetParent(newParent);
    if (!copy->Load(element, host)) {
        copy->Destroy();
        return nullptr;
    }
    const std::vector<duPlugin*> subtree = Subtree(copy);
    for (duPlugin* member : subtree) {
        wchar_t name[DU_NAME_CAPACITY + 16];
        // Each name gets the index appended, so "row" with index 3 becomes "row3"; the 16 extra
        // characters make room for the digits. A repeated name is only traced, and the member
        // stays in the z-order.
        std::swprintf(name, DU_NAME_CAPACITY + 16, L"%ls%d", member->GetName(), index);
        member->SetName(name);
        host->GetZorderList()->Insert(member);
        if (!host->Registries().AddName(member->GetName(), member))
            DuTrace(L"error: [%ls] is repeated\n", member->GetName());
    }
    // OnCreate runs in a second pass, once every member of the copy is named and registered.
    for (duPlugin* member : subtree) {
        if (IsValidPlugin(member))
            member->OnCreate();
    }
    // OnCreate handlers may have destroyed the copy or the new parent.
    if (!IsValidPlugin(copy) || !IsValidPlugin(newParent))
        return nullptr;
    newParent->PrependChild(copy);
    return copy;
}

void SetFocusPlugin(duWindowHost* host, duPlugin* plugin)
{
    // Disabled controls and the current focus are ignored.
    if (!host || host->IsTornDown() || !IsValidPlugin(plugin) || plugin->IsDisable() || plugin == host->Input().Focus())
        return;
    duRoutingScope scope;
    // The old control loses focus first: its flag is cleared, DUM_KILLFOCUS is sent, then
    // OnKillFocus is called with the new control, then it is redrawn. Liveness is checked after
    // each step because a notification may destroy it.
    duPlugin* old = host->Input().Focus();
    if (IsValidPlugin(old)) {
        old->SetFocus(FALSE);
        NotifyHost(old, DUM_KILLFOCUS, 0, 0);
        if (IsValidPlugin(old)) {
            old->OnKillFocus(IsValidPlugin(plugin) ? plugin : nullptr);
            Redraw(old, TRUE);
        }
    }
    if (host->IsTornDown())
        return;
    if (IsValidPlugin(plugin)) {
        plugin->SetFocus(TRUE);
        NotifyHost(plugin, DUM_SETFOCUS, 0, 0);
        if (IsValidPlugin(plugin)) {
            plugin->OnSetFocus(IsValidPlugin(old) ? old : nullptr);
            Redraw(plugin, TRUE);
        }
    }
    if (host->IsTornDown())
        return;
    // If the control died in the handlers, focus falls to the root.
    host->Input().SetFocus(IsValidPlugin(plugin) ? plugin : host->GetRoot());
    // Assistive technology is told only after the stored focus has changed.
    duAccessibleFocusChanged(host);
}

void ShowTooltip(duWindowHost* host, LPCWSTR text)
{
    if (!host || host->IsTornDown() || !text || !*text || !host->EnsureTooltipWindow())
        return;
    // lpszText takes a writable pointer, so the text is copied.
    std::wstring copy(text);
    TTTOOLINFOW tool = {};
    tool.cbSize = kToolInfoSize;
    tool.hwnd = host->GetHwnd();
    tool.lpszText = &copy[0];
    // The tracked tool uses id 0 and sits in screen coordinates 15 pixels right of and below the
    // cursor: a cursor at (100,200) puts the tip at (115,215).
    if (UsesTrackingTool(host->GetHwnd())) {
        tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
        tool.uId = 0;
        ::SendMessageW(host->GetTooltipWindow(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        POINT cursor = {};
        ::GetCursorPos(&cursor);
        ::SendMessageW(host->GetTooltipWindow(), TTM_TRACKPOSITION, 0, MAKELPARAM(cursor.x + 15, cursor.y + 15));
        ::SendMessageW(host->GetTooltipWindow(), TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    // Otherwise tool id 1 covers the client area and pops up at once.
    tool.uFlags = 0;
    tool.uId = 1;
    ::GetClientRect(host->GetHwnd(), &tool.rect);
    ::SendMessageW(host->GetTooltipWindow(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(host->GetTooltipWindow(), TTM_POPUP, 0, 0);
}

void HideTooltip(duWindowHost* host)
{
    if (!host || host->IsTornDown() || !host->GetTooltipWindow())
        return;
    TTTOOLINFOW tool = {};
    tool.cbSize = kToolInfoSize;
    tool.hwnd = host->GetHwnd();
    // The same test chooses the id, so the tool removed is the one ShowTooltip added.
    if (UsesTrackingTool(host->GetHwnd())) {
        tool.uId = 0;
        ::SendMessageW(host->GetTooltipWindow(), TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
        ::SendMessageW(host->GetTooltipWindow(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    tool.uId = 1;
    ::SendMessageW(host->GetTooltipWindow(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}
