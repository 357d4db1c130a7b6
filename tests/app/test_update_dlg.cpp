// The update window in this process with the real embedded skin, downloading from the loopback
// test server: its three views, the percentage text, hiding and showing, install now, the
// notification table, and what a screen reader hears of them.
#include "update_dlg.h"
#include "update_job.h"
#include "update_messages.h"

#include "com_ptr.h"
#include "data_folders.h"
#include "download.h"
#include "window/du_engine.h"
#include "window/du_notify.h"
#include "window/du_plugin.h"
#include "window/du_window_manager.h"
#include "installer_record.h"
#include "pump_until.h"
#include "skin_archive.h"
#include "test_files.h"
#include "test_server.h"
#include "win_app.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

const wchar_t kDownloading[] = L"澜羽更新正在下载...";

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

class UpdateDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitDirectUI();
        skin = LoadSkinFromMemory(kSkinArchive, static_cast<int>(kSkinArchiveSize));
        ASSERT_NE(nullptr, skin);
        ASSERT_TRUE(server.Start());
        ResetPostedPercentage();
        job.version = L"2.0.52.0";
        job.updateType = 1;
        job.url = Widen(server.BaseUrl()) + L"/files/setup.exe";
        job.packagePath = folder.File(L"setup.exe");
    }
    void TearDown() override
    {
        std::wstring package;
        if (dialog) {
            package = dialog->download().packagePath;
            dialog->DestroyWindow();
        }
        delete dialog;
        // A stopped or finished worker may still hold the server for a moment.
        server.Stop();
        ReleaseSkin(skin);
        UninitDirectUI();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        // The latest download's fresh folder inside the Update folder.
        if (package.size() > GetUpdateFolder().size() + 1)
            RemoveTree(package.substr(0, package.rfind(L'\\')));
    }

    // A package of the given size, sent in 1 % steps.
    static Route Package(uint64_t size, int delayMs, int cutPercent = 0, int times = 0)
    {
        Route route;
        route.path = "/files/setup.exe";
        route.times = times;
        route.reply.generatedBytes = size;
        route.reply.chunk = ByteAmount{1, true};
        route.reply.delayMs = delayMs;
        if (cutPercent) {
            route.reply.ending = Reply::Ending::Cut;
            route.reply.endAfter = ByteAmount{static_cast<uint64_t>(cutPercent), true};
        }
        return route;
    }

    void Open(CUpdateDlg* created = nullptr)
    {
        dialog = created ? created : new CUpdateDlg(job, skin);
        ASSERT_TRUE(dialog->Create(nullptr));
        dialog->ShowInCorner();
        hwnd = dialog->GetSafeHwnd();
    }
    duPlugin* Control(const wchar_t* name) const { return GetPluginByName(hwnd, name); }
    std::wstring Text(const wchar_t* name) const
    {
        duPlugin* plugin = Control(name);
        return plugin && plugin->GetText() ? plugin->GetText() : L"<missing>";
    }
    bool Visible(const wchar_t* name) const
    {
        duPlugin* plugin = Control(name);
        return plugin && plugin->IsVisible();
    }
    std::string View() const
    {
        std::string view;
        for (const wchar_t* name : {L"download_layout", L"error_layout", L"install_layout"})
            view += Visible(name) ? "1" : "0";
        return view;  // downloading "100" (the error layout starts visible, hidden at once), failed "010", done "001"
    }
    // The percentages shown by download_static while pumping until the view is no longer downloading.
    std::vector<int> PercentagesUntilDone(DWORD timeoutMs)
    {
        std::vector<int> shown;
        std::wstring last;
        auto sample = [&](const MSG&) {
            std::wstring text = Text(L"download_static");
            if (text == last)
                return;
            last = text;
            int value = 0;
            if (swscanf(text.c_str(), L"澜羽更新正在下载...%d%%", &value) == 1)
                shown.push_back(value);
        };
        EXPECT_TRUE(PumpUntil([&] { return View() != "100"; }, timeoutMs, sample));
        return shown;
    }

    static bool StrictlyRising(const std::vector<int>& values)
    {
        for (size_t i = 1; i < values.size(); ++i) {
            if (values[i] <= values[i - 1])
                return false;
        }
        return true;
    }

    CWinApp app;  // the framework's application object (the dialog is not its main window here)
    duWindowManager* skin = nullptr;
    TestServer server;
    TempFolder folder;
    UpdateJob job;
    CUpdateDlg* dialog = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(UpdateDlgTest, DownloadShowsClimbingPercentageThenTheInstallView)
{
    server.SetRoutes({Package(200000, 15)});
    Open();
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);  // no taskbar button
    EXPECT_FALSE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ("100", View());

    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT before = {};
    GetWindowRect(hwnd, &before);
    EXPECT_EQ(work.right - 198, before.left);
    EXPECT_EQ(work.bottom - 80, before.top);

    // The close button only hides the window; the download goes on.
    LRESULT result = 0;
    DuNotify click = {DUM_BTNCLICK, 0, 0};
    result = SendMessageW(hwnd, WM_DIRECTUI_NOTIFY, reinterpret_cast<WPARAM>(Control(L"close_btn")),
                          reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(0, result);
    EXPECT_FALSE(IsWindowVisible(hwnd));

    std::vector<int> shown = PercentagesUntilDone(30000);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(StrictlyRising(shown));
    EXPECT_EQ(100, shown.back());
    EXPECT_GT(shown.front(), 0);

    // The finished download shows the window again, 10 pixels higher, 201 x 90.
    EXPECT_EQ("001", View());
    EXPECT_TRUE(IsWindowVisible(hwnd));
    RECT after = {};
    GetWindowRect(hwnd, &after);
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top - 10, after.top);
    EXPECT_EQ(201, after.right - after.left);
    EXPECT_EQ(90, after.bottom - after.top);
    EXPECT_EQ(L"更新下载完成，下次启动时安装", Text(L"install_static"));
}

