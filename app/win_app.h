// The application object: InitInstance/ExitInstance around a message loop that ends at the quit
// message, or at once when start-up left no main window.
#pragma once

#include <windows.h>

class CDialog;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The one application object of the process (the last one constructed).
    static CWinApp* GetApp();

    // The whole life of the process: InitInstance, the message loop when it returned true, then
    // ExitInstance. Returns ExitInstance's result.
    int RunApplication(HINSTANCE instance);

    HINSTANCE GetInstance() const { return instance_; }
    CDialog* GetMainWnd() const { return mainWnd_; }
    void SetMainWnd(CDialog* window) { mainWnd_ = window; }

    // Lets the process host ActiveX controls (OLE initialised on this thread).
    void EnableControlContainer();

protected:
    virtual bool InitInstance();
    // Returns the process exit code: by default the code carried by the quit message.
    virtual int ExitInstance();

    int quitCode() const { return quitCode_; }

private:
    int RunMessageLoop();

    HINSTANCE instance_ = nullptr;
    CDialog* mainWnd_ = nullptr;
    int quitCode_ = 0;
    bool oleInitialized_ = false;
};
