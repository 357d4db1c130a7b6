// Installer launch with the fake installer as the package: both start paths through the
// elevation seam, the 260-unit command line, the process starter's options, and the
// install-at-next-start record.
#include "launcher.h"

#include "ansi_text.h"
#include "client_api.h"
#include "client_config.h"
#include "data_folders.h"
#include "installer_record.h"
#include "missing_prerequisite.h"
#include "own_folder.h"
#include "package_verify.h"
#include "scoped_handle.h"
#include "started_processes.h"
#include "test_files.h"
#include "trusted_root.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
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
        EXPECT_EQ(folder.path(), run.at(L"working-folder"));  // its own, never the caller's
        EXPECT_NE(CurrentFolder(), folder.path());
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

    // Only a silent .msi is elevated by the client; an interactive one lets Windows Installer ask
    // with the package's own signature. An .exe goes through the shell either way.
    const struct {
        const wchar_t* package;
        const wchar_t* arguments;
        bool administrator, shell;
    } elevations[] = {
        {L"C:\\d\\setup.msi", L"", false, false},
        {L"C:\\d\\setup.msi", L"/s", false, true},
        {L"C:\\d\\setup.exe", L"", false, true},
        {L"C:\\d\\setup.exe", L"/s", false, true},
        {L"C:\\d\\setup.msi", L"/s", true, false},
    };
    for (const auto& c : elevations) {
        SCOPED_TRACE(WideToAnsi(c.package) + " " + WideToAnsi(c.arguments));
        ScopedElevation elevation(c.administrator, true);
        EXPECT_EQ(c.shell, StartsThroughShell(c.package, c.arguments));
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

// The package digest every record below vouches for: the fake installer's.
std::wstring InstallerDigest()
{
    return FileSha256(OwnFolder() + L"\\fake-installer.exe");
}

class SavedUpdateTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    void TearDown() override
    {
        if (!folder_.empty())
            RemoveTree(folder_);
    }
    // A fixed folder inside the Update folder, so that a death test's child process finds the
    // parent's package.
    std::wstring PackageFolder(const std::wstring& name)
    {
        folder_ = GetUpdateFolder() + L"\\quarrow-saved-update-" + name;
        CreateDirectoryW(folder_.c_str(), nullptr);
        return folder_;
    }
    void WriteRecord(const std::wstring& path, const std::wstring& version,
                     const std::wstring& digest = InstallerDigest()) const
    {
        ASSERT_EQ(0, ClientAPI::Get().SaveUpdateInfo(path, version, digest));
    }

    SavedUpdateRecord record;

private:
    std::wstring folder_;
};

TEST_F(SavedUpdateTest, SaveWritesTheRecordWithItsDigest)
{
    const std::wstring digest(64, L'a');
    EXPECT_EQ(0, ClientAPI::Get().SaveUpdateInfo(L"C:\\pkg\\setup.exe", L"2.0.52.0", digest));
    EXPECT_EQ(GetTempFolder() + L"\\_update", record.path());
    const struct {
        const wchar_t* key;
        std::wstring value;
    } keys[] = {{L"path", L"C:\\pkg\\setup.exe"}, {L"version", L"2.0.52.0"}, {L"sha256", digest}};
    for (const auto& key : keys) {
        wchar_t value[MAX_PATH] = {};
        GetPrivateProfileStringW(L"update", key.key, L"", value, MAX_PATH, record.path().c_str());
        EXPECT_EQ(key.value, value);
    }
    DeleteFileW(record.path().c_str());
    // No digest, no order to start anything.
    EXPECT_EQ(1, ClientAPI::Get().SaveUpdateInfo(L"C:\\pkg\\setup.exe", L"2.0.52.0", L""));
    EXPECT_EQ(1, ClientAPI::Get().SaveUpdateInfo(L"C:\\pkg\\setup.exe", L"2.0.52.0", L"abc"));
    EXPECT_FALSE(FileExists(record.path()));
}

