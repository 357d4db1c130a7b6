// The real pointer in a known place before a test uses it, so that no test depends on where an
// earlier one left it (a window created under the pointer gets its moves and leaves).
#pragma once

#include <windows.h>

// The screen's bottom-right pixel: no test window lies there.
POINT ParkingPlace();
// Moves the pointer to the place (ParkingPlace() when not given) and dispatches the moves this
// thread's windows already had queued, so that they reach the windows before the test starts.
// False when the system did not report the pointer there.
bool ParkPointer();
bool ParkPointer(POINT place);
