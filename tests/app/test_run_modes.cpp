// The update program as a user meets it: started as its own process against the loopback test
// server, watched from outside (its windows, the installer it starts, its exit) and driven with
// real input and the shell's tray callback. The program reads no settings, so the test runs a copy
// whose compiled-in server address carries a port that is free now.
#include "com_ptr.h"
#include "data_folders.h"
#include "installer_record.h"
#include "package_verify.h"
#include "parked_pointer.h"
#include "pump_until.h"
#include "registry_key.h"
#include "release_signer.h"
#include "scoped_handle.h"
#include "started_processes.h"
#include "test_files.h"
#include "test_server.h"
#include "tray_icons.h"
#include "version_file.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT kTrayMessage = 5121;           // WM_UPDATE_TRAY
constexpr WPARAM kTrayIconId = 128;

// The display scale the run was started with (scripts/run-at-dpi.sh sets it), and a skin length
// at that scale as the engine rounds it (halves away from zero).
int ConfiguredDpi()
{
    const char* value = std::getenv("QUARROW_TEST_DPI");
    return value ? std::atoi(value) : 96;
}
int Scaled(int length)
{
    return (length * ConfiguredDpi() + 48) / 96;
}

// A copy of the program beside the original whose compiled-in check URL names `port` instead; the
// port must have as many digits as the compiled one. Empty when the copy cannot be made.
std::wstring ProgramForPort(unsigned short port)
{
    const std::string url = QUARROW_TEST_UPDATE_URL;
    const std::string host = "//127.0.0.1:";
    size_t at = url.find(host);
    size_t end = url.find('/', at + host.size());
    std::vector<char> bytes;
    if (at == std::string::npos || end == std::string::npos || !ReadFileBytes(L"QuarrowUpdate.exe", bytes))
        return std::wstring();
    std::string patched = url;
    patched.replace(at + host.size(), end - at - host.size(), std::to_string(port));
    if (patched.size() != url.size())
        return std::wstring();
    auto found = std::search(bytes.begin(), bytes.end(), url.begin(), url.end());
    if (found == bytes.end() || std::search(found + 1, bytes.end(), url.begin(), url.end()) != bytes.end())
        return std::wstring();
    std::copy(patched.begin(), patched.end(), found);
    std::wstring copy = L"QuarrowUpdate-" + std::to_wstring(port) + L".exe";
    return WriteFileBytes(copy, bytes) ? copy : std::wstring();
}

std::wstring g_program;  // the copy the tests start

// The package folders the downloads made inside the Update folder.
std::vector<std::wstring> PackageFolders(const std::wstring& update)
{
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW found = {};
    ScopedFindFile find(FindFirstFileW((update + L"\\*").c_str(), &found));
    if (!find)
        return folders;
    do {
        std::wstring name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
            folders.push_back(update + L"\\" + name);
    } while (FindNextFileW(find.get(), &found));
    return folders;
}

// The fake installer's record in the package's folder; empty when no installer ran.
std::wstring InstallerRecord(const std::wstring& update)
{
    for (const std::wstring& folder : PackageFolders(update))
        if (FileExists(folder + L"\\QuarrowSetup.record.txt"))
            return folder + L"\\QuarrowSetup.record.txt";
    return std::wstring();
}

// The program started in a job of its own, which counts every process it starts (the installer).
// The job's processes end when its last handle closes: a test process that dies takes its program
// (and any installer it started) with it, instead of leaving them downloading into the next tests.
bool EndsWithTheTest(HANDLE job)
{
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)) != FALSE;
}

struct Program {
    PROCESS_INFORMATION info = {};
    ScopedHandle job{CreateJobObjectW(nullptr, nullptr)};
    ~Program()
    {
        if (info.hProcess) {
            TerminateProcess(info.hProcess, 1);
            WaitForSingleObject(info.hProcess, 5000);
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
        // An installer it started writes its record until it ends: not into the next test's.
        PumpUntil([&] { return ActiveProcesses() == 0; }, 15000);
    }
    bool Start(const std::wstring& path = std::wstring())
    {
        const std::wstring& program = path.empty() ? g_program : path;
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        if (!job || !EndsWithTheTest(job.get()) ||
            !CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                            nullptr, &startup, &info))
            return false;
        const bool joined = AssignProcessToJobObject(job.get(), info.hProcess) != FALSE;
        ResumeThread(info.hThread);
        return joined;
    }
    bool WaitExit(DWORD ms) const { return WaitForSingleObject(info.hProcess, ms) == WAIT_OBJECT_0; }
    bool Running() const { return !WaitExit(0); }
    // The exit code; a crash ends the process with its exception's code (0xC0000005 and the like),
    // which the test prefix's debugger leaves without a dialog.
    DWORD ExitCode() const
    {
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(info.hProcess, &code);
        return code;
    }
    // Processes the program started (the installer, or the debugger of a crash).
    DWORD ChildrenStarted() const { return ProcessesEverInJob(job.get()) - 1; }
    DWORD ActiveProcesses() const
    {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
        QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &accounting, sizeof(accounting),
                                  nullptr);
        return accounting.ActiveProcesses;
    }
};

// An ended program's exit: status 0 in every mode, so a crash on the way out shows.
::testing::AssertionResult EndedWithStatusZero(const Program& program)
{
    if (program.Running())
        return ::testing::AssertionFailure() << "the program still runs";
    const DWORD code = program.ExitCode();
    if (code != 0)
        return ::testing::AssertionFailure() << "the program ended with status 0x" << std::hex << code;
    return ::testing::AssertionSuccess();
}

