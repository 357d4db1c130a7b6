// CUpdateDlg: the pop-up of the interactive update. It hosts the skin window "update_window",
// owns the tray icon and one download worker at a time, and reacts to the engine's notifications
// and to the private messages of update_messages.h.
#pragma once

#include "dialog.h"
#include "scoped_handle.h"
#include "update_job.h"

#include <shellapi.h>

class duPlugin;
class duWindowManager;

class CUpdateDlg : public CDialog {
public:
    // The job and the skin manager belong to the application and outlive the dialog.
    CUpdateDlg(const UpdateJob& job, duWindowManager* skin);
    ~CUpdateDlg() override;

    // Moves the window to the bottom-right corner of the work area, shows it, brings it forward;
    // the first time also adds the tray icon and starts the download.
    void ShowInCorner();
    void StartDownload();
    void StopDownload();
    // The latest download's job: its packagePath names the package in its fresh folder.
    const UpdateJob& download() const { return download_; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    // Starts the download worker; null when no thread could be created (tests make it fail).
    virtual HANDLE CreateWorker(LPTHREAD_START_ROUTINE routine, void* argument);

private:
    using MessageHandler = LRESULT (CUpdateDlg::*)(WPARAM, LPARAM);
    using NotifyHandler = LRESULT (CUpdateDlg::*)(duPlugin*, INT_PTR, INT_PTR);
    struct MessageEntry {
        UINT message;
        MessageHandler handler;
    };
    struct NotifyEntry {
        const wchar_t* pattern;
        INT_PTR code;
        NotifyHandler handler;
    };
    static const MessageEntry kMessages[];
    static const NotifyEntry kNotifications[];

    LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcDestroy(WPARAM wParam, LPARAM lParam);
    LRESULT OnDirectUINotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnTray(WPARAM wParam, LPARAM lParam);
    LRESULT OnDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnFailed(WPARAM wParam, LPARAM lParam);

    LRESULT OnHide(duPlugin* plugin, INT_PTR param1, INT_PTR param2);
    LRESULT OnInstallNow(duPlugin* plugin, INT_PTR param1, INT_PTR param2);
    LRESULT OnDownloadAgain(duPlugin* plugin, INT_PTR param1, INT_PTR param2);

    // The bottom-right corner of the work area, keeping the size.
    void MoveToCorner(HWND insertAfter, UINT flags);
    void AddTrayIcon();
    void DeleteTrayIcon();
    // The stop event and the worker; false when either could not be created.
    bool StartWorker();
    void ShowDownloadingView();
    void ShowFailedView();
    void ShowPercentage(int percentage);
    void SetControlText(const wchar_t* name, const wchar_t* text);
    void SetControlVisible(const wchar_t* name, bool visible);

    const UpdateJob& job_;
    // The latest download's copy of the job, pointed into its own fresh folder; the one
    // "install now" starts.
    UpdateJob download_;
    duWindowManager* skin_;
    ScopedIcon icon_;
    NOTIFYICONDATAW tray_;
    ScopedHandle worker_;
    ScopedHandle stopEvent_;
    bool started_ = false;  // the first showing added the tray icon and started the download
};
