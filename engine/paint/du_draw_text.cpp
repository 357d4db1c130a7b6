// Alpha-keeping text output.
#include "paint/du_draw_text.h"

#include "paint/du_surface.h"
#include "scoped_handle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

UINT MeasureFlags(UINT flags)
{
    return DT_CALCRECT | ((flags & DT_SINGLELINE) ? DT_SINGLELINE : DT_WORDBREAK);
}

// Copies what lies under the box (logical coordinates) in the DC's bitmap into the surface: only
// pixels inside the clip box and the bitmap. BitBlt between two 32-bit DIB sections copies the
// alpha bytes too. A bitmap of another depth has no alpha to keep: the text then goes on an
// opaque black box.
void CopyBackground(HDC dc, const RECT& box, duSurface& target)
{
    BITMAP bitmap = {};
    HGDIOBJ selected = ::GetCurrentObject(dc, OBJ_BITMAP);
    if (!selected || !::GetObjectW(selected, sizeof(bitmap), &bitmap) || bitmap.bmBitsPixel != 32) {
        target.Fill(0xFF000000u);
        return;
    }
    RECT clip = {};
    if (::GetClipBox(dc, &clip) == ERROR)
        return;
    POINT bounds[2] = {{0, 0}, {bitmap.bmWidth, bitmap.bmHeight}};
    ::DPtoLP(dc, bounds, 2);
    RECT inBitmap = {bounds[0].x, bounds[0].y, bounds[1].x, bounds[1].y};
    RECT part = {};
    if (!::IntersectRect(&part, &box, &clip) || !::IntersectRect(&part, &part, &inBitmap))
        return;
    ::BitBlt(target.dc(), part.left - box.left, part.top - box.top, part.right - part.left, part.bottom - part.top, dc,
             part.left, part.top, SRCCOPY);
    ::GdiFlush();
}

// Draws the text on an opaque 24-bit copy of the colour channels, then writes the channels back
// under the original alpha.
bool DrawOnCopy(uint32_t* pixels, int width, int height, LPCWSTR text, int length, COLORREF color, HFONT font,
                UINT flags)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* raw = nullptr;
    ScopedBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0));
    ScopedMemoryDC memory(::CreateCompatibleDC(nullptr));
    if (!bitmap || !raw || !memory)
        return false;
    const int stride = (width * 3 + 3) & ~3;
    BYTE* rgb = static_cast<BYTE*>(raw);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = pixels[y * width + x];
            BYTE* target = rgb + y * stride + x * 3;
            target[0] = static_cast<BYTE>(pixel);
            target[1] = static_cast<BYTE>(pixel >> 8);
            target[2] = static_cast<BYTE>(pixel >> 16);
        }
    }
    {
        ScopedSelectObject selectBitmap(memory.get(), bitmap.get());
        ScopedSelectObject selectFont(memory.get(), font);
        ::SetTextColor(memory.get(), color);
        ::SetBkMode(memory.get(), TRANSPARENT);
        RECT box = {0, 0, width, height};
        UINT drawFlags = ((flags & DT_SINGLELINE) ? DT_SINGLELINE : DT_WORDBREAK) | (flags & (DT_CENTER | DT_RIGHT));
        ::DrawTextW(memory.get(), text, length, &box, drawFlags);
        ::GdiFlush();
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const BYTE* source = rgb + y * stride + x * 3;
            uint32_t& pixel = pixels[y * width + x];
            uint32_t alpha = pixel >> 24;
            pixel = (alpha << 24) | (std::min<uint32_t>(source[2], alpha) << 16) |
                    (std::min<uint32_t>(source[1], alpha) << 8) | std::min<uint32_t>(source[0], alpha);
        }
    }
    return true;
}

bool SelectsDib32(HDC dc)
{
    BITMAP bitmap = {};
    HGDIOBJ selected = ::GetCurrentObject(dc, OBJ_BITMAP);
    return selected && ::GetObjectW(selected, sizeof(bitmap), &bitmap) && bitmap.bmBitsPixel == 32;
}

// The scratch surface of one text draw, its box cleared (a new surface is clear already).
duSurface* Scratch(int width, int height, duSurface* own)
{
    static duSurface kept;
    const bool reused = kept.width() >= width && kept.height() >= height;
    duSurface* surface = duKeptSurface(kept, *own, width, height);
    if (surface == &kept && reused) {
        ::GdiFlush();
        for (int y = 0; y < height; ++y)
            std::fill_n(kept.bits() + static_cast<size_t>(y) * kept.width(), width, 0u);
    }
    return surface;
}

// A single line of plain characters (no prefix mark, no control character): DrawTextW measures
// it as its extent by the font's line height.
bool IsPlainSingleLine(LPCWSTR text, int length, UINT flags)
{
    if (!(flags & DT_SINGLELINE))
        return false;
    for (int i = 0; i < length; ++i) {
        if (text[i] < L' ' || text[i] == L'&')
            return false;
    }
    return true;
}

