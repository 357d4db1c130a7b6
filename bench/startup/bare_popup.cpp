// bare-popup: the smallest Windows program that shows what the update program's pop-up shows, a
// painted layered window of a given size in the bottom-right corner of the work area, and then
// waits to be ended; the baseline of "start to pop-up" in the start-up benchmark. Built a second
// time as bare-check-popup, which sends the update check's bare POST first, as the update program
// must before its pop-up may show: the floor that the check sets under that figure.
//   bare-popup WIDTH HEIGHT
#ifdef QUARROW_BARE_CHECK_FIRST
#include "bare_check.h"
#endif

#include <windows.h>

#include <cstdlib>

namespace {

const wchar_t kClassName[] = L"QuarrowBarePopup";

// An opaque 32-bit top-down picture of the size, as a skin window's buffer is.
HBITMAP PaintedBitmap(HDC dc, int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    auto* pixels = static_cast<DWORD*>(bits);
    for (int i = 0; i < width * height; ++i)
        pixels[i] = 0xFFF0F4F8;  // premultiplied, opaque
    return bitmap;
}

bool ShowLayered(HWND window, int x, int y, int width, int height)
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = PaintedBitmap(memory, width, height);
    bool shown = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        POINT position = {x, y}, origin = {0, 0};
        SIZE size = {width, height};
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        shown = UpdateLayeredWindow(window, screen, &position, &size, memory, &origin, 0, &blend, ULW_ALPHA) != FALSE;
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (shown)
        ShowWindow(window, SW_SHOWNOACTIVATE);
    return shown;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    char* rest = commandLine;
    int width = static_cast<int>(std::strtol(rest, &rest, 10));
    int height = static_cast<int>(std::strtol(rest, &rest, 10));
    if (width <= 0 || height <= 0)
        return 2;
#ifdef QUARROW_BARE_CHECK_FIRST
    if (!SendBareCheck())
        return 1;
#endif
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassExW(&windowClass))
        return 1;
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int x = work.right - width, y = work.bottom - height;
    HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, L"", WS_POPUP, x, y,
                                  width, height, nullptr, nullptr, instance, nullptr);
    if (!window || !ShowLayered(window, x, y, width, height))
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
