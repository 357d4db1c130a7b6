// File and registry helpers for tests that touch the real file system and registry of the test
// prefix and must leave both as they found them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A fresh, empty folder under %TEMP% that is removed with everything in it on destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

bool WriteFileBytes(const std::wstring& path, const std::vector<char>& bytes);
bool ReadFileBytes(const std::wstring& path, std::vector<char>& bytes);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// Deletes the tree, waiting up to 10 s for files that a program which is ending still holds.
void RemoveTree(const std::wstring& path);

// Remembers one REG_SZ value (or its absence) and puts it back on destruction.
class SavedRegistryValue {
public:
    SavedRegistryValue(HKEY root, std::wstring subkey, std::wstring name, REGSAM view);
    ~SavedRegistryValue();
    SavedRegistryValue(const SavedRegistryValue&) = delete;
    SavedRegistryValue& operator=(const SavedRegistryValue&) = delete;

    // Sets the value as REG_SZ (creating the key), or deletes it when text is null.
    void Set(const wchar_t* text) const;
    // Sets the value as REG_DWORD (creating the key).
    void SetNumber(DWORD number) const;
    // Sets the value as REG_BINARY (creating the key).
    void SetBinary(const std::vector<BYTE>& bytes) const;
    // Current value; false when absent.
    bool Get(std::wstring& text) const;

private:
    HKEY root_;
    std::wstring subkey_, name_;
    REGSAM view_;
    bool existed_ = false;
    DWORD type_ = 0;
    std::vector<BYTE> data_;
};

// Points the user's roaming application-data folder (the shell's CSIDL_APPDATA) at another folder
// while it lives; a folder that does not exist makes the shell's look-up fail.
class ScopedAppData {
public:
    explicit ScopedAppData(const std::wstring& folder);
    ScopedAppData(const ScopedAppData&) = delete;
    ScopedAppData& operator=(const ScopedAppData&) = delete;

private:
    SavedRegistryValue value_;
};

// The names of folders the tests create where a user's or a program's folder may be named outside
// the system's ANSI code page: Chinese, Cyrillic, an emoji outside the Basic Multilingual Plane,
// and a Western accented name (outside a Chinese code page).
struct ForeignName {
    const char* script;
    const wchar_t* name;
};
extern const ForeignName kForeignNames[4];
// Whether the text survives a round trip through the current ANSI code page.
bool FitsAnsiCodePage(const std::wstring& text);
// False in a run that was started for another ANSI code page (QUARROW_EXPECT_ACP) and did not
// get it.
bool HasExpectedCodePage();
