// Text on surfaces that carry alpha. GDI text output leaves the alpha bytes of a 32-bit DIB in an
// undefined state, so text is drawn into a private copy of the background and blended back: the
// surface keeps its alpha everywhere and shows the text where the background was opaque.
#pragma once

#include <windows.h>

// Alignment flags of duDrawTextKeepAlpha: DT_LEFT/DT_CENTER/DT_RIGHT, DT_TOP/DT_VCENTER/DT_BOTTOM
// and DT_SINGLELINE (without it, lines wrap at the rectangle's width).
//
// The text box is the measured text cut to `rect` and placed in it by the alignment; only the box
// is touched. The background is read from the DC's selected bitmap (viewport origin and clip box
// respected). Colour channels never exceed a pixel's alpha afterwards, so the result stays valid
// premultiplied data: text over fully transparent pixels stays invisible. A bitmap that is not
// 32 bits deep has no alpha: the text is drawn on a black box there.
// Returns false when nothing was drawn.
bool duDrawTextKeepAlpha(HDC dc, LPCWSTR text, int length, COLORREF color, HFONT font, const RECT& rect, UINT flags);

// The box duDrawTextKeepAlpha would fill, in the DC's coordinates (empty when it draws nothing
// because the text measures empty).
RECT duTextBox(HDC dc, LPCWSTR text, int length, HFONT font, const RECT& rect, UINT flags);
