// Shared helpers of the control benchmarks; see bench_support.h.
#include "bench_support.h"

#include <algorithm>

std::string Utf16File(const std::string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

HWND CreateHost()
{
    // Registering again fails harmlessly: the class of the first call stays.
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QuarrowControlsBench";
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, L"QuarrowControlsBench", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    return hwnd;
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

double Now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    // Turns ticks into microseconds: at 10,000,000 ticks a second, a count of 25,000,000 gives
    // 2,500,000. The frequency is queried again on each call.
    return counter.QuadPart * 1e6 / frequency.QuadPart;
}

double Microseconds(int calls, const std::function<void()>& call)
{
    const double start = Now();
    for (int i = 0; i < calls; ++i)
        call();
    // Flushes GDI's batch before the closing timestamp, so that drawing GDI still holds queued is
    // counted in the timed span.
    GdiFlush();
    // calls must be positive: with zero, the total time is divided by zero.
    return (Now() - start) / calls;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // values must not be empty. For an even count this takes the upper of the two middle values:
    // four sorted values give index 2.
    return values[values.size() / 2];
}
