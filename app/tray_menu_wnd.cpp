// TrayMenuWnd: attaches its skin on creation, closes when it loses the focus, ends the program
// from its exit button or its system close command.
#include "tray_menu_wnd.h"

#include "window/du_notify.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "window/du_window_manager.h"

#include <cwchar>

LRESULT TrayMenuWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // From here on, the final message deletes the object.
        created_ = true;
        if (skin_)
            skin_->AttachWindow(hwnd_, L"traymenu_window");
        return 0;
    case WM_KILLFOCUS:
        // A hidden pop-up losing the focus is left alone; a visible one posts WM_CLOSE with result
        // 1.
        if (IsWindowVisible(hwnd_))
            CloseWnd(1);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are used by the system, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            PostQuitMessage(0);
            return 0;
        }
        break;
    case WM_DIRECTUI_NOTIFY: {
        auto* plugin = reinterpret_cast<duPlugin*>(wParam);
        auto* notify = reinterpret_cast<const DuNotify*>(lParam);
        if (notify && notify->code == DUM_BTNCLICK && plugin && IsValidPlugin(plugin) &&
            std::wcscmp(plugin->GetName(), L"exit_btn") == 0) {
            // Destroys the owner (the window given as parent to CreateWnd) before quitting.
            DestroyWindow(GetWindow(hwnd_, GW_OWNER));
            PostQuitMessage(0);
        }
        return 0;
    }
    default:
        break;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void TrayMenuWnd::OnFinalMessage(HWND)
{
    // A window whose creation failed before WM_CREATE leaves deletion to its creator.
    if (created_)
        delete this;
}

POINT TrayMenuPosition(POINT cursor, SIZE screen, SIZE popup)
{
    POINT at = cursor;
    // For example, cursor (1800,1000), screen 1920x1040 and popup 200x100 give x 2000>1920, so x
    // becomes 1720, and y 1100>1040, so y becomes 900, above the cursor.
    if (cursor.x + popup.cx > screen.cx)
        at.x = screen.cx - popup.cx;
    if (cursor.y + popup.cy > screen.cy)
        at.y = cursor.y - popup.cy;
    return at;
}

void TrayMenuWnd::ShowAtCursor(bool show, bool takeFocus)
{
    POINT cursor = {};
    GetCursorPos(&cursor);
    RECT client = {};
    GetClientRect(hwnd_, &client);
    SIZE screen = {GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
    POINT at = TrayMenuPosition(cursor, screen, SIZE{client.right - client.left, client.bottom - client.top});
    // Activating the pop-up first means a later click elsewhere sends WM_KILLFOCUS, which closes
    // it.
    SetForegroundWindow(hwnd_);
    // SWP_NOSIZE keeps the current size, so the zero width and height are ignored.
    SetWindowPos(hwnd_, HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE);
    ShowWnd(show, takeFocus);
}
