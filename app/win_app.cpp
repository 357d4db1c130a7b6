// CWinApp: the application object's life and its message loop.
#include "win_app.h"

#include "dialog.h"

#include <ole2.h>

namespace {

CWinApp* g_app = nullptr;

}  // namespace

CWinApp::CWinApp()
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* CWinApp::GetApp()
{
    return g_app;
}

void CWinApp::EnableControlContainer()
{
    if (!oleInitialized_)
        oleInitialized_ = SUCCEEDED(OleInitialize(nullptr));
}

bool CWinApp::InitInstance()
{
    return true;
}

int CWinApp::ExitInstance()
{
    if (oleInitialized_) {
        OleUninitialize();
        oleInitialized_ = false;
    }
    return quitCode_;
}

int CWinApp::RunApplication(HINSTANCE instance)
{
    instance_ = instance;
    if (InitInstance())
        quitCode_ = RunMessageLoop();
    return ExitInstance();
}

int CWinApp::RunMessageLoop()
{
    // Without a main window nothing could ever post the quit message: end at once, as if it had
    // arrived, without setting up a message queue that nothing would use.
    if (!mainWnd_ || !IsWindow(mainWnd_->GetSafeHwnd()))
        return 0;
    MSG msg;
    for (;;) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(msg.wParam);
        if (got == -1)
            return -1;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
