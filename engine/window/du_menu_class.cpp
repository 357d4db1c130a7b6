// The menu pop-up class's forwarding procedure.
#include "window/du_menu_class.h"

namespace {

WNDPROC g_menuProc = nullptr;

}  // namespace

LRESULT CALLBACK duMenuClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null procedure falls back to DefWindowProcW, so messages reaching the class before the
    // menu family supplies one still get default handling.
    WNDPROC proc = g_menuProc ? g_menuProc : ::DefWindowProcW;
    return proc(hwnd, message, wParam, lParam);
}

WNDPROC duSetMenuWindowProc(WNDPROC proc)
{
    WNDPROC previous = g_menuProc;
    g_menuProc = proc;
    return previous;
}
