// 32-bit DIB sections and the memory-DC surface.
#include "paint/du_surface.h"

#include <algorithm>

HBITMAP duCreateDib32(int width, int height, uint32_t** bits)
{
    *bits = nullptr;
    if (width <= 0 || height <= 0)
        return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height asks for top-down rows, which duSurface::at relies on: pixel (x, y) is
    // bits[y * width + x].
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // A bitmap that comes back without pixel memory is deleted here, so the failure leaks nothing.
    if (!bitmap || !pixels) {
        if (bitmap)
            ::DeleteObject(bitmap);
        return nullptr;
    }
    *bits = static_cast<uint32_t*>(pixels);  // CreateDIBSection hands out zeroed memory
    return bitmap;
}

bool duSurface::Create(int width, int height)
{
    // Reset runs first, so a failed Create leaves the surface empty rather than holding the old
    // bitmap.
    Reset();
    uint32_t* bits = nullptr;
    ScopedBitmap bitmap(duCreateDib32(width, height, &bits));
    if (!bitmap)
        return false;
    ScopedMemoryDC dc(::CreateCompatibleDC(nullptr));
    if (!dc)
        return false;
    // The DC's own bitmap is remembered so that Reset can select it back before the DIB section is
    // deleted.
    previous_ = ::SelectObject(dc.get(), bitmap.get());
    dc_ = std::move(dc);
    bitmap_ = std::move(bitmap);
    bits_ = bits;
    width_ = width;
    height_ = height;
    return true;
}

void duSurface::Reset()
{
    // Order matters: the original bitmap is selected back, then the DC is deleted, then the
    // bitmap.
    if (dc_ && previous_)
        ::SelectObject(dc_.get(), previous_);
    previous_ = nullptr;
    dc_.reset();
    bitmap_.reset();
    bits_ = nullptr;
    width_ = height_ = 0;
}

void duSurface::Fill(uint32_t pixel)
{
    ::GdiFlush();
    std::fill_n(bits_, static_cast<size_t>(width_) * height_, pixel);
}

duSurface* duKeptSurface(duSurface& kept, duSurface& own, int width, int height)
{
    // Areas above 1 << 20 pixels use `own` (1024 x 1024 is not above). The kept surface only
    // grows, side by side: kept at 800 x 100 and asked for 300 x 600, it is remade at 800 x 600,
    // and Create zeroes it.
    const bool large = static_cast<long long>(width) * height > (1 << 20);
    duSurface& surface = large ? own : kept;
    if (surface.width() < width || surface.height() < height) {
        if (!surface.Create(std::max(width, large ? 0 : surface.width()), std::max(height, large ? 0 : surface.height())))
            return nullptr;
    }
    return &surface;
}
