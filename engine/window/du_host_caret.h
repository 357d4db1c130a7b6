// The host's caret, which also shows in layered windows (edit controls use it): the system caret
// in a plain window; in a layered window, which shows no system caret, a 1-pixel column blended
// into the picture on a blink timer whose id comes from the engine's timer-id counter.
#pragma once

#include "window/du_presenter.h"
#include "scoped_handle.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class duWindowHost;

// The emulated caret of a layered window.
class duHostCaret {
public:
    explicit duHostCaret(UINT timerId) : timerId_(timerId) {}

    UINT TimerId() const { return timerId_; }
    // A 1 x height opaque black caret; false when it cannot be made (the old one stays).
    bool Create(int height);
    void Destroy();
    bool Exists() const { return static_cast<bool>(bitmap_); }
    int X() const { return x_; }
    int Y() const { return y_; }
    void MoveTo(int x, int y);
    // Whether the caret shows in the window now.
    bool IsDrawn() const { return drawn_; }
    void SetDrawn(bool drawn) { drawn_ = drawn; }
    // The caret's column in the window, cut to the buffer: what a caret update shows anew.
    RECT Column(const duBackBuffer& buffer) const;
    // Blends the caret into the buffer; gives the pixels it covered, for Restore.
    std::vector<uint32_t> DrawInto(duBackBuffer& buffer) const;
    void Restore(duBackBuffer& buffer, const std::vector<uint32_t>& covered) const;

private:
    UINT timerId_;
    ScopedBitmap bitmap_;
    int height_ = 0;
    int x_ = 0;
    int y_ = 0;
    bool drawn_ = false;
};

// The caret routines of the edit controls; 0 when the host has no window (or, for the layered
// caret, when it cannot be made or does not exist).
int CreateHostCaret(duWindowHost* host, int height);
int DestroyHostCaret(duWindowHost* host);
int ShowHostCaret(duWindowHost* host);
int HideHostCaret(duWindowHost* host);
int SetHostCaretPos(duWindowHost* host, int x, int y);
// One blink step (WM_TIMER of the caret's timer id).
void duCaretBlink(duWindowHost* host);
