// Input routing: the engine's window procedure for attached windows.
#include "paint/du_dpi.h"
#include "window/du_routing.h"

#include "window/du_accessible.h"
#include "window/du_keyboard.h"
#include "window/du_notify.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "window/du_services.h"
#include "core/du_trace.h"
#include "window/du_window.h"
#include "window/du_window_host.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <exception>
#include <set>
#include <vector>

namespace {

using PointHandler = void (STDMETHODCALLTYPE duPlugin::*)(POINT);

// Includes WM_MOUSEWHEEL, whose point is in screen coordinates, but not WM_MOUSEHOVER or
// WM_MOUSELEAVE, which skip tracking, hot changes and the tooltip.
bool IsClientMouseMessage(UINT message)
{
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

POINT PointOf(LPARAM lParam)
{
    // The macros sign-extend, so a point left of or above the client area, as in a captured drag,
    // comes out negative rather than near 65535.
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// Live and taking input.
bool Accepts(duPlugin* plugin)
{
    return IsValidPlugin(plugin) && !plugin->IsDisable();
}

// The handler, then (if the control survived it) the notification, when there is one.
void CallAndNotify(duWindowHost* host, duPlugin* plugin, PointHandler handler, UINT code, POINT pt, bool withPoint = true)
{
    // The handler may destroy the control or tear down the host, so both are checked again before
    // notifying; withPoint false sends 0, 0.
    if (!Accepts(plugin))
        return;
    (plugin->*handler)(pt);
    if (code && IsValidPlugin(plugin) && !host->IsTornDown())
        NotifyHost(plugin, code, withPoint ? pt.x : 0, withPoint ? pt.y : 0);
}

void TakeFocus(HWND hwnd)
{
    // Menu windows never take the keyboard focus.
    wchar_t name[32] = {};
    ::GetClassNameW(hwnd, name, 32);
    if (std::wcscmp(name, L"dulibMenuClass") != 0)
        ::SetFocus(hwnd);
}

void FocusToHot(duWindowHost* host)
{
    duPlugin* hot = host->Input().Hot();
    // Read after the press handler ran: if it changed the hot control, the new one gets the focus;
    // the root never takes it this way.
    if (!host->IsTornDown() && hot != host->Input().Focus() && hot != host->GetRoot())
        SetFocusPlugin(host, hot);
}

// Mouse buttons and hover, routed to the hot control (or the capture control while captured).
struct ButtonRoute {
    UINT message;
    PointHandler handler;
    UINT code;  // 0: no notification
    // Whether a press first takes the window's keyboard focus and afterwards hands control focus
    // to the hot control.
    bool takesFocus;
};

// WM_MOUSEMOVE has code 0, so the switch's default branch skips it; every client mouse message
// already reaches the hot control as a move.
const ButtonRoute kButtonRoutes[] = {
    {WM_MOUSEMOVE, &duPlugin::OnMouseMove, 0, false},
    {WM_LBUTTONDOWN, &duPlugin::OnMouseLDown, DUM_MOUSELDOWN, true},
    {WM_LBUTTONUP, &duPlugin::OnMouseLUp, DUM_MOUSELUP, false},
    {WM_LBUTTONDBLCLK, &duPlugin::OnMouseDbClick, DUM_MOUSEDBCLICK, true},
    {WM_RBUTTONDOWN, &duPlugin::OnMouseRDown, DUM_MOUSERDOWN, true},
    {WM_RBUTTONUP, &duPlugin::OnMouseRUp, DUM_MOUSERUP, false},
    {WM_MOUSEHOVER, &duPlugin::OnMouseHover, DUM_MOUSEHOVER, false},
};

const ButtonRoute* FindButtonRoute(UINT message)
{
    for (const ButtonRoute& route : kButtonRoutes) {
        if (route.message == message)
            return &route;
    }
    return nullptr;
}

// Set while duRouteMouseAt routes its messages.
int g_untrackedMouse = 0;

void TrackMouse(HWND hwnd)
{
    // A nonzero count means duRouteMouseAt sent these for a point the cursor may not be at, so no
    // hover or leave is armed.
    if (g_untrackedMouse)
        return;
    // One WM_MOUSEHOVER after 200 ms of rest and one WM_MOUSELEAVE; each request lapses once it
    // fires, so every mouse message renews it.
    TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, hwnd, 200};
    ::TrackMouseEvent(&track);
}

void RelayToTooltip(duWindowHost* host, UINT message, WPARAM wParam, LPARAM lParam, POINT pt)
{
    if (!host->GetTooltipWindow())
        return;
    MSG msg = {host->GetHwnd(), message, wParam, lParam, 0, pt};
    ::SendMessageW(host->GetTooltipWindow(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void ChangeHot(duWindowHost* host, POINT pt)
{
    duPlugin* hit = duHitTest(host, pt);
    // No hit, as when there is no z-order list, keeps the current hot control.
    if (!hit || hit == host->Input().Hot())
        return;
    duPlugin* old = host->Input().Hot();
    // The hit is hot before any handler runs, so a handler that hides or deletes it clears it.
    host->Input().SetHot(hit);
    if (Accepts(old)) {
        old->OnMouseLeave(pt);
        if (IsValidPlugin(old) && !host->IsTornDown())
            NotifyHost(old, DUM_MOUSELEAVE, 0, 0);
    }
    // The old control's leave runs before the new control's in; if that leave tore the host down,
    // the new control hears nothing.
    if (host->IsTornDown())
        return;
    if (Accepts(hit)) {
        hit->OnMouseIn(pt);
        if (IsValidPlugin(hit) && !host->IsTornDown())
            NotifyHost(hit, DUM_MOUSEIN, pt.x, pt.y);
    }
}

void RouteCaptured(duWindowHost* host, UINT message, POINT pt)
{
    const ButtonRoute* route = FindButtonRoute(message);
    // While captured only the capture control hears moves and buttons, and presses do not move
    // focus; hover is not a client mouse message and goes to the switch, which checks capture
    // itself.
    if (route && message != WM_MOUSEHOVER)
        CallAndNotify(host, host->Input().Capture(), route->handler, route->code, pt, route->code != 0);
}

void SetSizingCursor(LPCWSTR cursor)
{
    ::SetCursor(::LoadCursorW(nullptr, cursor));
}

LRESULT OnSetCursor(duWindowHost* host, LPARAM lParam)
{
    // Over the sizing border the matching double arrow is set and the message ends here, before
    // any control is asked.
    switch (LOWORD(lParam)) {
    case HTTOP:
    case HTBOTTOM:
        SetSizingCursor(IDC_SIZENS);
        return 0;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        SetSizingCursor(IDC_SIZENESW);
        return 0;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        SetSizingCursor(IDC_SIZENWSE);
        return 0;
    case HTLEFT:
    case HTRIGHT:
        SetSizingCursor(IDC_SIZEWE);
        return 0;
    default:
        break;
    }
    duPlugin* hot = host->Input().Hot();
    if (!IsValidPlugin(hot))
        return 0;
    // A disabled control always shows the arrow; its own OnSetCursor is not called.
    if (hot->IsDisable()) {
        SetSizingCursor(IDC_ARROW);
        return 1;
    }
    return hot->OnSetCursor();
}

void OnMinMaxInfo(duWindowHost* host, MINMAXINFO* info)
{
    duWindow* root = host->GetRoot();
    if (!info || !IsValidPlugin(root))
        return;
    const int dpi = host->GetDpi();
    info->ptMinTrackSize = POINT{duScaleValue(root->GetMinWidth(), dpi), duScaleValue(root->GetMinHeight(), dpi)};
    RECT area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // The scaled maximum is capped by the work area: a scaled 3000 against a 1920-wide work area
    // gives 1920.
    const LONG width = std::min<LONG>(area.right - area.left, duScaleValue(root->GetMaxWidth(), dpi));
    const LONG height = std::min<LONG>(area.bottom - area.top, duScaleValue(root->GetMaxHeight(), dpi));
    info->ptMaxSize = POINT{width, height};
    info->ptMaxTrackSize = POINT{width, height};
}

void OnTimer(duWindowHost* host, UINT id)
{
    if (id == host->Caret().TimerId()) {
        duCaretBlink(host);
        return;
    }
    duHostRegistries& registries = host->Registries();
    if (!registries.HasTimer(id))
        return;
    duPlugin* owner = registries.TimerOwner(id);
    // A timer whose owner is gone is killed and dropped, so it fires no more.
    if (!IsValidPlugin(owner)) {
        ::KillTimer(host->GetHwnd(), id);
        registries.RemoveTimer(id);
        return;
    }
    owner->OnTimer(id);
}

void OnPaint(duWindowHost* host, WPARAM wParam)
{
    // A DC in wParam is painted directly, without BeginPaint and EndPaint, so the update region is
    // left as it is.
    if (wParam) {
        host->FullPaint(reinterpret_cast<HDC>(wParam));
        return;
    }
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(host->GetHwnd(), &paint);
    host->FullPaint(dc);
    ::EndPaint(host->GetHwnd(), &paint);
}

LRESULT Route(duWindowHost* host, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The subclassed window's earlier procedure, or DefWindowProcW when there was none, gets every
    // message Route does not end itself.
    const WNDPROC old = host->GetOldWndProc() ? host->GetOldWndProc() : ::DefWindowProcW;
    auto passOn = [&]() { return ::CallWindowProcW(old, hwnd, message, wParam, lParam); };

    // Teardown runs whatever state the window is in: skipping it would leave every control live.
    if (message == WM_NCDESTROY) {
        // The earlier procedure sees the message while the host still exists; after
        // duDestroyWindowHost the host must not be touched, so only the result is returned.
        LRESULT result = passOn();
        host->Teardown();
        duDestroyWindowHost(host);
        return result;
    }
    // Assistive technology reads disabled and inactive windows too.
    if (LRESULT answered = 0; duAccessibleMessage(host, message, wParam, lParam, &answered))
        return answered;
    // The enabled test first: asking for the active window is a round trip to the window server.
    if (!::IsWindowEnabled(hwnd) && ::GetActiveWindow() != hwnd)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);

    const bool mouse = IsClientMouseMessage(message);
    // Both a capture control and the system's capture on this window are needed; if the system
    // capture was lost, messages route as uncaptured.
    const bool captured = host->Input().Capture() && ::GetCapture() == hwnd;
    if (mouse) {
        TrackMouse(hwnd);
        if (captured) {
            POINT pt = PointOf(lParam);
            // Wheel points arrive in screen coordinates and do not update the last point.
            if (message == WM_MOUSEWHEEL)
                ::ScreenToClient(hwnd, &pt);
            else
                host->Input().SetLastPoint(pt);
            RouteCaptured(host, message, pt);
            // Captured mouse messages skip the hooks, the tooltip, hot tracking and the switch.
            return host->IsTornDown() ? 0 : passOn();
        }
    }

    if (const std::set<duPlugin*>& registered = host->Registries().Hooks(); !registered.empty()) {
        // A copy: a hook may register or unregister hooks.
        const std::vector<duPlugin*> hooks(registered.begin(), registered.end());
        // Each hook sees every message before any control and cannot stop it; one unregistered by
        // an earlier hook in this loop is skipped.
        for (duPlugin* hook : hooks) {
            if (host->IsTornDown())
                return 0;
            if (Accepts(hook) && host->Registries().IsHook(hook))
                hook->OnWndMessage(hwnd, message, wParam, lParam);
        }
        if (host->IsTornDown())
            return 0;
    }

    POINT pt = PointOf(lParam);
    if (mouse) {
        if (message == WM_MOUSEWHEEL)
            ::ScreenToClient(hwnd, &pt);
        else
            host->Input().SetLastPoint(pt);
        // The hot control changes before the move is delivered, so the move goes to the control
        // now under the point.
        RelayToTooltip(host, message, wParam, lParam, pt);
        ChangeHot(host, pt);
        if (host->IsTornDown())
            return 0;
        if (Accepts(host->Input().Hot()))
            host->Input().Hot()->OnMouseMove(pt);
        if (host->IsTornDown())
            return 0;
    }

    switch (message) {
    case WM_PAINT:
        OnPaint(host, wParam);
        return 0;
    case WM_ERASEBKGND:
        // Nonzero tells the system the background is erased, so no default erase runs.
        return 1;
    case WM_SETCURSOR:
        return OnSetCursor(host, lParam);
    case WM_GETMINMAXINFO:
        OnMinMaxInfo(host, reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (pos && !(pos->flags & SWP_NOSIZE))
            host->OnSized(pos->cx, pos->cy);
        break;
    }
    case WM_NCHITTEST:
        // For this message lParam holds screen coordinates; the answer returns without the earlier
        // procedure.
        return duBorderHitTest(hwnd, pt);
    case WM_DPICHANGED:
        // HIWORD(wParam) is the new vertical DPI; lParam is the system's suggested window
        // rectangle.
        host->ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_NCACTIVATE:
        // Activation sets the root to DU_STATE_NORMALALL, deactivation to DU_STATE_CHECKEDALL, and
        // the whole window repaints.
        if (duWindow* root = host->GetRoot(); IsValidPlugin(root))
            root->SetState(wParam ? DU_STATE_NORMALALL : DU_STATE_CHECKEDALL);
        ::InvalidateRect(hwnd, nullptr, TRUE);
        break;
    case WM_GETDLGCODE:
        // Inside a dialog the window keeps Tab, Enter and the arrows instead of the dialog
        // manager.
        return DLGC_WANTALLKEYS;
    case WM_NCLBUTTONDOWN:
        // Border presses start system sizing: HT codes 10 to 17 minus 9 give WMSZ edges 1 to 8, so
        // HTLEFT (10) sends SC_SIZE + 1, WMSZ_LEFT.
        if (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT)
            ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE + (wParam - 9), lParam);
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // The focus control gets the key with its repeat count and flag word; key down then
        // reaches the engine's keyboard handling if the host survived.
        if (Accepts(host->Input().Focus())) {
            auto handler = message == WM_KEYDOWN ? &duPlugin::OnKeyDown : &duPlugin::OnKeyUp;
            (host->Input().Focus()->*handler)(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        }
        if (message == WM_KEYDOWN && !host->IsTornDown())
            duKeyboardKeyDown(host, static_cast<UINT>(wParam), HIWORD(lParam));
        break;
    case WM_SETFOCUS:
        duAccessibleFocusChanged(host);
        break;
    case WM_ACTIVATE: {
        // The earlier procedure handles activation first; focus is taken only when activating,
        // never on WA_INACTIVE.
        const LRESULT result = passOn();
        if (!host->IsTornDown() && LOWORD(wParam) != WA_INACTIVE)
            duTakeFocusOnActivation(host);
        return host->IsTornDown() ? 0 : result;
    }
    case WM_COMMAND:
        // A child edit window took the focus: no control keeps it.
        if (HIWORD(wParam) == EN_SETFOCUS)
            SetFocusPlugin(host, host->GetRoot());
        break;
    case WM_TIMER:
        OnTimer(host, static_cast<UINT>(wParam));
        break;
    case WM_MOUSEWHEEL:
        // The wheel goes to the focus control, not the hot one: key state, signed delta, then
        // screen x and y.
        if (Accepts(host->Input().Focus()))
            host->Input().Focus()->OnMouseWheel(static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)),
                                            static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case WM_ENTERSIZEMOVE:
        host->SetInSizeMove(true);
        break;
    case WM_EXITSIZEMOVE:
        host->SetInSizeMove(false);
        break;
    case WM_MOUSELEAVE:
        // While captured the capture control hears the leave and the hot control stays; otherwise
        // the hot control leaves and the root becomes hot, so the next move enters afresh.
        if (captured) {
            CallAndNotify(host, host->Input().Capture(), &duPlugin::OnMouseLeave, DUM_MOUSELEAVE,
                          host->Input().LastPoint(), false);
        } else {
            CallAndNotify(host, host->Input().Hot(), &duPlugin::OnMouseLeave, DUM_MOUSELEAVE, host->Input().LastPoint(),
                          false);
            if (!host->IsTornDown())
                host->Input().SetHot(host->GetRoot());
        }
        break;
    case WM_MOUSEHOVER:
        // The capture control while captured, else the hot one.
        CallAndNotify(host, captured ? host->Input().Capture() : host->Input().Hot(), &duPlugin::OnMouseHover,
                      DUM_MOUSEHOVER, pt);
        break;
    default:
        if (const ButtonRoute* route = FindButtonRoute(message); route && route->code) {
            // Window focus is taken before the handler runs, control focus after it.
            if (route->takesFocus)
                TakeFocus(hwnd);
            CallAndNotify(host, host->Input().Hot(), route->handler, route->code, pt);
            if (route->takesFocus)
                FocusToHot(host);
        }
        break;
    }
    return host->IsTornDown() ? 0 : passOn();
}

}  // namespace

int duClickPlugin(duPlugin* plugin)
{
    // Only a live, enabled and shown control of a live host is clicked; 0 otherwise.
    duWindowHost* host = Accepts(plugin) ? plugin->GetHost() : nullptr;
    if (!host || host->IsTornDown() || !plugin->IsShown())
        return 0;
    duRoutingScope scope;
    RECT rect;
    plugin->GetRect(&rect);
    // The click lands at the center: a rectangle 10,20 to 110,60 gives 60,40.
    const POINT pt = {rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2};
    duPlugin* previousHot = host->Input().Hot();
    // The control becomes hot first, the old hot control leaving before the new one is entered, as
    // with a real mouse.
    if (previousHot != plugin) {
        host->Input().SetHot(plugin);
        if (Accepts(previousHot)) {
            previousHot->OnMouseLeave(host->Input().LastPoint());
            if (IsValidPlugin(previousHot) && !host->IsTornDown())
                NotifyHost(previousHot, DUM_MOUSELEAVE, 0, 0);
        }
        CallAndNotify(host, plugin, &duPlugin::OnMouseIn, DUM_MOUSEIN, pt);
    }
    // Once a handler tore the host down the click still counts as done.
    if (host->IsTornDown())
        return 1;
    CallAndNotify(host, plugin, &duPlugin::OnMouseLDown, DUM_MOUSELDOWN, pt);
    if (!host->IsTornDown() && IsValidPlugin(plugin) && plugin != host->Input().Focus() && plugin != host->GetRoot())
        SetFocusPlugin(host, plugin);
    if (host->IsTornDown())
        return 1;
    CallAndNotify(host, plugin, &duPlugin::OnMouseLUp, DUM_MOUSELUP, pt);
    // The mouse is not over the control: it leaves again, and the next mouse message finds what
    // really lies under the cursor.
    if (!host->IsTornDown() && previousHot != plugin && host->Input().Hot() == plugin) {
        // Only when this call made the control hot and it still is; a control that was hot before
        // stays hot.
        CallAndNotify(host, plugin, &duPlugin::OnMouseLeave, DUM_MOUSELEAVE, pt, false);
        if (!host->IsTornDown() && host->Input().Hot() == plugin)
            host->Input().SetHot(nullptr);
    }
    return 1;
}

duPlugin* duHitTest(duWindowHost* host, POINT pt)
{
    // No host or no z-order list gives null, which keeps the current hot control.
    return host && host->GetZorderList() ? host->ControlAt(pt) : nullptr;
}

LRESULT CALLBACK duWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    duWindowHost* host = duGetWindowHost(hwnd);
    if (!host || host->IsTornDown())
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    duRoutingScope scope;
    duDpiScope scaled(host->GetDpi());
    // Nothing may unwind through the window system: a message that ran out of memory ends here.
    try {
        // Every std::exception is caught, traced and answered with 0.
        return Route(host, hwnd, message, wParam, lParam);
    } catch (const std::exception&) {
        DuTrace(L"message %u failed: out of memory\n", message);
        return 0;
    }
}

int duRouteMouseAt(HWND hwnd, POINT pt, bool press)
{
    duWindowHost* host = duGetWindowHost(hwnd);
    if (!host || host->IsTornDown())
        return 0;
    // MAKELPARAM keeps 16 bits of each coordinate; GET_X_LPARAM sign-extends them back, so a
    // negative client point survives.
    const LPARAM at = MAKELPARAM(pt.x, pt.y);
    ++g_untrackedMouse;
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    // Only the button down is sent; no button up follows.
    if (press)
        ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(hwnd, WM_MOUSEHOVER, 0, at);
    --g_untrackedMouse;
    return 1;
}
