// TrayMenuWnd: the one-item pop-up of the tray icon, skinned with "traymenu_window". Created with
// new for each right click; its final message deletes it.
#pragma once

#include "window_wnd.h"

class duWindowManager;

class TrayMenuWnd : public CWindowWnd {
public:
    explicit TrayMenuWnd(duWindowManager* skin) : skin_(skin) {}

    const wchar_t* GetWindowClassName() const override { return L"TrayMenuWnd"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hwnd) override;

    // Opens the pop-up at the cursor, pushed back inside the screen.
    void ShowAtCursor(bool show, bool takeFocus);

private:
    duWindowManager* skin_;
    // Set once WM_CREATE ran: only a created window's final message deletes the object; a failed
    // creation leaves it to the caller.
    bool created_ = false;
};

// Where a pop-up of the given size opens for a cursor position on a screen of the given size:
// pushed left against the right edge, opened upwards when it would leave the bottom.
POINT TrayMenuPosition(POINT cursor, SIZE screen, SIZE popup);
