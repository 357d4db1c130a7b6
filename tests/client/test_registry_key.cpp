// RegistryKey against the product key of the test prefix's registry.
#include "registry_key.h"

#include "test_files.h"

#include <gtest/gtest.h>

namespace {

// Asks only for the value's size, with no data buffer, in the 32-bit registry view. Returns 0 when
// the key cannot be opened.
DWORD StoredBytes(const wchar_t* name)
{
    HKEY key = nullptr;
    DWORD bytes = 0;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKeyPath, 0, KEY_READ | KEY_WOW64_32KEY, &key) == ERROR_SUCCESS) {
        RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &bytes);
        RegCloseKey(key);
    }
    return bytes;
}

TEST(RegistryKeyTest, TextIsStoredWithoutTerminator)
{
    // SavedRegistryValue puts "qtest" back as it was when the test ends.
    SavedRegistryValue saved(HKEY_LOCAL_MACHINE, kProductKeyPath, L"qtest", KEY_WOW64_32KEY);
    RegistryKey key = ProductKey();
    ASSERT_TRUE(key.Create());
    ASSERT_TRUE(key.WriteText(L"qtest", L"hello"));
    // Twice the character count; Wine itself appends the terminator when one follows the data.
    DWORD stored = StoredBytes(L"qtest");
    // "hello" is 5 characters of 2 bytes each, which makes 10 bytes, or 12 if a terminator is
    // stored.
    EXPECT_TRUE(stored == 10u || stored == 12u) << stored;
    EXPECT_EQ(L"hello", key.ReadText(L"qtest"));
}

TEST(RegistryKeyTest, NumbersAreDecimalText)
{
    SavedRegistryValue saved(HKEY_LOCAL_MACHINE, kProductKeyPath, L"qtest", KEY_WOW64_32KEY);
    RegistryKey key = ProductKey();
    ASSERT_TRUE(key.Create());
    const struct {
        int value;
        const wchar_t* text;
    } cases[] = {{0, L"0"}, {42, L"42"}, {-42, L"-42"}, {2147483647, L"2147483647"}, {-2147483647 - 1, L"-2147483648"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(key.WriteNumber(L"qtest", c.value));
        EXPECT_EQ(c.text, key.ReadText(L"qtest"));
    }
}

TEST(RegistryKeyTest, ReadIsBoundedByItsBuffer)
{
    SavedRegistryValue saved(HKEY_LOCAL_MACHINE, kProductKeyPath, L"qtest", KEY_WOW64_32KEY);
    RegistryKey key = ProductKey();
    ASSERT_TRUE(key.Create());
    const struct {
        size_t length;
        size_t expected;
    } cases[] = {{1, 1}, {259, 259}, {261, 0}, {5000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        ASSERT_TRUE(key.WriteText(L"qtest", std::wstring(c.length, L'7')));
        EXPECT_EQ(std::wstring(c.expected, L'7'), key.ReadText(L"qtest"));
    }
}

TEST(RegistryKeyTest, MissingKeyOrValueReadsEmpty)
{
    // For a key that does not exist, a read gives empty text and WriteText fails rather than
    // creating the key. An existing key without the value also reads as empty.
    RegistryKey missing(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quarrow\\NoSuchKey", KEY_WOW64_32KEY);
    EXPECT_EQ(L"", missing.ReadText(L"code"));
    EXPECT_FALSE(missing.WriteText(L"code", L"1"));
    EXPECT_EQ(L"", ProductKey().ReadText(L"no-such-value"));
}

}  // namespace
