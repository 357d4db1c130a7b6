// Keyboard input with modifiers through the thread's keyboard state.
#include "keyboard_input.h"

#include <cstring>

namespace {

struct ModifierKeys {
    unsigned flag;
    UINT keys[3];  // the generic key and its left and right variants
};

const ModifierKeys kModifierKeys[] = {
    {kShift, {VK_SHIFT, VK_LSHIFT, VK_RSHIFT}},
    {kCtrl, {VK_CONTROL, VK_LCONTROL, VK_RCONTROL}},
    {kAlt, {VK_MENU, VK_LMENU, VK_RMENU}},
};

LPARAM KeyParam(UINT key, bool up)
{
    const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    LPARAM lParam = 1 | (static_cast<LPARAM>(scan) << 16);
    if (up)
        lParam |= (1u << 30) | (1u << 31);
    return lParam;
}

}  // namespace

HeldModifiers::HeldModifiers(unsigned modifiers)
{
    ::GetKeyboardState(saved_);
    BYTE state[256];
    std::memcpy(state, saved_, sizeof(state));
    for (const ModifierKeys& modifier : kModifierKeys) {
        const BYTE value = (modifiers & modifier.flag) ? 0x80 : 0;
        // The generic key and the left one go down; the right one stays up.
        state[modifier.keys[0]] = value;
        state[modifier.keys[1]] = value;
        state[modifier.keys[2]] = 0;
    }
    ::SetKeyboardState(state);
}

HeldModifiers::~HeldModifiers()
{
    ::SetKeyboardState(saved_);
}

void SendKey(HWND hwnd, UINT key, unsigned modifiers)
{
    HeldModifiers held(modifiers);
    ::SendMessageW(hwnd, WM_KEYDOWN, key, KeyParam(key, false));
    ::SendMessageW(hwnd, WM_KEYUP, key, KeyParam(key, true));
}

void SendChar(HWND hwnd, wchar_t ch, unsigned modifiers)
{
    HeldModifiers held(modifiers);
    ::SendMessageW(hwnd, WM_CHAR, ch, 1);
}
