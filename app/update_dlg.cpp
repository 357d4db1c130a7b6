// CUpdateDlg: creation, the download worker, the three views and the notification table.
#include "update_dlg.h"

#include "resource_ids.h"
#include "tray_menu_wnd.h"
#include "partial_package.h"
#include "update_job.h"
#include "update_messages.h"

#include "directui.h"

#include <oleacc.h>

#include <cwchar>
#include <memory>

static_assert(sizeof(NOTIFYICONDATAW) == 956, "the tray record is the full record of Vista and later");

namespace {

const wchar_t kDownloadingText[] = L"澜羽更新正在下载...";
const wchar_t kProgressFormat[] = L"澜羽更新正在下载...%d%%";
const wchar_t kTrayTip[] = L"澜羽更新程序";
constexpr UINT kTrayIconId = IDI_QUARROW;
constexpr int kDoneWidth = 201;
constexpr int kDoneHeight = 90;
constexpr int kDoneRaise = 10;
constexpr DWORD kStopWaitMs = 500;

// What a worker needs; it owns its copy of the stop event so the window may close its own.
struct DownloadWork {
    HWND window;
    UpdateJob job;  // its own copy: a stopped worker may outlive the next download's start
    ScopedHandle stop;
};

bool Stopped(const DownloadWork& work)
{
    return WaitForSingleObject(work.stop.get(), 0) == WAIT_OBJECT_0;
}

// A stopped worker aborts its transfer at the next progress report instead of being killed.
int WorkerProgress(void* argument, double total, double now, double upTotal, double upNow)
{
    auto* work = static_cast<DownloadWork*>(argument);
    if (Stopped(*work))
        return 1;
    return UpdateProgressCallback(work->window, total, now, upTotal, upNow);
}

DWORD WINAPI DownloadThread(void* argument)
{
    std::unique_ptr<DownloadWork> work(static_cast<DownloadWork*>(argument));
    bool ok = work->job.DownloadWithProgress(&WorkerProgress, work.get());
    // A worker that was stopped reports nothing: a newer one may be running for the same window.
    if (!Stopped(*work))
        PostMessageW(work->window, ok ? WM_UPDATE_DONE : WM_UPDATE_FAILED, 0, 0);
    return 0;
}

}  // namespace

const CUpdateDlg::MessageEntry CUpdateDlg::kMessages[] = {
    {WM_CREATE, &CUpdateDlg::OnCreate},
    {WM_NCDESTROY, &CUpdateDlg::OnNcDestroy},
    {WM_DIRECTUI_NOTIFY, &CUpdateDlg::OnDirectUINotify},
    {WM_UPDATE_PROGRESS, &CUpdateDlg::OnProgress},
    {WM_UPDATE_TRAY, &CUpdateDlg::OnTray},
    {WM_UPDATE_DONE, &CUpdateDlg::OnDone},
    {WM_UPDATE_FAILED, &CUpdateDlg::OnFailed},
};

// Searched in order; the first entry whose pattern matches the control's name and whose code
// matches the notification runs.
const CUpdateDlg::NotifyEntry CUpdateDlg::kNotifications[] = {
    {L"close_btn", DUM_BTNCLICK, &CUpdateDlg::OnHide},
    {L"install_btn", DUM_BTNCLICK, &CUpdateDlg::OnInstallNow},
    {L"redownload_btn", DUM_BTNCLICK, &CUpdateDlg::OnDownloadAgain},
};

CUpdateDlg::CUpdateDlg(const UpdateJob& job, duWindowManager* skin)
    : CDialog(IDD_UPDATE_DIALOG), job_(job), skin_(skin), tray_()
{
    icon_.reset(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_QUARROW),
                                              IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED)));
}

CUpdateDlg::~CUpdateDlg()
{
    DeleteTrayIcon();
    icon_.release();  // shared icons are not destroyed
}