struct FoundWindows {
    DWORD pid;
    const wchar_t* className;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM argument)
{
    auto* found = reinterpret_cast<FoundWindows*>(argument);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t className[64] = {};
    GetClassNameW(hwnd, className, 64);
    if (pid == found->pid && IsWindowVisible(hwnd) && (!found->className || wcscmp(className, found->className) == 0))
        found->windows.push_back(hwnd);
    return TRUE;
}

// Visible top-level windows of the process (of one class, when given).
std::vector<HWND> VisibleWindows(DWORD pid, const wchar_t* className = nullptr)
{
    FoundWindows found = {pid, className, {}};
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

// The update window (the dialog), visible or not.
HWND UpdateWindow(DWORD pid)
{
    HWND hwnd = nullptr;
    while ((hwnd = FindWindowExW(nullptr, hwnd, L"#32770", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner == pid)
            return hwnd;
    }
    return nullptr;
}

// Waits while this thread's own windows keep working: a click on one of them only activates it (and
// so takes the focus from the program's menu) once this thread has taken the mouse message.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs)
{
    return PumpUntil(condition, timeoutMs);
}

// True when a click at the screen point lands on the window: it is shown there and nothing
// covers it. The state every click below waits for.
bool Under(POINT point, HWND hwnd)
{
    return WindowFromPoint(point) == hwnd;
}

POINT InWindow(HWND hwnd, int x, int y)
{
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    return POINT{rect.left + x, rect.top + y};
}

// Whether the retry link ("重新下载", blue text at 80..130 x 43..57 of the pop-up) is on the
// screen: no other view draws blue there.
bool RetryLinkShown(HWND hwnd)
{
    const POINT origin = InWindow(hwnd, Scaled(80), Scaled(43));
    const int width = Scaled(50), height = Scaled(14);
    ScopedWindowDC screen(nullptr);
    ScopedMemoryDC memory(CreateCompatibleDC(screen.get()));
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    ScopedBitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    int blue = 0;
    if (bitmap && bits) {
        ScopedSelectObject selected(memory.get(), bitmap.get());
        BitBlt(memory.get(), 0, 0, width, height, screen.get(), origin.x, origin.y, SRCCOPY);
        const auto* pixels = static_cast<const uint32_t*>(bits);
        for (int i = 0; i < width * height; ++i) {
            const int r = (pixels[i] >> 16) & 0xFF, b = pixels[i] & 0xFF;
            blue += b - r > 60;
        }
    }
    return blue >= 5;
}

// The pop-up's progress bar as a screen reader finds it from another process: its value ("90%"),
// or empty while no progress bar is shown.
std::wstring ShownPercentage(HWND hwnd)
{
    ComPtr<IAccessible> client;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(client.put()))) ||
        !client)
        return std::wstring();
    LONG count = 0;
    client->get_accChildCount(&count);
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    for (LONG i = 1; i <= count; ++i) {
        VARIANT child;
        child.vt = VT_I4;
        child.lVal = i;
        ComPtr<IDispatch> dispatch;
        ComPtr<IAccessible> object;
        VARIANT role;
        VariantInit(&role);
        if (FAILED(client->get_accChild(child, dispatch.put())) || !dispatch ||
            FAILED(dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(object.put()))) ||
            object->get_accRole(self, &role) != S_OK || role.vt != VT_I4 || role.lVal != ROLE_SYSTEM_PROGRESSBAR)
            continue;
        BSTR value = nullptr;
        std::wstring text;
        if (object->get_accValue(self, &value) == S_OK && value)
            text = value;
        SysFreeString(value);
        return text;
    }
    return std::wstring();
}

void ClickAt(int x, int y, bool right = false)
{
    SetCursorPos(x, y);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(1, &inputs[0], sizeof(INPUT));
    Sleep(60);
    SendInput(1, &inputs[1], sizeof(INPUT));
}

// A click at a point of the window once the window is what the click would land on.
::testing::AssertionResult ClickInWindow(HWND hwnd, int x, int y, bool right = false)
{
    const POINT point = InWindow(hwnd, x, y);
    if (!WaitFor([&] { return Under(point, hwnd); }, 20000))
        return ::testing::AssertionFailure() << "the window is not under " << point.x << "," << point.y;
    ClickAt(point.x, point.y, right);
    return ::testing::AssertionSuccess();
}

// Clicks until the click's effect shows, at most three times: on a loaded machine the display
// server may drop a synthetic click that arrives before the pointer's move reached the window.
::testing::AssertionResult ClickInWindowUntil(HWND hwnd, int x, int y, const std::function<bool()>& effect,
                                              bool right = false)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        ::testing::AssertionResult clicked = ClickInWindow(hwnd, x, y, right);
        if (!clicked)
            return clicked;
        if (WaitFor(effect, 10000))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "three clicks at " << x << "," << y << " had no effect";
}

// The tray message repeated until the menu it opens is seen: the menu closes when it loses the
// focus, and a focus change the display server delivers late can close it as it opens.
::testing::AssertionResult PostUntil(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                     const std::function<bool()>& effect)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!PostMessageW(hwnd, message, wParam, lParam))
            return ::testing::AssertionFailure() << "the message could not be posted";
        if (WaitFor(effect, 10000))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "three posts of message " << message << " had no effect";
}

