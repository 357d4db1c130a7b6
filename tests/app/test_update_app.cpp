// The application object in this process against the in-process test server: the run modes that
// must end quietly, without a window, a tray icon or a started installer.
#include "update_app.h"

#include "core/du_trace.h"
#include "window/du_window_manager.h"
#include "package_verify.h"
#include "release_signer.h"
#include "request_context.h"
#include "scoped_handle.h"
#include "started_processes.h"
#include "test_files.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> g_trace;

// A skin whose only window template is not the update window.
const wchar_t kOtherSkin[] =
    L"\xFEFF<directui><theme><dsstyle><style name=\"fill\"><rect state=\"all\" fillcolor=\"RGB(40,90,160)\" "
    L"fill=\"true\"/></style></dsstyle></theme><ducontrol><duwindow name=\"other\" style=\"fill\" x=\"100\" "
    L"y=\"100\" width=\"120\" height=\"60\"/></ducontrol></directui>";

enum class Skin { Product, None, WithoutUpdateWindow };

class TestUpdateApp : public CUpdateApp {
public:
    TestUpdateApp(const std::string& checkUrl, Skin skin, std::wstring skinFolder)
        : skin_(skin), skinFolder_(std::move(skinFolder))
    {
        updateCheckUrl_ = checkUrl;
    }

protected:
    duWindowManager* LoadSkin() override
    {
        switch (skin_) {
        case Skin::None: return nullptr;
        case Skin::WithoutUpdateWindow: return LoadSkinFromFolder(skinFolder_.c_str());
        default: return CUpdateApp::LoadSkin();
        }
    }

private:
    Skin skin_;
    std::wstring skinFolder_;
};

// Ends a message loop that should never have run, so that a fault fails the test instead of
// hanging it.
constexpr int kStoppedByTest = 99;
void CALLBACK StopTheLoop(HWND, UINT, UINT_PTR, DWORD)
{
    PostQuitMessage(kStoppedByTest);
}

class UpdateAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        DuTraceSetTestSink([](LPCWSTR line) { g_trace.push_back(line); });
        g_trace.clear();
    }
    void TearDown() override
    {
        DuTraceSetTestSink(nullptr);
        server.Stop();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // A signed offer of the package; its record promises the fake installer's digest unless
    // another one is given.
    void Serve(const char* type, const Reply& package, const std::string& sha256 = std::string())
    {
        TestRelease release;
        release.type = type;
        release.url = server.BaseUrl() + "/files/QuarrowSetup.exe";
        std::wstring digest = FileSha256(L"fake-installer.exe");
        release.sha256 = sha256.empty() ? std::string(digest.begin(), digest.end()) : sha256;
        release.size = std::to_string(InstallerSize());
        Route check;
        check.path = "/api/check_update.php";
        check.reply.body = SignedAnswer(release);
        Route file;
        file.path = "/files/QuarrowSetup.exe";
        file.reply = package;
        server.SetRoutes({check, file});
    }
    static size_t InstallerSize()
    {
        std::vector<char> bytes;
        ReadFileBytes(L"fake-installer.exe", bytes);
        return bytes.size();
    }
    // Runs the whole application; its result, or kStoppedByTest when its loop had to be ended.
    int Run(Skin skin, const std::wstring& skinFolder = std::wstring())
    {
        TestUpdateApp app(server.BaseUrl() + "/api/check_update.php?", skin, skinFolder);
        UINT_PTR timer = SetTimer(nullptr, 0, 8000, &StopTheLoop);
        int result = app.RunApplication(GetModuleHandleW(nullptr));
        KillTimer(nullptr, timer);
        return result;
    }
    bool Traced(const std::wstring& part) const
    {
        for (const std::wstring& line : g_trace)
            if (line.find(part) != std::wstring::npos)
                return true;
        return false;
    }
    size_t PackageRequests() const
    {
        size_t count = 0;
        for (const RecordedRequest& request : server.Requests())
            count += request.Path() == "/files/QuarrowSetup.exe";
        return count;
    }

    TestServer server;
};

}  // namespace

