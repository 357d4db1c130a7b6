// CDialog: modeless dialogs with a per-object window procedure.
#include "dialog.h"

#include "win_app.h"

namespace {

// Property name under which Attach stores the object pointer. FromWindow reads it, and
// SubclassProc removes it at WM_NCDESTROY.
const wchar_t kObjectProperty[] = L"CDialogObject";

// Creation runs on one thread at a time; the hook attaches the object to the first window created.
thread_local CDialog* t_creating = nullptr;
// Holds a hook handle only while Create's CreateDialogParamW call runs.
thread_local HHOOK t_hook = nullptr;

CDialog* FromWindow(HWND hwnd)
{
    return static_cast<CDialog*>(GetPropW(hwnd, kObjectProperty));
}

}  // namespace

CDialog::CDialog(UINT templateId) : templateId_(templateId) {}

CDialog::~CDialog()
{
    // If a window still exists, its WM_NCDESTROY goes through SubclassProc, which clears hwnd_
    // before this returns.
    DestroyWindow();
}

bool CDialog::Create(HWND parent)
{
    // A second Create on an object that already has a window fails and leaves that window alone.
    if (hwnd_)
        return false;
    HINSTANCE instance = CWinApp::GetApp() ? CWinApp::GetApp()->GetInstance() : nullptr;
    if (!instance)
        instance = GetModuleHandleW(nullptr);
    // Set before the hook is installed, so the first window created on this thread (the dialog
    // frame) is attached at HCBT_CREATEWND, before its WM_NCCREATE.
    t_creating = this;
    t_hook = SetWindowsHookExW(WH_CBT, &CDialog::CreationHook, nullptr, GetCurrentThreadId());
    HWND hwnd = CreateDialogParamW(instance, MAKEINTRESOURCEW(templateId_), parent, &CDialog::DialogProc,
                                   reinterpret_cast<LPARAM>(this));
    // Unhooks whether or not creation succeeded; a hook that could not be installed attaches
    // nothing, so hwnd_ stays null.
    if (t_hook) {
        UnhookWindowsHookEx(t_hook);
        t_hook = nullptr;
    }
    t_creating = nullptr;
    // Fails unless the hook attached this very window; a window destroyed during creation also
    // fails, because WM_NCDESTROY cleared hwnd_.
    return hwnd != nullptr && hwnd_ == hwnd;
}

bool CDialog::DestroyWindow()
{
    return hwnd_ && ::DestroyWindow(hwnd_) != FALSE;
}

LRESULT CALLBACK CDialog::CreationHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && t_creating) {
        CDialog* dialog = t_creating;
        // Cleared before attaching, so the controls the dialog creates afterwards are not attached
        // too.
        t_creating = nullptr;
        dialog->Attach(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CDialog::Attach(HWND hwnd)
{
    hwnd_ = hwnd;
    SetPropW(hwnd, kObjectProperty, this);
    // oldProc_ receives the dialog class's own procedure, which Default forwards to.
    oldProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CDialog::SubclassProc)));
}

LRESULT CDialog::Default(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(oldProc_, hwnd_, message, wParam, lParam);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return Default(message, wParam, lParam);
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

LRESULT CALLBACK CDialog::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* dialog = FromWindow(hwnd);
    if (!dialog)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message != WM_NCDESTROY)
        return dialog->WindowProc(message, wParam, lParam);

    LRESULT result = dialog->WindowProc(message, wParam, lParam);
    // The derived WindowProc saw WM_NCDESTROY while still attached; only then is the window
    // detached and hwnd_ cleared.
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(dialog->oldProc_));
    RemovePropW(hwnd, kObjectProperty);
    dialog->hwnd_ = nullptr;
    CWinApp* app = CWinApp::GetApp();
    // When the main window goes, posting the quit message ends CWinApp's message loop.
    if (app && app->GetMainWnd() == dialog) {
        app->SetMainWnd(nullptr);
        PostQuitMessage(0);
    }
    // Runs last, because PostNcDestroy may delete the object.
    dialog->PostNcDestroy();
    return result;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    // FALSE lets the dialog manager do its default processing for every message except
    // WM_INITDIALOG.
    if (message != WM_INITDIALOG)
        return FALSE;
    CDialog* dialog = FromWindow(hwnd);
    // TRUE lets the system give the focus to the first control.
    return dialog ? dialog->OnInitDialog() : TRUE;
}
