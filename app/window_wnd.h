// CWindowWnd: a thin wrapper of one system window, registered either as a fresh window class or as
// a superclass of an existing one. The object finds itself from the window (user data for fresh
// classes, the property "WndX" for superclasses); its final message runs OnFinalMessage.
#pragma once

#include <windows.h>

class CWindowWnd {
public:
    CWindowWnd() = default;
    virtual ~CWindowWnd() = default;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    virtual const wchar_t* GetWindowClassName() const = 0;
    virtual const wchar_t* GetSuperClassName() const { return nullptr; }
    virtual UINT GetClassStyle() const { return 0; }
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND hwnd);

    HWND CreateWnd(HWND parent, const wchar_t* name, DWORD style, DWORD exStyle, int x, int y, int width,
                   int height, HMENU menu);
    void ShowWnd(bool show, bool takeFocus);
    void CloseWnd(UINT result);
    HWND GetHWND() const { return hwnd_; }

protected:
    bool RegisterWindowClass();
    bool RegisterSuperclass();
    void Unsubclass();

    static LRESULT CALLBACK StandardWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    WNDPROC oldWndProc_ = ::DefWindowProcW;
    bool subclassed_ = false;

private:
    LRESULT FinalMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool property);
};
