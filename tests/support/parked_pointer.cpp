// Parking the pointer.
#include "parked_pointer.h"

POINT ParkingPlace()
{
    return POINT{GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1};
}

bool ParkPointer()
{
    return ParkPointer(ParkingPlace());
}

bool ParkPointer(POINT place)
{
    // The display server applies a move on its own time, and a loaded one can still report the
    // old place just after: move again until it reports the new one, within a limit.
    const DWORD start = GetTickCount();
    for (;;) {
        SetCursorPos(place.x, place.y);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        POINT now = {};
        if (GetCursorPos(&now) && now.x == place.x && now.y == place.y)
            return true;
        if (GetTickCount() - start > 5000)
            return false;
        Sleep(50);
    }
}
