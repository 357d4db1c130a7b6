// CUpdateApp: the life of the update client's process. Runs the update check, then quits at once
// (no update), installs silently (type 2), or starts the engine and the skin and opens the update
// window (any other type).
#pragma once

#include "update_job.h"
#include "win_app.h"

#include <memory>
#include <string>

class CUpdateDlg;
class duWindowManager;

class CUpdateApp : public CWinApp {
public:
    CUpdateApp();
    ~CUpdateApp() override;

    const UpdateJob& job() const { return job_; }
    duWindowManager* skinManager() const { return skin_; }

protected:
    bool InitInstance() override;
    int ExitInstance() override;
    // The compiled-in skin package as a skin manager; null when it cannot be loaded.
    virtual duWindowManager* LoadSkin();

    std::string updateCheckUrl_;  // the compiled-in update server (tests use their own)

private:
    UpdateJob job_;
    duWindowManager* skin_ = nullptr;
    bool engineStarted_ = false;
    std::unique_ptr<CUpdateDlg> dialog_;
};
