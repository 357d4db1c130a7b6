// Word rule and run painting shared by the text-entry controls.
#include "text_entry/du_edit_text.h"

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

// A top-down 32-bit DIB section selected into its own memory DC.
struct RunBitmap {
    ScopedMemoryDC dc;
    ScopedBitmap bitmap;
    uint32_t* bits = nullptr;
    HGDIOBJ previous = nullptr;

    bool Create(HDC compatible, int width, int height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* pixels = nullptr;
        dc.reset(::CreateCompatibleDC(compatible));
        bitmap.reset(::CreateDIBSection(compatible, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
        if (!dc || !bitmap || !pixels)
            return false;
        bits = static_cast<uint32_t*>(pixels);
        previous = ::SelectObject(dc.get(), bitmap.get());
        return true;
    }
    ~RunBitmap()
    {
        if (previous)
            ::SelectObject(dc.get(), previous);
    }
};

uint32_t OpaquePixel(COLORREF color)
{
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(color)) << 16) |
           (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

} // namespace

int duDrawTextRun(HDC dc, int x, int y, const wchar_t* text, int length, HFONT font, int lineHeight,
                  duTextRunKind kind, COLORREF fore, COLORREF back)
{
    const int width = duTextRunWidth(dc, text, length, font);
    if (width <= 0 || lineHeight <= 0)
        return 0;
    RunBitmap run;
    if (!run.Create(dc, width, lineHeight))
        return 0;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(lineHeight);
    const bool selected = kind == duTextRunKind::Selected;
    std::fill(run.bits, run.bits + count, selected ? OpaquePixel(back) : 0xFFFFFFFFu);
    {
        ScopedSelectObject selectFont(run.dc.get(), font);
        ::SetBkMode(run.dc.get(), TRANSPARENT);
        ::SetTextColor(run.dc.get(), fore);
        ::TextOutW(run.dc.get(), 0, 0, text, length);
    }
    ::GdiFlush();
    for (size_t i = 0; i < count; ++i) {
        if (selected)
            run.bits[i] |= 0xFF000000u;
        else
            run.bits[i] = run.bits[i] == 0xFFFFFFFFu ? 0u : (run.bits[i] | 0xFF000000u);
    }
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, x, y, width, lineHeight, run.dc.get(), 0, 0, width, lineHeight, blend);
    return width;
}