// A plain single line, left-aligned, which DrawTextW draws with one ExtTextOutW at the box's
// corner clipped to the box: drawn that way, the same pixels cost no measuring of the text again.
bool IsPlainLine(LPCWSTR text, int length, UINT flags)
{
    return !(flags & (DT_CENTER | DT_RIGHT)) && IsPlainSingleLine(text, length, flags);
}

// On a 32-bit surface: the background under the box is copied (alpha included) into the scratch
// surface, the text drawn there, the alpha bytes put back with the colour channels held under
// them, and the box copied back through the DC's clip. The pixels are those of drawing on an
// opaque copy of the colours and blending it back, without making any bitmap.
bool DrawOnScratch(HDC dc, const RECT& box, LPCWSTR text, int length, COLORREF color, HFONT font, UINT flags)
{
    const int width = box.right - box.left, height = box.bottom - box.top;
    duSurface own;
    duSurface* scratch = Scratch(width, height, &own);
    if (!scratch)
        return false;
    RECT clip = {};
    if (::GetClipBox(dc, &clip) == ERROR)
        return false;
    BITMAP bitmap = {};
    ::GetObjectW(::GetCurrentObject(dc, OBJ_BITMAP), sizeof(bitmap), &bitmap);
    POINT bounds[2] = {{0, 0}, {bitmap.bmWidth, bitmap.bmHeight}};
    ::DPtoLP(dc, bounds, 2);
    const RECT inBitmap = {bounds[0].x, bounds[0].y, bounds[1].x, bounds[1].y};
    RECT part = {};
    if (!::IntersectRect(&part, &box, &clip) || !::IntersectRect(&part, &part, &inBitmap))
        return true;
    ::BitBlt(scratch->dc(), part.left - box.left, part.top - box.top, part.right - part.left, part.bottom - part.top,
             dc, part.left, part.top, SRCCOPY);
    ::GdiFlush();
    const int stride = scratch->width();
    static std::vector<BYTE> alpha;  // kept: a draw allocates nothing
    alpha.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = scratch->bits() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            alpha[static_cast<size_t>(y) * width + x] = static_cast<BYTE>(row[x] >> 24);
    }
    {
        ScopedSelectObject selectFont(scratch->dc(), font);
        ::SetTextColor(scratch->dc(), color);
        ::SetBkMode(scratch->dc(), TRANSPARENT);
        RECT target = {0, 0, width, height};
        UINT drawFlags = ((flags & DT_SINGLELINE) ? DT_SINGLELINE : DT_WORDBREAK) | (flags & (DT_CENTER | DT_RIGHT));
        const int count = length < 0 ? static_cast<int>(std::wcslen(text)) : length;
        if (IsPlainLine(text, count, flags))
            ::ExtTextOutW(scratch->dc(), 0, 0, ETO_CLIPPED, &target, text, static_cast<UINT>(count), nullptr);
        else
            ::DrawTextW(scratch->dc(), text, length, &target, drawFlags);
        ::GdiFlush();
    }
    for (int y = 0; y < height; ++y) {
        uint32_t* row = scratch->bits() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint32_t a = alpha[static_cast<size_t>(y) * width + x], pixel = row[x];
            row[x] = (a << 24) | (std::min<uint32_t>((pixel >> 16) & 0xFF, a) << 16) |
                     (std::min<uint32_t>((pixel >> 8) & 0xFF, a) << 8) | std::min<uint32_t>(pixel & 0xFF, a);
        }
    }
    ::BitBlt(dc, box.left, box.top, width, height, scratch->dc(), 0, 0, SRCCOPY);
    return true;
}

}  // namespace