TEST_F(UpdateAppTest, SkinThatCannotBeShownEndsTheInteractiveModeQuietly)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder.File(L"config.xml"),
                               std::vector<char>(reinterpret_cast<const char*>(kOtherSkin),
                                                 reinterpret_cast<const char*>(kOtherSkin) +
                                                     (sizeof(kOtherSkin) - sizeof(wchar_t)))));
    const struct {
        const char* name;
        Skin skin;
        const wchar_t* trace;
    } cases[] = {
        {"skin package not loaded", Skin::None, L"the skin package could not be loaded"},
        {"no update_window to attach", Skin::WithoutUpdateWindow, L"update_window could not be attached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_trace.clear();
        Serve("1", Reply());
        EXPECT_EQ(0, Run(c.skin, folder.path()));
        EXPECT_TRUE(Traced(c.trace));
        EXPECT_EQ(0u, PackageRequests());  // no download started, so no tray icon or window either
    }
}

TEST_F(UpdateAppTest, SilentModeStartsNothingWhenTheDownloadFails)
{
    std::vector<char> installer;
    ASSERT_TRUE(ReadFileBytes(L"fake-installer.exe", installer));
    Reply missing;
    missing.status = 404;
    missing.body = "gone";
    Reply whole;
    whole.body.assign(installer.begin(), installer.end());
    Reply cut = whole;
    cut.ending = Reply::Ending::Cut;
    cut.endAfter = ByteAmount{50, true};
    // A cut is tried again (without a validator, from the start), a refusal or a finished
    // transfer is not; short pauses keep the test quick.
    struct RestoredLimits {
        const TransferLimits saved = GetTransferLimits();
        ~RestoredLimits() { SetTransferLimits(saved); }
    } restored;
    TransferLimits limits = restored.saved;
    limits.silentRetryDelayMs = 20;
    SetTransferLimits(limits);
    const struct {
        const char* name;
        Reply package;
        std::string sha256;
        size_t requests;
    } cases[] = {
        {"error status", missing, "", 1},
        {"cut off half-way", cut, "", 1 + static_cast<size_t>(limits.silentRetries)},
        // The installer's bytes, but the answer promised other ones: deleted, never started.
        {"another digest", whole, std::string(64, 'a'), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier run's package of the same name waits in the Update folder.
        TempFolder appData;
        ScopedAppData redirected(appData.path());
        std::wstring update = appData.File(L"Quarrow\\Update");
        ASSERT_TRUE(CreateDirectoryW(appData.File(L"Quarrow").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(update.c_str(), nullptr));
        ASSERT_TRUE(CopyFileW(L"fake-installer.exe", (update + L"\\QuarrowSetup.exe").c_str(), FALSE));
        server.ClearRequests();
        Serve("2", c.package, c.sha256);
        const DWORD started = ProcessesStartedSoFar();
        EXPECT_EQ(0, Run(Skin::Product));
        EXPECT_EQ(c.requests, PackageRequests());
        EXPECT_EQ(started, ProcessesStartedSoFar());  // a launch would have happened inside Run
        EXPECT_FALSE(FileExists(update + L"\\QuarrowSetup.record.txt"));
        // The download had a fresh folder of its own and took it away again; the earlier
        // package was neither started nor touched.
        WIN32_FIND_DATAW found = {};
        ScopedFindFile find(FindFirstFileW((update + L"\\*").c_str(), &found));
        std::vector<std::wstring> names;
        do
            names.push_back(found.cFileName);
        while (find && FindNextFileW(find.get(), &found));
        std::sort(names.begin(), names.end());
        EXPECT_EQ((std::vector<std::wstring>{L".", L"..", L"QuarrowSetup.exe"}), names);
    }
}
