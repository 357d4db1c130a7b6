// One registry key and the few value operations the client needs. Each operation opens and closes
// the key itself; all values are REG_SZ text.
#pragma once

#include <windows.h>

#include <string>

class RegistryKey {
public:
    RegistryKey(HKEY root, std::wstring subkey, REGSAM extraAccess);

    // Creates the key if missing.
    bool Create() const;
    // Empty when the key or the value cannot be opened or read; the value's type is not checked.
    std::wstring ReadText(const wchar_t* name) const;
    // Stores REG_SZ data of twice the character count, without a terminating zero.
    bool WriteText(const wchar_t* name, const std::wstring& text) const;
    bool WriteNumber(const wchar_t* name, int value) const;

private:
    HKEY root_;
    std::wstring subkey_;
    REGSAM extraAccess_;
};

// HKEY_LOCAL_MACHINE\SOFTWARE\Quarrow in the 32-bit registry view.
extern const wchar_t kProductKeyPath[];
RegistryKey ProductKey();
