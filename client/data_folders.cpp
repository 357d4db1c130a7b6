// Per-user data folders; see data_folders.h.
#include "data_folders.h"

#include <windows.h>
#include <shlobj.h>

std::wstring GetDataFolder()
{
    wchar_t appData[MAX_PATH] = {};
    // An empty result stands for no data folder; every path below builds on it.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
        return std::wstring();
    return std::wstring(appData) + L"\\Quarrow";
}

bool EnsureFolder(const std::wstring& path)
{
    if (path.empty())
        return false;
    int result = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    // Both exists codes also come back when a file holds the name, so the attributes must confirm
    // a directory.
    if (result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || result == ERROR_FILE_EXISTS) {
        DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    return false;
}

namespace {

std::wstring DataSubfolderPath(const wchar_t* name)
{
    std::wstring data = GetDataFolder();
    // Without a data folder the subfolder is empty too, never a bare "\Temp" at the root of the
    // current drive.
    return data.empty() ? std::wstring() : data + L"\\" + name;
}

std::wstring DataSubfolder(const wchar_t* name)
{
    std::wstring path = DataSubfolderPath(name);
    // A failed creation is ignored: the path is still returned, and the caller's own file
    // operations fail.
    if (!path.empty())
        EnsureFolder(path);
    return path;
}

}  // namespace

std::wstring GetTempFolder()
{
    return DataSubfolder(L"Temp");
}

std::wstring UpdateFolderPath()
{
    return DataSubfolderPath(L"Update");
}

std::wstring GetUpdateFolder()
{
    return DataSubfolder(L"Update");
}
