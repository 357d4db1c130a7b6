// The engine's painting surface: 32-bit DIB sections and a memory DC that holds one.
//
// Pixel format everywhere in the engine: 4 bytes per pixel in blue, green, red, alpha order
// (a 32-bit value 0xAARRGGBB), premultiplied by alpha, which is what AlphaBlend with AC_SRC_ALPHA
// and UpdateLayeredWindow consume. Rows run top to bottom (negative height in the header) with no
// padding: the stride is exactly width * 4. The bits belong to the DIB section and live exactly as
// long as the bitmap; whoever owns the HBITMAP owns the pixels. New bitmaps are all 0, transparent
// black. GDI batches its drawing: call GdiFlush before reading pixels that GDI has drawn.
#pragma once

#include "scoped_handle.h"

#include <windows.h>

#include <cstdint>

// A zero-filled 32-bit top-down DIB section, or null (width or height not positive, no memory).
// The pixel pointer is stored in *bits (null on failure).
HBITMAP duCreateDib32(int width, int height, uint32_t** bits);

// Premultiplied pixel value from straight colour and alpha (rounded like the blending functions).
inline uint32_t duPremultiply(BYTE red, BYTE green, BYTE blue, BYTE alpha)
{
    auto scale = [alpha](BYTE c) { return static_cast<uint32_t>((c * alpha + 127) / 255); };
    return (static_cast<uint32_t>(alpha) << 24) | (scale(red) << 16) | (scale(green) << 8) | scale(blue);
}

// A 32-bit DIB section selected into its own memory DC: a back buffer, a scratch bitmap, a test
// canvas. Owns both; the previous bitmap of the DC is put back before either is deleted.
class duSurface {
public:
    duSurface() = default;
    duSurface(int width, int height) { Create(width, height); }
    ~duSurface() { Reset(); }
    duSurface(const duSurface&) = delete;
    duSurface& operator=(const duSurface&) = delete;

    // Replaces the contents with a new all-zero surface; false when it cannot be made.
    bool Create(int width, int height);
    void Reset();

    explicit operator bool() const { return bits_ != nullptr; }
    HDC dc() const { return dc_.get(); }
    HBITMAP bitmap() const { return bitmap_.get(); }
    uint32_t* bits() const { return bits_; }
    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t& at(int x, int y) { return bits_[y * width_ + x]; }
    uint32_t at(int x, int y) const { return bits_[y * width_ + x]; }
    void Fill(uint32_t pixel);

private:
    ScopedMemoryDC dc_;
    ScopedBitmap bitmap_;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// A scratch surface of at least width x height for one draw: `kept` (grown as needed, reused by
// every later draw of the same kind, so a draw costs no bitmap or DC of its own), or `own` for
// areas beyond a million pixels, which are not worth keeping. Null when it cannot be made. The
// caller clears what it uses; only the user-interface thread may call it, one draw at a time.
duSurface* duKeptSurface(duSurface& kept, duSurface& own, int width, int height);
