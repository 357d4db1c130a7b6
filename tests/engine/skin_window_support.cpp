// Fixtures for the skin window tests; see skin_window_support.h.
#include "skin_window_support.h"

#include "window/du_control_factory.h"
#include "window/du_notify.h"
#include "window/du_window_host.h"
#include "zip_builder.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>

// Shared by every host window and test control of the process; the fixture clears it in SetUp, and
// tests clear it again to see only their own events.
std::vector<std::wstring> g_events;
std::function<LRESULT(duPlugin*, UINT)> g_onNotify;
std::function<void()> g_onRecord;
std::vector<WPARAM> g_sysCommands;

namespace {

const wchar_t kHostClass[] = L"QuarrowSkinTestHost";

std::wstring Format(const wchar_t* format, ...)
{
    wchar_t buffer[256];
    va_list args;
    va_start(args, format);
    std::vswprintf(buffer, 256, format, args);
    va_end(args);
    return buffer;
}

// The window procedure of every host window. A WM_DIRECTUI_NOTIFY carries the plugin in wParam and
// a DuNotify in lParam. It is logged as N<code> <name> <param1>,<param2>, for example N13
// backup_btn 0,0, before g_onNotify may answer it; without a handler the result is 0.
LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DIRECTUI_NOTIFY: {
        auto* plugin = reinterpret_cast<duPlugin*>(wParam);
        auto* notify = reinterpret_cast<DuNotify*>(lParam);
        g_events.push_back(Format(L"N%d %ls %d,%d", static_cast<int>(notify->code), plugin->GetName(),
                                  static_cast<int>(notify->param1), static_cast<int>(notify->param2)));
        return g_onNotify ? g_onNotify(plugin, static_cast<UINT>(notify->code)) : 0;
    }
    case WM_SYSCOMMAND:
        // Recorded, never acted upon: no move loop or minimising in the tests.
        g_sysCommands.push_back(wParam);
        return 0;
    default:
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Stand-in for the families that are not built yet: paints its style like a window does.
class StyleControl : public duPlugin {
    DU_OBJECT_CLASS(StyleControl)

public:
    void STDMETHODCALLTYPE RegisterControlProperty() override {}
    void STDMETHODCALLTYPE OnCreate() override {}
    // Painting goes through duDrawPluginStyle, so the control shows only what its style draws.
    void STDMETHODCALLTYPE DrawObject(HDC dc) override { duDrawPluginStyle(this, dc); }

protected:
    ~StyleControl() = default;
};

}  // namespace

// Compares only the first prefix.size() characters: an event shorter than the prefix never
// matches, and an empty prefix matches every event.
std::vector<std::wstring> EventsWith(const std::wstring& prefix)
{
    std::vector<std::wstring> found;
    for (const std::wstring& event : g_events) {
        if (event.compare(0, prefix.size(), prefix) == 0)
            found.push_back(event);
    }
    return found;
}