// Clicks the tray menu's "退出" until the program ends. A menu that lost the focus before the
// click landed has closed without ending anything, so each later attempt opens a new one.
::testing::AssertionResult ExitThroughTrayMenu(HWND updateWindow, const Program& program, HWND menu = nullptr)
{
    const DWORD pid = program.info.dwProcessId;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!menu || !IsWindowVisible(menu)) {
            std::vector<HWND> menus;
            ::testing::AssertionResult opened = PostUntil(updateWindow, kTrayMessage, kTrayIconId, WM_RBUTTONUP,
                                                          [&] { return !(menus = VisibleWindows(pid, L"TrayMenuWnd")).empty(); });
            if (!opened)
                return opened;
            menu = menus[0];
        }
        ::testing::AssertionResult clicked = ClickInWindow(menu, 50, 15);
        if (!clicked)
            return clicked;
        if (program.WaitExit(10000))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "three clicks on the menu's exit did not end the program";
}

class RunModesTest : public ::testing::Test {
protected:
    // One program copy for the whole run, on a port that was free when it was chosen.
    static void SetUpTestSuite()
    {
        SetProcessDPIAware();  // window rectangles in the program's own (physical) pixels at any scale
        for (int attempt = 0; attempt < 20 && g_program.empty(); ++attempt) {
            TestServer probe;
            if (!probe.Start())
                break;
            port_ = probe.Port();
            probe.Stop();
            g_program = ProgramForPort(port_);
        }
    }
    static void TearDownTestSuite()
    {
        if (!g_program.empty())
            DeleteFileW(g_program.c_str());
        g_program.clear();
    }

