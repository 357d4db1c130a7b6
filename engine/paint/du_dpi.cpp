// Display scale: reading a window's DPI, the rounding rule and the current DPI of painting.
#include "paint/du_dpi.h"

#include "window/du_plugin.h"
#include "window/du_window_host.h"
#include "scoped_handle.h"

#include <climits>

namespace {

// The DPI that painting works at; duDpiScope saves it and puts it back, so scopes must end in the
// reverse order they began.
int g_currentDpi = DU_DEFAULT_DPI;
// 0 means no override; any other value is already clamped.
int g_overrideDpi = 0;

const int kMinDpi = DU_DEFAULT_DPI / 4;
const int kMaxDpi = DU_DEFAULT_DPI * 8;

// Maps a DPI into 24..768, and a DPI of 0 or below to 96; e.g. 10 gives 24 and 1000 gives 768.
int Clamped(int dpi)
{
    if (dpi <= 0)
        return DU_DEFAULT_DPI;
    return static_cast<int>(dpi < kMinDpi ? kMinDpi : (dpi > kMaxDpi ? kMaxDpi : dpi));
}

template <typename Function>
Function SystemFunction(const wchar_t* module, const char* name, bool load)
{
    // With load false, only a module already in the process is searched; a missing module or
    // export gives null.
    HMODULE handle = load ? ::LoadLibraryW(module) : ::GetModuleHandleW(module);
    if (!handle)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(handle, name)));
}

int DpiOfWindowFunction(HWND window)
{
    using ForWindow = UINT(WINAPI*)(HWND);
    // Looked up once, on the first call; null on systems without the export, which then makes this
    // return 0.
    static const auto forWindow = SystemFunction<ForWindow>(L"user32.dll", "GetDpiForWindow", false);
    return forWindow && window ? static_cast<int>(forWindow(window)) : 0;
}

int DpiOfMonitor(HWND window)
{
    // GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI = 0, x, y)
    using ForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto forMonitor = SystemFunction<ForMonitor>(L"shcore.dll", "GetDpiForMonitor", true);
    if (!forMonitor)
        return 0;
    HMONITOR monitor = window ? ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                              : ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    UINT x = 0, y = 0;
    // Gives 0 on any failure so that duReadWindowDpi falls through to the screen DC.
    return monitor && SUCCEEDED(forMonitor(monitor, 0, &x, &y)) ? static_cast<int>(y) : 0;
}

int ScreenDpi()
{
    ScopedWindowDC screen(nullptr);
    return screen ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
}

}  // namespace

long long duScaleEdge(long long value, int dpi)
{
    if (dpi == DU_DEFAULT_DPI)
        return value;
    const long long scaled = value * dpi;
    const long long half = DU_DEFAULT_DPI / 2;
    // Rounds halves away from zero, e.g. value 5 at 144 DPI: 720 + 48 = 768, / 96 = 8, and -5
    // gives -8.
    return scaled >= 0 ? (scaled + half) / DU_DEFAULT_DPI : -((-scaled + half) / DU_DEFAULT_DPI);
}

long long duUnscaleEdge(long long value, int dpi)
{
    // A DPI of 0 or below leaves the value unchanged rather than dividing by it.
    if (dpi == DU_DEFAULT_DPI || dpi <= 0)
        return value;
    const long long scaled = value * DU_DEFAULT_DPI;
    const long long half = dpi / 2;
    return scaled >= 0 ? (scaled + half) / dpi : -((-scaled + half) / dpi);
}

int duScaleValue(int value, int dpi)
{
    const long long result = duScaleEdge(value, dpi);
    return static_cast<int>(result < INT_MIN ? INT_MIN : (result > INT_MAX ? INT_MAX : result));
}

int duReadWindowDpi(HWND window)
{
    if (g_overrideDpi)
        return g_overrideDpi;
    int dpi = DpiOfWindowFunction(window);
    if (dpi <= 0)
        dpi = DpiOfMonitor(window);
    if (dpi <= 0)
        dpi = ScreenDpi();
    return Clamped(dpi);
}

void duSetDpiOverride(int dpi)
{
    // A negative override clamps to 96, not to 0, so it does not end the override.
    g_overrideDpi = dpi ? Clamped(dpi) : 0;
}

int duClampDpi(int dpi)
{
    return Clamped(dpi);
}

int duCurrentDpi()
{
    return g_currentDpi;
}

duDpiScope::duDpiScope(int dpi) : previous_(g_currentDpi)
{
    g_currentDpi = Clamped(dpi);
}

duDpiScope::~duDpiScope()
{
    g_currentDpi = previous_;
}

int GetSkinWindowDpi(HWND window)
{
    duWindowHost* host = duGetWindowHost(window);
    return host ? host->GetDpi() : DU_DEFAULT_DPI;
}

int ScaleForSkinWindow(HWND window, int value)
{
    return duScaleValue(value, GetSkinWindowDpi(window));
}

float duScaledPen(int width)
{
    // A negative width wraps to a large unsigned value before scaling; width 3 at 144 DPI gives
    // 4.5, rounded to 5.
    const long long value = static_cast<UINT>(width);
    return static_cast<float>(duScaleEdge(value, g_currentDpi));
}
