// The system windows skinview hosts skin windows in: plain pop-up windows of the class "skinview"
// with the template's name as their title, the changes of the command line applied to them the
// way the application does (SetVisible or SetText on the named control, then Redraw), and their
// controls reached with the mouse through the engine's routing.
#pragma once

#include "skinview_options.h"

#include <windows.h>

#include <string>

class duPlugin;
class duWindowManager;

extern const wchar_t kPreviewWindowClass[];

// A hidden window carrying the template, or null when the template does not attach. With
// reportEvents, each notification the window receives prints the name of the script handler it
// calls ("event update_window_close_btn_BtnClick", followed by " (no handler in the script)" when
// the script has none); mouse in, leave and hover are left out.
HWND CreatePreviewWindow(duWindowManager* manager, const std::wstring& name, bool reportEvents);

// The template name of a preview window (its title).
std::wstring PreviewWindowName(HWND hwnd);

// Resizes the window (the engine places the controls again and repaints).
void ResizePreviewWindow(HWND hwnd, int width, int height);

// Applies one change; false, with *error, when the window has no control of that name.
bool ApplyControlChange(HWND hwnd, const ControlChange& change, std::wstring* error);

// Routes the mouse to the control's centre through the engine (a move and a hover, with a left
// button down between them for a press) without moving the real pointer. False, with *error, when
// the control is missing, hidden or covered at its centre by another control.
bool MouseOnControl(HWND hwnd, const std::wstring& control, bool press, std::wstring* error);

// Moves the real cursor (screen coordinates), for tests that drive a shown window with the real
// mouse. The system skips a move to where it believes the cursor is, and right after start-up that
// belief may not be where the pointer really is: the cursor is moved next to the point first.
void MoveCursorTo(POINT screen);

// Dispatches pending messages for about `ms` milliseconds, then until the window's control timers
// (fades) have stopped, at most `limitMs` in all.
void SettlePreviewWindow(HWND hwnd, DWORD ms, DWORD limitMs);
