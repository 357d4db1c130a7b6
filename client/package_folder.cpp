// Package names, fresh package folders and the inside-a-folder test; see package_folder.h.
#include "package_folder.h"

#include "data_folders.h"
#include "scoped_handle.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

namespace {

constexpr size_t kMaxPackageNameLength = 100;
constexpr int kFreshFolderAttempts = 8;

const wchar_t* const kReservedDeviceNames[] = {
    L"CON",  L"PRN",  L"AUX",  L"NUL",  L"COM1", L"COM2", L"COM3", L"COM4", L"COM5", L"COM6", L"COM7",
    L"COM8", L"COM9", L"LPT1", L"LPT2", L"LPT3", L"LPT4", L"LPT5", L"LPT6", L"LPT7", L"LPT8", L"LPT9",
};
const wchar_t* const kPackageExtensions[] = {L".exe", L".msi"};

// Only a to z are folded, and every other unit is compared exactly, so the current locale has no
// effect on name tests.
wchar_t AsciiUpper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool SameAsciiText(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}

bool IsNameCharacter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' ||
           c == L'-' || c == L'_';
}

// The text must be strictly longer than the tail, so ".exe" alone does not count as ending in
// ".exe".
bool EndsWithAscii(const std::wstring& text, const std::wstring& tail)
{
    return text.size() > tail.size() && SameAsciiText(text.substr(text.size() - tail.size()), tail);
}

// Windows opens the device for "NUL", "nul.exe" and "NUL.tar.exe" alike: the part before the
// first dot decides.
bool IsReservedDeviceName(const std::wstring& name)
{
    // With no dot, find returns npos and the whole name is the stem; for "com1.tar.exe" the stem
    // is "com1", which matches COM1.
    const std::wstring stem = name.substr(0, name.find(L'.'));
    for (const wchar_t* device : kReservedDeviceNames)
        if (SameAsciiText(stem, device))
            return true;
    return false;
}

// Returns two hex digits per byte, so 8 bytes give a 16-character name. It returns empty when the
// provider or the generator fails.
std::wstring RandomHex(size_t bytes)
{
    ScopedCryptProvider provider;
    std::vector<BYTE> random(bytes);
    if (!CryptAcquireContextW(provider.put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) ||
        !CryptGenRandom(provider.get(), static_cast<DWORD>(random.size()), random.data()))
        return std::wstring();
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    for (BYTE b : random) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

std::wstring FullPath(const std::wstring& path)
{
    // The first call, with no buffer, returns the size needed including the terminator. The second
    // call returns the length without it, and that length must be smaller than the buffer or the
    // result is dropped.
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::wstring();
    std::vector<wchar_t> buffer(size + 1);
    DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    return length && length < buffer.size() ? std::wstring(buffer.data(), length) : std::wstring();
}

}  // namespace

bool IsSafePackageName(const std::wstring& name)
{
    if (name.empty() || name.size() > kMaxPackageNameLength || name[0] == L'.' || name[0] == L'-')
        return false;
    for (wchar_t c : name)
        if (!IsNameCharacter(c))
            return false;
    if (IsReservedDeviceName(name))
        return false;
    // The extension test ignores case, so "Setup.EXE" is accepted.
    for (const wchar_t* extension : kPackageExtensions)
        if (EndsWithAscii(name, extension))
            return true;
    return false;
}

std::wstring MakeFreshFolder(const std::wstring& parent)
{
    if (parent.empty())
        return std::wstring();
    for (int attempt = 0; attempt < kFreshFolderAttempts; ++attempt) {
        std::wstring name = RandomHex(8);
        if (name.empty())
            return std::wstring();
        std::wstring folder = parent + L"\\" + name;
        // Fails for a folder that exists: one another process made in advance is never used.
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
        // Only a name collision leads to another random name, and there are at most
        // kFreshFolderAttempts tries. Any other error, such as a missing parent or denied access,
        // stops at once.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return std::wstring();
    }
    return std::wstring();
}

void RemovePackage(const std::wstring& packagePath)
{
    DeleteFileW(packagePath.c_str());
    size_t slash = packagePath.find_last_of(L'\\');
    // No backslash means a bare file name, and a slash at index 0 means a path such as
    // "\setup.exe"; neither case has a folder to remove.
    if (slash == std::wstring::npos || slash == 0)
        return;
    // Only a package folder the downloads made: one below the Update folder.
    std::wstring folder = packagePath.substr(0, slash);
    // IsInsideFolder is false for the Update folder itself, so a package lying directly in it
    // never causes that folder to be removed.
    if (IsInsideFolder(folder, GetUpdateFolder()))
        RemoveDirectoryW(folder.c_str());  // fails unless empty
}

bool IsInsideFolder(const std::wstring& path, const std::wstring& folder)
{
    if (path.compare(0, 4, L"\\\\?\\") == 0 || path.compare(0, 4, L"\\\\.\\") == 0)
        return false;
    std::wstring full = FullPath(path);
    std::wstring base = FullPath(folder);
    if (full.empty() || base.empty())
        return false;
    // The trailing backslash keeps a sibling with the same prefix outside: with base C:\Update,
    // the path C:\UpdateX\a.exe does not start with "C:\Update\".
    if (base.back() != L'\\')
        base += L'\\';
    // The path must be strictly longer than the base, so the folder itself, which resolves to the
    // same text, is not inside.
    return full.size() > base.size() && SameAsciiText(full.substr(0, base.size()), base);
}
