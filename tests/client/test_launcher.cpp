// Installer launch with the fake installer as the package: both start paths through the
// elevation seam, the 260-unit command line, the process starter's options, and the
// install-at-next-start record.
#include "launcher.h"

#include "ansi_text.h"
#include "client_api.h"
#include "client_config.h"
#include "data_folders.h"
#include "installer_record.h"
#include "own_folder.h"
#include "scoped_handle.h"
#include "started_processes.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

std::wstring CurrentFolder()
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

// What one run of the fake installer recorded.
using Record = InstallerRun;

// A copy of the fake installer under a chosen name, and the records of its runs.
class FakeInstaller {
public:
    explicit FakeInstaller(std::wstring path) : path_(std::move(path))
    {
        DeleteFileW((L"\\\\?\\" + RecordPath()).c_str());
        EXPECT_TRUE(CopyFileW((OwnFolder() + L"\\fake-installer.exe").c_str(), (L"\\\\?\\" + path_).c_str(), FALSE))
            << GetLastError();
    }
    // Long paths are past what the folder clean-up handles.
    ~FakeInstaller()
    {
        DeleteFileW((L"\\\\?\\" + RecordPath()).c_str());
        DeleteFileW((L"\\\\?\\" + path_).c_str());
    }
    FakeInstaller(const FakeInstaller&) = delete;
    FakeInstaller& operator=(const FakeInstaller&) = delete;
    const std::wstring& path() const { return path_; }

    // Every run so far; a run's "exited" entry is present once it has ended.
    std::vector<Record> Runs() const { return ReadInstallerRuns(RecordPath()); }
    // Waits until count runs have ended.
    std::vector<Record> WaitForRuns(size_t count) const { return WaitForEndedRuns(RecordPath(), count); }

private:
    std::wstring RecordPath() const { return InstallerRecordPath(path_); }
    std::wstring path_;
};

LaunchOptions Waiting()
{
    LaunchOptions options;
    options.wait = true;
    return options;
}

// Drives the administrator and User Account Control tests.
bool g_administrator = true;
bool g_uacActive = false;

class ScopedElevation {
public:
    ScopedElevation(bool administrator, bool uacActive)
        : previous_(SetElevationProbe({[] { return g_administrator; }, [] { return g_uacActive; }}))
    {
        g_administrator = administrator;
        g_uacActive = uacActive;
    }
    ~ScopedElevation() { SetElevationProbe(previous_); }

private:
    ElevationProbe previous_;
};

// Sets an environment variable for the test's duration.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name)
    {
        SetEnvironmentVariableW(name, value);
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }

private:
    const wchar_t* name_;
};

// The install-at-next-start record, put back as it was.
class SavedUpdateRecord {
public:
    SavedUpdateRecord() : path_(SavedUpdateFilePath()) { existed_ = ReadFileBytes(path_, bytes_); }
    ~SavedUpdateRecord()
    {
        if (existed_)
            WriteFileBytes(path_, bytes_);
        else
            DeleteFileW(path_.c_str());
    }
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
    bool existed_ = false;
    std::vector<char> bytes_;
};

}  // namespace

TEST(ElevationTest, OnlyAStandardUserUnderActiveUacNeedsTheShell)
{
    const struct {
        bool administrator, uacActive, elevate;
    } cases[] = {{true, true, false}, {true, false, false}, {false, false, false}, {false, true, true}};
    for (const auto& c : cases) {
        ScopedElevation elevation(c.administrator, c.uacActive);
        EXPECT_EQ(c.elevate, NeedsElevation()) << c.administrator << c.uacActive;
    }
}

TEST(ElevationTest, UacFollowsEnableLua)
{
    // The test prefix is Vista or later; only the policy value decides.
    const wchar_t kPolicy[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
    SavedRegistryValue saved(HKEY_LOCAL_MACHINE, kPolicy, L"EnableLUA", KEY_WOW64_64KEY);
    const struct {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;  // empty: value absent
        bool active;
    } cases[] = {
        {"absent", REG_DWORD, {}, false},
        {"1", REG_DWORD, {1, 0, 0, 0}, true},
        {"0", REG_DWORD, {0, 0, 0, 0}, false},
        {"larger than a DWORD", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        saved.Set(nullptr);
        if (!c.data.empty()) {
            ScopedRegKey key;
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPolicy, 0, nullptr, 0,
                                                     KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, key.put(), nullptr));
            ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.get(), L"EnableLUA", 0, c.type, c.data.data(),
                                                    static_cast<DWORD>(c.data.size())));
        }
        EXPECT_EQ(c.active, IsUacActive());
    }
}