    void SetUp() override
    {
        ASSERT_FALSE(g_program.empty()) << "no copy of QuarrowUpdate.exe for a free port";
        ASSERT_TRUE(ReadFileBytes(L"fake-installer.exe", installer));
        updateFolder = GetUpdateFolder();
        ClearUpdateFolder();
        ASSERT_TRUE(ParkPointer(POINT{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2}));
    }
    void TearDown() override
    {
        server.Stop();
        ClearUpdateFolder();
        SetEnvironmentVariableW(L"QUARROW_FAKE_INSTALLER_WAIT_MS", nullptr);
    }
    // The check answers `answer`; the package comes whole (slowly with a delay), after one attempt
    // cut at 40 % when firstAttemptCut.
    void Serve(const std::string& answer, int packageDelayMs = 0, bool firstAttemptCut = false)
    {
        Route check;
        check.path = "/api/check_update.php";
        check.reply.body = answer;
        Route package;
        package.path = "/files/QuarrowSetup.exe";
        package.reply.body.assign(installer.begin(), installer.end());
        if (packageDelayMs) {
            package.reply.chunk = ByteAmount{1, true};
            package.reply.delayMs = packageDelayMs;
        }
        Route cut = package;
        cut.times = 1;
        cut.reply.ending = Reply::Ending::Cut;
        cut.reply.endAfter = ByteAmount{40, true};
        if (firstAttemptCut)
            server.SetRoutes({check, cut, package});
        else
            server.SetRoutes({check, package});
        ASSERT_TRUE(server.Start(port_)) << "port " << port_ << " was taken by another program meanwhile";
    }
    void ClearUpdateFolder() const
    {
        for (const std::wstring& folder : PackageFolders(updateFolder))
            RemoveTree(folder);
        DeleteFileW((updateFolder + L"\\partial.ini").c_str());  // a kept partial's record
    }
    // The release the tests offer: the fake installer, signed with the first test key.
    static TestRelease Release(const char* version, const char* type)
    {
        TestRelease release;
        release.version = version;
        release.type = type;
        release.url = "http://127.0.0.1:" + std::to_string(port_) + "/files/QuarrowSetup.exe";
        std::wstring digest = FileSha256(L"fake-installer.exe");
        release.sha256.assign(digest.begin(), digest.end());
        std::vector<char> bytes;
        ReadFileBytes(L"fake-installer.exe", bytes);
        release.size = std::to_string(bytes.size());
        return release;
    }
    static std::string Answer(const char* version, const char* type) { return SignedAnswer(Release(version, type)); }
    std::vector<InstallerRun> Runs() const { return ReadInstallerRuns(InstallerRecord(updateFolder)); }
    size_t PackageRequests() const
    {
        size_t count = 0;
        for (const RecordedRequest& request : server.Requests())
            count += request.Path() == "/files/QuarrowSetup.exe";
        return count;
    }
    // Waits for the install view: the pop-up at its install size, grown upwards from the corner.
    ::testing::AssertionResult WaitForInstallView(const Program& program, HWND& hwnd) const
    {
        RECT work = {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        RECT rect = {};
        const bool shown = WaitFor(
            [&] {
                hwnd = UpdateWindow(program.info.dwProcessId);
                return hwnd && IsWindowVisible(hwnd) && GetWindowRect(hwnd, &rect) &&
                       rect.right - rect.left == Scaled(201);
            },
            20000);
        if (!shown)
            return ::testing::AssertionFailure() << "no install view within 20 s";
        if (rect.bottom - rect.top != Scaled(90) || rect.left != work.right - Scaled(198) ||
            rect.top != work.bottom - Scaled(90))
            return ::testing::AssertionFailure() << "install view at " << rect.right - rect.left << "x"
                                                 << rect.bottom - rect.top << "+" << rect.left << "+" << rect.top;
        return ::testing::AssertionSuccess();
    }
    // The package started from its own fresh folder inside the Update folder.
    std::wstring PackageCommandLine(const wchar_t* arguments) const
    {
        std::wstring record = InstallerRecord(updateFolder);
        std::wstring folder = record.substr(0, record.rfind(L'\\'));
        EXPECT_EQ(0, folder.compare(0, updateFolder.size() + 1, updateFolder + L"\\"));
        return L"\"" + folder + L"\\QuarrowSetup.exe\" " + arguments;
    }

    static unsigned short port_;
    std::vector<char> installer;
    std::wstring updateFolder;
    TestServer server;
};

unsigned short RunModesTest::port_ = 0;

TEST_F(RunModesTest, NoUpdateEndsWithoutAnyWindow)
{
    const struct {
        const char* name;
        std::string answer;  // empty: nothing listens
    } cases[] = {
        {"equal version", Answer("2.0.51.2510", "1")},
        {"older version", Answer("2.0.50.9999", "1")},
        {"silent type but not newer", Answer("2.0.51.2510", "2")},
        {"broken answer", "{\"version_number\": 2.0.52"},
        {"unreachable server", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.answer.empty())
            Serve(c.answer);
        const std::vector<HWND> icons = TrayIconWindows();
        Program program;
        ASSERT_TRUE(program.Start());
        bool shown = false;
        bool iconShown = false;
        ASSERT_TRUE(WaitFor(
            [&] {
                shown = shown || !VisibleWindows(program.info.dwProcessId).empty();
                iconShown = iconShown || !NewTrayIcons(icons, TrayIconWindows()).empty();
                return !program.Running();
            },
            20000));
        EXPECT_FALSE(shown);
        EXPECT_FALSE(iconShown);
        EXPECT_TRUE(EndedWithStatusZero(program));
        EXPECT_EQ(0u, program.ChildrenStarted());  // no installer, whenever it would have written
        EXPECT_TRUE(Runs().empty());
        server.Stop();
    }
}

// Offers that the real program refuses at the check: in the silent mode (which would start the
// installer unasked) and the interactive one, nothing is downloaded, no window opens and nothing
// is started or left in the Update folder.
TEST_F(RunModesTest, RefusedOffersDownloadAndStartNothing)
{
    const TestRelease genuine = Release("2.0.52.0", "2");
    const std::string record = genuine.Record();
    const std::string signature = TestReleaseKey::First().Sign(record);
    TestRelease otherChannel = genuine;
    otherChannel.channel = "1";
    TestRelease expired = genuine;
    expired.expires = TestRelease::ExpiresIn(-3LL * 24 * 3600);
    TestRelease lying = genuine;
    lying.url = "http://127.0.0.1:" + std::to_string(port_) + "/files/Other.exe";
    std::string changed = record;
    changed.replace(changed.find("type=2"), 6, "type=1");
    const struct {
        const char* name;
        std::string answer;
    } cases[] = {
        {"no signature", AnswerWith(genuine, "", "")},
        {"unknown key", SignedAnswer(genuine, TestReleaseKey::Untrusted())},
        {"one byte of the record changed", AnswerWith(genuine, changed, signature)},
        {"plain member contradicts the record", AnswerWith(lying, record, signature)},
        {"expired record", SignedAnswer(expired)},
        {"another channel's release", SignedAnswer(otherChannel)},
        {"interactive: no signature", AnswerWith(Release("2.0.52.0", "1"), "", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.answer);
        const std::vector<HWND> icons = TrayIconWindows();
        Program program;
        ASSERT_TRUE(program.Start());
        bool shown = false;
        ASSERT_TRUE(WaitFor(
            [&] {
                shown = shown || !VisibleWindows(program.info.dwProcessId).empty() ||
                        !NewTrayIcons(icons, TrayIconWindows()).empty();
                return !program.Running();
            },
            20000));
        EXPECT_FALSE(shown);
        for (const RecordedRequest& request : server.Requests())
            EXPECT_EQ("/api/check_update.php", request.Path());
        EXPECT_FALSE(FileExists(updateFolder + L"\\QuarrowSetup.exe"));
        EXPECT_FALSE(FileExists(updateFolder + L"\\Other.exe"));
        EXPECT_TRUE(PackageFolders(updateFolder).empty());
        EXPECT_TRUE(EndedWithStatusZero(program));
        EXPECT_EQ(0u, program.ChildrenStarted());
        EXPECT_TRUE(Runs().empty());
        server.Stop();
    }
}

TEST_F(RunModesTest, SilentUpdateStartsTheInstallerWithSlashSAndDoesNotWait)
{
    SetEnvironmentVariableW(L"QUARROW_FAKE_INSTALLER_WAIT_MS", L"4000");
    // The signed record vouches for the package's bytes, which the download then matches.
    std::string answer = Answer("2.0.52.0", "2");
    Serve(answer);
    const std::vector<HWND> icons = TrayIconWindows();
    Program program;
    ASSERT_TRUE(program.Start());
    bool shown = false;
    bool iconShown = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = shown || !VisibleWindows(program.info.dwProcessId).empty();
            iconShown = iconShown || !NewTrayIcons(icons, TrayIconWindows()).empty();
            return !program.Running();
        },
        20000));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(iconShown);
    EXPECT_TRUE(EndedWithStatusZero(program));
    EXPECT_EQ(1u, program.ChildrenStarted());
    std::vector<InstallerRun> runs;
    ASSERT_TRUE(WaitFor([&] { return !(runs = Runs()).empty(); }, 20000));
    EXPECT_EQ(PackageCommandLine(L"/s"), runs[0][L"command-line"]);
    EXPECT_EQ(0u, EndedRuns(runs));  // the updater did not wait for it
    // The running installer holds its file; let it finish before the next test downloads again.
    EXPECT_TRUE(WaitFor([&] { return EndedRuns(Runs()) == 1; }, 15000));
}

