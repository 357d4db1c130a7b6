// The engine targets' shared fixture; see fuzz_engine.h.
#include "fuzz_engine.h"

#include "window/du_engine.h"
#include "window/du_notify.h"
#include "window/du_plugin.h"
#include "window/du_window.h"
#include "window/du_window_host.h"
#include "window/du_window_manager.h"
#include "fuzz_targets.h"
#include "skin/skin_xml.h"
#include "zip_builder.h"

#include <objbase.h>

#include <algorithm>

namespace {

// Registered once by StartEngine; ExerciseSkin creates every test window of this class, so it must
// run after a successful start.
const wchar_t kHostClass[] = L"QuarrowFuzzHost";
// Controls visited per window; a skin may hold thousands.
const size_t kMaxMousePoints = 48;

// Filled once by StartEngine and copied into every archive that BuildSkinArchive makes.
std::vector<ZipMember> g_images;
std::string g_productConfig;

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// UTF-16LE with its mark; invalid UTF-8 becomes replacement characters.
std::string Utf16File(const std::string& utf8)
{
    std::wstring wide;
    if (!utf8.empty()) {
        // The first call only measures the UTF-16 length; on failure it returns 0 and the text
        // stays empty, so the file holds just the mark.
        int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        wide.resize(static_cast<size_t>(size));
        if (size > 0)
            ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], size);
    }
    std::string file("\xFF\xFE", 2);
    // wchar_t is two bytes on Windows, so the raw bytes of the wide string are already UTF-16LE.
    file.append(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
    return file;
}

// Centres of the controls of a window, gathered before any input (handlers may delete controls).
void GatherPoints(duPlugin* plugin, std::vector<POINT>& points, int depth)
{
    // The 48-point cap is shared across the whole recursion, so a deep first subtree can use it
    // all; depth stops at 64.
    for (; plugin && points.size() < kMaxMousePoints && depth < 64; plugin = plugin->GetNextSibling()) {
        RECT rect = {};
        plugin->GetRect(&rect);
        // Each coordinate is halved before adding so extreme rects cannot overflow: left 10, right
        // 30 gives 5 + 15 = 20.
        points.push_back(POINT{rect.left / 2 + rect.right / 2, rect.top / 2 + rect.bottom / 2});
        GatherPoints(plugin->GetFirstChild(), points, depth + 1);
    }
}

void Paint(HWND hwnd)
{
    duWindowHost* host = duGetWindowHost(hwnd);
    if (!host)
        return;
    HDC screen = ::GetDC(nullptr);
    host->FullPaint(screen);
    ::ReleaseDC(nullptr, screen);
}

void Mouse(HWND hwnd, UINT message, POINT pt, WPARAM keys = 0)
{
    if (::IsWindow(hwnd))
        ::SendMessageW(hwnd, message, keys, MAKELPARAM(pt.x, pt.y));
}

void ExerciseWindow(HWND hwnd)
{
    Paint(hwnd);
    std::vector<POINT> points;
    if (duWindowHost* host = duGetWindowHost(hwnd))
        GatherPoints(host->GetRoot(), points, 0);
    // Each point gets a move, a press and a release, in that order.
    for (const POINT& pt : points) {
        Mouse(hwnd, WM_MOUSEMOVE, pt);
        Mouse(hwnd, WM_LBUTTONDOWN, pt, MK_LBUTTON);
        Mouse(hwnd, WM_LBUTTONUP, pt);
    }
    // A point outside the window, so whatever is hovered is left.
    Mouse(hwnd, WM_MOUSEMOVE, POINT{-5, -5});
    // The window is shrunk to degenerate and very thin sizes, repainting after each one.
    static const SIZE kSizes[] = {{1, 1}, {0, 0}, {640, 12}, {13, 480}};
    for (const SIZE& size : kSizes) {
        // Input handlers may have destroyed the window, so it is checked before each resize.
        if (!::IsWindow(hwnd))
            return;
        ::SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        Paint(hwnd);
    }
    DrainMessages();
}

}  // namespace

bool StartEngine(const std::wstring& sourceRoot)
{
    // 0 means not tried, -1 means tried and failed, 1 means ready; a failed start is never retried
    // and keeps returning false.
    static int started = 0;
    if (started)
        return started > 0;
    started = -1;
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return false;
    InitDirectUI();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = HostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kHostClass;
    if (!::RegisterClassExW(&wc))
        return false;
    const std::wstring resources = sourceRoot + L"\\resources\\";
    // Any image that cannot be read ends the start with false.
    for (const wchar_t* image : {L"logo.png", L"close.png", L"box_9.png", L"menu_item.png"}) {
        std::string bytes;
        if (!ReadWholeFile(resources + image, bytes))
            return false;
        g_images.push_back(ZipMember{WideToUtf8(image), bytes, true});
    }
    if (!ReadWholeFile(resources + L"config.xml", g_productConfig))
        return false;
    started = 1;
    return true;
}

const std::string& ProductConfigXml() { return g_productConfig; }

std::vector<unsigned char> BuildSkinArchive(const std::string& configUtf8, const std::string& scriptUtf8)
{
    std::vector<ZipMember> members = g_images;
    members.push_back(ZipMember{"config.xml", Utf16File(configUtf8), true});
    if (!scriptUtf8.empty())
        members.push_back(ZipMember{"DirectUI.js", Utf16File(scriptUtf8), true});
    return BuildZip(members);
}

void ExerciseSkin(duWindowManager* manager)
{
    if (!manager || !manager->GetDocument())
        return;
    std::vector<HWND> windows;
    for (const std::wstring& name : ListWindowTemplates(*manager->GetDocument())) {
        // Hidden popup windows of the host class, 200 by 100 at the origin.
        HWND hwnd = ::CreateWindowExW(0, kHostClass, L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
        if (!hwnd)
            continue;
        windows.push_back(hwnd);
        if (AttachSkinWindow(manager, hwnd, name.c_str()))
            ExerciseWindow(hwnd);
        // At most eight windows are made; a template whose window could not be created does not
        // count.
        if (windows.size() >= 8)
            break;
    }
    // Windows are destroyed only after every template has been exercised.
    for (HWND hwnd : windows)
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
    DrainMessages();
}

void RunSkinArchive(const std::vector<unsigned char>& archive)
{
    // An empty archive is never handed to the loader.
    if (archive.empty())
        return;
    duWindowManager* manager = LoadSkinFromMemory(archive.data(), static_cast<int>(archive.size()));
    ExerciseSkin(manager);
    // The skin is released after it is exercised, whatever LoadSkinFromMemory returned.
    ReleaseSkin(manager);
    DrainMessages();
}

void DrainMessages()
{
    MSG msg;
    // The cap of 10000 keeps a message that reposts itself from looping forever; WM_QUIT is
    // skipped rather than dispatched.
    for (int i = 0; i < 10000 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT)
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}
