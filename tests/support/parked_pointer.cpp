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
    SetCursorPos(place.x, place.y);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    POINT now = {};
    return GetCursorPos(&now) && now.x == place.x && now.y == place.y;
}
