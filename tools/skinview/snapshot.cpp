// The --png and --list modes of skinview.
#include "snapshot.h"

#include "console_text.h"
#include "window/du_accessible.h"
#include "paint/du_dpi.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "window/du_window.h"
#include "window/du_window_host.h"
#include "window/du_presenter.h"
#include "png_file.h"
#include "preview_skin.h"
#include "preview_window.h"
#include "scoped_handle.h"

#include <windows.h>

#include <oleacc.h>

namespace {

// Takes the picture a paint presents (straight alpha, ready for the file); nothing reaches the
// screen meanwhile.
class PictureTaker : public duPresenter {
public:
    void Present(const duBackBuffer& buffer, const RECT&) override
    {
        picture_ = UnpremultipliedPicture(buffer.bits(), buffer.width(), buffer.height());
    }
    const Picture& picture() const { return picture_; }

private:
    Picture picture_;
};

// Long enough for a layered window to be shown and for the hover timer of the routing to fire,
// and for a fade (at most a few dozen ticks) to end.
constexpr DWORD kSettleMs = 300;
constexpr DWORD kSettleLimitMs = 3000;

// " hidden" for a control's own flag, " hidden through <parent>" for the nearest hidden ancestor.
std::wstring HiddenMark(duPlugin* plugin)
{
    if (!plugin->IsVisible())
        return L" hidden";
    for (duPlugin* parent = plugin->GetParent(); IsValidPlugin(parent); parent = parent->GetParent()) {
        if (!parent->IsVisible())
            return std::wstring(L" hidden through ") + parent->GetName();
    }
    return L"";
}

// What a screen reader gets: role, name and value, or that the control is left out of the tree.
std::wstring ReaderView(duPlugin* plugin)
{
    if (!duAccessibleExposed(plugin))
        return L"left out (its children are its parent's)";
    std::wstring view = duAccessibleRoleText(duAccessibleRoleOf(plugin)) + L" \"" + duAccessibleName(plugin) + L"\"";
    std::wstring value;
    if (duAccessibleState(plugin) & STATE_SYSTEM_PROTECTED)
        view += L" protected";
    else if (duAccessibleValue(plugin, &value))
        view += L" value \"" + value + L"\"";
    return view;
}

void PrintTree(duPlugin* plugin, int depth)
{
    for (; IsValidPlugin(plugin); plugin = plugin->GetNextSibling()) {
        RECT rect;
        plugin->GetRect(&rect);
        PrintLine(std::wstring(static_cast<size_t>(depth) * 2, L' ') + plugin->GetType() + L" \"" +
                  plugin->GetName() + L"\" " + std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L" " +
                  std::to_wstring(rect.right - rect.left) + L"x" + std::to_wstring(rect.bottom - rect.top) +
                  HiddenMark(plugin) + L" | " + ReaderView(plugin));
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
    if (options.width) {
        ResizePreviewWindow(hwnd, ScaleForSkinWindow(hwnd, options.width), ScaleForSkinWindow(hwnd, options.height));
    } else if (duWindowHost* host = duGetWindowHost(hwnd); host && host->GetRoot() &&
               (host->GetRoot()->GetPosWidth() <= 0 || host->GetRoot()->GetPosHeight() <= 0)) {
        // The system's default size would give an empty picture that looks like a rendering fault.
        PrintError(L"window template " + name + L" has no size (width and height); give it one, or use --size");
        return 1;
    }
    // The window stays hidden: nothing appears on the user's screen and only the command line
    // hovers anything.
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
    // windows (whose control repaints go to the screen only) have it in their back buffer too; the
    // picture is taken from it as the paint presents it.
    PictureTaker taker;
    if (duWindowHost* host = duGetWindowHost(hwnd)) {
        host->SetPresenter(&taker);
        {
            ScopedWindowDC dc(hwnd);
            ::SendMessageW(hwnd, WM_PAINT, reinterpret_cast<WPARAM>(dc.get()), 0);
        }
        host->SetPresenter(nullptr);
    }
    if (taker.picture().pixels.empty()) {
        PrintError(L"window " + name + L" has nothing painted (is its size zero?)");
        return 1;
    }
    if (!WritePng(options.png, taker.picture())) {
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
