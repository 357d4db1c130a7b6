// Channel code from the registry value code or from the scrambled version.dat beside the program.
#include "client_config.h"
#include "registry_key.h"
#include "version_file.h"
#include "scoped_handle.h"

#include "test_files.h"

#include <gtest/gtest.h>

namespace {

// Produces the bytes as the real writer's scrambling makes them.
std::vector<char> Scrambled(const std::string& text)
{
    std::vector<char> bytes(text.begin(), text.end());
    ScrambleVersionBytes(bytes);
    return bytes;
}

// The whole key repeated: what a wrong writer would produce.
std::vector<char> ScrambledRepeating(const std::string& text)
{
    // Each byte is XORed with the key byte at its index modulo the key length, so the whole key
    // cycles from its start.
    std::vector<char> bytes(text.begin(), text.end());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ kVersionFileKey[i % sizeof(kVersionFileKey)]);
    return bytes;
}

// How the test lays down version.dat: not at all, scrambled properly, or scrambled with the
// repeating key.
enum class File { Absent, Scrambled, RepeatingKey };

struct ConfigCase {
    const char* name;
    const wchar_t* registryCode;  // null: value absent
    File file;
    std::string iniText;
    int expectedChannel;
    // The text the code value must hold after loading; a code taken from the file is copied there
    // as text.
    const wchar_t* expectedRegistryAfter;
    // Whether version.dat exists after loading. When the registry gives a non-empty code, the file
    // is neither read nor made.
    bool fileExistsAfter;
};

// The leading integer of the text is the channel, and 0 when there is none. With no code anywhere
// it is 6000. In the zero-byte case, the explicit length 24 keeps the bytes after the zero: 9 for
// the section line, 7 for code=3, 1 zero and 7 for code=4.
const ConfigCase kConfigCases[] = {
    {"registry value wins, file not read", L"7001", File::Absent, "", 7001, L"7001", false},
    {"registry digits then letters", L"123abc", File::Absent, "", 123, L"123abc", false},
    {"registry letters only", L"abc", File::Absent, "", 0, L"abc", false},
    {"registry sign and blanks", L"  -17x", File::Absent, "", -17, L"  -17x", false},
    {"neither present", nullptr, File::Absent, "", 6000, L"", true},
    {"file, names case-insensitive, inline comment",
     nullptr, File::Scrambled, "[Config]\r\nCODE = 42 ; the channel\r\n", 42, L"42", true},
    {"empty registry value falls back to file", L"", File::Scrambled, "[config]\ncode=5\n", 5, L"5", true},
    {"file scrambled with a repeating key", nullptr, File::RepeatingKey, "[config]\ncode=77\n", 6000, L"", true},
    {"file text ends at its first zero byte",
     nullptr, File::Scrambled, std::string("[config]\ncode=3\n\0code=4\n", 24), 3, L"3", true},
    {"utf-8 byte-order mark skipped", nullptr, File::Scrambled, "\xEF\xBB\xBF[config]\ncode=8\n", 8, L"8", true},
    {"line longer than the line buffer",
     nullptr, File::Scrambled, "[config]\njunk=" + std::string(45000, 'x') + "\ncode=9\n", 9, L"9", true},
    {"file without section config", nullptr, File::Scrambled, "[other]\ncode=5\n", 6000, L"", true},
    {"duplicate name joined, leading number taken",
     nullptr, File::Scrambled, "[config]\ncode=11\ncode=12\n", 11, L"11\n12", true},
};

TEST(ClientConfigTest, ChannelCodeFromRegistryOrVersionFile)
{
    for (const ConfigCase& c : kConfigCases) {
        SCOPED_TRACE(c.name);
        // Saved per round and put back when the round ends, so no case sees another case's value.
        SavedRegistryValue code(HKEY_LOCAL_MACHINE, kProductKeyPath, L"code", KEY_WOW64_32KEY);
        code.Set(c.registryCode);
        TempFolder folder;
        std::wstring datPath = folder.File(L"version.dat");
        if (c.file != File::Absent) {
            auto bytes = c.file == File::Scrambled ? Scrambled(c.iniText) : ScrambledRepeating(c.iniText);
            ASSERT_TRUE(WriteFileBytes(datPath, bytes));
        }

        // The program path lies inside the temp folder, so version.dat is looked for beside it.
        ClientConfig config(folder.File(L"quarrow.exe"));

        EXPECT_EQ(c.expectedChannel, config.channelCode);
        EXPECT_EQ(L"2.0.51.2510", config.clientVersion);
        std::wstring after;
        EXPECT_TRUE(code.Get(after));
        EXPECT_EQ(c.expectedRegistryAfter, after);
        EXPECT_EQ(c.fileExistsAfter, FileExists(datPath));
        // With no file and no code, loading leaves an empty version.dat behind.
        if (c.file == File::Absent && c.fileExistsAfter) {
            std::vector<char> bytes;
            ASSERT_TRUE(ReadFileBytes(datPath, bytes));
            EXPECT_TRUE(bytes.empty());
        }
    }
}

TEST(ClientConfigTest, VersionFileSitsBesideTheProgram)
{
    ClientConfig config(L"C:\\Program Files\\Quarrow\\update.exe");
    // The program's file name is replaced by version.dat in the same folder.
    EXPECT_EQ(L"C:\\Program Files\\Quarrow\\version.dat", config.versionFilePath);
}

TEST(ClientConfigTest, ProcessInstanceIsCreatedOnce)
{
    SavedRegistryValue code(HKEY_LOCAL_MACHINE, kProductKeyPath, L"code", KEY_WOW64_32KEY);
    code.Set(L"7001");
    // The first Get reads the registry. The later change and the second Get show that the loaded
    // values are kept.
    ClientConfig& first = ClientConfig::Get();
    code.Set(L"1234");
    ClientConfig& second = ClientConfig::Get();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(7001, second.channelCode);  // never reloaded
}

// A damaged version.dat of gigabytes: only its start is read, so the code is still found and
// nothing tries to hold the whole file in memory.
TEST(VersionFileTest, HugeFileIsReadFromItsStartOnly)
{
    TempFolder folder;
    const std::wstring datPath = folder.File(L"version.dat");
    ASSERT_TRUE(WriteFileBytes(datPath, Scrambled("[config]\ncode=21\n")));
    {
        ScopedHandle file(CreateFileW(datPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER end = {};
        // 5 << 30 is 5,368,709,120 bytes, and its low 32 bits alone give 1 GiB.
        end.QuadPart = 5LL << 30;  // past 4 GiB, where the low size word alone would read as small
        ASSERT_TRUE(SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.get()));
    }
    // The read stops at 1,048,576 bytes, far short of the file's size.
    const std::string text = ReadVersionFileText(datPath);
    EXPECT_EQ(1024u * 1024u, text.size());  // the zeros after the text unscramble to key bytes
    EXPECT_EQ("21", ChannelCodeFromIni(text));
}

TEST(VersionFileTest, KeyRepeatsOnlyItsFirstByteAfterTheSixth)
{
    // Nine zero bytes make the output the key stream itself, so the expected text shows that
    // stream across nine positions.
    std::vector<char> bytes(9, 0);
    ScrambleVersionBytes(bytes);
    EXPECT_EQ(std::string("PW#(&%PPP"), std::string(bytes.begin(), bytes.end()));
}

}  // namespace
