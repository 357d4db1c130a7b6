// CUpdateApp: start-up in its fixed order, the three run modes, shut-down.
#include "update_app.h"

#include "skin_archive.h"
#include "update_dlg.h"

#include "du_engine.h"
#include "du_window_manager.h"

CUpdateApp::CUpdateApp() = default;
CUpdateApp::~CUpdateApp() = default;

bool CUpdateApp::InitInstance()
{
    // The check comes first: the engine and the skin serve only the update window, and starting
    // them (OLE, GDI+, fonts, image decoding) would more than double the run that finds no update,
    // which is nearly every run. Nothing of them is visible before the window opens.
    if (!job_.CheckForUpdate())
        return true;  // no main window: the loop ends at once

    if (job_.updateType == 2) {
        // The installer is started even when the download failed: an earlier package of the
        // same name may still be there.
        job_.DownloadSilently();
        job_.Launch();
        return false;
    }

    EnableControlContainer();
    InitDirectUI();
    skin_ = LoadSkinFromMemory(kSkinArchive, static_cast<int>(kSkinArchiveSize));
    engineStarted_ = true;
    dialog_ = std::make_unique<CUpdateDlg>(job_, skin_);
    SetMainWnd(dialog_.get());
    if (dialog_->Create(nullptr))
        dialog_->ShowInCorner();
    return true;
}

int CUpdateApp::ExitInstance()
{
    // The quit message can arrive while the update window still exists (the tray menu's system
    // close): every skin window must be gone before the skin is released.
    if (dialog_)
        dialog_->DestroyWindow();
    if (skin_) {
        ReleaseSkin(skin_);
        skin_ = nullptr;
    }
    if (engineStarted_)
        UninitDirectUI();
    return CWinApp::ExitInstance();
}