std::string Utf16File(const std::string& utf8)
{
    // The first call measures and the second converts into a buffer of exactly that length; empty
    // text gives only the mark.
    int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    // The UTF-16LE byte-order mark.
    std::string bytes("\xFF\xFE", 2);
    // Each unit is written low byte first, so A (0x0041) becomes 41 00; surrogate pairs pass
    // through as two units.
    for (wchar_t c : wide) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

std::vector<unsigned char> BuildSkin(const std::string& configXml,
                                     const std::vector<std::pair<std::string, std::string>>& files)
{
    // config.xml always comes first, ahead of the extra members in their given order.
    std::vector<ZipMember> members = {{"config.xml", Utf16File(configXml), true}};
    for (const auto& file : files)
        members.push_back({file.first, file.second, true});
    return BuildZip(members);
}

std::string SkinXml(const std::string& theme, const std::string& templates)
{
    return "<directui><theme>" + theme + "</theme><ducontrol>" + templates + "</ducontrol></directui>";
}

// ---- TestControl ----

void TestControl::Log(const wchar_t* event, const POINT* pt)
{
    // With a point the line reads event name x,y, such as ldown b 3,4; without one it reads just
    // event name.
    if (pt)
        g_events.push_back(Format(L"%ls %ls %d,%d", event, GetName(), static_cast<int>(pt->x), static_cast<int>(pt->y)));
    else
        g_events.push_back(Format(L"%ls %ls", event, GetName()));
}

HRESULT TestControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    // Only the single name Record is known, and it maps to DISPID 1, the one id Invoke accepts.
    if (count == 1 && names && std::wcscmp(names[0], L"Record") == 0) {
        ids[0] = 1;
        return S_OK;
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT TestControl::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*)
{
    // Record takes exactly two arguments; any other id or count is refused before anything is
    // logged.
    if (id != 1 || !params || params->cArgs != 2)
        return DISP_E_MEMBERNOTFOUND;
    // An absent argument reads undefined and one that cannot become text reads ?; the converted
    // copy is cleared so that its string is freed.
    auto text = [](const VARIANT& v) {
        VARIANT copy;
        ::VariantInit(&copy);
        if (v.vt == VT_EMPTY)
            return std::wstring(L"undefined");
        if (FAILED(::VariantChangeType(&copy, const_cast<VARIANT*>(&v), 0, VT_BSTR)))
            return std::wstring(L"?");
        std::wstring out = copy.bstrVal;
        ::VariantClear(&copy);
        return out;
    };
    // DISPPARAMS holds arguments last to first, so rgvarg[1] is the first one. Record(1, 2)
    // arrives as rgvarg[0] = 2 and rgvarg[1] = 1, and logs script <name> 1,2.
    g_events.push_back(L"script " + std::wstring(GetName()) + L" " + text(params->rgvarg[1]) + L"," +
                       text(params->rgvarg[0]));
    if (result)
        ::VariantInit(result);
    // The hook runs after the line was logged, so anything it causes is recorded after the call
    // that caused it.
    if (g_onRecord)
        g_onRecord();
    return S_OK;
}

void TestControl::OnMouseIn(POINT pt) { Log(L"in", &pt); }
void TestControl::OnMouseLeave(POINT pt) { Log(L"leave", &pt); }
void TestControl::OnMouseLDown(POINT pt) { Log(L"ldown", &pt); }
void TestControl::OnMouseLUp(POINT pt) { Log(L"lup", &pt); }
void TestControl::OnMouseRDown(POINT pt) { Log(L"rdown", &pt); }
void TestControl::OnMouseRUp(POINT pt) { Log(L"rup", &pt); }
void TestControl::OnMouseHover(POINT pt) { Log(L"hover", &pt); }
void TestControl::OnMouseMove(POINT pt) { Log(L"move", &pt); }
void TestControl::OnMouseDbClick(POINT pt) { Log(L"dbclick", &pt); }

// Logs the key flags and the delta; the position arguments are ignored.
void TestControl::OnMouseWheel(int keys, int delta, int, int)
{
    g_events.push_back(Format(L"wheel %ls %d,%d", GetName(), keys, delta));
}

void TestControl::OnCaptureChanged(duPlugin* capture)
{
    // A null capture is written as -.
    g_events.push_back(Format(L"capturechanged %ls %ls", GetName(), capture ? capture->GetName() : L"-"));
}

int TestControl::OnKillFocus(duPlugin*)
{
    Log(L"killfocus");
    return 0;
}

int TestControl::OnSetFocus(duPlugin*)
{
    Log(L"setfocus");
    return 0;
}

void TestControl::OnKeyDown(UINT key, UINT repeat, UINT)
{
    g_events.push_back(Format(L"keydown %ls %u,%u", GetName(), key, repeat));
}

void TestControl::OnTimer(UINT id)
{
    g_events.push_back(Format(L"timer %ls %u", GetName(), id));
}

void TestControl::OnChildShow(duPlugin* child, BOOL visible)
{
    g_events.push_back(Format(L"childshow %ls %ls,%d", GetName(), child->GetName(), visible));
}

void TestControl::OnChildResize(duPlugin* child)
{
    g_events.push_back(Format(L"childresize %ls %ls", GetName(), child->GetName()));
}

void TestControl::OnRedraw() { Log(L"redraw"); }

// Counts each message and answers 0 to every one.
int TestControl::OnWndMessage(HWND, UINT, WPARAM, LPARAM)
{
    ++wndMessages;
    return 0;
}

void TestControl::OnChildDelete(duPlugin* child)
{
    g_events.push_back(Format(L"childdelete %ls %ls", GetName(), child->GetName()));
}

void TestControl::RegisterControlProperty()
{
    // Binds the skin attributes color and fill to these fields, so a template sets them.
    AddProperty(DU_PROP_COLOR, L"color", &color);
    AddProperty(DU_PROP_BOOL, L"fill", &fill);
}

void TestControl::OnCreate() { Log(L"create"); }

void TestControl::DrawObject(HDC dc)
{
    // Without fill the control paints nothing.
    if (!fill)
        return;
    // GradientFill writes the alpha channel too: an opaque block in the 32-bit buffer.
    TRIVERTEX corners[2] = {};
    // TRIVERTEX channels are 16-bit, so each 8-bit value goes in the high byte: 0xFF becomes
    // 0xFF00.
    corners[0].Red = static_cast<COLOR16>(GetRValue(color) << 8);
    corners[0].Green = static_cast<COLOR16>(GetGValue(color) << 8);
    corners[0].Blue = static_cast<COLOR16>(GetBValue(color) << 8);
    corners[0].Alpha = 0xFF00;
    // Both corners carry the same colour, so the gradient is a flat fill from the DC origin to the
    // control's width and height.
    corners[1] = corners[0];
    corners[1].x = rect_.right - rect_.left;
    corners[1].y = rect_.bottom - rect_.top;
    // The rectangle runs from vertex 0 to vertex 1.
    GRADIENT_RECT mesh = {0, 1};
    ::GradientFill(dc, corners, 2, &mesh, 1, GRADIENT_FILL_RECT_H);
}

void RegisterTestControls()
{
    duRegisterControl(L"testctl", []() -> duPlugin* { return new TestControl; });
    for (LPCWSTR tag : {L"layout", L"static", L"button"}) {
        duPlugin* existing = duCreateControl(tag);
        if (existing) {
            existing->Destroy();
            continue;
        }
        duRegisterControl(tag, []() -> duPlugin* { return new StyleControl; });
    }
}

// ---- Windows ----

HWND CreateHostWindow(DWORD exStyle)
{
    // The class is registered once per process; a failed registration leaves the flag false, so
    // the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = HostProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kHostClass;
        registered = ::RegisterClassExW(&wc) != 0;
    }
    // A 200 x 100 popup at the screen's origin, shown without taking activation from whatever has
    // it.
    HWND hwnd = ::CreateWindowExW(exStyle, kHostClass, L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    return hwnd;
}

void PumpMessages(DWORD ms)
{
    // With ms 0 the loop runs once and dispatches only what is already queued. Otherwise it waits
    // up to 10 ms for new input between passes until ms have passed. The unsigned difference of
    // tick counts stays right across their wrap.
    const DWORD start = ::GetTickCount();
    do {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (ms)
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (::GetTickCount() - start < ms);
}

uint32_t BackPixel(HWND hwnd, int x, int y)
{
    // An unattached window, an empty buffer or a point outside it all read 0.
    duWindowHost* host = duGetWindowHost(hwnd);
    if (!host)
        return 0;
    const duBackBuffer& buffer = host->GetBackBuffer();
    if (!buffer.bits() || x < 0 || y < 0 || x >= buffer.width() || y >= buffer.height())
        return 0;
    ::GdiFlush();
    // GDI may batch drawing, so it is flushed before the bits are read; rows are width pixels
    // each, with no padding.
    return buffer.bits()[y * buffer.width() + x];
}

uint32_t Opaque(COLORREF color)
{
    // At alpha 255 premultiplied and straight values agree, so RGB(255, 0, 0) gives 0xFFFF0000.
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(color)) << 16) |
           (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

void SendMouse(HWND hwnd, UINT message, int x, int y, WPARAM keys)
{
    // x and y are client coordinates: they are converted to screen coordinates for the cursor and
    // packed unchanged into lParam for the synchronous send.
    POINT screen = {x, y};
    ::ClientToScreen(hwnd, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::SendMessageW(hwnd, message, keys, MAKELPARAM(x, y));
}