// The program installed in a folder named outside the code page, for a user whose application-data
// folder is named so too: version.dat beside the program is read (its channel code goes out with
// the check), and the package is downloaded into the Update folder and started from there.
TEST_F(RunModesTest, SilentUpdateRunsFromFoldersNamedOutsideTheCodePage)
{
    ASSERT_TRUE(HasExpectedCodePage()) << "code page " << GetACP();
    SavedRegistryValue code(HKEY_LOCAL_MACHINE, kProductKeyPath, L"code", KEY_WOW64_32KEY);
    Serve(Answer("2.0.52.0", "2"));
    for (const ForeignName& name : kForeignNames) {
        SCOPED_TRACE(std::string(name.script) + (FitsAnsiCodePage(name.name) ? " (inside" : " (outside") +
                     " code page " + std::to_string(GetACP()) + ")");
        code.Set(nullptr);  // the channel code comes from version.dat
        TempFolder temp;
        const std::wstring programFolder = temp.File(name.name);
        const std::wstring appData = temp.File(std::wstring(name.name) + L" AppData");
        ASSERT_TRUE(CreateDirectoryW(programFolder.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(appData.c_str(), nullptr));
        ASSERT_TRUE(CopyFileW(g_program.c_str(), (programFolder + L"\\QuarrowUpdate.exe").c_str(), FALSE));
        std::string ini = "[config]\r\ncode=42\r\n";
        std::vector<char> scrambled(ini.begin(), ini.end());
        ScrambleVersionBytes(scrambled);
        ASSERT_TRUE(WriteFileBytes(programFolder + L"\\version.dat", scrambled));
        ScopedAppData redirected(appData);
        server.ClearRequests();

        Program program;
        ASSERT_TRUE(program.Start(programFolder + L"\\QuarrowUpdate.exe"));
        ASSERT_TRUE(WaitFor([&] { return !program.Running(); }, 20000));
        EXPECT_TRUE(EndedWithStatusZero(program));
        std::vector<RecordedRequest> requests = server.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_NE(std::string::npos, requests.front().Query().find("&cid=42&"));

        const std::wstring update = appData + L"\\Quarrow\\Update";
        std::vector<InstallerRun> runs;  // once ended, its folder can go
        ASSERT_TRUE(
            WaitFor([&] { return EndedRuns(runs = ReadInstallerRuns(InstallerRecord(update))) == 1; }, 20000));
        const std::wstring installed = InstallerRecord(update);
        const std::wstring folder = installed.substr(0, installed.rfind(L'\\'));
        EXPECT_EQ(update, folder.substr(0, update.size()));
        EXPECT_EQ(L"\"" + folder + L"\\QuarrowSetup.exe\" /s", runs[0][L"command-line"]);
    }
}

TEST_F(RunModesTest, InteractiveUpdateOpensThePopUpInTheCorner)
{
    for (const char* type : {"1", "0", "7"}) {
        SCOPED_TRACE(type);
        Serve(Answer("2.0.52.0", type), 200);
        Program program;
        ASSERT_TRUE(program.Start());
        HWND hwnd = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                hwnd = UpdateWindow(program.info.dwProcessId);
                return hwnd && IsWindowVisible(hwnd);
            },
            20000));
        RECT work = {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        RECT rect = {};
        // The window is placed in its corner before it is first shown.
        WaitFor([&] { return GetWindowRect(hwnd, &rect) && rect.left == work.right - Scaled(198); }, 20000);
        EXPECT_EQ(work.right - Scaled(198), rect.left);
        EXPECT_EQ(work.bottom - Scaled(80), rect.top);
        EXPECT_EQ(Scaled(198), rect.right - rect.left);
        EXPECT_EQ(Scaled(80), rect.bottom - rect.top);
        LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
        EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);  // no taskbar button
        EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
        EXPECT_TRUE(exStyle & WS_EX_LAYERED);
        EXPECT_TRUE(program.Running());
        server.Stop();
    }
}

// The finished download shows the install view (201 x 90, its bottom-left corner where the pop-up's
// was); "立即安装" starts the installer without arguments and ends the program.
TEST_F(RunModesTest, InstallNowStartsTheInstallerWithoutArgumentsAndEnds)
{
    Serve(Answer("2.0.52.0", "1"));
    Program program;
    ASSERT_TRUE(program.Start());
    HWND hwnd = nullptr;
    ASSERT_TRUE(WaitForInstallView(program, hwnd));
    ASSERT_TRUE(ClickInWindowUntil(hwnd, Scaled(155), Scaled(74), [&] { return !IsWindowVisible(hwnd); }))
        << "立即安装";
    EXPECT_TRUE(program.WaitExit(20000));
    EXPECT_TRUE(EndedWithStatusZero(program));
    EXPECT_EQ(1u, program.ChildrenStarted());
    std::vector<InstallerRun> runs;
    ASSERT_TRUE(WaitFor([&] { return !(runs = Runs()).empty(); }, 20000));
    EXPECT_EQ(PackageCommandLine(L""), runs[0][L"command-line"]);
}

