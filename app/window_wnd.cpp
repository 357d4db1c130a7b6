// CWindowWnd: class and superclass registration and the two window procedures.
#include "window_wnd.h"

namespace {

// Superclassed windows (ControlWndProc) keep the object pointer under this property; standard
// class windows keep it in GWLP_USERDATA instead.
const wchar_t kObjectProperty[] = L"WndX";

HINSTANCE ModuleInstance()
{
    return GetModuleHandleW(nullptr);
}

bool Registered(ATOM atom)
{
    // A class that is already registered counts as success, so every CreateWnd after the first for
    // the same class name works. GetLastError is read only when the atom is 0.
    return atom != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For a superclassed window, oldWndProc_ is the base class procedure captured in
    // RegisterSuperclass; after Unsubclass, it is DefWindowProcW.
    return CallWindowProcW(oldWndProc_, hwnd_, message, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

HWND CWindowWnd::CreateWnd(HWND parent, const wchar_t* name, DWORD style, DWORD exStyle, int x, int y,
                           int width, int height, HMENU menu)
{
    // A non-null superclass name selects superclassing an existing class over registering a plain
    // one.
    bool registered = GetSuperClassName() ? RegisterSuperclass() : RegisterWindowClass();
    if (!registered)
        return nullptr;
    // this travels as the creation parameter; the window procedure picks it up at WM_NCCREATE.
    hwnd_ = CreateWindowExW(exStyle, GetWindowClassName(), name, style, x, y, width, height, parent, menu,
                            ModuleInstance(), this);
    return hwnd_;
}

void CWindowWnd::ShowWnd(bool show, bool takeFocus)
{
    if (!IsWindow(hwnd_))
        return;
    // takeFocus chooses between an activating and a non-activating show.
    ShowWindow(hwnd_, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void CWindowWnd::CloseWnd(UINT result)
{
    // Posted, so the close runs after the current message returns; the result travels in wParam.
    if (IsWindow(hwnd_))
        PostMessageW(hwnd_, WM_CLOSE, static_cast<WPARAM>(result), 0);
}

bool CWindowWnd::RegisterWindowClass()
{
    WNDCLASSW wc = {};
    wc.style = GetClassStyle();
    wc.lpfnWndProc = &CWindowWnd::StandardWndProc;
    wc.hInstance = ModuleInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = GetWindowClassName();
    return Registered(RegisterClassW(&wc));
}

bool CWindowWnd::RegisterSuperclass()
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // System classes are looked up first (null instance), then this module's own.
    if (!GetClassInfoExW(nullptr, GetSuperClassName(), &wc) &&
        !GetClassInfoExW(ModuleInstance(), GetSuperClassName(), &wc))
        return false;
    // Read again on every call, even when the class is already registered, so each object gets the
    // base procedure.
    oldWndProc_ = wc.lpfnWndProc;
    wc.lpfnWndProc = &CWindowWnd::ControlWndProc;
    wc.hInstance = ModuleInstance();
    wc.lpszClassName = GetWindowClassName();
    return Registered(RegisterClassExW(&wc));
}

void CWindowWnd::Unsubclass()
{
    // Does nothing unless subclassed_ is set.
    if (!IsWindow(hwnd_) || !subclassed_)
        return;
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldWndProc_));
    oldWndProc_ = ::DefWindowProcW;
    subclassed_ = false;
}

LRESULT CWindowWnd::FinalMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool property)
{
    // The base procedure handles WM_NCDESTROY first, while the object is still linked.
    LRESULT result = CallWindowProcW(oldWndProc_, hwnd, message, wParam, lParam);
    if (property) {
        Unsubclass();
        RemovePropW(hwnd, kObjectProperty);
    } else {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        Unsubclass();
    }
    // hwnd_ is cleared and the result kept in a local before OnFinalMessage runs, because that may
    // delete the object (TrayMenuWnd does).
    hwnd_ = nullptr;
    OnFinalMessage(hwnd);
    return result;
}

LRESULT CALLBACK CWindowWnd::StandardWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* self = nullptr;
    // WM_NCCREATE is the first message that carries the CREATESTRUCT; messages before it find no
    // pointer and reach DefWindowProcW.
    if (message == WM_NCCREATE) {
        self = static_cast<CWindowWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (message == WM_NCDESTROY && self)
            return self->FinalMessage(hwnd, message, wParam, lParam, false);
    }
    if (self)
        return self->HandleMessage(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::ControlWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<CWindowWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        // Kept as a property so GWLP_USERDATA stays free for the base class procedure.
        SetPropW(hwnd, kObjectProperty, self);
    } else {
        self = static_cast<CWindowWnd*>(GetPropW(hwnd, kObjectProperty));
        if (message == WM_NCDESTROY && self)
            return self->FinalMessage(hwnd, message, wParam, lParam, true);
    }
    if (self)
        return self->HandleMessage(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
