// The per-user folders are created on request, with every missing parent.
#include "data_folders.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <shlobj.h>

namespace {

std::wstring AppData()
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Moves an existing data folder aside for the test and puts it back afterwards.
class DataFolderAside {
public:
    DataFolderAside() : data_(AppData() + L"\\Quarrow"), aside_(data_ + L".qtest-aside")
    {
        moved_ = MoveFileW(data_.c_str(), aside_.c_str()) != FALSE;
    }
    ~DataFolderAside()
    {
        RemoveTree(data_);
        if (moved_)
            MoveFileW(aside_.c_str(), data_.c_str());
    }

private:
    std::wstring data_, aside_;
    bool moved_ = false;
};

TEST(DataFoldersTest, FoldersAreCreatedWithMissingParents)
{
    DataFolderAside aside;
    std::wstring data = AppData() + L"\\Quarrow";
    ASSERT_FALSE(FolderExists(data));
    EXPECT_EQ(data, GetDataFolder());
    EXPECT_FALSE(FolderExists(data));  // asking for the data folder creates nothing

    const struct {
        std::wstring (*get)();
        const wchar_t* child;
    } folders[] = {{&GetTempFolder, L"\\Temp"}, {&GetUpdateFolder, L"\\Update"}};
    for (const auto& f : folders) {
        std::wstring path = f.get();
        EXPECT_EQ(data + f.child, path);
        EXPECT_TRUE(FolderExists(path));
        EXPECT_EQ(path, f.get());  // asking again is harmless
    }
}

TEST(DataFoldersTest, EnsureFolderBuildsDeepPaths)
{
    TempFolder temp;
    std::wstring deep = temp.path() + L"\\a\\b\\c";
    EXPECT_TRUE(EnsureFolder(deep));
    EXPECT_TRUE(FolderExists(deep));
    EXPECT_TRUE(EnsureFolder(deep));
    ASSERT_TRUE(WriteFileBytes(temp.File(L"file"), {'x'}));
    EXPECT_FALSE(EnsureFolder(temp.File(L"file")));
    EXPECT_FALSE(EnsureFolder(L""));
}

}  // namespace