// A cut download shows the error view; its "重新下载" downloads again, and the finished download
// offers install now.
TEST_F(RunModesTest, RetryLinkOfTheErrorViewDownloadsAgain)
{
    Serve(Answer("2.0.52.0", "1"), 0, true);
    Program program;
    ASSERT_TRUE(program.Start());
    HWND hwnd = nullptr;
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ASSERT_TRUE(WaitFor(
        [&] {
            RECT rect = {};
            hwnd = UpdateWindow(program.info.dwProcessId);
            return hwnd && IsWindowVisible(hwnd) && GetWindowRect(hwnd, &rect) &&
                   rect.left == work.right - Scaled(198) && RetryLinkShown(hwnd);
        },
        20000))
        << "no error view with its retry link after the cut download";
    EXPECT_EQ(1u, PackageRequests());
    ASSERT_TRUE(ClickInWindowUntil(hwnd, Scaled(103), Scaled(49), [&] { return PackageRequests() == 2; }))
        << "重新下载";
    ASSERT_TRUE(WaitForInstallView(program, hwnd));
    EXPECT_EQ(2u, PackageRequests());
    ASSERT_TRUE(ClickInWindowUntil(hwnd, Scaled(155), Scaled(74), [&] { return !IsWindowVisible(hwnd); }))
        << "立即安装";
    EXPECT_TRUE(program.WaitExit(20000));
    EXPECT_TRUE(EndedWithStatusZero(program));
    EXPECT_EQ(1u, program.ChildrenStarted());
}

// A download cut at 90 % keeps its bytes; "重新下载" continues them: the view goes on from there,
// the retry asks for the rest under the package's ETag and takes at most 12 % of the package
// again (the server's byte count), and the whole package is verified and installed.
TEST_F(RunModesTest, RetryContinuesFromTheCutPercentage)
{
    Route check;
    check.path = "/api/check_update.php";
    check.reply.body = Answer("2.0.52.0", "1");
    Route package;
    package.path = "/files/QuarrowSetup.exe";
    package.reply.body.assign(installer.begin(), installer.end());
    package.reply.headers.push_back("ETag: \"2.0.52.0\"");
    package.reply.ranges = Reply::Ranges::Honour;
    Route cut = package;
    cut.times = 1;
    cut.reply.ending = Reply::Ending::Cut;
    cut.reply.endAfter = ByteAmount{90, true};
    // The rest comes in 1 % steps, slowly enough to be read from the screen.
    package.reply.chunk = ByteAmount{1, true};
    package.reply.delayMs = 150;
    server.SetRoutes({check, cut, package});
    ASSERT_TRUE(server.Start(port_)) << "port " << port_ << " was taken by another program meanwhile";
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    Program program;
    ASSERT_TRUE(program.Start());
    HWND hwnd = nullptr;
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ASSERT_TRUE(WaitFor(
        [&] {
            RECT rect = {};
            hwnd = UpdateWindow(program.info.dwProcessId);
            return hwnd && IsWindowVisible(hwnd) && GetWindowRect(hwnd, &rect) &&
                   rect.left == work.right - Scaled(198) && RetryLinkShown(hwnd);
        },
        20000))
        << "no error view with its retry link after the cut download";
    server.ClearRequests();
    ASSERT_TRUE(ClickInWindowUntil(hwnd, Scaled(103), Scaled(49), [&] { return PackageRequests() == 1; }))
        << "重新下载";
    // Every percentage the view shows from the click on, until the install view replaces it.
    std::vector<std::wstring> shown;
    RECT rect = {};
    ASSERT_TRUE(WaitFor(
        [&] {
            std::wstring value = ShownPercentage(hwnd);
            if (!value.empty() && (shown.empty() || shown.back() != value))
                shown.push_back(value);
            return GetWindowRect(hwnd, &rect) && rect.right - rect.left == Scaled(201);
        },
        30000))
        << "no install view after the retry";
    ASSERT_FALSE(shown.empty());
    const size_t held = installer.size() * 90 / 100;
    const int kept = static_cast<int>(held * 100 / installer.size());  // the cut's own percentage
    for (const std::wstring& value : shown)
        EXPECT_LE(kept, std::stoi(value)) << "shown: " << std::string(value.begin(), value.end());

    std::vector<RecordedRequest> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    std::string range, ifRange;
    EXPECT_TRUE(requests[0].Header("Range", &range));
    EXPECT_EQ("bytes=" + std::to_string(held) + "-", range);
    EXPECT_TRUE(requests[0].Header("If-Range", &ifRange));
    EXPECT_EQ("\"2.0.52.0\"", ifRange);
    EXPECT_GE(installer.size() * 12 / 100, server.BodyBytesSent());

    ASSERT_TRUE(ClickInWindowUntil(hwnd, Scaled(155), Scaled(74), [&] { return !IsWindowVisible(hwnd); }))
        << "立即安装";
    EXPECT_TRUE(program.WaitExit(20000));
    EXPECT_TRUE(EndedWithStatusZero(program));
    EXPECT_EQ(1u, program.ChildrenStarted());
    if (SUCCEEDED(com))
        CoUninitialize();
}

