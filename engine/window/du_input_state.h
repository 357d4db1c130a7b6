// What the input routing remembers of a window: the focus, hot and capture controls, the last
// client mouse position and whether keyboard cues are shown. Plain pointers, checked with
// IsValidPlugin wherever they are used: a handler may delete any of these controls.
#pragma once

#include <windows.h>

class duPlugin;

class duInputState {
public:
    // The control with the keyboard focus (null, or the root when none).
    duPlugin* Focus() const { return focus_; }
    void SetFocus(duPlugin* plugin) { focus_ = plugin; }
    // The control under the mouse.
    duPlugin* Hot() const { return hot_; }
    void SetHot(duPlugin* plugin) { hot_ = plugin; }
    // The control holding the mouse capture, or null.
    duPlugin* Capture() const { return capture_; }
    void SetCapture(duPlugin* plugin) { capture_ = plugin; }

    // The last client mouse position the routing saw (WM_MOUSELEAVE carries none).
    POINT LastPoint() const { return lastPoint_; }
    void SetLastPoint(POINT pt) { lastPoint_ = pt; }

    // Set once the keyboard moved the focus or clicked: focus rectangles are shown from then on.
    bool KeyboardCues() const { return keyboardCues_; }
    void ShowKeyboardCues() { keyboardCues_ = true; }

    // Forgets the three controls (the window is going).
    void ForgetControls() { focus_ = hot_ = capture_ = nullptr; }

private:
    duPlugin* focus_ = nullptr;
    duPlugin* hot_ = nullptr;
    duPlugin* capture_ = nullptr;
    POINT lastPoint_ = {0, 0};
    bool keyboardCues_ = false;
};
