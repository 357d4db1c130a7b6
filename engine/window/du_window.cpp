// duWindow: the root control of a skin window, and the registration of its tag.
#include "window/du_window.h"

#include "window/du_control_factory.h"
#include "paint/du_dpi.h"
#include "window/du_window_host.h"
#include "window/du_property_group.h"

void duRegisterWindowControls()
{
    // Each creation yields a new duWindow; duWindowHost::Attach accepts only a duWindow as a
    // window's root.
    duRegisterControl(L"duwindow", []() -> duPlugin* { return new duWindow; });
}

void duWindow::OnMouseLDown(POINT pt)
{
    // A press on the window background inside the caption area starts the system move loop.
    if (captionHeight_ == 0 || !hwnd_)
        return;
    RECT client;
    ::GetClientRect(hwnd_, &client);
    // In 64 bits: border and caption values come from the skin and may sit at the 32-bit limits.
    duWindowHost* host = GetHost();
    const int dpi = host ? host->GetDpi() : DU_DEFAULT_DPI;
    const long long b = duScaleEdge(borderSize_, dpi);
    const long long width = client.right - client.left;
    const long long height = client.bottom - client.top;
    const long long x = pt.x, y = pt.y;
    // The point must lie in the client area widened by the scaled border on every side: with width
    // 400 and b 4, x from -4 to 403 passes.
    if (x < -b || x >= width + b || y < -b || y >= height + b)
        return;
    // The band runs from captionTop to captionHeight, so captionHeight is its bottom edge, not a
    // height from the top; horizontally it is the widened area less captionLeft and captionRight.
    if (x < duScaleEdge(captionLeft_, dpi) - b || x >= width + b - duScaleEdge(captionRight_, dpi) ||
        y < duScaleEdge(captionTop_, dpi) || y >= duScaleEdge(captionHeight_, dpi))
        return;
    // A maximized window is not moved.
    if (::IsZoomed(hwnd_))
        return;
    POINT screen = pt;
    ::ClientToScreen(hwnd_, &screen);
    // Only a capture this window holds is released before the move command is sent.
    if (::GetCapture() == hwnd_)
        ::ReleaseCapture();
    ::SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MOVE + 9, MAKELPARAM(screen.x, screen.y));
}

void duWindow::RegisterControlProperty()
{
    AddProperty(DU_PROP_INT, L"captionheight", &captionHeight_);
    AddProperty(DU_PROP_INT, L"minwidth", &minWidth_);
    AddProperty(DU_PROP_INT, L"minheight", &minHeight_);
    AddProperty(DU_PROP_INT, L"maxwidth", &maxWidth_);
    AddProperty(DU_PROP_INT, L"maxheight", &maxHeight_);
    // For -1 Attach centers the window on the work area (1920 wide, window 800 gives x 560); other
    // values are scaled by the DPI.
    AddProperty(DU_PROP_INT, L"x", &x_);
    AddProperty(DU_PROP_INT, L"y", &y_);
    AddProperty(DU_PROP_INT, L"bordersize", &borderSize_);
    AddProperty(DU_PROP_RGN, L"rgn", rgnName_);
    // Read in OnCreate, which adds WS_EX_LAYERED when it is set.
    AddProperty(DU_PROP_BOOL, L"layered", &layered_);
}

void duWindow::OnCreate()
{
    cached_ = TRUE;
    if (layered_ && hwnd_)
        ::SetWindowLongW(hwnd_, GWL_EXSTYLE, ::GetWindowLongW(hwnd_, GWL_EXSTYLE) | WS_EX_LAYERED);
}

void duWindow::DrawObject(HDC dc)
{
    duDrawPluginStyle(this, dc);
}

int duWindow::GetCaptionHeight() { return captionHeight_; }
// The setters only store: caption values are read at the next press, and duBorderHitTest reads the
// border size and scales it for the host's DPI at each hit test.
void duWindow::SetCaptionHeight(int value) { captionHeight_ = value; }
int duWindow::GetMinWidth() { return minWidth_; }
void duWindow::SetMinWidth(int value) { minWidth_ = value; }
int duWindow::GetMinHeight() { return minHeight_; }
void duWindow::SetMinHeight(int value) { minHeight_ = value; }
int duWindow::GetMaxWidth() { return maxWidth_; }
void duWindow::SetMaxWidth(int value) { maxWidth_ = value; }
int duWindow::GetMaxHeight() { return maxHeight_; }
void duWindow::SetMaxHeight(int value) { maxHeight_ = value; }
int duWindow::GetPosX() { return x_; }
void duWindow::SetPosX(int value) { x_ = value; }
int duWindow::GetPosY() { return y_; }
void duWindow::SetPosY(int value) { y_ = value; }
int duWindow::GetBorderSize() { return borderSize_; }
void duWindow::SetBorderSize(int value) { borderSize_ = value; }
LPCWSTR duWindow::GetRgnName() { return rgnName_; }
void duWindow::SetRgnName(LPCWSTR name) { duCopyString(rgnName_, name); }
void duWindow::SetCaptionLeft(int value) { captionLeft_ = value; }
void duWindow::SetCaptionRight(int value) { captionRight_ = value; }
void duWindow::SetCaptionTop(int value) { captionTop_ = value; }