// Each window of this thread that was shown (WM_WINDOWPOSCHANGED with SWP_SHOWWINDOW), with
// where it stood then.
std::vector<std::pair<HWND, RECT>> g_shown;

LRESULT CALLBACK RecordShowing(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_WINDOWPOSCHANGED &&
        (reinterpret_cast<const WINDOWPOS*>(message->lParam)->flags & SWP_SHOWWINDOW)) {
        RECT rect = {};
        GetWindowRect(message->hwnd, &rect);
        g_shown.emplace_back(message->hwnd, rect);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The dialog's template shows the window as it is created: it appears once, already in its corner
// with the downloading view, and the tray icon and the download come after it stands there.
TEST_F(UpdateDlgTest, CreationShowsTheDownloadingViewInTheCornerAndTheDownloadFollows)
{
    server.SetRoutes({Package(200000, 15)});
    g_shown.clear();
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &RecordShowing, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    dialog = new CUpdateDlg(job, skin);
    const bool created = dialog->Create(nullptr);
    UnhookWindowsHookEx(hook);
    ASSERT_TRUE(created);
    hwnd = dialog->GetSafeHwnd();

    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::vector<RECT> shown;
    for (const auto& entry : g_shown) {
        if (entry.first == hwnd)
            shown.push_back(entry.second);
    }
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(work.right - 198, shown[0].left);
    EXPECT_EQ(work.bottom - 80, shown[0].top);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ("100", View());
    EXPECT_EQ(kDownloading, Text(L"download_static"));
    EXPECT_TRUE(server.Requests().empty());  // no worker yet

    dialog->ShowInCorner();
    EXPECT_TRUE(PumpUntil([&] { return !server.Requests().empty(); }, 10000));
    dialog->ShowInCorner();  // the tray icon's click shows it again without a second download
    EXPECT_TRUE(PumpUntil([&] { return View() == "001"; }, 30000));
    EXPECT_EQ(1u, server.Requests().size());
}

TEST_F(UpdateDlgTest, FailureShowsRetryWhichWaitsForTheEarlierHighest)
{
    server.SetRoutes({Package(200000, 10, 40, 1), Package(200000, 10)});
    Open();
    std::vector<int> first = PercentagesUntilDone(30000);
    EXPECT_EQ("010", View());
    ASSERT_FALSE(first.empty());
    int highest = first.back();
    EXPECT_LE(highest, 40);
    EXPECT_EQ(L"下载失败！", Text(L"download_error"));
    EXPECT_EQ(L"重新下载", Text(L"redownload_btn"));

    DuNotify click = {DUM_BTNCLICK, 0, 0};
    SendMessageW(hwnd, WM_DIRECTUI_NOTIFY, reinterpret_cast<WPARAM>(Control(L"redownload_btn")),
                 reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ("100", View());
    EXPECT_EQ(kDownloading, Text(L"download_static"));  // no percentage yet
    std::vector<int> second = PercentagesUntilDone(30000);
    EXPECT_EQ("001", View());
    ASSERT_FALSE(second.empty());
    EXPECT_GT(second.front(), highest);  // nothing shown up to the earlier attempt's highest
    EXPECT_EQ(100, second.back());
}

// A dialog whose first download worker cannot be created.
class NoFirstWorkerDlg : public CUpdateDlg {
public:
    using CUpdateDlg::CUpdateDlg;
    int refused = 0;

protected:
    HANDLE CreateWorker(LPTHREAD_START_ROUTINE routine, void* argument) override
    {
        if (refused++ == 0) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        return CUpdateDlg::CreateWorker(routine, argument);
    }
};

TEST_F(UpdateDlgTest, WorkerThatCannotStartShowsTheRetry)
{
    server.SetRoutes({Package(20000, 1)});
    Open(new NoFirstWorkerDlg(job, skin));
    EXPECT_EQ("010", View());  // at once: no worker will ever report
    DuNotify click = {DUM_BTNCLICK, 0, 0};
    SendMessageW(hwnd, WM_DIRECTUI_NOTIFY, reinterpret_cast<WPARAM>(Control(L"redownload_btn")),
                 reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ("100", View());
    EXPECT_TRUE(PumpUntil([&] { return View() == "001"; }, 30000));
}

TEST_F(UpdateDlgTest, OtherNotificationsChangeNothing)
{
    server.SetRoutes({Package(200000, 50)});
    Open();
    const struct {
        const wchar_t* control;
        INT_PTR code;
    } cases[] = {
        {L"close_btn", DUM_MOUSEIN},        // a mouse-in of the close button
        {L"install_btn", DUM_MOUSELDOWN},   // a press, not a click
        {L"download_static", DUM_BTNCLICK}, // a name the table does not know
    };
    for (const auto& c : cases) {
        DuNotify notify = {c.code, 1, 2};
        EXPECT_EQ(0, SendMessageW(hwnd, WM_DIRECTUI_NOTIFY, reinterpret_cast<WPARAM>(Control(c.control)),
                                  reinterpret_cast<LPARAM>(&notify)));
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_EQ("100", View());
    }
}

TEST_F(UpdateDlgTest, InstallNowStartsTheInstallerWithoutArgumentsAndQuits)
{
    std::vector<char> installer;
    ASSERT_TRUE(ReadFileBytes(L"fake-installer.exe", installer));
    Route route;
    route.path = "/files/setup.exe";
    route.reply.body.assign(installer.begin(), installer.end());
    server.SetRoutes({route});
    Open();
    ASSERT_TRUE(PumpUntil([&] { return View() == "001"; }, 30000));

    DuNotify click = {DUM_BTNCLICK, 0, 0};
    SendMessageW(hwnd, WM_DIRECTUI_NOTIFY, reinterpret_cast<WPARAM>(Control(L"install_btn")),
                 reinterpret_cast<LPARAM>(&click));
    EXPECT_FALSE(IsWindow(hwnd));
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(0u, msg.wParam);

    const std::wstring package = dialog->download().packagePath;
    EXPECT_EQ(0, package.compare(0, GetUpdateFolder().size() + 1, GetUpdateFolder() + L"\\"));
    std::vector<InstallerRun> runs = WaitForEndedRuns(InstallerRecordPath(package), 1);
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(L"\"" + package + L"\" ", runs[0][L"command-line"]);
}

// ---- As a screen reader meets the pop-up ----

std::vector<HWND> g_alerts;

void CALLBACK RecordAlert(HWINEVENTHOOK, DWORD, HWND hwnd, LONG, LONG, DWORD, DWORD)
{
    g_alerts.push_back(hwnd);
}

VARIANT SelfChild()
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

// "role name" of every object, depth first, with the objects themselves.
void ReadTree(IAccessible* object, std::vector<std::wstring>* lines, std::vector<ComPtr<IAccessible>>* objects)
{
    BSTR name = nullptr;
    object->get_accName(SelfChild(), &name);
    VARIANT role;
    object->get_accRole(SelfChild(), &role);
    lines->push_back(std::to_wstring(role.lVal) + L" " + (name ? name : L""));
    SysFreeString(name);
    objects->push_back(ComPtr<IAccessible>::Copy(object));
    LONG count = 0;
    object->get_accChildCount(&count);
    for (LONG i = 1; i <= count; ++i) {
        VARIANT child;
        child.vt = VT_I4;
        child.lVal = i;
        ComPtr<IDispatch> dispatch;
        ComPtr<IAccessible> sub;
        if (SUCCEEDED(object->get_accChild(child, dispatch.put())) && dispatch &&
            SUCCEEDED(dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(sub.put()))))
            ReadTree(sub.get(), lines, objects);
    }
}

std::wstring Line(LONG role, const wchar_t* name)
{
    return std::to_wstring(role) + L" " + name;
}

TEST_F(UpdateDlgTest, ScreenReaderHearsThePopUpReadsItsViewsAndPressesRetryAndInstall)
{
    std::vector<char> installer;
    ASSERT_TRUE(ReadFileBytes(L"fake-installer.exe", installer));
    Route complete;
    complete.path = "/files/setup.exe";
    complete.reply.body.assign(installer.begin(), installer.end());
    server.SetRoutes({Package(200000, 10, 40, 1), complete});
    g_alerts.clear();
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, &RecordAlert,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(nullptr, hook);
    Open();
    EXPECT_TRUE(PumpUntil([&] { return std::count(g_alerts.begin(), g_alerts.end(), hwnd) > 0; }, 5000));
    UnhookWinEvent(hook);
    ASSERT_TRUE(PumpUntil([&] { return View() == "010"; }, 30000));

    ComPtr<IAccessible> client;
    ASSERT_EQ(S_OK, AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                               reinterpret_cast<void**>(client.put())));
    std::vector<std::wstring> lines;
    std::vector<ComPtr<IAccessible>> objects;
    ReadTree(client.get(), &lines, &objects);
    // The layouts only arrange: the reader hears the controls, each by what it shows or its skin name.
    EXPECT_EQ((std::vector<std::wstring>{Line(ROLE_SYSTEM_WINDOW, L"澜羽-更新"),
                                         Line(ROLE_SYSTEM_PUSHBUTTON, L"重新下载"),
                                         Line(ROLE_SYSTEM_STATICTEXT, L"下载失败！"),
                                         Line(ROLE_SYSTEM_PUSHBUTTON, L"关闭")}),
              lines);

    // Retry pressed through the interface starts the download again, shown as a progress bar.
    ASSERT_EQ(S_OK, objects[1]->accDoDefaultAction(SelfChild()));
    ASSERT_TRUE(PumpUntil([&] { return View() != "010"; }, 5000));
    lines.clear();
    objects.clear();
    ReadTree(client.get(), &lines, &objects);
    ASSERT_GE(lines.size(), 3u);
    const std::wstring progress = Line(ROLE_SYSTEM_PROGRESSBAR, kDownloading);
    EXPECT_EQ(progress, lines[1].substr(0, progress.size()));
    EXPECT_EQ(Line(ROLE_SYSTEM_PUSHBUTTON, L"关闭"), lines.back());

    // Install now, pressed the same way, ends the window.
    ASSERT_TRUE(PumpUntil([&] { return View() == "001"; }, 30000));
    lines.clear();
    objects.clear();
    ReadTree(client.get(), &lines, &objects);
    auto install = std::find(lines.begin(), lines.end(), Line(ROLE_SYSTEM_PUSHBUTTON, L"立即安装"));
    ASSERT_NE(lines.end(), install);
    ASSERT_EQ(S_OK, objects[static_cast<size_t>(install - lines.begin())]->accDoDefaultAction(SelfChild()));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 5000));
    BSTR name = nullptr;
    EXPECT_EQ(RPC_E_DISCONNECTED, client->get_accName(SelfChild(), &name));
}

