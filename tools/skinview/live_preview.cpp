// The live preview of skinview.
#include "live_preview.h"

#include "console_text.h"
#include "paint/du_dpi.h"
#include "preview_skin.h"
#include "preview_window.h"
#include "skin_lint.h"
#include "scoped_handle.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// Editors save in several steps; the skin is read once they have been quiet this long.
constexpr DWORD kQuietMs = 200;
// Pixels between cascaded windows, and between the first window and the work area's top-left
// corner, both across and down.
constexpr int kCascadeGap = 24;

// The template name is kept beside the window so that Reload can give the remade window the old
// one's place by name.
struct LiveWindow {
    std::wstring name;
    HWND hwnd;
};

// Start loads the skin, watches its folder and opens the windows. Run then waits on messages and
// folder changes, reloading after a quiet spell, until no window is open. The destructor closes
// any windows still left.
class LivePreview {
public:
    explicit LivePreview(const SkinviewOptions& options) : options_(options) {}
    ~LivePreview() { CloseWindows(); }

    bool Start();
    int Run();

private:
    std::unique_ptr<PreviewSkin> Load();
    bool OpenWindows(const std::map<std::wstring, RECT>& places);
    void CloseWindows();
    void Reload();
    bool AnyWindowOpen() const;
    // Waits for messages or a change for at most `timeout`; false once WM_QUIT arrived.
    bool Wait(DWORD timeout, bool* changed);

    // Held by reference, so the options must outlive the preview, as RunLivePreview's argument
    // does.
    const SkinviewOptions& options_;
    std::unique_ptr<PreviewSkin> skin_;
    std::vector<LiveWindow> windows_;
    // Empty when the skin is no folder or cannot be watched; Wait then waits on messages alone.
    ScopedFindChange change_;
    // Set from WM_QUIT's wParam and returned by Run.
    int exitCode_ = 0;
};

std::wstring JoinedNames(const std::vector<std::wstring>& names)
{
    std::wstring list;
    for (const std::wstring& name : names)
        list += (list.empty() ? L"" : L", ") + name;
    return list;
}

// The lint's findings (what --check prints), then the templates.
void PrintSkin(const PreviewSkin& skin)
{
    for (const LintFinding& finding : LintSkin(skin))
        PrintLine(FormatFinding(finding));
    PrintLine(L"templates: " + skin.TemplateList());
}

// Every requested window name is checked before the skin is returned. On any failure the error is
// printed and null is returned, so the caller decides what stays.
std::unique_ptr<PreviewSkin> LivePreview::Load()
{
    auto skin = std::make_unique<PreviewSkin>();
    if (!skin->Open(options_.skin)) {
        PrintError(skin->error());
        return nullptr;
    }
    for (const std::wstring& name : options_.windows) {
        if (!skin->HasTemplate(name)) {
            PrintError(L"no window template named " + name + L" (the skin has " + skin->TemplateList() + L")");
            return nullptr;
        }
    }
    return skin;
}

