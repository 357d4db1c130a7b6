// The window host's back buffer: a window-size DIB section kept in its own memory DC.
#include "window/du_presenter.h"

#include "paint/du_surface.h"

#include <cstring>
#include <utility>

bool duBackBuffer::Create(int width, int height)
{
    // Releasing first means a failure below leaves no picture rather than a stale one of another
    // size.
    Release();
    uint32_t* bits = nullptr;
    ScopedBitmap bitmap(duCreateDib32(width, height, &bits));
    if (!dc_)
        dc_.reset(::CreateCompatibleDC(nullptr));
    if (!bitmap || !dc_)
        return false;
    bitmap_ = std::move(bitmap);
    bits_ = bits;
    width_ = width;
    height_ = height;
    // Kept so Release can reselect it before the bitmap is deleted.
    previous_ = ::SelectObject(dc_.get(), bitmap_.get());
    return true;
}

bool duBackBuffer::Prepare(int width, int height)
{
    if (!bitmap_ || width != width_ || height != height_)
        return Create(width, height);
    ::GdiFlush();
    std::memset(bits_, 0, static_cast<size_t>(width_) * height_ * sizeof(uint32_t));
    return true;
}

void duBackBuffer::Release()
{
    // Without a DC or a selected picture there is nothing to restore.
    if (dc_ && previous_)
        ::SelectObject(dc_.get(), previous_);
    previous_ = nullptr;
    bitmap_.reset();
    bits_ = nullptr;
    width_ = height_ = 0;
}

void duBackBuffer::Reset()
{
    Release();
    dc_.reset();
}
