// The floor that the window system's own layered-window transfer sets under every figure shown on
// screen: a bare UpdateLayeredWindow of a window-size 32-bit picture, whole and with only a part
// marked changed, timed in the same run as the figures it is set against.
#pragma once

#include <windows.h>

struct LayeredFloor {
    double whole = 0;  // median us of UpdateLayeredWindow of the whole picture
    double part = 0;   // median us of UpdateLayeredWindowIndirect with `part` marked changed
};

LayeredFloor MeasureLayeredFloor(int width, int height, const RECT& part, int calls);