// The answer is the shell's own; where the ordinal is missing (an older or stripped shell) the
// user counts as no administrator, so elevation is asked for rather than skipped.
TEST(ElevationTest, AdministratorTestIsTheShellsOrdinalAndFalseWithoutIt)
{
    EXPECT_EQ(IsUserAnAdmin() != FALSE, IsUserAdministrator());
    const struct {
        const wchar_t* module;
        bool answers;
    } cases[] = {
        {L"shell32.dll", true},
        {L"msimg32.dll", false},  // five exports: no ordinal 680
        {L"no-such-module.dll", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.module)));
        EXPECT_EQ(c.answers && IsUserAnAdmin(), IsUserAdministratorThrough(c.module));
    }
}

TEST(RunInstallerTest, BothPathsStartThePackageWithoutWaiting)
{
    TempFolder folder;
    FakeInstaller installer(folder.File(L"setup.exe"));
    ScopedVariable slow(L"QUARROW_FAKE_INSTALLER_WAIT_MS", L"1500");
    const struct {
        const char* name;
        bool administrator, uacActive;
        const wchar_t* arguments;
        std::wstring commandLine;
        const wchar_t* showWindow;  // 5: started directly; 1: the shell's normal show state
    } cases[] = {
        {"administrator, silent", true, true, L"/s", L"\"" + installer.path() + L"\" /s", L"5"},
        {"uac inactive, interactive", false, false, L"", L"\"" + installer.path() + L"\" ", L"5"},
        {"standard user under uac, silent", false, true, L"/s", L"", L"1"},
        {"standard user under uac, interactive", false, true, L"", L"", L"1"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        ScopedElevation elevation(c.administrator, c.uacActive);
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(RunInstaller(installer.path(), c.arguments));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.4);
        size_t ended = 0;
        for (const Record& run : installer.Runs())
            ended += run.count(L"exited");
        EXPECT_EQ(i, ended);  // the new run is still going
        std::vector<Record> runs = installer.WaitForRuns(i + 1);
        ASSERT_EQ(i + 1, runs.size());
        const Record& run = runs.back();
        if (!c.commandLine.empty()) {
            EXPECT_EQ(c.commandLine, run.at(L"command-line"));
        } else {
            // The shell builds the command line from the file and the parameters.
            const std::wstring& line = run.at(L"command-line");
            EXPECT_NE(std::wstring::npos, line.find(L"setup.exe"));
            EXPECT_EQ(*c.arguments != 0, line.find(L"/s") != std::wstring::npos) << line;
        }
        EXPECT_EQ(c.showWindow, run.at(L"show-window"));
        EXPECT_EQ(CurrentFolder(), run.at(L"working-folder"));  // none given: the caller's
    }
}

