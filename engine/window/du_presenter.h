// The window host's back buffer and where its pictures go: the screen, or a presenter that takes
// them instead (a benchmark timing the engine's painting alone, a tool writing a picture file).
//
// The back buffer is a window-size 32-bit premultiplied top-down DIB section (du_surface.h) made
// by every full paint and kept until the next, selected into a memory DC that outlives it, so that
// layered windows can be updated partially and their caret can blink without repainting anything.
#pragma once

#include "scoped_handle.h"

#include <windows.h>

#include <cstdint>

class duBackBuffer {
public:
    duBackBuffer() = default;
    ~duBackBuffer() { Reset(); }
    duBackBuffer(const duBackBuffer&) = delete;
    duBackBuffer& operator=(const duBackBuffer&) = delete;

    // Replaces the picture with an all-zero one of the size; false (and no picture) when it
    // cannot be made.
    bool Create(int width, int height);
    // An all-zero picture of the size: the kept one cleared when it has that size (a new bitmap
    // costs a fault per page of its memory on first touch), else a new one as Create.
    bool Prepare(int width, int height);
    // The picture goes; the DC stays for the next one.
    void Release();
    // The picture and the DC go.
    void Reset();

    explicit operator bool() const { return static_cast<bool>(bitmap_); }
    HDC dc() const { return dc_.get(); }
    const uint32_t* bits() const { return bits_; }
    uint32_t* bits() { return bits_; }
    int width() const { return width_; }
    int height() const { return height_; }
    RECT Bounds() const { return RECT{0, 0, width_, height_}; }

private:
    ScopedMemoryDC dc_;
    ScopedBitmap bitmap_;
    HGDIOBJ previous_ = nullptr;  // what the DC held before the picture
    uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// Takes the host's pictures in place of the screen. A host with a presenter shows nothing on
// screen, the emulated caret included; without one (the default) every paint reaches the window.
class duPresenter {
public:
    virtual ~duPresenter() = default;
    // `area` (window client coordinates) of the back buffer holds a new picture: all of it after a
    // full paint, the repainted part after a control repaint of a layered window. A plain window's
    // control repaint bypasses the back buffer and is not presented. Must not change the window.
    virtual void Present(const duBackBuffer& buffer, const RECT& area) = 0;
};

// Keeps every picture in the back buffer.
class duOffScreenPresenter : public duPresenter {
public:
    void Present(const duBackBuffer&, const RECT&) override {}
};