LRESULT CUpdateDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const MessageEntry& entry : kMessages) {
        if (entry.message == message)
            return (this->*entry.handler)(wParam, lParam);
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CUpdateDlg::OnCreate(WPARAM wParam, LPARAM lParam)
{
    if (Default(WM_CREATE, wParam, lParam) == -1)
        return -1;
    HWND hwnd = GetSafeHwnd();
    LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, (exStyle & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.get()));
    if (!AttachSkinWindow(skin_, hwnd, L"update_window")) {
        // A window without its skin is blank and cannot be closed: the creation fails instead.
        DuTrace(L"update window: the skin window update_window could not be attached");
        return -1;
    }
    // The percentage text is what a screen reader should present as the download's progress.
    duSetAccessibleRole(GetPluginByName(hwnd, L"download_static"), ROLE_SYSTEM_PROGRESSBAR);
    // What the first frame shows: the downloading view, placed where the dialog first shows it.
    ShowDownloadingView();
    MoveToCorner(nullptr, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

BOOL CUpdateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND hwnd = GetSafeHwnd();
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.get()));
    return TRUE;
}

LRESULT CUpdateDlg::OnNcDestroy(WPARAM wParam, LPARAM lParam)
{
    DeleteTrayIcon();
    return Default(WM_NCDESTROY, wParam, lParam);
}

void CUpdateDlg::AddTrayIcon()
{
    tray_ = NOTIFYICONDATAW();
    tray_.cbSize = sizeof(tray_);
    tray_.hWnd = GetSafeHwnd();
    tray_.uID = kTrayIconId;
    tray_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    tray_.uCallbackMessage = WM_UPDATE_TRAY;
    tray_.hIcon = icon_.get();
    wcsncpy(tray_.szTip, kTrayTip, 127);
    Shell_NotifyIconW(NIM_ADD, &tray_);
}

void CUpdateDlg::DeleteTrayIcon()
{
    if (tray_.hWnd)
        Shell_NotifyIconW(NIM_DELETE, &tray_);
}

void CUpdateDlg::StartDownload()
{
    StopDownload();
    ShowDownloadingView();
    if (!StartWorker()) {
        // No worker will ever report: offer the retry at once.
        DuTrace(L"update window: the download could not be started");
        ShowFailedView();
        return;
    }
    // A retry (or a later run) continues the kept partial package: the view goes on from the
    // percentage it stood at. The worker's messages are handled after this.
    const int kept = KeptPercentage(download_);
    if (kept > 0)
        ShowPercentage(kept);
}

void CUpdateDlg::ShowDownloadingView()
{
    SetControlVisible(L"download_layout", true);
    SetControlVisible(L"error_layout", false);
    SetControlText(L"download_static", kDownloadingText);
}

bool CUpdateDlg::StartWorker()
{
    stopEvent_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    download_ = job_;
    if (!download_.PreparePackageFolder())
        return false;
    auto work = std::make_unique<DownloadWork>();
    work->window = GetSafeHwnd();
    work->job = download_;
    HANDLE copy = nullptr;
    if (!stopEvent_ || !DuplicateHandle(GetCurrentProcess(), stopEvent_.get(), GetCurrentProcess(), &copy, 0,
                                        FALSE, DUPLICATE_SAME_ACCESS)) {
        stopEvent_.reset();
        return false;
    }
    work->stop.reset(copy);
    worker_.reset(CreateWorker(&DownloadThread, work.get()));
    if (!worker_) {
        stopEvent_.reset();
        return false;
    }
    work.release();  // the thread owns it now
    return true;
}

HANDLE CUpdateDlg::CreateWorker(LPTHREAD_START_ROUTINE routine, void* argument)
{
    return CreateThread(nullptr, 0, routine, argument, 0, nullptr);
}

void CUpdateDlg::StopDownload()
{
    if (stopEvent_ && worker_) {
        SetEvent(stopEvent_.get());
        // A worker still busy after the wait is left to abort its own transfer; killing a thread
        // could leave the heap or libcurl locked.
        WaitForSingleObject(worker_.get(), kStopWaitMs);
    }
    worker_.reset();
    stopEvent_.reset();
}

void CUpdateDlg::SetControlText(const wchar_t* name, const wchar_t* text)
{
    duPlugin* plugin = GetPluginByName(GetSafeHwnd(), name);
    if (!plugin)
        return;
    SetPluginText(plugin, text);
    Redraw(plugin, FALSE);
}

void CUpdateDlg::SetControlVisible(const wchar_t* name, bool visible)
{
    duPlugin* plugin = GetPluginByName(GetSafeHwnd(), name);
    if (!plugin)
        return;
    SetPluginVisible(plugin, visible ? TRUE : FALSE);
    Redraw(plugin, FALSE);
}

