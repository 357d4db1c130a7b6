// Small pieces the control library's families share: named style groups painted over a part of a
// control, local points and live-control tests by class.
#pragma once

#include "window/du_plugin.h"
#include "paint/du_surface.h"

class duStyleGroup;

// The style group of that name in the control's skin, or null (empty name, no skin, no such style).
duStyleGroup* duFindStyleGroup(duPlugin* plugin, LPCWSTR name);
// Draws the named style group over the rectangle for the state; nothing for an empty rectangle or
// a missing style.
void duDrawNamedStyle(duPlugin* plugin, HDC dc, LPCWSTR style, const RECT& rect, UINT state, LPCWSTR text, int alpha);
// A client point of the host window in the control's own coordinates.
POINT duToLocal(duPlugin* plugin, POINT pt);
// The control's rectangle in the host window's client coordinates.
RECT duRectOf(duPlugin* plugin);
// True for a live control whose class is `cls`.
bool duIsLiveClass(duPlugin* plugin, LPCWSTR cls);
// The control named `name` in the plugin's window when it is a live control of class `cls`.
duPlugin* duFindControlOfClass(duPlugin* plugin, LPCWSTR name, LPCWSTR cls);
// Shows or hides through ShowPlugin only when the visible flag changes.
void duShowIfChanged(duPlugin* plugin, BOOL show);

class duImage;

// The image of that name in the control's skin, or null.
duImage* duFindImage(duPlugin* plugin, LPCWSTR name);
// Blends a piece (sx, sy, width, height) of a premultiplied bitmap at (dx, dy) unscaled, with the
// constant alpha over the per-pixel alpha; nothing for a null bitmap or an empty piece.
void duBlendBitmap(HDC dc, HBITMAP bitmap, int dx, int dy, int sx, int sy, int width, int height, int alpha);

class duFont;

// The font resource of that name in the control's skin, or null.
duFont* duFindFont(duPlugin* plugin, LPCWSTR name);
// The GDI font of that font resource, or the system's default GUI font when there is none.
HFONT duFontOrDefault(duPlugin* plugin, LPCWSTR name);
// The size of a single line of text measured with the font on the screen's device context
// (DT_CALCRECT | DT_SINGLELINE); (0, 0) for no characters.
SIZE duMeasureLine(HFONT font, LPCWSTR text, int length);

// Paints a control on a private 32-bit copy of what lies under it, then puts the copy back in one
// transfer, so that the many row paints never touch the window's buffer one by one. Only the part
// of the control being painted (the DC's clip box) is copied: a scroll that paints a row pays for
// that row.
template <typename Paint>
void duPaintOnSurface(duPlugin* plugin, HDC dc, Paint paint)
{
    const RECT rect = duRectOf(plugin);
    RECT box = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    RECT clip;
    if (::GetClipBox(dc, &clip) != ERROR && !::IntersectRect(&box, &box, &clip))
        return;
    duSurface surface(box.right - box.left, box.bottom - box.top);
    if (!surface)
        return;
    HDC canvas = surface.dc();
    ::BitBlt(canvas, 0, 0, surface.width(), surface.height(), dc, box.left, box.top, SRCCOPY);
    ::SetViewportOrgEx(canvas, -box.left, -box.top, nullptr);
    paint(canvas);
    ::SetViewportOrgEx(canvas, 0, 0, nullptr);
    ::GdiFlush();
    ::BitBlt(dc, box.left, box.top, surface.width(), surface.height(), canvas, 0, 0, SRCCOPY);
}
