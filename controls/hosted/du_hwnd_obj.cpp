// duHwndObj, and the registration of the hosted family's tags (hwndobj, flash, remotectrl).
#include "hosted/du_hwnd_obj.h"

#include "window/du_control_factory.h"
#include "du_control_library.h"
#include "du_control_parts.h"
#include "hosted/du_flash.h"
#include "hosted/du_remote_ctrl.h"

// Each lambda creates a new object for every element that uses the tag.
void duRegisterHostedControls()
{
    duRegisterControl(L"hwndobj", []() -> duPlugin* { return new duHwndObj; });
    duRegisterControl(L"flash", []() -> duPlugin* { return new duFlash; });
    duRegisterControl(L"remotectrl", []() -> duPlugin* { return new duRemoteCtrl; });
}

namespace {

// IsWindow rejects destroyed handles, so each method below falls back to the plugin's own state
// once the child is gone.
bool IsLiveWindow(HWND hwnd)
{
    return hwnd && ::IsWindow(hwnd);
}

}  // namespace

// While the child is live, focus means the child really holds the keyboard focus.
BOOL duHwndObj::IsFocus()
{
    HWND hosted = GetHostedWindow();
    if (!IsLiveWindow(hosted))
        return duPlugin::IsFocus();
    return ::GetFocus() == hosted ? TRUE : FALSE;
}

BOOL duHwndObj::IsDisable()
{
    HWND hosted = GetHostedWindow();
    // The control counts as disabled when either the child has WS_DISABLED or the plugin flag is
    // set.
    const bool hostedDisabled = IsLiveWindow(hosted) && (::GetWindowLongW(hosted, GWL_STYLE) & WS_DISABLED);
    return hostedDisabled || duPlugin::IsDisable() ? TRUE : FALSE;
}

void duHwndObj::SetFocus(BOOL focus)
{
    HWND hosted = GetHostedWindow();
    // Losing focus moves it to the control's own window, GetHwnd(), instead of leaving it in the
    // child.
    if (IsLiveWindow(hosted))
        ::SetFocus(focus ? hosted : GetHwnd());
    duPlugin::SetFocus(focus);
}

void duHwndObj::SetDisable(BOOL disable)
{
    HWND hosted = GetHostedWindow();
    if (IsLiveWindow(hosted))
        ::EnableWindow(hosted, disable ? FALSE : TRUE);
    duPlugin::SetDisable(disable);
}

void duHwndObj::PlaceHosted(UINT extraFlags)
{
    HWND hosted = GetHostedWindow();
    if (!IsLiveWindow(hosted))
        return;
    // For example, a rectangle of {10,20,110,70} places the child at 10,20 with a size of 100x50.
    const RECT rect = duRectOf(this);
    ::SetWindowPos(hosted, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | extraFlags);
}

void duHwndObj::Resize(const RECT* parent)
{
    // The base Resize runs first so that duRectOf reads the new rectangle.
    duPlugin::Resize(parent);
    PlaceHosted(SWP_NOREDRAW);
}

// Nothing is painted here; the child is only asked to repaint, without erasing.
void duHwndObj::DrawObject(HDC)
{
    HWND hosted = GetHostedWindow();
    if (IsLiveWindow(hosted))
        ::InvalidateRect(hosted, nullptr, FALSE);
}

int duHwndObj::AttachHwnd(HWND hwnd)
{
    if (!IsLiveWindow(hwnd))
        return 0;
    // Any previously hosted handle is dropped without being hidden or destroyed.
    SetHostedWindow(hwnd);
    PlaceHosted(0);
    ::ShowWindow(hwnd, IsShown() ? SW_SHOWNA : SW_HIDE);
    return 1;
}

HWND duHwndObj::GetHostedHwnd()
{
    return GetHostedWindow();
}

HWND duHwndObj::DetachHwnd()
{
    HWND hosted = GetHostedWindow();
    SetHostedWindow(nullptr);
    // The handle may be null. The window is left where it is and still shown.
    return hosted;
}
