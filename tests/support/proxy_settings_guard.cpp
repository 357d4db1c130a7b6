// ProxySettingsGuard; see proxy_settings_guard.h.
#include "proxy_settings_guard.h"

#include "scoped_handle.h"

#include <windows.h>

#include <cstdio>

namespace {

// Each entry is one value under HKEY_CURRENT_USER. Its position in this table is also the position
// of its text in the vectors ReadProxyValues returns, which is how OnTestEnd finds the name to
// report.
const struct {
    const wchar_t* subkey;
    const wchar_t* name;
} kProxyValues[] = {
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", L"ProxyEnable"},
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", L"ProxyServer"},
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", L"ProxyOverride"},
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", L"AutoConfigURL"},
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections", L"DefaultConnectionSettings"},
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections", L"SavedLegacySettings"},
};

// The value's type and bytes as text, or "absent".
std::string ValueText(const wchar_t* subkey, const wchar_t* name)
{
    // A key that cannot be opened and a value that cannot be queried both read "absent", so a
    // missing key and a missing value compare equal.
    ScopedRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return "absent";
    DWORD type = 0, size = 0;
    std::string text = "absent";
    // The first query only learns the size, and the second fills a buffer of that size.
    if (RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::vector<BYTE> bytes(size);
        if (RegQueryValueExW(key.get(), name, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS) {
            text = "type " + std::to_string(type) + ":";
            std::string ascii;  // plain text reads better in the message; anything else stays exact in hex
            bool plain = type == REG_SZ;
            // A REG_SZ is read as UTF-16 little-endian pairs, and NUL units are dropped. For
            // example, "ab" stored with its terminator reads "type 1:ab". Any unit of 0x80 or more
            // sends the whole value to the hex form.
            for (DWORD i = 0; plain && i + 1 < size; i += 2) {
                const wchar_t c = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
                plain = c < 0x80;
                if (c)
                    ascii += static_cast<char>(c);
            }
            if (plain)
                return text + ascii;
            // Each byte becomes two hex digits in stored order, so a REG_DWORD of 1 reads "type
            // 4:01000000".
            for (DWORD i = 0; i < size; ++i) {
                char hex[4];
                std::snprintf(hex, sizeof(hex), "%02x", bytes[i]);
                text += hex;
            }
        }
    }
    return text;
}

std::vector<std::string> ReadProxyValues()
{
    std::vector<std::string> values;
    for (const auto& value : kProxyValues)
        values.push_back(ValueText(value.subkey, value.name));
    // Wine's internet library stores ProxyEnable as 0 when it finds none, in whichever program
    // loads it first: the same setting, not a change.
    if (values[0] == "absent")
        values[0] = "type 4:00000000";
    return values;
}

}  // namespace

void ProxySettingsGuard::OnTestStart(const testing::TestInfo&)
{
    // The snapshot is replaced at every start, so each test is judged only against the state it
    // began with.
    before_ = ReadProxyValues();
}

void ProxySettingsGuard::OnTestEnd(const testing::TestInfo& test)
{
    const std::vector<std::string> after = ReadProxyValues();
    // Every changed value is reported, not just the first. disturbed_ is never reset, so one
    // disturbance marks the rest of the run.
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before_[i])
            continue;
        disturbed_ = true;
        std::fprintf(stderr, "%s.%s left the user's proxy setting %ls changed: %s, was %s\n", test.test_suite_name(),
                     test.name(), kProxyValues[i].name, after[i].c_str(), before_[i].c_str());
    }
}
