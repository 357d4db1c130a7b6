// Test helpers for files and registry values; see test_files.h.
#include "test_files.h"

#include "scoped_handle.h"

#include <shellapi.h>

// A name joins the process id with a counter shared by every TempFolder of the process. For
// example, process 4242's third folder is qtest-4242-3 under the temp path.
TempFolder::TempFolder()
{
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    static unsigned counter = 0;
    // Names left by an earlier process with the same id are skipped; a temp folder that takes no
    // new folder at all leaves the path empty, and the test's files fail to open.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        path_ = std::wstring(base) + L"qtest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter);
        // CreateDirectoryW fails on an existing name, so a leftover folder just advances the
        // counter. Up to 1000 names are tried.
        if (CreateDirectoryW(path_.c_str(), nullptr))
            return;
    }
    path_.clear();
}

// Removes the folder with everything the test left in it; a folder that was never made is skipped.
TempFolder::~TempFolder()
{
    if (!path_.empty())
        RemoveTree(path_);
}

bool WriteFileBytes(const std::wstring& path, const std::vector<char>& bytes)
{
    // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others out while writing.
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file)
        return false;
    DWORD written = 0;
    // An empty vector leaves a zero-length file and succeeds without calling WriteFile.
    return bytes.empty() ||
           (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size());
}

bool ReadFileBytes(const std::wstring& path, std::vector<char>& bytes)
{
    // Sharing read and write lets a file another process still holds open for writing be read.
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    DWORD size = GetFileSize(file.get(), nullptr);
    bytes.assign(size, 0);
    DWORD read = 0;
    // The whole file is read in one call. An empty file gives an empty vector and true.
    return size == 0 || (ReadFile(file.get(), bytes.data(), size, &read, nullptr) && read == size);
}

