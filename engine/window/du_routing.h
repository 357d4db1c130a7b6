// Input routing: the window procedure of every attached window, which turns window messages into
// calls of the controls' handlers and into notifications, keeping the hot, focus and capture
// controls of the window.
#pragma once

#include <windows.h>

class duPlugin;
class duWindowHost;

// Installed by attaching; windows without a host go to DefWindowProcW.
LRESULT CALLBACK duWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The topmost live, shown control whose rectangle and visible rectangle contain the point
// (client coordinates), disabled ones included; null when none.
duPlugin* duHitTest(duWindowHost* host, POINT pt);

// A click on the control as the mouse gives one at its centre, for the keyboard and assistive
// technology: it becomes hot, is pressed (the focus moves to it) and released, with the handlers
// and notifications of the routing, then leaves again unless it was hot before. 0 when the
// control is not live, disabled or not shown.
int duClickPlugin(duPlugin* plugin);

// The mouse at pt (client coordinates) as the routing sees it, without the system's mouse
// tracking (which would send a leave at once to a window that is not under the real cursor): a
// move, then with `press` a left button down, then a hover, each routed like the window message.
// For tools that render a hovered or pressed state off screen. 0 when the window has no live host.
int duRouteMouseAt(HWND hwnd, POINT pt, bool press);
