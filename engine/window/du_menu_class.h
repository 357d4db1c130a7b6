// The window procedure of the menu pop-up class "dulibMenuClass": the engine registers the class
// when a skin loads, the control library's menu family supplies what its windows do.
#pragma once

#include <windows.h>

// The class's procedure: the supplied one, or DefWindowProcW while none is.
LRESULT CALLBACK duMenuClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Supplies the procedure (null goes back to DefWindowProcW); returns the previous one.
WNDPROC duSetMenuWindowProc(WNDPROC proc);
