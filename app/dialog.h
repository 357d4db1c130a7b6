// A modeless dialog created from a dialog template resource. The object's WindowProc sees every
// message of the dialog window from WM_NCCREATE on (the window is subclassed while it is being
// created); WM_INITDIALOG reaches OnInitDialog. When the application's main window is destroyed,
// the quit message is posted.
#pragma once

#include <windows.h>

class CDialog {
public:
    explicit CDialog(UINT templateId);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Creates the dialog modeless; false when the window could not be created.
    bool Create(HWND parent);
    bool DestroyWindow();
    HWND GetSafeHwnd() const { return hwnd_; }
    UINT templateId() const { return templateId_; }

protected:
    // Every message of the window; the default passes it on to the dialog's own procedure.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnInitDialog();
    // Runs after the window is gone (WM_NCDESTROY); the object may delete itself here.
    virtual void PostNcDestroy() {}

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam);
    void Attach(HWND hwnd);

    UINT templateId_;
    HWND hwnd_ = nullptr;
    WNDPROC oldProc_ = nullptr;
};
