// The --png and --list modes of skinview.
#include "snapshot.h"

#include "console_text.h"
#include "du_accessible.h"
#include "du_dpi.h"
#include "du_plugin.h"
#include "du_plugin_registry.h"
#include "du_window.h"
#include "du_window_host.h"
#include "png_file.h"
#include "preview_skin.h"
#include "preview_window.h"
#include "scoped_handle.h"

#include <windows.h>

namespace {

// Long enough for a layered window to be shown and for the hover timer of the routing to fire,
// and for a fade (at most a few dozen ticks) to end.
constexpr DWORD kSettleMs = 300;
constexpr DWORD kSettleLimitMs = 3000;

// The screen corner farthest from the window, for the cursor to wait in while nothing is hovered.
POINT FarCorner(HWND hwnd)
{
    RECT window;
    ::GetWindowRect(hwnd, &window);
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    const bool right = (window.left + window.right) / 2 < width / 2;
    const bool bottom = (window.top + window.bottom) / 2 < height / 2;
    return POINT{right ? width - 1 : 0, bottom ? height - 1 : 0};
}

void PrintTree(duPlugin* plugin, int depth)
{
    for (; IsValidPlugin(plugin); plugin = plugin->GetNextSibling()) {
        RECT rect;
        plugin->GetRect(&rect);
        PrintLine(std::wstring(static_cast<size_t>(depth) * 2, L' ') + plugin->GetType() + L" \"" +
                  plugin->GetName() + L"\" " + std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L" " +
                  std::to_wstring(rect.right - rect.left) + L"x" + std::to_wstring(rect.bottom - rect.top) +
                  (plugin->IsVisible() ? L"" : L" hidden") + L" | " +
                  duAccessibleRoleText(duAccessibleRoleOf(plugin)) + L" \"" + duAccessibleName(plugin) + L"\"");
        PrintTree(plugin->GetFirstChild(), depth + 1);
    }
}

}  // namespace

int WriteWindowPng(const PreviewSkin& skin, const SkinviewOptions& options)
{
    const std::wstring& name = options.windows.front();
    ScopedWindow window(CreatePreviewWindow(skin.manager(), name, false));
    HWND hwnd = window.get();
    if (!hwnd) {
        PrintError(L"window template " + name + L" does not attach");
        return 1;
    }
    if (options.width)
        ResizePreviewWindow(hwnd, ScaleForSkinWindow(hwnd, options.width), ScaleForSkinWindow(hwnd, options.height));
    // Shown on top, then the cursor is moved away, so that only the command line hovers anything.
    ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    MoveCursorTo(FarCorner(hwnd));
    SettlePreviewWindow(hwnd, kSettleMs, kSettleLimitMs);

    std::wstring error;
    for (const ControlChange& change : options.changes) {
        if (!ApplyControlChange(hwnd, change, &error)) {
            PrintError(error);
            return 1;
        }
    }
    if ((!options.hover.empty() && !MouseOnControl(hwnd, options.hover, false, &error)) ||
        (!options.press.empty() && !MouseOnControl(hwnd, options.press, true, &error))) {
        PrintError(error);
        return 1;
    }
    SettlePreviewWindow(hwnd, kSettleMs, kSettleLimitMs);

    // One full paint of the final state through the engine's own paint message, so that plain
    // windows (whose control repaints go to the screen only) have it in their back buffer too.
    {
        ScopedWindowDC dc(hwnd);
        ::SendMessageW(hwnd, WM_PAINT, reinterpret_cast<WPARAM>(dc.get()), 0);
    }
    duWindowHost* host = duGetWindowHost(hwnd);
    if (!host || !host->backBits) {
        PrintError(L"window " + name + L" has nothing painted (is its size zero?)");
        return 1;
    }
    if (!WritePng(options.png, UnpremultipliedPicture(host->backBits, host->backWidth, host->backHeight))) {
        PrintError(options.png + L": cannot be written");
        return 1;
    }
    return 0;
}

int ListTemplates(const PreviewSkin& skin)
{
    int result = 0;
    for (const std::wstring& name : skin.templates()) {
        ScopedWindow window(CreatePreviewWindow(skin.manager(), name, false));
        duWindowHost* host = window ? duGetWindowHost(window.get()) : nullptr;
        if (!host) {
            PrintError(L"window template " + name + L" does not attach");
            result = 1;
            continue;
        }
        PrintTree(host->GetRoot(), 0);
    }
    return result;
}
