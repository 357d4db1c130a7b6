// Word rule and run painting shared by the text-entry controls.
#include "text_entry/du_edit_text.h"

#include "paint/du_surface.h"
#include "scoped_handle.h"

#include <algorithm>
#include <cstdint>

bool duKeyHeld(int key)
{
    return ::GetKeyState(key) < 0;
}

int duWordLeft(const wchar_t* text, int length, int i)
{
    i = std::min(std::max(i, 0), length);
    if (i == 0)
        return 0;
    --i;
    while (i > 0 && text[i] == L' ')
        --i;
    while (i > 0 && text[i - 1] != L' ')
        --i;
    return i;
}

int duWordRight(const wchar_t* text, int length, int i)
{
    i = std::min(std::max(i, 0), length);
    if (i >= length)
        return length;
    // Starting one back only matters after a space, and there it would leave a caret at a word's
    // start where it is: from i itself the rest of the word is the same.
    while (i < length && text[i] != L' ')
        ++i;
    while (i < length && text[i] == L' ')
        ++i;
    return i;
}

int duTextRunWidth(HDC dc, const wchar_t* text, int length, HFONT font)
{
    if (length <= 0)
        return 0;
    ScopedSelectObject selectFont(dc, font);
    SIZE size = {};
    if (!::GetTextExtentPoint32W(dc, text, length, &size))
        return 0;
    return size.cx;
}

namespace {

// The bitmap runs are drawn on (the run above, the target's pixels under it below), kept between
// runs and grown to the largest, so that a line costs no bitmap or DC of its own.
duSurface* RunSurface(int width, int height, duSurface* own)
{
    static duSurface kept;
    return duKeptSurface(kept, *own, width, height);
}

uint32_t OpaquePixel(COLORREF color)
{
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(color)) << 16) |
           (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

// A run's pixel as it is blended: a selected run is opaque everywhere; a normal run is transparent
// where no glyph touched the white background and opaque where one did.
uint32_t RunPixel(uint32_t pixel, bool selected)
{
    if (selected)
        return pixel | 0xFF000000u;
    return pixel == 0xFFFFFFFFu ? 0u : (pixel | 0xFF000000u);
}

// Every pixel of a run is either transparent (the blend leaves the target as it is) or opaque
// (the blend takes it as it is), so the blend is a masked copy. Where the DC draws into a 32-bit
// bitmap in pixel units, the target under the run is copied (BitBlt keeps alpha between 32-bit
// sections) into the band of the run surface below the run, the run's opaque pixels are put over
// it, and the band is copied back through the DC's clip. False (nothing drawn) anywhere else: the
// caller blends.
bool CopyRunInto(HDC dc, int x, int y, const duSurface& run, int width, int height, bool selected)
{
    BITMAP bitmap = {};
    HGDIOBJ selectedBitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
    if (!selectedBitmap || !::GetObjectW(selectedBitmap, sizeof(bitmap), &bitmap) || bitmap.bmBitsPixel != 32 ||
        run.height() < 2 * height || ::GetMapMode(dc) != MM_TEXT || ::GetGraphicsMode(dc) != GM_COMPATIBLE)
        return false;
    ::BitBlt(run.dc(), 0, height, width, height, dc, x, y, SRCCOPY);
    ::GdiFlush();
    const int stride = run.width();
    for (int line = 0; line < height; ++line) {
        const uint32_t* from = run.bits() + static_cast<size_t>(line) * stride;
        uint32_t* to = run.bits() + static_cast<size_t>(line + height) * stride;
        for (int column = 0; column < width; ++column) {
            const uint32_t pixel = RunPixel(from[column], selected);
            if (pixel)
                to[column] = pixel;
        }
    }
    ::BitBlt(dc, x, y, width, height, run.dc(), 0, height, SRCCOPY);
    return true;
}

} // namespace

int duDrawTextRun(HDC dc, int x, int y, const wchar_t* text, int length, HFONT font, int lineHeight,
                  duTextRunKind kind, COLORREF fore, COLORREF back, int measured)
{
    const int width = measured >= 0 ? measured : duTextRunWidth(dc, text, length, font);
    if (width <= 0 || lineHeight <= 0)
        return 0;
    duSurface own;
    duSurface* run = RunSurface(width, 2 * lineHeight, &own);  // the run, and the target under it
    if (!run)
        return 0;
    const bool selected = kind == duTextRunKind::Selected;
    const uint32_t background = selected ? OpaquePixel(back) : 0xFFFFFFFFu;
    const int stride = run->width();
    ::GdiFlush();
    for (int line = 0; line < lineHeight; ++line)
        std::fill_n(run->bits() + static_cast<size_t>(line) * stride, width, background);
    {
        ScopedSelectObject selectFont(run->dc(), font);
        ::SetBkMode(run->dc(), TRANSPARENT);
        ::SetTextColor(run->dc(), fore);
        // Clipped to the run, as a bitmap of the run's own size would cut the glyphs.
        const RECT box = {0, 0, width, lineHeight};
        ::ExtTextOutW(run->dc(), 0, 0, ETO_CLIPPED, &box, text, static_cast<UINT>(length), nullptr);
    }
    ::GdiFlush();
    if (CopyRunInto(dc, x, y, *run, width, lineHeight, selected))
        return width;
    for (int line = 0; line < lineHeight; ++line) {
        uint32_t* row = run->bits() + static_cast<size_t>(line) * stride;
        for (int column = 0; column < width; ++column)
            row[column] = RunPixel(row[column], selected);
    }
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, x, y, width, lineHeight, run->dc(), 0, 0, width, lineHeight, blend);
    return width;
}
