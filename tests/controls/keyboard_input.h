// Keyboard input for control tests: a key sent to a window with Shift, Ctrl and Alt held as the
// thread's keyboard state says, so that GetKeyState inside the handlers sees the modifiers.
#pragma once

#include <windows.h>

enum KeyModifier : unsigned {
    kNoModifier = 0,
    kShift = 1,
    kCtrl = 2,
    kAlt = 4,
};

// Holds the modifiers down in this thread's keyboard state for its lifetime, then restores the
// state it found.
class HeldModifiers {
public:
    explicit HeldModifiers(unsigned modifiers);
    ~HeldModifiers();
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
    BYTE saved_[256] = {};
};

// WM_KEYDOWN then WM_KEYUP of the virtual key sent to the window with the modifiers held.
void SendKey(HWND hwnd, UINT key, unsigned modifiers = kNoModifier);
// WM_CHAR of one character with the modifiers held.
void SendChar(HWND hwnd, wchar_t ch, unsigned modifiers = kNoModifier);
