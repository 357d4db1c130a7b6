// The control tests' fixture: one layered 300 x 200 window at (0, 0) built from a body of controls
// with the library registered, and a few probes into its host.
#pragma once

#include "du_control_library.h"
#include "window/du_services.h"
#include "engine_test_support.h"
#include "skin_window_fixture.h"

#include <functional>
#include <string>
#include <vector>

// Row and part styles: one opaque fill per state, so that a pixel tells the state it was painted in.
inline const char kControlsTheme[] =
    "<dsstyle>"
    "<style name=\"part\">"
    "<rect state=\"normal\" fillcolor=\"RGB(200,0,0)\" fill=\"true\"/>"
    "<rect state=\"over\" fillcolor=\"RGB(0,200,0)\" fill=\"true\"/>"
    "<rect state=\"press\" fillcolor=\"RGB(0,0,200)\" fill=\"true\"/>"
    "<rect state=\"focus\" fillcolor=\"RGB(200,200,0)\" fill=\"true\"/>"
    "<rect state=\"disable\" fillcolor=\"RGB(100,100,100)\" fill=\"true\"/>"
    "</style>"
    "</dsstyle>";

class ControlsTest : public SkinWindowTest {
protected:
    void SetUp() override
    {
        SkinWindowTest::SetUp();
        duRegisterControlLibrary();
    }
    // Images are added (name, width, height) before the window attaches, for the controls' OnCreate.
    struct ImageSpec {
        const wchar_t* name;
        int width;
        int height;
    };
    // `addResources` adds further resources at the same moment.
    HWND AttachBody(const std::string& body, const std::vector<ImageSpec>& images = {},
                    const std::function<void(duResManager*)>& addResources = nullptr)
    {
        // One window at a time: the previous one goes before its skin is replaced.
        if (hwnd_ && ::IsWindow(hwnd_))
            ::DestroyWindow(hwnd_);
        PumpMessages();
        LoadSkin(kControlsTheme,
                 "<duwindow name=\"win\" width=\"300\" height=\"200\" x=\"0\" y=\"0\" layered=\"true\">" + body +
                     "</duwindow>");
        for (const ImageSpec& image : images)
            AddPositionImage(manager_->GetResManager(), image.name, image.width, image.height);
        if (addResources)
            addResources(manager_->GetResManager());
        ::SetCursorPos(1200, 1000);
        hwnd_ = Attach(L"win");
        host_ = duGetWindowHost(hwnd_);
        PumpMessages();
        g_events.clear();
        return hwnd_;
    }
    template <typename T>
    T* Control(const wchar_t* name)
    {
        return static_cast<T*>(Find(hwnd_, name));
    }
    void Mouse(UINT message, int x, int y, WPARAM keys = 0) { SendMouse(hwnd_, message, x, y, keys); }
    void Click(int x, int y)
    {
        Mouse(WM_MOUSEMOVE, x, y);
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y);
    }
    void Wheel(int delta)
    {
        ::SendMessageW(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), 0);
    }
    void Tick(UINT id) { ::SendMessageW(hwnd_, WM_TIMER, id, 0); }
    bool TimerRuns(UINT id) { return host_->Registries().HasTimer(id); }
    std::vector<std::wstring> Notifications(UINT code) { return EventsWith(L"N" + std::to_wstring(code) + L" "); }

    HWND hwnd_ = nullptr;
    duWindowHost* host_ = nullptr;
};

inline const uint32_t kNormalPixel = 0xFFC80000;
inline const uint32_t kOverPixel = 0xFF00C800;
inline const uint32_t kPressPixel = 0xFF0000C8;
inline const uint32_t kFocusPixel = 0xFFC8C800;