LRESULT CUpdateDlg::OnProgress(WPARAM, LPARAM lParam)
{
    ShowPercentage(static_cast<int>(lParam));
    return 0;
}

void CUpdateDlg::ShowPercentage(int percentage)
{
    wchar_t text[256];
    swprintf(text, 256, kProgressFormat, percentage);
    SetControlText(L"download_static", text);
}

LRESULT CUpdateDlg::OnDone(WPARAM, LPARAM)
{
    HWND hwnd = GetSafeHwnd();
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    // Skin pixels: the window is drawn at its monitor's scale.
    SetWindowPos(hwnd, HWND_TOP, rect.left, rect.top - ScaleForSkinWindow(hwnd, kDoneRaise),
                 ScaleForSkinWindow(hwnd, kDoneWidth), ScaleForSkinWindow(hwnd, kDoneHeight), SWP_SHOWWINDOW);
    SetForegroundWindow(hwnd);
    SetControlVisible(L"install_layout", true);
    SetControlVisible(L"download_layout", false);
    duAccessibleAlert(hwnd);
    return 0;
}

LRESULT CUpdateDlg::OnFailed(WPARAM, LPARAM)
{
    ShowFailedView();
    return 0;
}

void CUpdateDlg::ShowFailedView()
{
    SetControlVisible(L"download_layout", false);
    SetControlVisible(L"error_layout", true);
}

LRESULT CUpdateDlg::OnTray(WPARAM, LPARAM lParam)
{
    switch (static_cast<UINT>(lParam)) {
    case WM_RBUTTONUP: {
        ShowWindow(GetSafeHwnd(), SW_HIDE);
        auto* menu = new TrayMenuWnd(skin_);
        if (!menu->CreateWnd(GetSafeHwnd(), L"", 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr)) {
            delete menu;  // never created: no final message deletes it
            break;
        }
        menu->ShowAtCursor(true, true);
        break;
    }
    case WM_LBUTTONUP:
        ShowInCorner();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CUpdateDlg::OnDirectUINotify(WPARAM wParam, LPARAM lParam)
{
    auto* plugin = reinterpret_cast<duPlugin*>(wParam);
    auto* notify = reinterpret_cast<const DuNotify*>(lParam);
    if (!plugin || !notify || !IsValidPlugin(plugin))
        return 0;
    for (const NotifyEntry& entry : kNotifications) {
        if (entry.code == notify->code && WildcardMatch(entry.pattern, GetPluginName(plugin)))
            return (this->*entry.handler)(plugin, notify->param1, notify->param2);
    }
    return 0;
}

LRESULT CUpdateDlg::OnHide(duPlugin*, INT_PTR, INT_PTR)
{
    ShowWindow(GetSafeHwnd(), SW_HIDE);
    return 0;
}

LRESULT CUpdateDlg::OnInstallNow(duPlugin*, INT_PTR, INT_PTR)
{
    download_.Launch();  // verified again here: the package waited on disk for the click
    ShowWindow(GetSafeHwnd(), SW_HIDE);
    DestroyWindow();
    PostQuitMessage(0);
    return 0;
}

LRESULT CUpdateDlg::OnDownloadAgain(duPlugin*, INT_PTR, INT_PTR)
{
    StartDownload();
    return 0;
}

void CUpdateDlg::MoveToCorner(HWND insertAfter, UINT flags)
{
    HWND hwnd = GetSafeHwnd();
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT client = {};
    GetClientRect(hwnd, &client);
    SetWindowPos(hwnd, insertAfter, work.right - client.right, work.bottom - client.bottom, 0, 0, SWP_NOSIZE | flags);
}

void CUpdateDlg::ShowInCorner()
{
    MoveToCorner(HWND_TOP, SWP_SHOWWINDOW);
    SetForegroundWindow(GetSafeHwnd());
    duAccessibleAlert(GetSafeHwnd());
    // The pop-up's work starts once it stands in its corner: neither the shell's answer to the
    // tray icon nor the worker's start holds the window back.
    if (!started_) {
        started_ = true;
        AddTrayIcon();
        StartDownload();
    }
}