TEST(RunInstallerTest, CommandLineMustFitIts260Units)
{
    TempFolder folder;
    ScopedElevation elevation(true, false);
    // Paths of an exact length: the folder, a backslash, then a padded file name.
    auto pathOf = [&](size_t length) {
        size_t name = length - folder.path().size() - 1;
        return folder.File(std::wstring(name - 4, L'p') + L".exe");
    };
    const struct {
        size_t length;
        const wchar_t* arguments;
        bool fits;
    } cases[] = {{256, L"", true}, {257, L"", false}, {254, L"/s", true}, {255, L"/s", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::wstring path = pathOf(c.length);
        ASSERT_EQ(c.length, path.size());
        FakeInstaller installer(path);
        const DWORD started = ProcessesStartedSoFar();
        EXPECT_EQ(c.fits, RunInstaller(path, c.arguments));
        if (c.fits) {
            std::vector<Record> runs = installer.WaitForRuns(1);
            ASSERT_EQ(1u, runs.size());
            EXPECT_EQ(L"\"" + path + L"\" " + c.arguments, runs[0].at(L"command-line"));
        } else {
            EXPECT_EQ(started, ProcessesStartedSoFar());
        }
    }
    EXPECT_FALSE(RunInstaller(std::wstring(5000, L'x'), L"/s"));  // nothing written past the buffer
    EXPECT_FALSE(RunInstaller(folder.File(L"missing.exe"), L"/s"));
}

TEST(RunInstallerTest, JobLaunchPassesSlashSOnlyForSilentUpdates)
{
    TempFolder folder;
    FakeInstaller installer(folder.File(L"setup.exe"));
    ScopedElevation elevation(true, false);
    const struct {
        int updateType;
        const wchar_t* tail;
    } cases[] = {{2, L"\" /s"}, {1, L"\" "}, {0, L"\" "}, {3, L"\" "}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        UpdateJob job;
        job.packagePath = installer.path();
        job.updateType = cases[i].updateType;
        EXPECT_TRUE(job.Launch());
        std::vector<Record> runs = installer.WaitForRuns(i + 1);
        ASSERT_EQ(i + 1, runs.size());
        EXPECT_EQ(L"\"" + installer.path() + cases[i].tail, runs.back().at(L"command-line"));
    }
}

TEST(RunInstallerTest, WindowsInstallerInstallsAnMsi)
{
    wchar_t system[MAX_PATH] = {};
    ASSERT_NE(0u, GetSystemDirectoryW(system, MAX_PATH));
    const std::wstring msiexec = std::wstring(system) + L"\\msiexec.exe";
    const struct {
        const wchar_t* package;
        const wchar_t* arguments;
        std::wstring program, expected;
    } cases[] = {
        {L"C:\\d\\setup.exe", L"/s", L"C:\\d\\setup.exe", L"/s"},
        {L"C:\\d\\setup.msi.exe", L"", L"C:\\d\\setup.msi.exe", L""},
        {L"C:\\d\\setup.msi", L"/s", msiexec, L"/i \"C:\\d\\setup.msi\" /qn"},
        {L"C:\\d\\Setup.MSI", L"", msiexec, L"/i \"C:\\d\\Setup.MSI\""},
        {L"C:\\d e\\setup.msi", L"/norestart", msiexec, L"/i \"C:\\d e\\setup.msi\" /norestart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToAnsi(c.package));
        InstallerCommand command = InstallerCommandFor(c.package, c.arguments);
        EXPECT_EQ(c.program, command.program);
        EXPECT_EQ(c.expected, command.arguments);
    }

    // An .msi is no program: started directly it failed. Windows Installer takes it (and, with
    // "/qn", refuses this one without a word).
    TempFolder folder;
    std::wstring package = folder.File(L"setup.msi");
    const std::string junk = "not a database";
    ASSERT_TRUE(WriteFileBytes(package, std::vector<char>(junk.begin(), junk.end())));
    for (bool administrator : {true, false}) {
        SCOPED_TRACE(administrator ? "direct start" : "through the shell");
        ScopedElevation elevation(administrator, true);
        EXPECT_TRUE(RunInstaller(package, L"/s"));
        EXPECT_FALSE(RunInstaller(folder.File(L"missing.msi"), L"/s"));
    }
}

TEST(StartProcessTest, Options)
{
    TempFolder folder;
    FakeInstaller installer(folder.File(L"tool.exe"));
    std::wstring quoted = L"\"" + installer.path() + L"\"";
    ScopedVariable mark(L"QUARROW_LAUNCH_MARK", L"inherited");
    ScopedHandle token;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY,
                                 token.put()));
    const struct {
        const char* name;
        LaunchOptions options;
        const wchar_t* key;
        const wchar_t* expected;
    } cases[] = {
        {"shown by default", Waiting(), L"show-window", L"5"},
        {"hidden", [] { LaunchOptions o = Waiting(); o.hidden = true; return o; }(), L"show-window", L"0"},
        {"empty desktop", [] { LaunchOptions o = Waiting(); o.emptyDesktop = true; return o; }(), L"desktop", L""},
        {"caller's environment", Waiting(), L"env:QUARROW_LAUNCH_MARK", L"inherited"},
        {"user token brings its own environment",
         [&] { LaunchOptions o = Waiting(); o.userToken = token.get(); return o; }(), L"env:QUARROW_LAUNCH_MARK",
         L"(unset)"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(StartProcess(quoted + L" /env:QUARROW_LAUNCH_MARK", cases[i].options));
        std::vector<Record> runs = installer.Runs();  // waited for: complete already
        ASSERT_EQ(i + 1, runs.size());
        EXPECT_EQ(L"yes", runs.back()[L"exited"]);
        EXPECT_EQ(cases[i].expected, runs.back()[cases[i].key]);
    }
}

TEST(StartProcessTest, StandardHandlesAndJobs)
{
    TempFolder folder;
    FakeInstaller installer(folder.File(L"tool.exe"));
    std::wstring quoted = L"\"" + installer.path() + L"\" /x";

    // The three standard handles are handed over together.
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    ScopedHandle output(CreateFileW(folder.File(L"out.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(output);
    LaunchOptions redirected;
    redirected.wait = true;
    redirected.inheritHandles = true;
    redirected.standardOutput = output.get();
    ASSERT_TRUE(StartProcess(quoted, redirected));
    output.reset();
    std::vector<char> written;
    ASSERT_TRUE(ReadFileBytes(folder.File(L"out.txt"), written));
    EXPECT_EQ(WideToAnsi(quoted) + "\r\n", std::string(written.begin(), written.end()));

    // A job receives the process before it runs.
    ScopedHandle job(CreateJobObjectW(nullptr, nullptr));
    ASSERT_TRUE(job);
    LaunchOptions jobbed;
    jobbed.wait = true;
    jobbed.job = job.get();
    ASSERT_TRUE(StartProcess(quoted, jobbed));
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    ASSERT_TRUE(QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &accounting,
                                          sizeof(accounting), nullptr));
    EXPECT_EQ(1u, accounting.TotalProcesses);
    EXPECT_EQ(2u, installer.Runs().size());

    // A handle that is no job: the suspended process is ended before it ran a line.
    ScopedHandle notAJob(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    LaunchOptions wrong;
    wrong.job = notAJob.get();
    EXPECT_FALSE(StartProcess(quoted, wrong));  // returns once the ended process is gone
    EXPECT_EQ(2u, installer.Runs().size());

    EXPECT_FALSE(StartProcess(L"\"" + folder.File(L"missing.exe") + L"\"", LaunchOptions()));
}

class SavedUpdateTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    void TearDown() override
    {
        if (!folder_.empty())
            RemoveTree(folder_);
    }
    // A fixed folder, so that a death test's child process finds the parent's package.
    std::wstring PackageFolder(const std::wstring& name)
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"quarrow-saved-update-" + name;
        CreateDirectoryW(folder_.c_str(), nullptr);
        return folder_;
    }
    void WriteRecord(const std::wstring& path, const std::wstring& version) const
    {
        ClientAPI::Get().SaveUpdateInfo(path, version);
    }

    SavedUpdateRecord record;

private:
    std::wstring folder_;
};

TEST_F(SavedUpdateTest, SaveWritesTheRecord)
{
    EXPECT_EQ(0, ClientAPI::Get().SaveUpdateInfo(L"C:\\pkg\\setup.exe", L"2.0.52.0"));
    EXPECT_EQ(GetTempFolder() + L"\\_update", record.path());
    wchar_t value[MAX_PATH] = {};
    GetPrivateProfileStringW(L"update", L"path", L"", value, MAX_PATH, record.path().c_str());
    EXPECT_STREQ(L"C:\\pkg\\setup.exe", value);
    GetPrivateProfileStringW(L"update", L"version", L"", value, MAX_PATH, record.path().c_str());
    EXPECT_STREQ(L"2.0.52.0", value);
}

TEST_F(SavedUpdateTest, NothingToStartReturnsOneAndDeletesTheRecord)
{
    TempFolder folder;
    FakeInstaller installer(folder.File(L"setup.exe"));
    const struct {
        const char* name;
        const wchar_t* version;  // null: no record
        std::wstring recordedPath;
        const wchar_t* given;
    } cases[] = {
        {"older version", L"2.0.50.9999", installer.path(), nullptr},
        {"equal version", L"2.0.51.2510", installer.path(), nullptr},
        {"newer version, package gone", L"2.0.52", folder.File(L"gone.exe"), nullptr},
        {"no record", nullptr, L"", nullptr},
        {"given path missing, older record", L"1.0", installer.path(), L"C:\\nowhere\\setup.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.version)
            WriteRecord(c.recordedPath, c.version);
        const DWORD started = ProcessesStartedSoFar();
        EXPECT_EQ(1, ClientAPI::Get().InstallSavedUpdate(c.given));
        EXPECT_EQ(started, ProcessesStartedSoFar());
        EXPECT_FALSE(FileExists(record.path()));
    }
}

// Each death test re-runs its test's body in a child process up to the statement, so every
// test holds one and its preparation may run twice.
TEST_F(SavedUpdateTest, NewerRecordedPackageStartsDirectlyAndEndsTheProcess)
{
    std::wstring package = PackageFolder(L"direct") + L"\\setup.exe";
    FakeInstaller installer(package);
    WriteRecord(package, L"2.0.52.0");
    ScopedElevation elevation(true, true);
    EXPECT_EXIT(ClientAPI::Get().InstallSavedUpdate(nullptr), testing::ExitedWithCode(0), "");
    std::vector<Record> runs = installer.WaitForRuns(1);
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(L"\"" + package + L"\"", runs[0].at(L"command-line"));  // no arguments, no blank
    EXPECT_EQ(L"5", runs[0].at(L"show-window"));
    EXPECT_FALSE(FileExists(record.path()));
}

TEST_F(SavedUpdateTest, NewerRecordedPackageGoesThroughTheShellForAStandardUser)
{
    std::wstring package = PackageFolder(L"shell") + L"\\setup.exe";
    FakeInstaller installer(package);
    WriteRecord(package, L"2.0.52.0");
    ScopedElevation elevation(false, true);
    EXPECT_EXIT(ClientAPI::Get().InstallSavedUpdate(nullptr), testing::ExitedWithCode(0), "");
    std::vector<Record> runs = installer.WaitForRuns(1);
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(L"1", runs[0].at(L"show-window"));
    EXPECT_FALSE(FileExists(record.path()));
}

TEST_F(SavedUpdateTest, GivenPackageStartsWhateverTheRecordSays)
{
    std::wstring folder = PackageFolder(L"given");
    FakeInstaller installer(folder + L"\\given.exe");
    WriteRecord(folder + L"\\other.exe", L"1.0");
    ScopedElevation elevation(true, false);
    EXPECT_EXIT(ClientAPI::Get().InstallSavedUpdate(installer.path().c_str()), testing::ExitedWithCode(0), "");
    EXPECT_EQ(1u, installer.WaitForRuns(1).size());
    EXPECT_FALSE(FileExists(record.path()));
}

// Last in the file: the test process stays in the job it joins here (a process cannot leave its
// job); the job only allows children to break away, so the tests after it see no difference.
TEST(StartProcessZTest, BreakAwayLeavesTheCallersJob)
{
    TempFolder folder;
    FakeInstaller installer(folder.File(L"tool.exe"));
    std::wstring quoted = L"\"" + installer.path() + L"\"";
    ScopedHandle job(CreateJobObjectW(nullptr, nullptr));
    ASSERT_TRUE(job);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    ASSERT_TRUE(SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits)));
    ASSERT_TRUE(AssignProcessToJobObject(job.get(), GetCurrentProcess()));
    const struct {
        const char* name;
        bool breakAway;
        const wchar_t* inJob;
    } cases[] = {{"stays in the job", false, L"yes"}, {"breaks away", true, L"no"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        LaunchOptions options = Waiting();
        options.breakAway = cases[i].breakAway;
        ASSERT_TRUE(StartProcess(quoted, options));
        std::vector<Record> runs = installer.Runs();
        ASSERT_EQ(i + 1, runs.size());
        EXPECT_EQ(cases[i].inJob, runs.back()[L"in-job"]);
    }
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    ASSERT_TRUE(QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &accounting,
                                          sizeof(accounting), nullptr));
    EXPECT_EQ(2u, accounting.TotalProcesses);  // this process and the child that stayed
}