struct ValueChange {
    HWND hwnd;
    LONG child;
};
std::vector<ValueChange> g_valueChanges;

void CALLBACK RecordValueChange(HWINEVENTHOOK, DWORD, HWND hwnd, LONG, LONG child, DWORD, DWORD)
{
    g_valueChanges.push_back({hwnd, child});
}

// Each new percentage is a value change of the progress bar, whose value then reads "N%": a
// reader follows the download without polling.
TEST_F(UpdateDlgTest, ScreenReaderHearsEachNewPercentageAsAValueChange)
{
    server.SetRoutes({Package(400000, 20)});
    g_valueChanges.clear();
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr,
                                         &RecordValueChange, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(nullptr, hook);
    Open();
    std::vector<std::wstring> heard;
    auto listen = [&] {
        for (const ValueChange& change : g_valueChanges) {
            if (change.hwnd != hwnd)
                continue;
            ComPtr<IAccessible> object;
            VARIANT child;
            VariantInit(&child);
            if (FAILED(AccessibleObjectFromEvent(change.hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                                 static_cast<DWORD>(change.child), object.put(), &child)))
                continue;
            BSTR value = nullptr;
            VARIANT role;
            if (object->get_accRole(child, &role) == S_OK && role.lVal == ROLE_SYSTEM_PROGRESSBAR &&
                object->get_accValue(child, &value) == S_OK)
                heard.push_back(value);
            SysFreeString(value);
            VariantClear(&child);
        }
        g_valueChanges.clear();
    };
    EXPECT_TRUE(PumpUntil([&] { return View() != "100"; }, 30000, [&](const MSG&) { listen(); }));
    listen();
    UnhookWinEvent(hook);
    // Read when the event arrives, a value may already be a later one; each is a percentage and
    // they never fall.
    ASSERT_GE(heard.size(), 3u);
    std::vector<int> values;
    for (const std::wstring& value : heard) {
        int percent = -1;
        ASSERT_EQ(1, swscanf(value.c_str(), L"%d%%", &percent)) << std::string(value.begin(), value.end());
        values.push_back(percent);
    }
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(100, values.back());
}

TEST_F(UpdateDlgTest, KeyboardWorksOnceTheTrayIconActivatesThePopUp)
{
    server.SetRoutes({Package(200000, 50)});
    Open();
    // Another window is in front, as when the user works elsewhere and then clicks the tray icon.
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, other);
    SetForegroundWindow(other);
    SetFocus(other);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == other; }, 5000));
    SendMessageW(hwnd, WM_UPDATE_TRAY, 0, WM_LBUTTONUP);
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == hwnd; }, 5000));

    // Keys reach the focus window: Tab moves to the close button, Enter presses it.
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(hwnd); }, 5000));
    DestroyWindow(other);
}

}  // namespace
