// Display scale: the DPI of a window's monitor and the one rounding rule that turns skin pixels
// (laid out at 96 DPI) into device pixels. Skin geometry is scaled edge by edge, never size by
// size: an edge at offset v from its origin lands at duScaleValue(v), so two controls that meet in
// the skin meet on the screen at every scale. At 96 DPI every value is unchanged.
#pragma once

#include <windows.h>

const int DU_DEFAULT_DPI = 96;

// round(value * dpi / 96), halves away from zero, so that duScaleValue(-v) == -duScaleValue(v)
// and edges measured from either side of a parent round alike. Clamped to the 32-bit range.
int duScaleValue(int value, int dpi);
// The same in 64 bits without clamping, for edges computed as an offset plus a size. The value
// must stay within +-2^40.
long long duScaleEdge(long long value, int dpi);

// The inverse: a device distance back in skin pixels (rounded), so that
// duScaleEdge(duUnscaleEdge(duScaleEdge(v))) == duScaleEdge(v) at every DPI of 96 or more.
long long duUnscaleEdge(long long value, int dpi);

// The DPI of the monitor that holds the window: GetDpiForWindow, else GetDpiForMonitor of its
// monitor (both looked up at run time, older systems lack them), else the screen's LOGPIXELSY.
// An override set with duSetDpiOverride wins. Never below 96 / 4 or above 96 * 8.
int duReadWindowDpi(HWND window);
// A DPI brought into the range the engine draws at (96 / 4 to 96 * 8); 96 for none.
int duClampDpi(int dpi);
// Makes every later duReadWindowDpi answer `dpi` (skin previews at a chosen scale); 0 ends it.
void duSetDpiOverride(int dpi);

// The DPI that painting, measuring and placing work at right now: the window whose message is
// being handled, or 96 outside any window. Set by duDpiScope.
int duCurrentDpi();
inline int duScaleCurrent(int value) { return duScaleValue(value, duCurrentDpi()); }

// A pen width of the skin (taken as unsigned, like the unscaled width) at the current DPI.
float duScaledPen(int width);

// Makes `dpi` current until the scope ends (scopes nest).
class duDpiScope {
public:
    explicit duDpiScope(int dpi);
    ~duDpiScope();
    duDpiScope(const duDpiScope&) = delete;
    duDpiScope& operator=(const duDpiScope&) = delete;

private:
    int previous_;
};

// The DPI the skin window attached to `window` is drawn at (96 for a window without skin).
int GetSkinWindowDpi(HWND window);
// Scales a skin value (a size or an offset in 96-DPI pixels) for that window.
int ScaleForSkinWindow(HWND window, int value);