namespace {

// Measured text boxes, so that a label repainted again and again is measured once. The key holds
// the font's description rather than its handle (a deleted font's handle may come back for
// another font), the wrap width for wrapped text, and the text. Kept on the user-interface thread
// only; emptied when it grows past its cap.
struct LayoutKey {
    LOGFONTW font;
    UINT flags;
    int wrapWidth;
    std::wstring text;
    bool operator==(const LayoutKey& other) const
    {
        return flags == other.flags && wrapWidth == other.wrapWidth && text == other.text &&
               std::memcmp(&font, &other.font, sizeof(font)) == 0;
    }
};

struct LayoutHash {
    size_t operator()(const LayoutKey& key) const
    {
        size_t hash = std::hash<std::wstring>()(key.text) ^ (key.flags * 0x9E3779B9u) ^ static_cast<size_t>(key.wrapWidth);
        return hash ^ (static_cast<size_t>(key.font.lfHeight) << 8) ^ static_cast<size_t>(key.font.lfWeight);
    }
};

const size_t kMaxLayouts = 4096;

std::unordered_map<LayoutKey, SIZE, LayoutHash>& Layouts()
{
    static std::unordered_map<LayoutKey, SIZE, LayoutHash> layouts;
    return layouts;
}

// Only plain DCs measure alike: pixels as logical units, no world transform.
bool MeasuresInPixels(HDC dc)
{
    return ::GetMapMode(dc) == MM_TEXT && ::GetGraphicsMode(dc) == GM_COMPATIBLE;
}

SIZE Measure(HDC dc, LPCWSTR text, int length, HFONT font, const RECT& rect, UINT flags)
{
    const int count = length < 0 ? static_cast<int>(std::wcslen(text)) : length;
    if (count > 0 && IsPlainSingleLine(text, count, flags)) {
        // What DrawTextW measures for one plain line, without its line breaking and prefix
        // handling: the text's extent by the font's line height. A new text (a row a scroll
        // uncovers) is measured at half the cost.
        ScopedSelectObject selectFont(dc, font);
        SIZE extent = {};
        TEXTMETRICW metrics = {};
        if (::GetTextExtentPoint32W(dc, text, count, &extent) && ::GetTextMetricsW(dc, &metrics))
            return SIZE{extent.cx, metrics.tmHeight};
    }
    RECT measured = {0, 0, 0, 0};
    if (!(flags & DT_SINGLELINE))
        measured = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    ScopedSelectObject selectFont(dc, font);
    ::DrawTextW(dc, text, length, &measured, MeasureFlags(flags));
    return SIZE{measured.right - measured.left, measured.bottom - measured.top};
}

SIZE MeasureKept(HDC dc, LPCWSTR text, int length, HFONT font, const RECT& rect, UINT flags)
{
    // One key, kept: its text keeps its capacity, so that a measure already kept allocates nothing.
    static LayoutKey key;
    key.font = LOGFONTW{};  // compared byte for byte: nothing of an earlier font may stay
    if (!MeasuresInPixels(dc) || !::GetObjectW(font, sizeof(key.font), &key.font))
        return Measure(dc, text, length, font, rect, flags);
    key.flags = MeasureFlags(flags);
    key.wrapWidth = (flags & DT_SINGLELINE) ? 0 : rect.right - rect.left;
    key.text.assign(text, length < 0 ? std::wcslen(text) : static_cast<size_t>(length));
    auto& layouts = Layouts();
    auto found = layouts.find(key);
    if (found != layouts.end())
        return found->second;
    const SIZE size = Measure(dc, text, length, font, rect, flags);
    if (layouts.size() >= kMaxLayouts)
        layouts.clear();
    layouts.emplace(key, size);
    return size;
}

}  // namespace

RECT duTextBox(HDC dc, LPCWSTR text, int length, HFONT font, const RECT& rect, UINT flags)
{
    const SIZE size = MeasureKept(dc, text, length, font, rect, flags);
    const RECT measured = {0, 0, size.cx, size.cy};
    const int rectWidth = rect.right - rect.left, rectHeight = rect.bottom - rect.top;
    const int w = std::min(rectWidth, static_cast<int>(measured.right - measured.left));
    const int h = std::min(rectHeight, static_cast<int>(measured.bottom - measured.top));
    int x = rect.left, y = rect.top;
    if (flags & DT_CENTER)
        x = rect.left + (rectWidth - w) / 2;
    else if (flags & DT_RIGHT)
        x = rect.right - w;
    if (flags & DT_VCENTER)
        y = rect.top + (rectHeight - h) / 2;
    else if (flags & DT_BOTTOM)
        y = rect.bottom - h;
    return RECT{x, y, x + w, y + h};
}

bool duDrawTextKeepAlpha(HDC dc, LPCWSTR text, int length, COLORREF color, HFONT font, const RECT& rect, UINT flags)
{
    if (!dc || !text)
        return false;
    RECT clip = {}, overlap = {};
    if (::GetClipBox(dc, &clip) == ERROR || !::IntersectRect(&overlap, &rect, &clip))
        return false;
    RECT box = duTextBox(dc, text, length, font, rect, flags);
    const int width = box.right - box.left, height = box.bottom - box.top;
    // A repaint of a small area often leaves the text entirely outside the clip.
    if (width <= 0 || height <= 0 || !::IntersectRect(&overlap, &box, &clip))
        return false;

    if (SelectsDib32(dc) && DrawOnScratch(dc, box, text, length, color, font, flags))
        return true;

    duSurface copy;
    if (!copy.Create(width, height))
        return false;
    CopyBackground(dc, box, copy);
    if (!DrawOnCopy(copy.bits(), width, height, text, length, color, font, flags))
        return false;

    // Clear the box to transparent black, then put the copy there: the blend of premultiplied
    // pixels over nothing is the pixels themselves, and the DC's clipping still applies.
    TRIVERTEX corners[2] = {{box.left, box.top, 0, 0, 0, 0}, {box.right, box.bottom, 0, 0, 0, 0}};
    GRADIENT_RECT gradient = {0, 1};
    ::GradientFill(dc, corners, 2, &gradient, 1, GRADIENT_FILL_RECT_H);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, box.left, box.top, width, height, copy.dc(), 0, 0, width, height, blend);
    return true;
}
