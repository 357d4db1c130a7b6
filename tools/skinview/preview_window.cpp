// Preview windows of skinview.
#include "preview_window.h"

#include "console_text.h"
#include "window/du_notify.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "window/du_routing.h"
#include "script/du_script.h"
#include "window/du_window.h"
#include "window/du_window_host.h"
#include "window/du_window_manager.h"

#include <algorithm>

// The class RegisterPreviewClass registers and CreatePreviewWindow creates windows of.
const wchar_t kPreviewWindowClass[] = L"skinview";

namespace {

// A window property whose presence turns on event printing for one preview window.
// CreatePreviewWindow sets it, and it is removed at WM_NCDESTROY.
const wchar_t kReportEvents[] = L"skinview.events";

// The events every mouse movement sends: too many to print.
bool IsMovementEvent(INT_PTR code)
{
    return code == DUM_MOUSEIN || code == DUM_MOUSELEAVE || code == DUM_MOUSEHOVER;
}

bool ScriptHasHandler(duWindowHost* host, const std::wstring& handler)
{
    // True only when the manager has a script host and that host defines a function of exactly
    // this name.
    duWindowManager* manager = host->GetWindowManager();
    duScriptHost* script = manager ? manager->GetScriptHost() : nullptr;
    return script && script->HasFunction(handler.c_str());
}

void ReportEvent(HWND hwnd, duPlugin* plugin, const DuNotify* notify)
{
    // Builds the handler name as <window>_<control>_<event>: window "main", control "ok" and an
    // event named "click" give main_ok_click. Nothing is printed for a missing host root, an
    // invalid plugin, an unknown or unnamed event code, or mouse movement.
    duWindowHost* host = duGetWindowHost(hwnd);
    duWindow* root = host ? host->GetRoot() : nullptr;
    const duEventInfo* event = notify ? duGetEventInfo(static_cast<UINT>(notify->code)) : nullptr;
    if (!root || !IsValidPlugin(plugin) || !event || !*event->name || IsMovementEvent(notify->code))
        return;
    const std::wstring handler = std::wstring(root->GetName()) + L"_" + plugin->GetName() + L"_" + event->name;
    PrintLine(L"event " + handler + (ScriptHasHandler(host, handler) ? L"" : L" (no handler in the script)"));
}

LRESULT CALLBACK PreviewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Engine notifications are answered here with 0 and never reach DefWindowProcW, whether or not
    // they are printed.
    if (message == WM_DIRECTUI_NOTIFY) {
        if (::GetPropW(hwnd, kReportEvents))
            ReportEvent(hwnd, reinterpret_cast<duPlugin*>(wParam), reinterpret_cast<const DuNotify*>(lParam));
        return 0;
    }
    // WM_NCDESTROY is the last message a window receives, so the property goes just before the
    // handle does.
    if (message == WM_NCDESTROY)
        ::RemovePropW(hwnd, kReportEvents);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterPreviewClass()
{
    static bool registered = false;
    // A failed registration leaves registered false, so the next call tries again.
    if (registered)
        return;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &PreviewWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kPreviewWindowClass;
    registered = ::RegisterClassExW(&windowClass) != 0;
}

void Pump()
{
    MSG message;
    // Dispatches only messages already queued for this thread and returns as soon as the queue is
    // empty; it never waits.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

bool MissingControl(HWND hwnd, const std::wstring& control, std::wstring* error)
{
    *error = L"window " + PreviewWindowName(hwnd) + L" has no control named " + control;
    return false;
}

}  // namespace

HWND CreatePreviewWindow(duWindowManager* manager, const std::wstring& name, bool reportEvents)
{
    RegisterPreviewClass();
    // The window is a 100×100 popup without WS_VISIBLE, so it is not shown. The property is set
    // before attaching, so reporting is on from the first notification.
    HWND hwnd = ::CreateWindowExW(0, kPreviewWindowClass, name.c_str(), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    if (!hwnd)
        return nullptr;
    if (reportEvents)
        ::SetPropW(hwnd, kReportEvents, reinterpret_cast<HANDLE>(1));
    if (!AttachSkinWindow(manager, hwnd, name.c_str())) {
        ::DestroyWindow(hwnd);
        return nullptr;
    }
    return hwnd;
}

std::wstring PreviewWindowName(HWND hwnd)
{
    wchar_t title[256] = {};
    ::GetWindowTextW(hwnd, title, 256);
    return title;
}

void ResizePreviewWindow(HWND hwnd, int width, int height)
{
    ::SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ApplyControlChange(HWND hwnd, const ControlChange& change, std::wstring* error)
{
    duPlugin* plugin = GetPluginByName(hwnd, change.control.c_str());
    if (!plugin)
        return MissingControl(hwnd, change.control, error);
    // Text sets the control's text. Any other kind shows or hides it: Show means visible and
    // everything else hidden. Either way the control is redrawn.
    if (change.kind == ControlChange::Text)
        plugin->SetText(change.text.c_str());
    else
        plugin->SetVisible(change.kind == ControlChange::Show ? TRUE : FALSE);
    Redraw(plugin, FALSE);
    return true;
}

bool MouseOnControl(HWND hwnd, const std::wstring& control, bool press, std::wstring* error)
{
    duPlugin* plugin = GetPluginByName(hwnd, control.c_str());
    if (!plugin)
        return MissingControl(hwnd, control, error);
    // Aims at the centre of the visible rectangle: (10,20)-(50,40) gives (30,30). Hit-testing that
    // point must find the control itself, so a covered control is reported rather than clicking
    // what covers it.
    const RECT visible = plugin->GetVisibleRect();
    if (!plugin->IsShown() || ::IsRectEmpty(&visible)) {
        *error = L"control " + control + L" is not shown in window " + PreviewWindowName(hwnd);
        return false;
    }
    POINT pt = {(visible.left + visible.right) / 2, (visible.top + visible.bottom) / 2};
    duPlugin* hit = duHitTest(duGetWindowHost(hwnd), pt);
    if (hit != plugin) {
        *error = L"control " + control + L" is covered at " + std::to_wstring(pt.x) + L"," + std::to_wstring(pt.y) +
                 L" by " + (hit ? hit->GetName() : L"nothing");
        return false;
    }
    // Routed directly: the user's pointer stays where it is and the window needs no place on screen.
    duRouteMouseAt(hwnd, pt, press);
    return true;
}

void MoveCursorTo(POINT screen)
{
    ::SetCursorPos(screen.x + (screen.x > 0 ? -1 : 1), screen.y);
    ::SetCursorPos(screen.x, screen.y);
}

void SettlePreviewWindow(HWND hwnd, DWORD ms, DWORD limitMs)
{
    // Pumps messages until at least ms have passed and the host has no timers left, or until
    // limitMs in any case. Between rounds it waits up to 10 ms for input. The unsigned subtraction
    // keeps elapsed right when the tick count wraps.
    const DWORD start = ::GetTickCount();
    for (;;) {
        Pump();
        const DWORD elapsed = ::GetTickCount() - start;
        duWindowHost* host = duGetWindowHost(hwnd);
        const bool busy = host && !host->Registries().Timers().empty();
        if (elapsed >= limitMs || (elapsed >= ms && !busy))
            return;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}