// Attacks on the package between the server and the start, against the real program: each ends
// with nothing started and nothing left in the Update folder that a later run could start.
TEST_F(RunModesTest, PackageWrittenToWhileTheClickWaitsIsRefused)
{
    Serve(Answer("2.0.52.0", "1"));  // the signed record vouches for the installer's bytes
    Program program;
    ASSERT_TRUE(program.Start());
    HWND hwnd = nullptr;
    RECT rect = {};
    ASSERT_TRUE(WaitFor(
        [&] {
            hwnd = UpdateWindow(program.info.dwProcessId);
            return hwnd && GetWindowRect(hwnd, &rect) && rect.right - rect.left == 201 && IsWindowVisible(hwnd);
        },
        20000));
    std::vector<std::wstring> folders = PackageFolders(updateFolder);
    ASSERT_EQ(1u, folders.size());
    const std::wstring package = folders[0] + L"\\QuarrowSetup.exe";
    {
        // Another process of the user appends to the verified package while the pop-up waits.
        ScopedHandle file(CreateFileW(package.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
        ASSERT_TRUE(file);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.get(), "MZ", 2, &written, nullptr));
    }
    ASSERT_TRUE(ClickInWindowUntil(hwnd, 155, 74, [&] { return !IsWindowVisible(hwnd); })) << "立即安装";
    EXPECT_TRUE(program.WaitExit(20000));
    EXPECT_TRUE(EndedWithStatusZero(program));
    EXPECT_EQ(0u, program.ChildrenStarted());
    EXPECT_FALSE(FileExists(package));
    EXPECT_TRUE(PackageFolders(updateFolder).empty());
    EXPECT_TRUE(Runs().empty());
}

// A package body without Content-Length that never ends: the download stops at the signed size.
TEST_F(RunModesTest, EndlessPackageStopsAtTheSignedSize)
{
    Route check;
    check.path = "/api/check_update.php";
    check.reply.body = Answer("2.0.52.0", "2");
    Route package;
    package.path = "/files/QuarrowSetup.exe";
    package.reply.generatedBytes = 1ull << 40;
    package.reply.sendLength = false;
    // About 3 MB/s: the signed size comes within a second, the in-memory limit only after minutes.
    package.reply.chunk = ByteAmount{64 * 1024, false};
    package.reply.delayMs = 20;
    server.SetRoutes({check, package});
    ASSERT_TRUE(server.Start(port_));
    Program program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(WaitFor([&] { return !program.Running(); }, 20000));
    EXPECT_TRUE(EndedWithStatusZero(program));
    EXPECT_EQ(0u, program.ChildrenStarted());
    EXPECT_EQ(2u, server.RequestCount());  // the check and one download, cut short
    EXPECT_TRUE(PackageFolders(updateFolder).empty());
    EXPECT_TRUE(Runs().empty());
}

TEST_F(RunModesTest, ReservedDeviceNameIsNeverDownloaded)
{
    // Interactive offers too: the check refuses the name, so the program ends without a pop-up
    // (one that opened would wait for the user and outlast the wait).
    const struct {
        const char* name;
        const char* type;
    } cases[] = {{"NUL.exe", "2"}, {"com1.msi", "2"}, {"Lpt9.exe", "2"}, {"NUL.exe", "1"}, {"aux.msi", "1"}};
    for (const auto& c : cases) {
        const char* name = c.name;
        SCOPED_TRACE(std::string(name) + " type " + c.type);
        TestRelease release = Release("2.0.52.0", c.type);
        release.url = "http://127.0.0.1:" + std::to_string(port_) + "/files/" + name;
        Serve(SignedAnswer(release));
        server.ClearRequests();
        Program program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(WaitFor([&] { return !program.Running(); }, 20000));
        EXPECT_TRUE(EndedWithStatusZero(program));
        EXPECT_EQ(0u, program.ChildrenStarted());
        EXPECT_EQ(1u, server.RequestCount());  // the check only
        EXPECT_TRUE(PackageFolders(updateFolder).empty());
        server.Stop();
    }
}

