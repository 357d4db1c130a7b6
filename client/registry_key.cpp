// RegistryKey: REG_SZ values under one key, each operation with its own short-lived handle.
#include "registry_key.h"

#include "scoped_handle.h"

#include <utility>

namespace {

// Room for 259 characters and a terminator. For a longer value RegQueryValueExW fails with
// ERROR_MORE_DATA, and ReadText returns empty.
constexpr DWORD kReadBufferUnits = 260;

}  // namespace

const wchar_t kProductKeyPath[] = L"SOFTWARE\\Quarrow";

RegistryKey ProductKey()
{
    return RegistryKey(HKEY_LOCAL_MACHINE, kProductKeyPath, KEY_WOW64_32KEY);
}

RegistryKey::RegistryKey(HKEY root, std::wstring subkey, REGSAM extraAccess)
    : root_(root), subkey_(std::move(subkey)), extraAccess_(extraAccess)
{
}

bool RegistryKey::Create() const
{
    ScopedRegKey key;
    // RegCreateKeyExW also opens an existing key, so a repeated Create succeeds. extraAccess_ is
    // passed on every open so each call works in the same registry view.
    return RegCreateKeyExW(root_, subkey_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS | extraAccess_, nullptr, key.put(), nullptr) == ERROR_SUCCESS;
}

std::wstring RegistryKey::ReadText(const wchar_t* name) const
{
    ScopedRegKey key;
    if (RegOpenKeyExW(root_, subkey_.c_str(), 0, KEY_READ | extraAccess_, key.put()) != ERROR_SUCCESS)
        return std::wstring();
    wchar_t buffer[kReadBufferUnits] = {};
    // On input this is the buffer's size in bytes; on return it is the size of the data.
    DWORD bytes = sizeof(buffer);
    if (RegQueryValueExW(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &bytes) !=
        ERROR_SUCCESS)
        return std::wstring();
    // A value that fills the buffer carries no terminator: never read past what was returned.
    size_t units = bytes / sizeof(wchar_t);
    size_t length = 0;
    while (length < units && buffer[length] != L'\0')
        ++length;
    return std::wstring(buffer, length);
}

bool RegistryKey::WriteText(const wchar_t* name, const std::wstring& text) const
{
    ScopedRegKey key;
    if (RegOpenKeyExW(root_, subkey_.c_str(), 0, KEY_WRITE | extraAccess_, key.put()) != ERROR_SUCCESS)
        return false;
    // No terminator is counted: "12" is stored as 4 bytes, which ReadText handles by scanning only
    // the returned length.
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    return RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) ==
           ERROR_SUCCESS;
}

bool RegistryKey::WriteNumber(const wchar_t* name, int value) const
{
    // Numbers are kept as decimal text, so 7 is stored as "7".
    return WriteText(name, std::to_wstring(value));
}
