// Keyboard use of skin windows: Tab and Shift+Tab move the focus between the focusable visible
// controls (skin order, or the `tabindex` attribute where the skin gives one), Space and Enter
// click the focused button, check box, radio or tab, and a focus rectangle shows the focus on
// controls whose style draws no focus of its own.
#pragma once

#include <windows.h>

#include <vector>

class duPlugin;
class duWindowHost;

// The controls Tab visits, in order: first those with a positive tabindex (ascending, ties in
// skin order), then those without one in skin order. Controls with a negative tabindex, disabled
// controls, hidden controls and controls whose role takes no focus are left out.
std::vector<duPlugin*> duTabOrder(duWindowHost* host);

// WM_KEYDOWN after the focus control had it (key flags: high word of lParam).
void duKeyboardKeyDown(duWindowHost* host, UINT key, UINT flags);

// WM_ACTIVATE (active), after the replaced procedure: a window activated without a click (the
// tray icon, Alt+Tab) takes the keyboard focus when nothing inside it has it, as plain windows do,
// so that its keys work. Menu windows never take the focus.
void duTakeFocusOnActivation(duWindowHost* host);

// Paints the focus rectangle over the control (viewport at the control's corner, as DrawObject
// sees it) when it holds the focus after keyboard use and its style looks the same focused.
void duPaintFocusCue(HDC dc, duPlugin* plugin);