TEST_F(RunModesTest, TrayMenuOpensAtTheScreenEdgeClosesOnClickElsewhereAndExits)
{
    Serve(Answer("2.0.52.0", "1"), 300);  // a download that is still running at the end
    Program program;
    ASSERT_TRUE(program.Start());
    DWORD pid = program.info.dwProcessId;
    HWND hwnd = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (hwnd = UpdateWindow(pid)) && IsWindowVisible(hwnd); }, 20000));

    // A right click near the bottom-right corner: the menu opens above the cursor, pushed left.
    // The pop-up measures against the full-screen client size, which may differ from the screen.
    int fullWidth = GetSystemMetrics(SM_CXFULLSCREEN);
    int fullHeight = GetSystemMetrics(SM_CYFULLSCREEN);
    const POINT cursor = {GetSystemMetrics(SM_CXSCREEN) - 20, GetSystemMetrics(SM_CYSCREEN) - 10};
    ASSERT_TRUE(ParkPointer(cursor));
    ASSERT_GT(cursor.x + 104, fullWidth);
    ASSERT_GT(cursor.y + 31, fullHeight);
    std::vector<HWND> menus;
    ASSERT_TRUE(PostUntil(hwnd, kTrayMessage, kTrayIconId, WM_RBUTTONUP,
                          [&] { return !(menus = VisibleWindows(pid, L"TrayMenuWnd")).empty(); }));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // Only a menu that holds the focus can lose it to a click elsewhere.
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == menus[0]; }, 20000));
    RECT menu = {};
    GetWindowRect(menus[0], &menu);
    EXPECT_EQ(fullWidth - 104, menu.left);
    EXPECT_EQ(cursor.y - 31, menu.top);
    EXPECT_EQ(104, menu.right - menu.left);
    EXPECT_EQ(31, menu.bottom - menu.top);

    // A click elsewhere (on another program's window) closes it; the update window stays hidden.
    // That window is shown without activation and takes clicks (a plain static is transparent to
    // hit-testing), so it is the click that takes the focus from the menu.
    HWND other = CreateWindowExW(0, L"STATIC", L"elsewhere", WS_POPUP | SS_NOTIFY, 100, 100, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    ShowWindow(other, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(WaitFor([&] { return Under(POINT{200, 200}, other); }, 20000));  // mapped, so the click lands
    ClickAt(200, 200);
    EXPECT_TRUE(WaitFor([&] { return VisibleWindows(pid, L"TrayMenuWnd").empty(); }, 20000));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_TRUE(program.Running());
    DestroyWindow(other);

    // A left click on the icon shows the pop-up again; a new menu, where it fits, opens at the
    // pointer, and its "退出" ends the program during the download.
    PostMessageW(hwnd, kTrayMessage, kTrayIconId, WM_LBUTTONUP);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(hwnd) != FALSE; }, 20000));
    ASSERT_TRUE(ParkPointer(POINT{400, 400}));
    ASSERT_TRUE(PostUntil(hwnd, kTrayMessage, kTrayIconId, WM_RBUTTONUP,
                          [&] { return !(menus = VisibleWindows(pid, L"TrayMenuWnd")).empty(); }));
    GetWindowRect(menus[0], &menu);
    EXPECT_EQ(400, menu.left);
    EXPECT_EQ(400, menu.top);
    ASSERT_TRUE(ExitThroughTrayMenu(hwnd, program, menus[0]));
    EXPECT_TRUE(EndedWithStatusZero(program));
    EXPECT_EQ(0u, program.ChildrenStarted());
    EXPECT_TRUE(Runs().empty());  // nothing was installed
    EXPECT_FALSE(TrayIconRegistered(hwnd, kTrayIconId));
}

// The icon in the system tray: added with the pop-up under the program's window and id, with the
// product's tip; a real right click on it opens the menu, whose system close ends the program and
// takes the icon away.
TEST_F(RunModesTest, TrayIconLivesWithTheUpdateWindowAndTheMenusSystemCloseEndsAll)
{
    Serve(Answer("2.0.52.0", "1"), 300);  // still downloading at the end
    const std::vector<HWND> before = TrayIconWindows();
    Program program;
    ASSERT_TRUE(program.Start());
    DWORD pid = program.info.dwProcessId;
    HWND hwnd = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (hwnd = UpdateWindow(pid)) && IsWindowVisible(hwnd); }, 20000));
    std::vector<HWND> added;
    ASSERT_TRUE(WaitFor([&] { return (added = NewTrayIcons(before, TrayIconWindows())).size() == 1; }, 20000))
        << "no icon appeared in the system tray";
    EXPECT_TRUE(TrayIconRegistered(hwnd, kTrayIconId));
    EXPECT_FALSE(TrayIconRegistered(hwnd, kTrayIconId + 1));
    std::wstring tip;
    EXPECT_TRUE(WaitFor([&] { return !(tip = TrayIconTip(added[0])).empty(); }, 20000));
    EXPECT_EQ(L"澜羽更新程序", tip);

    RECT icon = {};
    GetWindowRect(added[0], &icon);
    std::vector<HWND> menus;
    ASSERT_TRUE(ClickInWindowUntil(
        added[0], (icon.right - icon.left) / 2, (icon.bottom - icon.top) / 2,
        [&] { return !(menus = VisibleWindows(pid, L"TrayMenuWnd")).empty(); }, true))
        << "a right click on the icon opened no menu";
    EXPECT_FALSE(IsWindowVisible(hwnd));

    PostMessageW(menus[0], WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(program.WaitExit(10000)) << "the program did not end on the menu's system close";
    EXPECT_TRUE(EndedWithStatusZero(program));
    EXPECT_TRUE(WaitFor([&] { return NewTrayIcons(before, TrayIconWindows()).empty(); }, 20000))
        << "the icon stayed in the system tray";
    EXPECT_FALSE(TrayIconRegistered(hwnd, kTrayIconId));
}

// No guard against a second instance: two programs started together each open their pop-up with
// an icon of its own, and each ends on its own menu's exit.
TEST_F(RunModesTest, TwoInstancesStartedTogetherEachHaveTheirWindowAndIcon)
{
    Serve(Answer("2.0.52.0", "1"), 300);
    const std::vector<HWND> before = TrayIconWindows();
    Program programs[2];
    for (Program& program : programs)
        ASSERT_TRUE(program.Start());
    HWND windows[2] = {};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(WaitFor(
            [&] { return (windows[i] = UpdateWindow(programs[i].info.dwProcessId)) && IsWindowVisible(windows[i]); },
            20000));
    }
    EXPECT_TRUE(WaitFor([&] { return NewTrayIcons(before, TrayIconWindows()).size() == 2; }, 20000));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(TrayIconRegistered(windows[i], kTrayIconId));
        ASSERT_TRUE(ParkPointer(POINT{400, 400}));
        ASSERT_TRUE(ExitThroughTrayMenu(windows[i], programs[i]));
        EXPECT_TRUE(EndedWithStatusZero(programs[i]));
    }
    EXPECT_TRUE(WaitFor([&] { return NewTrayIcons(before, TrayIconWindows()).empty(); }, 20000));
}

}  // namespace