// Records another process of the user may have written: each ends with the record deleted and
// nothing started; a package the record's digest refuses is deleted too.
TEST_F(SavedUpdateTest, ForgedOrStaleRecordsStartNothing)
{
    const std::wstring update = PackageFolder(L"forged");
    TempFolder outside;
    FakeInstaller installer(update + L"\\setup.exe");
    FakeInstaller elsewhere(outside.File(L"setup.exe"));
    // A path one character longer than the old 259-character field: cut, it named the installer.
    std::wstring longName = std::wstring(259 - update.size() - 5, L'p') + L".exe";
    FakeInstaller cutTo(update + L"\\" + longName);
    ASSERT_EQ(259u, cutTo.path().size());
    const std::wstring otherDigest(64, L'0');
    const struct {
        const char* name;
        const wchar_t* version;  // null: no record
        std::wstring recordedPath;
        std::wstring digest;     // empty: the record has none
        const wchar_t* given;
        bool packageDeleted;
    } cases[] = {
        {"older version", L"2.0.50.9999", installer.path(), InstallerDigest(), nullptr, false},
        {"equal version", L"2.0.51.2510", installer.path(), InstallerDigest(), nullptr, false},
        {"newer version, package gone", L"2.0.52", update + L"\\gone.exe", InstallerDigest(), nullptr, false},
        {"no record", nullptr, L"", L"", nullptr, false},
        {"no record, a package given", nullptr, L"", L"", installer.path().c_str(), false},
        {"package outside the Update folder", L"2.0.52", elsewhere.path(), InstallerDigest(), nullptr, false},
        {"given package outside the Update folder", L"2.0.52", installer.path(), InstallerDigest(),
         elsewhere.path().c_str(), false},
        {"through .. out of the Update folder", L"2.0.52", update + L"\\..\\..\\..\\setup.exe", InstallerDigest(),
         nullptr, false},
        {"record without digest", L"2.0.52", installer.path(), L"", nullptr, false},
        {"path longer than the old field", L"2.0.52", cutTo.path() + L"x", InstallerDigest(), nullptr, false},
        {"another package's digest", L"2.0.52", installer.path(), otherDigest, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.version) {
            // Written as another process would, with whatever it likes in it.
            std::wstring text = L"\xFEFF[update]\r\npath=" + c.recordedPath + L"\r\nversion=" + c.version + L"\r\n";
            if (!c.digest.empty())
                text += L"sha256=" + c.digest + L"\r\n";
            const char* bytes = reinterpret_cast<const char*>(text.data());
            ASSERT_TRUE(WriteFileBytes(record.path(), std::vector<char>(bytes, bytes + text.size() * sizeof(wchar_t))));
        }
        const DWORD started = ProcessesStartedSoFar();
        EXPECT_EQ(1, ClientAPI::Get().InstallSavedUpdate(c.given));
        EXPECT_EQ(started, ProcessesStartedSoFar());
        EXPECT_FALSE(FileExists(record.path()));
        EXPECT_EQ(!c.packageDeleted, FileExists(installer.path()));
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
    EXPECT_EQ(package.substr(0, package.rfind(L'\\')), runs[0].at(L"working-folder"));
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

TEST_F(SavedUpdateTest, GivenPackageStandsInForTheRecordedOne)
{
    std::wstring folder = PackageFolder(L"given");
    FakeInstaller installer(folder + L"\\given.exe");
    WriteRecord(folder + L"\\other.exe", L"2.0.52.0");
    ScopedElevation elevation(true, false);
    EXPECT_EXIT(ClientAPI::Get().InstallSavedUpdate(installer.path().c_str()), testing::ExitedWithCode(0), "");
    EXPECT_EQ(1u, installer.WaitForRuns(1).size());
    EXPECT_FALSE(FileExists(record.path()));
}

namespace {

// What another process of the user tried between the verification and the start.
struct Interference {
    std::wstring replacement;  // a different program to put in the package's place
    std::vector<std::string> succeeded;
};
Interference g_interference;

void Interfere(const std::wstring& package)
{
    const std::wstring folder = package.substr(0, package.rfind(L'\\'));
    const struct {
        const char* name;
        bool (*attempt)(const std::wstring& package, const std::wstring& folder);
    } attempts[] = {
        {"open for writing",
         [](const std::wstring& p, const std::wstring&) {
             ScopedHandle file(CreateFileW(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                           FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
             return static_cast<bool>(file);
         }},
        {"replace",
         [](const std::wstring& p, const std::wstring&) {
             return MoveFileExW(g_interference.replacement.c_str(), p.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
         }},
        {"delete", [](const std::wstring& p, const std::wstring&) { return DeleteFileW(p.c_str()) != FALSE; }},
        {"rename", [](const std::wstring& p, const std::wstring&) {
             return MoveFileW(p.c_str(), (p + L".old").c_str()) != FALSE;
         }},
        {"rename the folder", [](const std::wstring&, const std::wstring& f) {
             return MoveFileW(f.c_str(), (f + L"-old").c_str()) != FALSE;
         }},
    };
    for (const auto& attempt : attempts)
        if (attempt.attempt(package, folder))
            g_interference.succeeded.push_back(attempt.name);
}

}  // namespace

// The launch opens the package once and holds it until the process exists: whatever another
// process tries in between fails, and the bytes that were verified are the ones that run.
TEST(VerifiedLaunchTest, PackageIsHeldFromVerificationToStart)
{
    TempFolder folder;
    const std::wstring packageFolder = folder.File(L"package");
    ASSERT_TRUE(CreateDirectoryW(packageFolder.c_str(), nullptr));
    FakeInstaller installer(packageFolder + L"\\setup.exe");
    g_interference = Interference();
    g_interference.replacement = folder.File(L"other.exe");
    ASSERT_TRUE(WriteFileBytes(g_interference.replacement, {'M', 'Z', 'o', 't', 'h', 'e', 'r'}));
    ScopedElevation elevation(true, false);
    AfterVerificationHook previous = SetAfterVerificationHook(&Interfere);
    UpdateJob job;
    job.packagePath = installer.path();
    job.sha256 = InstallerDigest();
    bool launched = job.Launch();
    SetAfterVerificationHook(previous);
    EXPECT_TRUE(launched);
    EXPECT_TRUE(g_interference.succeeded.empty()) << g_interference.succeeded.front();
    EXPECT_EQ(1u, installer.WaitForRuns(1).size());
    EXPECT_EQ(job.sha256, FileSha256(installer.path()));
    EXPECT_TRUE(FileExists(g_interference.replacement));
}

namespace {

// The folder above the package's folder, renamed away with everything in it, and the same path
// made again around another program.
struct AboveSwap {
    std::wstring above;
    bool renamed = false;
};
AboveSwap g_aboveSwap;

void SwapTheFolderAbove(const std::wstring& package)
{
    const std::wstring& above = g_aboveSwap.above;
    g_aboveSwap.renamed = MoveFileW(above.c_str(), (above + L"-old").c_str()) != FALSE;
    if (!g_aboveSwap.renamed)
        return;
    CreateDirectoryW(above.c_str(), nullptr);
    CreateDirectoryW(package.substr(0, package.rfind(L'\\')).c_str(), nullptr);
    CopyFileW((OwnFolder() + L"\\fake-installer.exe").c_str(), package.c_str(), FALSE);
}

}  // namespace

// Where the system lets a folder above the held one be renamed (Wine does), the path is checked
// against the held file once more: the program put in its place is never started.
TEST(VerifiedLaunchTest, FolderAboveSwappedAfterVerificationStartsNothingElse)
{
    TempFolder folder;
    g_aboveSwap = AboveSwap();
    g_aboveSwap.above = folder.File(L"above");
    const std::wstring package = g_aboveSwap.above + L"\\package\\setup.exe";
    ASSERT_TRUE(CreateDirectoryW(g_aboveSwap.above.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((g_aboveSwap.above + L"\\package").c_str(), nullptr));
    ASSERT_TRUE(CopyFileW((OwnFolder() + L"\\fake-installer.exe").c_str(), package.c_str(), FALSE));
    ScopedElevation elevation(true, false);
    AfterVerificationHook previous = SetAfterVerificationHook(&SwapTheFolderAbove);
    UpdateJob job;
    job.packagePath = package;
    job.sha256 = InstallerDigest();
    bool launched = job.Launch();
    SetAfterVerificationHook(previous);
    // The fake installer writes its record beside itself.
    const std::wstring record = g_aboveSwap.above + L"\\package\\setup.record.txt";
    if (g_aboveSwap.renamed) {
        EXPECT_FALSE(launched);  // so nothing was started at all
        EXPECT_TRUE(FileExists(package));  // not ours to delete
    } else {
        EXPECT_TRUE(launched);
        for (int i = 0; i < 400 && !FileExists(record); ++i)
            Sleep(25);
        EXPECT_TRUE(FileExists(record));
    }
}

// The package waits on disk between the download and the click: a change in that time, or a
// package the pinned publisher did not sign, is refused at the start and deleted.
TEST(VerifiedLaunchTest, PackageRefusedAtTheStartIsDeletedAndNothingRuns)
{
    std::vector<char> signer, other, pin;
    const bool signedFiles = ReadFileBytes(L"package-signer.der", signer) &&
                             ReadFileBytes(L"other-signer.der", other) && ReadFileBytes(L"package-signer.pin", pin);
    const std::wstring publisher(pin.begin(), pin.end());
    std::unique_ptr<TrustedRoot> root, otherRoot;
    if (signedFiles && RunsUnderWine()) {
        root = std::make_unique<TrustedRoot>(signer);
        otherRoot = std::make_unique<TrustedRoot>(other);
    }
    const struct {
        const char* name;
        const wchar_t* source;
        bool changed;
        std::vector<std::wstring> pins;
        bool needsSigned;
    } cases[] = {
        {"written to while waiting", L"fake-installer.exe", true, {}, false},
        {"unsigned, publisher pinned", L"fake-installer.exe", false, {publisher}, true},
        {"another publisher, publisher pinned", L"other-signed-installer.exe", false, {publisher}, true},
    };
    ScopedElevation elevation(true, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsSigned && !root) {
            if (InContinuousIntegration())
                ADD_FAILURE() << "no signed packages or not under Wine (CI=true)";
            std::printf("skipped: %s (no signed packages or not under Wine)\n", c.name);
            continue;
        }
        TempFolder folder;
        FakeInstaller installer(folder.File(L"setup.exe"));
        ASSERT_TRUE(CopyFileW((OwnFolder() + L"\\" + c.source).c_str(), installer.path().c_str(), FALSE));
        UpdateJob job;
        job.packagePath = installer.path();
        job.sha256 = FileSha256(installer.path());
        if (c.changed) {
            ScopedHandle file(CreateFileW(installer.path().c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0,
                                          nullptr));
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(file.get(), "x", 1, &written, nullptr));
        }
        std::vector<std::wstring> previous = SetPinnedPublishers(c.pins);
        const DWORD started = ProcessesStartedSoFar();
        bool launched = job.Launch();
        SetPinnedPublishers(previous);
        EXPECT_FALSE(launched);
        EXPECT_EQ(started, ProcessesStartedSoFar());  // nothing was started at all
        EXPECT_FALSE(FileExists(installer.path()));
    }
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
