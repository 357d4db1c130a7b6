// A bare layered window of the benchmark window's size updated again and again.
#include "layered_floor.h"

#include "bare_scene.h"
#include "bench_support.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Times both update paths on the same window, giving each as the median of ten per-batch figures.
// The calls are split evenly over the ten rounds.
LayeredFloor MeasureLayeredFloor(int width, int height, const RECT& part, int calls)
{
    HWND hwnd = CreateHost();
    // The layered extended style is added before any UpdateLayeredWindow call on this window.
    SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    BareCanvas canvas(width, height);
    HDC dc = canvas.dc();
    // All width*height pixels take one value whose alpha byte is 0xFF, so the whole picture is
    // opaque.
    std::fill(canvas.pixels(), canvas.pixels() + width * height, 0xFFF6F8FBu);
    POINT origin = {0, 0};
    POINT position = {0, 0};
    SIZE size = {width, height};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    auto whole = [&] { UpdateLayeredWindow(hwnd, nullptr, &position, &size, dc, &origin, 0, &blend, ULW_ALPHA); };
    UPDATELAYEREDWINDOWINFO partInfo = {sizeof(partInfo), nullptr, nullptr, nullptr, dc, &origin, 0, &blend,
                                        ULW_ALPHA, &part};
    auto partial = [&] { UpdateLayeredWindowIndirect(hwnd, &partInfo); };
    // One untimed whole update comes first, so the window already holds a picture before any
    // partial update marks only part of it changed.
    whole();
    const int rounds = 10;
    // For example, 25 calls gives batches of 2, or 20 calls per path in all. Fewer than 10 calls
    // still gives a batch of 1.
    const int batch = calls / rounds > 0 ? calls / rounds : 1;
    std::vector<double> wholes, parts;
    for (int round = 0; round < rounds; ++round) {
        wholes.push_back(Microseconds(batch, whole));
        parts.push_back(Microseconds(batch, partial));
        // Whole and partial batches alternate within each round, so both see the same machine
        // load.
        Pump();
    }
    DestroyWindow(hwnd);
    LayeredFloor floor;
    floor.whole = Median(wholes);
    floor.part = Median(parts);
    return floor;
}
