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
    // A drawn caret is no longer drawn after a move; where it showed is kept as stale, for the
    // update that shows the caret at its new place.
    void MoveTo(int x, int y, const duBackBuffer& buffer);
    // Whether the caret shows in the window now; drawing it ends its wait (IsPending).
    bool IsDrawn() const { return drawn_; }
    void SetDrawn(bool drawn);
    // A moved caret that waits for the window's next screen update (a control's repaint, a blink
    // step, ShowHostCaret) to show with it rather than in an update of its own.
    bool IsPending() const { return pending_; }
    void SetPending() { pending_ = true; }
    // Where a moved caret still shows on screen (empty for nowhere); it is forgotten once read.
    RECT TakeStale();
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
    bool pending_ = false;
    RECT stale_ = {};
};

// The caret routines of the edit controls; 0 when the host has no window (or, for the layered
// caret, when it cannot be made or does not exist).
int CreateHostCaret(duWindowHost* host, int height);
int DestroyHostCaret(duWindowHost* host);
int ShowHostCaret(duWindowHost* host);
int HideHostCaret(duWindowHost* host);
int SetHostCaretPos(duWindowHost* host, int x, int y);
// SetHostCaretPos for a caret whose owner repaints next: a layered window shows the caret with
// its next screen update (the repaint, or ShowHostCaret when nothing was repainted), so that a
// typed character and its caret reach the screen in one update.
int SetHostCaretPosWithNextUpdate(duWindowHost* host, int x, int y);
// Shows `area` of a layered window's back buffer together with the pending caret; false (nothing
// shown) when no caret is pending or it cannot show now.
bool duShowAreaWithPendingCaret(duWindowHost* host, const RECT& area);
// One blink step (WM_TIMER of the caret's timer id).
void duCaretBlink(duWindowHost* host);