bool FileExists(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing path and a failed attribute query both read as false, here and in FolderExists.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void RemoveTree(const std::wstring& path)
{
    if (path.empty())
        return;
    // pFrom is a list ended by two NULs. The appended L'\0' ends the single entry, and the
    // string's own terminator ends the list.
    std::wstring from = path + L'\0';  // double-terminated list of one
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    // A program a test started may still be ending with its image in the tree; it lets go within
    // moments, and the next test would otherwise meet its locked files.
    const DWORD start = GetTickCount();
    // Tries every 50 ms for up to 10 s and returns as soon as the path is gone. After that it
    // gives up silently and leaves whatever remains.
    do {
        SHFileOperationW(&op);
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return;
        Sleep(50);
    } while (GetTickCount() - start < 10000);
}

SavedRegistryValue::SavedRegistryValue(HKEY root, std::wstring subkey, std::wstring name, REGSAM view)
    : root_(root), subkey_(std::move(subkey)), name_(std::move(name)), view_(view)
{
    ScopedRegKey key;
    // If the key or value cannot be read, existed_ stays false and the destructor deletes the
    // value instead of restoring it.
    if (RegOpenKeyExW(root_, subkey_.c_str(), 0, KEY_READ | view_, key.put()) != ERROR_SUCCESS)
        return;
    DWORD bytes = 0;
    if (RegQueryValueExW(key.get(), name_.c_str(), nullptr, &type_, nullptr, &bytes) != ERROR_SUCCESS)
        return;
    data_.resize(bytes);
    // The first query sizes data_ and the second fills it with the value's own type and bytes,
    // whatever that type is.
    existed_ = RegQueryValueExW(key.get(), name_.c_str(), nullptr, &type_, data_.data(), &bytes) == ERROR_SUCCESS;
}

SavedRegistryValue::~SavedRegistryValue()
{
    ScopedRegKey key;
    // RegCreateKeyExW recreates the key if a test removed it, so the saved value can still be
    // written back.
    if (RegCreateKeyExW(root_, subkey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view_, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        return;
    if (existed_)
        RegSetValueExW(key.get(), name_.c_str(), 0, type_, data_.data(), static_cast<DWORD>(data_.size()));
    else
        RegDeleteValueW(key.get(), name_.c_str());
}

void SavedRegistryValue::Set(const wchar_t* text) const
{
    ScopedRegKey key;
    if (RegCreateKeyExW(root_, subkey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view_, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        return;
    // A null text deletes the value, so a test can set up "not there" through the same call.
    if (!text) {
        RegDeleteValueW(key.get(), name_.c_str());
        return;
    }
    // The size includes the terminator: "ab" is written as 6 bytes.
    RegSetValueExW(key.get(), name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
}

void SavedRegistryValue::SetNumber(DWORD number) const
{
    ScopedRegKey key;
    if (RegCreateKeyExW(root_, subkey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view_, nullptr, key.put(),
                        nullptr) == ERROR_SUCCESS)
        RegSetValueExW(key.get(), name_.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                       sizeof(number));
}

void SavedRegistryValue::SetBinary(const std::vector<BYTE>& bytes) const
{
    ScopedRegKey key;
    if (RegCreateKeyExW(root_, subkey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view_, nullptr, key.put(),
                        nullptr) == ERROR_SUCCESS)
        RegSetValueExW(key.get(), name_.c_str(), 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool SavedRegistryValue::Get(std::wstring& text) const
{
    ScopedRegKey key;
    if (RegOpenKeyExW(root_, subkey_.c_str(), 0, KEY_READ | view_, key.put()) != ERROR_SUCCESS)
        return false;
    DWORD bytes = 0, type = 0;
    if (RegQueryValueExW(key.get(), name_.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
        return false;
    // One extra zeroed wchar_t guarantees a terminator even when the stored value lacks one.
    std::vector<BYTE> data(bytes + sizeof(wchar_t), 0);
    if (RegQueryValueExW(key.get(), name_.c_str(), nullptr, &type, data.data(), &bytes) != ERROR_SUCCESS)
        return false;
    text.assign(reinterpret_cast<const wchar_t*>(data.data()), bytes / sizeof(wchar_t));
    // The text is cut at the first NUL, so a stored terminator or an embedded NUL ends it. A
    // 6-byte "ab" gives 3 units, trimmed to 2.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return true;
}

// Points the current user's AppData shell folder at folder. value_'s destructor puts the earlier
// value back, or deletes it, when this object ends.
ScopedAppData::ScopedAppData(const std::wstring& folder)
    : value_(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
             L"AppData", 0)
{
    value_.Set(folder.c_str());
}

const ForeignName kForeignNames[4] = {
    {"Chinese", L"\u7528\u6237\u6570\u636E"},                         // 用户数据
    {"Cyrillic", L"\u041E\u0431\u043D\u043E\u0432\u043B\u0435\u043D\u0438\u0435"},  // Обновление
    {"emoji", L"pkg \U0001F4E6"},                                      // a package, U+1F4E6
    {"Western accented", L"Zo\u00EB \u00C5ngstr\u00F6m"},              // Zoë Ångström
};

bool FitsAnsiCodePage(const std::wstring& text)
{
    BOOL lossy = FALSE;
    // WC_NO_BEST_FIT_CHARS makes a character without an exact match set lossy instead of mapping
    // to a lookalike. With length -1 the size includes the terminator, so 0 means the call failed.
    int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr, 0, nullptr, &lossy);
    return size > 0 && !lossy;
}

bool HasExpectedCodePage()
{
    wchar_t expected[16] = {};
    DWORD length = GetEnvironmentVariableW(L"QUARROW_EXPECT_ACP", expected, 16);
    // An unset variable, or one too long for the 16-character buffer, counts as a match. Otherwise
    // its decimal value must equal the process's ANSI code page, and a non-number reads as 0.
    return length == 0 || length >= 16 || static_cast<UINT>(_wtoi(expected)) == GetACP();
}
