// Skin archive over memory: member lookup by case and separator, stored and deflated members,
// bytes that are not an archive, damaged members, name limits; and the folder-mode file read.
#include "skin/skin_file.h"
#include "skin/skin_zip.h"
#include "zip_builder.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Everything GetSkinFile promises about one result: the bytes, the block's exact size and a stream
// over the same bytes that starts at their beginning.
void ExpectSkinFile(const BYTE* bytes, HGLOBAL block, IStream* stream, const std::string& expected)
{
    ASSERT_NE(nullptr, bytes);
    ASSERT_NE(nullptr, block);
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(expected.size(), GlobalSize(block));
    EXPECT_EQ(bytes, GlobalLock(block));
    GlobalUnlock(block);
    EXPECT_EQ(expected, std::string(reinterpret_cast<const char*>(bytes), expected.size()));

    STATSTG stat = {};
    ASSERT_EQ(S_OK, stream->Stat(&stat, STATFLAG_NONAME));
    EXPECT_EQ(expected.size(), stat.cbSize.QuadPart);
    std::string read(expected.size() + 1, '\0');
    ULONG got = 0;
    stream->Read(&read[0], static_cast<ULONG>(read.size()), &got);
    EXPECT_EQ(expected, read.substr(0, got));
}

std::string Pattern(size_t size)
{
    std::string data;
    for (size_t i = 0; i < size; ++i)
        data += static_cast<char>('a' + (i * 7) % 26);
    return data;
}

// Packed size of the first member, from its central directory entry (the end record gives where
// the central directory starts).
size_t PackedSize(const std::vector<unsigned char>& zip)
{
    auto read32 = [&](size_t at) {
        return static_cast<size_t>(zip[at] | zip[at + 1] << 8 | zip[at + 2] << 16 | zip[at + 3] << 24);
    };
    size_t central = read32(zip.size() - 22 + 16);
    return read32(central + 20);
}

class SkinArchiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        bytes_ = BuildZip({
            {"config.xml", Pattern(5000), true},
            {"images/logo.png", "stored logo bytes", false},
            {"Images/Mixed.TXT", "mixed case member", true},
            {"dir\\back.txt", "stored with a backslash", false},
            {"empty.txt", "", false},
            {std::string(259, 'n'), "longest name", false},
            {std::string(260, 'o'), "one over the name limit", false},
            {std::string(300, 'm'), "name too long to look up", false},
        });
        archive_ = SkinArchive::Open(bytes_.data(), bytes_.size());
        ASSERT_NE(nullptr, archive_);
    }

    std::vector<unsigned char> bytes_;
    std::unique_ptr<SkinArchive> archive_;
};

TEST_F(SkinArchiveTest, MembersAreFoundIgnoringCaseAndSeparator)
{
    const struct {
        std::wstring name;
        std::string expected;
    } hits[] = {
        {L"config.xml", Pattern(5000)},
        {L"CONFIG.XML", Pattern(5000)},
        {L"images\\logo.png", "stored logo bytes"},
        {L"IMAGES/Logo.PNG", "stored logo bytes"},
        {L"images/mixed.txt", "mixed case member"},
        {L"dir/back.txt", "stored with a backslash"},
        {L"DIR\\BACK.TXT", "stored with a backslash"},
        {std::wstring(259, L'N'), "longest name"},
    };
    for (const auto& hit : hits) {
        SCOPED_TRACE(testing::Message() << "name length " << hit.name.size() << ": " << std::string(hit.name.begin(), hit.name.end()).substr(0, 40));
        HGLOBAL block = nullptr;
        IStream* stream = nullptr;
        const BYTE* data = archive_->ReadMember(hit.name.c_str(), &block, &stream);
        ExpectSkinFile(data, block, stream, hit.expected);
        FreeSkinFileBlock(block, stream);
    }
}

TEST_F(SkinArchiveTest, ReleasingTheStreamLeavesTheBlock)
{
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    const BYTE* data = archive_->ReadMember(L"config.xml", &block, &stream);
    ASSERT_NE(nullptr, data);
    stream->Release();
    EXPECT_EQ(5000u, GlobalSize(block));
    EXPECT_EQ(Pattern(5000), std::string(reinterpret_cast<const char*>(data), 5000));
    FreeSkinFileBlock(block, nullptr);
}

TEST_F(SkinArchiveTest, MissingEmptyAndUnreachableMembersFail)
{
    const std::wstring misses[] = {
        L"", L"config.xm", L"config.xml2", L"logo.png", L"/config.xml", L"images//logo.png",
        L"empty.txt",                  // an empty member is no skin file
        std::wstring(259, L'm'),       // prefix of a longer stored name
        std::wstring(300, L'm'),       // beyond the name limit
        std::wstring(260, L'o'),       // stored, but one over the limit
    };
    for (const auto& name : misses) {
        SCOPED_TRACE(testing::Message() << "name length " << name.size());
        HGLOBAL block = reinterpret_cast<HGLOBAL>(1);
        IStream* stream = reinterpret_cast<IStream*>(1);
        EXPECT_EQ(nullptr, archive_->ReadMember(name.c_str(), &block, &stream));
        EXPECT_EQ(nullptr, block);
        EXPECT_EQ(nullptr, stream);
    }
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    EXPECT_EQ(nullptr, archive_->ReadMember(nullptr, &block, &stream));
    EXPECT_EQ(nullptr, archive_->ReadMember(L"config.xml", nullptr, &stream));
    EXPECT_EQ(nullptr, archive_->ReadMember(L"config.xml", &block, nullptr));
}

