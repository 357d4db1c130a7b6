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
