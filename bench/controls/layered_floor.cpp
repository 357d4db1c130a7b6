// A bare layered window of the benchmark window's size updated again and again.
#include "layered_floor.h"

#include "bench_support.h"

#include <cstdint>
#include <cstring>
#include <vector>

LayeredFloor MeasureLayeredFloor(int width, int height, const RECT& part, int calls)
{
    HWND hwnd = CreateHost();
    SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i)
        pixels[i] = 0xFFF6F8FBu;
    POINT origin = {0, 0};
    POINT position = {0, 0};
    SIZE size = {width, height};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    auto whole = [&] { UpdateLayeredWindow(hwnd, nullptr, &position, &size, dc, &origin, 0, &blend, ULW_ALPHA); };
    UPDATELAYEREDWINDOWINFO partInfo = {sizeof(partInfo), nullptr, nullptr, nullptr, dc, &origin, 0, &blend,
                                        ULW_ALPHA, &part};
    auto partial = [&] { UpdateLayeredWindowIndirect(hwnd, &partInfo); };
    whole();
    const int rounds = 10;
    const int batch = calls / rounds > 0 ? calls / rounds : 1;
    std::vector<double> wholes, parts;
    for (int round = 0; round < rounds; ++round) {
        wholes.push_back(Microseconds(batch, whole));
        parts.push_back(Microseconds(batch, partial));
        Pump();
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DestroyWindow(hwnd);
    LayeredFloor floor;
    floor.whole = Median(wholes);
    floor.part = Median(parts);
    return floor;
}
