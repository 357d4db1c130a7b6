// duRemoteCtrl: the two bars kept on the remote size, and the offsets reported to the host.
#include "hosted/du_remote_ctrl.h"

#include "du_control_parts.h"
#include "hosted/du_hwnd_obj.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "scrolling/du_scroll.h"

#include <algorithm>

// The names are resolved to controls again on every SetRemoteSize.
void duRemoteCtrl::RegisterControlProperty()
{
    AddProperty(DU_PROP_STRING, L"vertscrollbar", vertBar_);
    AddProperty(DU_PROP_STRING, L"horzscrollbar", horzBar_);
    AddProperty(DU_PROP_STRING, L"hwndobj", hwndObj_);
}

void duRemoteCtrl::DrawObject(HDC dc)
{
    duDrawPluginStyle(this, dc);
}

void duRemoteCtrl::Resize(const RECT* parent)
{
    duPlugin::Resize(parent);
    // Refits the bars to the stored remote size, because the visible window may have changed size.
    SetRemoteSize(remoteWidth_, remoteHeight_);
}

// For example, extent 1000 and page 300 with position 800 clamp to 700. Extent 200 and page 300
// clamp to 0.
int duRemoteCtrl::FitBar(duScroll* bar, int extent, int page, int offset)
{
    if (!bar)
        return offset;
    bar->SetMaxPos(extent);
    bar->SetPage(page);
    // A remote surface smaller than the window scrolls nowhere.
    if (bar->GetPos() > extent - page)
        bar->SetPos(std::max(0, extent - page));
    // The bar is repainted after its range, page and position change.
    Redraw(bar, TRUE);
    return bar->GetPos();
}

void duRemoteCtrl::SetRemoteSize(int width, int height)
{
    remoteWidth_ = std::max(0, width);
    remoteHeight_ = std::max(0, height);
    RECT visible = {};
    // A control of either class under the hwndObj_ name supplies the window. Without a live
    // window, visible stays all zeros, so the page is 0.
    duPlugin* hosted = duFindControlOfClass(this, hwndObj_, L"duHwndObj");
    if (!hosted)
        hosted = duFindControlOfClass(this, hwndObj_, L"duFlash");
    HWND window = hosted ? static_cast<duHwndObj*>(hosted)->GetHostedHwnd() : nullptr;
    if (window && ::IsWindow(window))
        ::GetWindowRect(window, &visible);
    // A missing bar keeps the previous offset unchanged.
    offsetX_ = FitBar(duFindScrollBar(this, horzBar_), remoteWidth_, visible.right - visible.left, offsetX_);
    offsetY_ = FitBar(duFindScrollBar(this, vertBar_), remoteHeight_, visible.bottom - visible.top, offsetY_);
    // The host is told even when neither offset changed.
    NotifyHost(this, DUM_REMOTECTRL, offsetX_, offsetY_);
}

// Code 0 resets the offset without notifying. Codes 1 to 7 take the new position, and other codes
// are ignored. For example, code 5 at 40 with offset 30 sets 40 and notifies.
void duRemoteCtrl::OnScroll(int code, int position, int* offset)
{
    if (code == 0) {
        *offset = 0;
        return;
    }
    if (code < 1 || code > 7 || position == *offset)
        return;
    *offset = position;
    // Both offsets are sent, whichever one changed.
    NotifyHost(this, DUM_REMOTECTRL, offsetX_, offsetY_);
}

void duRemoteCtrl::OnVScroll(int code, int position) { OnScroll(code, position, &offsetY_); }
void duRemoteCtrl::OnHScroll(int code, int position) { OnScroll(code, position, &offsetX_); }

LPCWSTR duRemoteCtrl::GetHorzScrollBar() { return horzBar_; }
void duRemoteCtrl::SetHorzScrollBar(LPCWSTR name) { duCopyString(horzBar_, name); }
LPCWSTR duRemoteCtrl::GetVertScrollBar() { return vertBar_; }
void duRemoteCtrl::SetVertScrollBar(LPCWSTR name) { duCopyString(vertBar_, name); }
LPCWSTR duRemoteCtrl::GetHwndObj() { return hwndObj_; }
void duRemoteCtrl::SetHwndObj(LPCWSTR name) { duCopyString(hwndObj_, name); }
int duRemoteCtrl::GetRemoteWidth() { return remoteWidth_; }
int duRemoteCtrl::GetRemoteHeight() { return remoteHeight_; }
