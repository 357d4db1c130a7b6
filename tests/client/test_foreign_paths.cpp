// Files under folders named outside the ANSI code page (a Chinese user name on a Western system, a
// Western accented one on a Chinese system): both downloads, the installer launch, the
// install-at-next-start pair and version.dat beside the program. The same cases run again under a
// Chinese code page (QUARROW_EXPECT_ACP names the code page such a run must have).
#include "client_api.h"
#include "client_config.h"
#include "download.h"
#include "data_folders.h"
#include "installer_record.h"
#include "launcher.h"
#include "own_folder.h"
#include "package_verify.h"
#include "registry_key.h"
#include "service_fixture.h"
#include "version_file.h"

#include <algorithm>

namespace {

std::vector<char> FakeInstallerBytes()
{
    std::vector<char> bytes;
    EXPECT_TRUE(ReadFileBytes(OwnFolder() + L"\\fake-installer.exe", bytes));
    return bytes;
}

// The command line of the first run of the fake installer at `program`, once that run has ended.
std::wstring FirstCommandLine(const std::wstring& program)
{
    std::vector<InstallerRun> runs = WaitForEndedRuns(InstallerRecordPath(program), 1);
    return runs.empty() ? L"<no run>" : runs[0][L"command-line"];
}

std::string Trace(const ForeignName& name)
{
    return std::string(name.script) + (FitsAnsiCodePage(name.name) ? " (inside" : " (outside") +
           " code page " + std::to_string(GetACP()) + ")";
}

class ForeignPathTest : public ServiceTest {
protected:
    // A fresh folder of that name under the test's temporary folder.
    std::wstring Folder(const ForeignName& name)
    {
        std::wstring path = temp.File(name.name);
        EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << GetLastError();
        return path;
    }

    TempFolder temp;
};

}  // namespace

void PrintTo(const ForeignName& name, std::ostream* out)
{
    *out << name.script;
}

TEST(ForeignPathRunTest, TheNamesReachOutsideTheCodePage)
{
    ASSERT_TRUE(HasExpectedCodePage()) << "code page " << GetACP();
    int outside = 0;
    for (const ForeignName& name : kForeignNames)
        outside += FitsAnsiCodePage(name.name) ? 0 : 1;
    EXPECT_GE(outside, 2) << "code page " << GetACP();
}

TEST_F(ForeignPathTest, BothDownloadsWriteThePackageAndItStarts)
{
    const std::vector<char> installer = FakeInstallerBytes();
    Route route;
    route.reply.body.assign(installer.begin(), installer.end());
    server.SetRoutes({route});
    HWND progress = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ScopedWindow progressWindow(progress);
    for (const ForeignName& name : kForeignNames) {
        SCOPED_TRACE(Trace(name));
        UpdateJob job;
        job.url = WideUrl("/files/QuarrowSetup.exe");
        job.packagePath = Folder(name) + L"\\QuarrowSetup.exe";
        job.updateType = 2;
        std::vector<char> written;

        ResetPostedPercentage();
        ASSERT_TRUE(job.DownloadWithProgress(&UpdateProgressCallback, progress));
        ASSERT_TRUE(ReadFileBytes(job.packagePath, written));
        EXPECT_TRUE(written == installer);
        EXPECT_EQ(100, HighestPostedPercentage());

        ASSERT_TRUE(DeleteFileW(job.packagePath.c_str()));
        ASSERT_TRUE(job.DownloadSilently());
        ASSERT_TRUE(ReadFileBytes(job.packagePath, written));
        EXPECT_TRUE(written == installer);

        ASSERT_TRUE(job.Launch());
        EXPECT_EQ(L"\"" + job.packagePath + L"\" /s", FirstCommandLine(job.packagePath));
    }
}

TEST_F(ForeignPathTest, VersionFileBesideTheProgramIsRead)
{
    SavedRegistryValue code(HKEY_LOCAL_MACHINE, kProductKeyPath, L"code", KEY_WOW64_32KEY);
    for (const ForeignName& name : kForeignNames) {
        SCOPED_TRACE(Trace(name));
        code.Set(nullptr);
        std::wstring folder = Folder(name);
        std::string text = "[config]\r\ncode=42\r\n";
        std::vector<char> bytes(text.begin(), text.end());
        ScrambleVersionBytes(bytes);
        ASSERT_TRUE(WriteFileBytes(folder + L"\\version.dat", bytes));

        ClientConfig config(folder + L"\\QuarrowUpdate.exe");
        EXPECT_EQ(folder + L"\\version.dat", config.versionFilePath);
        EXPECT_EQ(42, config.channelCode);
    }
}

// One test per name: each holds a death test (the start ends the process), and a death test's
// child re-runs its test's body up to that statement.
class ForeignSavedUpdateTest : public ::testing::TestWithParam<ForeignName> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override
    {
        if (!folder_.empty())
            RemoveTree(folder_);
        if (hadRecord_)
            WriteFileBytes(record_, recordBytes_);
        else
            DeleteFileW(record_.c_str());
    }
    // A fixed folder inside the Update folder, so that the death test's child finds the parent's
    // package.
    std::wstring PackageFolder()
    {
        folder_ = GetUpdateFolder() + L"\\quarrow-saved-" + GetParam().name;
        CreateDirectoryW(folder_.c_str(), nullptr);
        return folder_;
    }

    const std::wstring record_ = SavedUpdateFilePath();
    std::vector<char> recordBytes_;
    const bool hadRecord_ = ReadFileBytes(record_, recordBytes_);

private:
    std::wstring folder_;
};

TEST_P(ForeignSavedUpdateTest, RecordedPackageKeepsItsPathAndStarts)
{
    SCOPED_TRACE(Trace(GetParam()));
    std::wstring package = PackageFolder() + L"\\setup.exe";
    ASSERT_TRUE(WriteFileBytes(package, FakeInstallerBytes()));
    std::wstring digest = FileSha256(package);
    ASSERT_EQ(0, ClientAPI::Get().SaveUpdateInfo(package, L"2.0.52.0", digest));
    wchar_t recorded[MAX_PATH] = {};
    GetPrivateProfileStringW(L"update", L"path", L"", recorded, MAX_PATH, record_.c_str());
    EXPECT_EQ(package, recorded);

    EXPECT_EXIT(ClientAPI::Get().InstallSavedUpdate(nullptr), testing::ExitedWithCode(0), "");
    EXPECT_EQ(L"\"" + package + L"\"", FirstCommandLine(package));
    EXPECT_FALSE(FileExists(record_));
}

INSTANTIATE_TEST_SUITE_P(Names, ForeignSavedUpdateTest, testing::ValuesIn(kForeignNames),
                         [](const testing::TestParamInfo<ForeignName>& info) {
                             std::string script = info.param.script;
                             script.erase(std::remove(script.begin(), script.end(), ' '), script.end());
                             return script;
                         });
