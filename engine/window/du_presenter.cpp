// The window host's back buffer: a window-size DIB section kept in its own memory DC.
#include "window/du_presenter.h"

#include "paint/du_surface.h"

#include <utility>

bool duBackBuffer::Create(int width, int height)
{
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
    previous_ = ::SelectObject(dc_.get(), bitmap_.get());
    return true;
}

void duBackBuffer::Release()
{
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