bool LivePreview::OpenWindows(const std::map<std::wstring, RECT>& places)
{
    // Without --window names, every template of the skin gets a window.
    const std::vector<std::wstring>& names = options_.windows.empty() ? skin_->templates() : options_.windows;
    // A flag for each change, set once any window takes it, so that a control missing from all
    // windows is reported once, after every window has opened.
    std::vector<bool> changeFound(options_.changes.size(), false);
    // The full screen is the fallback should SPI_GETWORKAREA fail.
    RECT area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    POINT next = {area.left + kCascadeGap, area.top + kCascadeGap};
    int rowHeight = 0;
    for (const std::wstring& name : names) {
        HWND hwnd = CreatePreviewWindow(skin_->manager(), name, true);
        if (!hwnd) {
            PrintError(L"window template " + name + L" does not attach");
            return false;
        }
        windows_.push_back({name, hwnd});
        if (options_.width)
            ResizePreviewWindow(hwnd, ScaleForSkinWindow(hwnd, options_.width), ScaleForSkinWindow(hwnd, options_.height));
        // A change is for the windows that have its control.
        for (size_t i = 0; i < options_.changes.size(); ++i) {
            std::wstring missing;
            if (ApplyControlChange(hwnd, options_.changes[i], &missing))
                changeFound[i] = true;
        }
        RECT rect;
        ::GetWindowRect(hwnd, &rect);
        auto place = places.find(name);
        // A place remembered across a reload keeps the old top-left corner but takes the new
        // window's size.
        if (place != places.end()) {
            rect = RECT{place->second.left, place->second.top, place->second.left + rect.right - rect.left,
                        place->second.top + rect.bottom - rect.top};
        } else if (names.size() > 1) {
            // Several windows side by side, in rows, instead of all in the middle of the screen.
            const int width = rect.right - rect.left, height = rect.bottom - rect.top;
            // A window wraps to a new row only when it would pass the right edge and is not the
            // first in its row. Example: area 0..1000 with 400-wide windows: x=24, then 448, then
            // 872+400 > 1000 wraps to x=24 one row lower.
            if (next.x > area.left + kCascadeGap && next.x + width > area.right) {
                next = POINT{area.left + kCascadeGap, next.y + rowHeight + kCascadeGap};
                rowHeight = 0;
            }
            rect = RECT{next.x, next.y, next.x + width, next.y + height};
            next.x += width + kCascadeGap;
            rowHeight = std::max(rowHeight, height);
        }
        ::SetWindowPos(hwnd, nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::ShowWindow(hwnd, SW_SHOW);
        PrintLine(L"window " + name + L" at " + std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L" " +
                  std::to_wstring(rect.right - rect.left) + L"x" + std::to_wstring(rect.bottom - rect.top));
    }
    // A change whose control no window has is only reported; opening still counts as success.
    for (size_t i = 0; i < options_.changes.size(); ++i) {
        if (!changeFound[i])
            PrintError((names.size() == 1 ? L"window " + names.front() + L" has no"
                                          : L"none of the windows " + JoinedNames(names) + L" has a") +
                       L" control named " + options_.changes[i].control);
    }
    return true;
}

void LivePreview::CloseWindows()
{
    for (const LiveWindow& window : windows_) {
        // The user may already have closed this window, and its handle is then no longer a window.
        if (::IsWindow(window.hwnd))
            ::DestroyWindow(window.hwnd);
    }
    windows_.clear();
}

bool LivePreview::AnyWindowOpen() const
{
    return std::any_of(windows_.begin(), windows_.end(), [](const LiveWindow& w) { return ::IsWindow(w.hwnd); });
}

// The skin's findings print before any window opens. A folder that cannot be watched is only a
// warning.
bool LivePreview::Start()
{
    skin_ = Load();
    if (!skin_)
        return false;
    PrintSkin(*skin_);
    if (skin_->IsFolder()) {
        // TRUE watches subfolders as well.
        change_.reset(::FindFirstChangeNotificationW(
            skin_->folder().c_str(), TRUE,
            FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                FILE_NOTIFY_CHANGE_LAST_WRITE));
        if (change_)
            PrintLine(L"watching " + skin_->folder());
        else
            PrintWarning(L"the folder cannot be watched; changes will not be shown");
    }
    return OpenWindows({});
}

bool LivePreview::Wait(DWORD timeout, bool* changed)
{
    HANDLE handles[1] = {change_.get()};
    const DWORD count = change_ ? 1 : 0;
    // MWMO_INPUTAVAILABLE also wakes for input already queued, not only for new input. With a
    // count of 0 only messages are waited on.
    const DWORD result = ::MsgWaitForMultipleObjectsEx(count, handles, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // FindNextChangeNotification re-arms the handle so that the next change signals again.
    if (count && result == WAIT_OBJECT_0) {
        *changed = true;
        ::FindNextChangeNotification(change_.get());
    }
    MSG message;
    // Drains the whole queue. WM_QUIT stops at once and keeps its exit code.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            exitCode_ = static_cast<int>(message.wParam);
            return false;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return true;
}

void LivePreview::Reload()
{
    // The new skin is loaded completely before anything old goes, so a skin that fails to load
    // leaves the old windows open.
    std::unique_ptr<PreviewSkin> skin = Load();
    if (!skin) {
        PrintLine(L"the previous skin stays until the folder changes again");
        return;
    }
    // Only windows still open are remembered. Templates whose window the user closed are opened
    // again in the cascade.
    std::map<std::wstring, RECT> places;
    for (const LiveWindow& window : windows_) {
        RECT rect;
        if (::IsWindow(window.hwnd) && ::GetWindowRect(window.hwnd, &rect))
            places.emplace(window.name, rect);
    }
    // The windows go before the skin they were attached from.
    CloseWindows();
    skin_ = std::move(skin);
    PrintSkin(*skin_);
    // Its result is ignored: a window that fails to attach is printed and stops the opening, and
    // Run keeps going while any window is open.
    OpenWindows(places);
    PrintLine(L"reloaded");
}

int LivePreview::Run()
{
    bool changed = false;
    while (AnyWindowOpen()) {
        if (!Wait(INFINITE, &changed))
            return exitCode_;
        if (!changed)
            continue;
        // Quiet first: a change that is still being written would load half a skin.
        DWORD last = ::GetTickCount();
        // `quiet` is the time since the last change, and each further change resets `last`.
        // Example: changes at 0 and at 150 ms make the reload happen at about 350 ms.
        for (DWORD quiet = 0; quiet < kQuietMs; quiet = ::GetTickCount() - last) {
            bool more = false;
            if (!Wait(kQuietMs - quiet, &more))
                return exitCode_;
            if (more)
                last = ::GetTickCount();
        }
        changed = false;
        Reload();
    }
    return 0;
}

}  // namespace

// On a failed start, the destructor closes any windows already opened.
int RunLivePreview(const SkinviewOptions& options)
{
    LivePreview preview(options);
    if (!preview.Start())
        return 1;
    return preview.Run();
}
