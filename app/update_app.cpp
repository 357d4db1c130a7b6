// CUpdateApp: start-up in its fixed order, the three run modes, shut-down.
#include "update_app.h"

#include "skin_archive.h"
#include "update_check.h"
#include "update_dlg.h"

#include "directui.h"

CUpdateApp::CUpdateApp() : updateCheckUrl_(kUpdateCheckUrl) {}
CUpdateApp::~CUpdateApp() = default;

bool CUpdateApp::InitInstance()
{
    // The check comes first: the engine and the skin serve only the update window, and starting
    // them (OLE, GDI+, fonts, image decoding) would more than double the run that finds no update,
    // which is nearly every run. Nothing of them is visible before the window opens.
    int status = 0;
    if (!job_.CheckForUpdate(updateCheckUrl_, status))
        return true;  // no main window: the loop ends at once

    if (job_.updateType == 2) {
        // Only the package this run downloaded is started: a file of the same name left by an
        // earlier run may be anything (a partial download, an error page). The silent download
        // holds its bytes in memory, so it continues no partial on disk.
        if (job_.PreparePackageFolder(false) && job_.DownloadSilently())
            job_.Launch();
        return false;
    }

    InitDirectUI();
    engineStarted_ = true;
    skin_ = LoadSkin();
    if (!skin_) {
        DuTrace(L"update application: the skin package could not be loaded; no update window");
        return true;  // ends quietly, as a failed check does
    }
    dialog_ = std::make_unique<CUpdateDlg>(job_, skin_);
    if (!dialog_->Create(nullptr)) {
        DuTrace(L"update application: the update window could not be created");
        dialog_.reset();
        return true;
    }
    SetMainWnd(dialog_.get());
    dialog_->ShowInCorner();
    // No control of the pop-up's skin is an ActiveX control: containment is ready for the first
    // message, but its cost does not come before the window.
    EnableControlContainer();
    return true;
}

duWindowManager* CUpdateApp::LoadSkin()
{
    return LoadSkinFromMemory(kSkinArchive, static_cast<int>(kSkinArchiveSize));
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
