// Fixtures for the window manager, window host and routing tests: skins built in memory from UTF-8
// XML, a recording control registered as "testctl", and host windows that record the engine's
// notifications (and can misbehave while handling them).
#pragma once

#include "window/du_plugin.h"

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class duWindowHost;
class duWindowManager;

// A skin archive: config.xml (UTF-8 text stored as UTF-16LE with its mark) plus raw members.
std::vector<unsigned char> BuildSkin(const std::string& configXml,
                                     const std::vector<std::pair<std::string, std::string>>& files = {});
// A UTF-16LE file with its byte-order mark, from UTF-8 text.
std::string Utf16File(const std::string& utf8);
// <directui><theme>...</theme><ducontrol>...</ducontrol></directui>
std::string SkinXml(const std::string& theme, const std::string& templates);

// Every recorded event in order: control handler calls ("in a 5,5", "leave a", "ldown b 3,4",
// "timer a 3841", "create a", ...), notifications ("N3 a 5,5") and script calls ("script a 1,2").
extern std::vector<std::wstring> g_events;
// Events that start with the prefix (e.g. L"N" for notifications only).
std::vector<std::wstring> EventsWith(const std::wstring& prefix);

// "testctl": logs every handler; paints an opaque rectangle of attribute `color` when `fill` is
// true; answers one scriptable member, Record(a, b), which logs "script <name> a,b".
class TestControl : public duPlugin {
    DU_OBJECT_CLASS(TestControl)

public:
    TestControl() = default;

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excepInfo, UINT* argErr) override;
    void STDMETHODCALLTYPE OnMouseIn(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseRDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseRUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseHover(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseDbClick(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseWheel(int keys, int delta, int x, int y) override;
    void STDMETHODCALLTYPE OnCaptureChanged(duPlugin* capture) override;
    int STDMETHODCALLTYPE OnKillFocus(duPlugin* newFocus) override;
    int STDMETHODCALLTYPE OnSetFocus(duPlugin* oldFocus) override;
    void STDMETHODCALLTYPE OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void STDMETHODCALLTYPE OnTimer(UINT id) override;
    void STDMETHODCALLTYPE OnChildShow(duPlugin* child, BOOL visible) override;
    void STDMETHODCALLTYPE OnChildResize(duPlugin* child) override;
    void STDMETHODCALLTYPE OnRedraw() override;
    int STDMETHODCALLTYPE OnWndMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void STDMETHODCALLTYPE OnChildDelete(duPlugin* child) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    COLORREF color = 0;
    BOOL fill = FALSE;
    int wndMessages = 0;

protected:
    ~TestControl() = default;

private:
    void Log(const wchar_t* event, const POINT* pt = nullptr);
};

// Registers "testctl", and "layout"/"static"/"button" as style-painting stand-ins when no family
// has registered them yet.
void RegisterTestControls();

// Called after each logged Record call of a script (what a handler may do through a member).
extern std::function<void()> g_onRecord;
// Called for each WM_DIRECTUI_NOTIFY after it was logged; its result is the message's result.
extern std::function<LRESULT(duPlugin* plugin, UINT code)> g_onNotify;
// WM_SYSCOMMAND values seen by the host windows' own procedure (they are not acted upon).
extern std::vector<WPARAM> g_sysCommands;

// A visible, unattached popup host window (200 x 100 at 0, 0).
HWND CreateHostWindow(DWORD exStyle = 0);
// A client mouse message at (x, y) with the real cursor there too, so that the system's leave
// tracking agrees with what the test sends.
void SendMouse(HWND hwnd, UINT message, int x, int y, WPARAM keys = 0);
// Processes pending messages (including posted ones and timers) for about `ms` milliseconds.
void PumpMessages(DWORD ms = 0);

// The attached window's pixel of its back buffer (0 when none).
uint32_t BackPixel(HWND hwnd, int x, int y);
// A premultiplied opaque pixel of a COLORREF, as the back buffer holds it.
uint32_t Opaque(COLORREF color);
