// Where a package lands: the package-name rule (device names, characters, extensions), the fresh
// folder each download gets, and the inside-a-folder test the next-start record relies on.
#include "package_folder.h"

#include "ansi_text.h"
#include "data_folders.h"
#include "test_files.h"
#include "update_job.h"

#include <gtest/gtest.h>

TEST(PackageNameTest, OnlyPlainInstallerNamesAreSafe)
{
    const struct {
        const wchar_t* name;
        bool safe;
    } cases[] = {
        {L"QuarrowSetup.exe", true},
        {L"quarrow_2.0.52-x86.MSI", true},
        {L"a.exe", true},
        // Windows opens the device for these, whatever the case or extension.
        {L"NUL.exe", false},
        {L"nul.exe", false},
        {L"Con.msi", false},
        {L"aux.tar.exe", false},
        {L"COM1.exe", false},
        {L"lpt9.exe", false},
        {L"prn.exe", false},
        {L"COM10.exe", true},  // not a device
        {L"NULL.exe", true},
        // Outside the conservative set.
        {L"setup .exe", false},
        {L"setup:stream.exe", false},
        {L"..\\setup.exe", false},
        {L"setup\u00e9.exe", false},
        {L".exe", false},
        {L"-setup.exe", false},
        {L"setup.exe.", false},
        {L"setup.txt", false},
        {L"", false},
        {(std::wstring(97, L'a') + L".exe").c_str(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.safe, IsSafePackageName(c.name)) << WideToAnsi(c.name);
    // A 96-character stem plus ".exe" makes 100 characters and is accepted, while the table's
    // 97-character stem (101 characters) is refused. This pins the length bound at exactly 100.
    EXPECT_TRUE(IsSafePackageName(std::wstring(96, L'a') + L".exe"));
}

// Both jobs start from the same path, so any difference in what they end up with comes from
// PreparePackageFolder itself. A second call on the same input must give a different folder: each
// download gets a folder of its own.
TEST(PackageFolderTest, EachDownloadGetsAFreshFolderInsideTheUpdateFolder)
{
    const std::wstring update = GetUpdateFolder();
    ASSERT_FALSE(update.empty());
    UpdateJob job;
    job.packagePath = update + L"\\QuarrowSetup.exe";  // as the check leaves it
    UpdateJob again = job;
    ASSERT_TRUE(job.PreparePackageFolder());
    ASSERT_TRUE(again.PreparePackageFolder());
    EXPECT_NE(job.packagePath, again.packagePath);
    for (const UpdateJob* prepared : {&job, &again}) {
        const std::wstring& path = prepared->packagePath;
        // The folder is everything before the last backslash. The next check shows that only a
        // folder is inserted between the update folder and the file name, and the name itself is
        // kept.
        const std::wstring folder = path.substr(0, path.rfind(L'\\'));
        EXPECT_TRUE(IsInsideFolder(path, update));
        EXPECT_EQ(L"\\QuarrowSetup.exe", path.substr(folder.size()));
        EXPECT_TRUE(FolderExists(folder));
        // The folder is created but the package file is not; the download writes it later.
        EXPECT_FALSE(FileExists(path));
        // RemoveDirectoryW fails on a folder that is not empty, so its success proves the folder
        // is empty. It also removes what the test made.
        EXPECT_TRUE(RemoveDirectoryW(folder.c_str())) << "the fresh folder holds nothing";
    }
    // A device name is refused before any folder is made, and packagePath is left exactly as it
    // was.
    UpdateJob device;
    device.packagePath = update + L"\\NUL.exe";
    EXPECT_FALSE(device.PreparePackageFolder());
    EXPECT_EQ(update + L"\\NUL.exe", device.packagePath);
}

TEST(PackageFolderTest, InsideFolder)
{
    const struct {
        const wchar_t* path;
        bool inside;
    } cases[] = {
        {L"C:\\q\\Update\\ab\\setup.exe", true},
        {L"c:\\Q\\update\\setup.exe", true},
        {L"C:\\q\\Update", false},
        {L"C:\\q\\Update\\", false},
        {L"C:\\q\\UpdateX\\setup.exe", false},
        {L"C:\\q\\Update\\..\\setup.exe", false},
        {L"C:\\q\\Update\\ab\\..\\..\\Temp\\setup.exe", false},
        {L"\\\\?\\C:\\q\\Update\\setup.exe", false},
        {L"\\\\server\\share\\setup.exe", false},
        {L"setup.exe", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, IsInsideFolder(c.path, L"C:\\q\\Update")) << WideToAnsi(c.path);
}
