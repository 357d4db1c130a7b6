// SharedSettingsGuard; see shared_settings_guard.h.
#include "shared_settings_guard.h"

#include "scoped_handle.h"

#include <windows.h>

#include <cstdio>

namespace {

const struct {
    HKEY root;
    REGSAM view;
    const wchar_t* subkey;
    const wchar_t* name;
} kSharedValues[] = {
    {HKEY_CURRENT_USER, 0, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", L"ProxyEnable"},
    {HKEY_CURRENT_USER, 0, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", L"ProxyServer"},
    {HKEY_CURRENT_USER, 0, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", L"ProxyOverride"},
    {HKEY_CURRENT_USER, 0, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", L"AutoConfigURL"},
    {HKEY_CURRENT_USER, 0, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections",
     L"DefaultConnectionSettings"},
    {HKEY_CURRENT_USER, 0, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections",
     L"SavedLegacySettings"},
    {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"SOFTWARE\\Quarrow", L"code"},  // the product key's channel code
};
constexpr size_t kProxyEnable = 0;
constexpr size_t kChannelCode = 6;

// The value's type and bytes as text, or "absent".
std::string ValueText(HKEY root, REGSAM view, const wchar_t* subkey, const wchar_t* name)
{
    ScopedRegKey key;
    if (RegOpenKeyExW(root, subkey, 0, KEY_READ | view, key.put()) != ERROR_SUCCESS)
        return "absent";
    DWORD type = 0, size = 0;
    std::string text = "absent";
    if (RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::vector<BYTE> bytes(size);
        if (RegQueryValueExW(key.get(), name, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS) {
            text = "type " + std::to_string(type) + ":";
            std::string ascii;  // plain text reads better in the message; anything else stays exact in hex
            bool plain = type == REG_SZ;
            for (DWORD i = 0; plain && i + 1 < size; i += 2) {
                const wchar_t c = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
                plain = c < 0x80;
                if (c)
                    ascii += static_cast<char>(c);
            }
            if (plain)
                return text + ascii;
            for (DWORD i = 0; i < size; ++i) {
                char hex[4];
                std::snprintf(hex, sizeof(hex), "%02x", bytes[i]);
                text += hex;
            }
        }
    }
    return text;
}

std::vector<std::string> ReadSharedValues()
{
    std::vector<std::string> values;
    for (const auto& value : kSharedValues)
        values.push_back(ValueText(value.root, value.view, value.subkey, value.name));
    // Wine's internet library stores ProxyEnable as 0 when it finds none, in whichever program
    // loads it first: the same setting, not a change.
    if (values[kProxyEnable] == "absent")
        values[kProxyEnable] = "type 4:00000000";
    // The product writes an empty code when it has none, so that version.dat is read again: the
    // same as no code at all.
    if (values[kChannelCode] == "type 1:")
        values[kChannelCode] = "absent";
    return values;
}

}  // namespace

void SharedSettingsGuard::OnTestStart(const testing::TestInfo&)
{
    before_ = ReadSharedValues();
}

void SharedSettingsGuard::OnTestEnd(const testing::TestInfo& test)
{
    const std::vector<std::string> after = ReadSharedValues();
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before_[i])
            continue;
        disturbed_ = true;
        std::fprintf(stderr, "%s.%s left the shared setting %ls changed: %s, was %s\n", test.test_suite_name(),
                     test.name(), kSharedValues[i].name, after[i].c_str(), before_[i].c_str());
    }
}