TEST(SkinArchiveOpenTest, BytesThatAreNotAnArchiveDoNotOpen)
{
    std::vector<unsigned char> valid = BuildZip({{"a.txt", "some text", true}});
    const std::string text = "this is plain text and no ZIP archive at all";
    const std::vector<unsigned char> zeros(4096, 0);
    const struct {
        const char* what;
        const void* data;
        size_t size;
    } cases[] = {
        {"null", nullptr, 10},
        {"zero size", valid.data(), 0},
        {"text", text.data(), text.size()},
        {"zeros", zeros.data(), zeros.size()},
        {"four bytes", valid.data(), 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nullptr, SkinArchive::Open(c.data, c.size)) << c.what;
    // Cut anywhere into the 22-byte end record: the reader must not take the missing bytes as zeros.
    for (size_t cut = 1; cut <= 22; ++cut)
        EXPECT_EQ(nullptr, SkinArchive::Open(valid.data(), valid.size() - cut)) << "cut " << cut;
    EXPECT_NE(nullptr, SkinArchive::Open(valid.data(), valid.size()));
}

TEST(SkinArchiveOpenTest, DamagedMemberFailsAndOthersStillRead)
{
    for (bool deflate : {false, true}) {
        SCOPED_TRACE(deflate ? "deflated" : "stored");
        std::string damaged = Pattern(3000);
        std::vector<unsigned char> bytes = BuildZip({{"damaged.bin", damaged, deflate}, {"fine.txt", "fine", false}});
        // Flip one byte in the middle of the first member's packed data, which runs from the end of
        // its local header to the second member's local header.
        const size_t start = 30 + 11, end = 30 + 11 + (deflate ? PackedSize(bytes) : damaged.size());
        bytes[(start + end) / 2] ^= 0x01;
        auto archive = SkinArchive::Open(bytes.data(), bytes.size());
        ASSERT_NE(nullptr, archive);
        HGLOBAL block = nullptr;
        IStream* stream = nullptr;
        EXPECT_EQ(nullptr, archive->ReadMember(L"damaged.bin", &block, &stream));
        EXPECT_EQ(nullptr, block);
        EXPECT_EQ(nullptr, stream);
        const BYTE* data = archive->ReadMember(L"fine.txt", &block, &stream);
        ExpectSkinFile(data, block, stream, "fine");
        FreeSkinFileBlock(block, stream);
    }
}

TEST(SkinArchiveOpenTest, ArchiveReadsTheCallersBytesInPlace)
{
    std::vector<unsigned char> bytes = BuildZip({{"a.txt", "before", false}});
    auto archive = SkinArchive::Open(bytes.data(), bytes.size());
    ASSERT_NE(nullptr, archive);
    // Change the stored data (and its checksum) behind the archive's back: the next read sees it.
    std::vector<unsigned char> changed = BuildZip({{"a.txt", "after!", false}});
    ASSERT_EQ(bytes.size(), changed.size());
    bytes = changed;  // same capacity, same buffer
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    const BYTE* data = archive->ReadMember(L"a.txt", &block, &stream);
    ExpectSkinFile(data, block, stream, "after!");
    FreeSkinFileBlock(block, stream);
}

TEST(SkinFolderFileTest, ReadsWholeFilesAndRefusesEmptyMissingAndLongPaths)
{
    TempFolder temp;
    const std::wstring folder = temp.path() + L"\\";
    ASSERT_TRUE(WriteFileBytes(temp.File(L"config.xml"), {'<', 'x', '/', '>'}));
    ASSERT_TRUE(WriteFileBytes(temp.File(L"empty.png"), {}));

    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    const BYTE* data = ReadSkinFolderFile(folder.c_str(), L"config.xml", &block, &stream);
    ExpectSkinFile(data, block, stream, "<x/>");
    FreeSkinFileBlock(block, stream);

    // Another writer holding the file open does not stop the skin from reading it.
    HANDLE writer = CreateFileW(temp.File(L"config.xml").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    data = ReadSkinFolderFile(folder.c_str(), L"config.xml", &block, &stream);
    ExpectSkinFile(data, block, stream, "<x/>");
    FreeSkinFileBlock(block, stream);
    CloseHandle(writer);

    const std::wstring tooLong(MAX_PATH - folder.size(), L'x');
    const struct {
        const wchar_t* folder;
        const wchar_t* name;
    } failures[] = {
        {folder.c_str(), L"empty.png"}, {folder.c_str(), L"missing.png"}, {folder.c_str(), tooLong.c_str()},
        {nullptr, L"config.xml"},       {folder.c_str(), nullptr},
    };
    for (const auto& f : failures) {
        block = reinterpret_cast<HGLOBAL>(1);
        stream = reinterpret_cast<IStream*>(1);
        EXPECT_EQ(nullptr, ReadSkinFolderFile(f.folder, f.name, &block, &stream));
        EXPECT_EQ(nullptr, block);
        EXPECT_EQ(nullptr, stream);
    }
}

TEST(SkinTextTest, TextStartsAfterTheMarkAndEndsAtTheFirstZero)
{
    const struct {
        std::vector<BYTE> bytes;
        std::wstring expected;
    } cases[] = {
        {{0xFF, 0xFE, 'a', 0, 'b', 0}, L"ab"},
        {{0xFF, 0xFE, 'a', 0, 'b'}, L"a"},               // odd trailing byte
        {{0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0}, L"a"},      // embedded zero ends the text
        {{'a', 0, 'b', 0}, L"b"},                        // the mark is skipped without being checked
        {{0xFF, 0xFE}, L""},
        {{0xFF}, L""},
        {{0xFF, 0xFE, 0x2D, 0x4E}, L"\u4E2D"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, SkinTextFromBytes(c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(L"", SkinTextFromBytes(nullptr, 10));
}

}  // namespace
