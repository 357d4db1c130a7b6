// The converted copy of a UTF-8 skin folder; see packed_folder.h.
#include "packed_folder.h"

#include "packed_text.h"
#include "scoped_handle.h"
#include "whole_file.h"

#include <windows.h>

#include <vector>

namespace {

// Creates or truncates the file (CREATE_ALWAYS, no sharing) and writes every byte in one call. The
// result is true only when the handle opened and, for non-empty bytes, WriteFile reports all of
// them written. An empty vector gives a zero-length file without calling WriteFile.
bool WriteBytes(const std::wstring& path, const std::vector<char>& bytes)
{
    ScopedHandle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && (bytes.empty() || (::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                                  &written, nullptr) &&
                                      written == bytes.size()));
}

// Looks only at the first two bytes for the mark FF FE, so a file shorter than two bytes is never
// taken as UTF-16LE.
bool IsUtf16Le(const std::vector<char>& bytes)
{
    return bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
}

// Names that IsPackedTextName rejects go through CopyFileW, which overwrites an existing target.
// .xml and .js members are read whole and rewritten, converted only when they are UTF-8 without
// the FF FE mark.
bool CopyMember(const std::wstring& from, const std::wstring& to, const std::wstring& name)
{
    if (!IsPackedTextName(name))
        return ::CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
    std::vector<char> bytes, packed;
    if (!ReadWholeFile(from, &bytes))
        return false;
    // What is not UTF-8 goes unchanged, for the description checks to name.
    return WriteBytes(to, !IsUtf16Le(bytes) && PackUtf8Text(bytes, &packed) ? packed : bytes);
}

// Mirrors `from` into the existing folder `to`, depth first: each subfolder is created and filled
// before the next entry. The first failure stops the walk with false and leaves a partial copy
// behind.
bool CopyTree(const std::wstring& from, const std::wstring& to)
{
    WIN32_FIND_DATAW found = {};
    ScopedFindFile find(::FindFirstFileW((from + L"\\*").c_str(), &found));
    if (!find)
        return true;  // an empty folder
    do {
        const std::wstring name = found.cFileName;
        // Listing with "\\*" also returns the folder's own "." and ".." entries, and recursing
        // into them would never end.
        if (name == L"." || name == L"..")
            continue;
        const std::wstring source = from + L"\\" + name, target = to + L"\\" + name;
        // A subfolder has to exist before CopyTree can put its members into it, so creation comes
        // first and short-circuits the recursion when it fails.
        const bool copied = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                                ? ::CreateDirectoryW(target.c_str(), nullptr) && CopyTree(source, target)
                                : CopyMember(source, target, name);
        if (!copied)
            return false;
    } while (::FindNextFileW(find.get(), &found));
    return true;
}

// Deletes bottom-up: a folder's files and subfolders go first, then the folder itself. Failures
// are ignored, so whatever cannot be deleted stays in place.
void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found = {};
    {
        // The handle lives only inside this block, so the enumeration is closed before
        // RemoveDirectoryW runs on the same folder.
        ScopedFindFile find(::FindFirstFileW((folder + L"\\*").c_str(), &found));
        if (find) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                const std::wstring path = folder + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(path);
                else
                    ::DeleteFileW(path.c_str());
            } while (::FindNextFileW(find.get(), &found));
        }
    }
    ::RemoveDirectoryW(folder.c_str());
}

// A new empty folder under the user's temporary folder.
std::wstring NewTemporaryFolder()
{
    wchar_t base[MAX_PATH] = {};
    // GetTempPathW returns the required size when the buffer is too small, so a length of MAX_PATH
    // or more means the path did not fit. The returned path ends with a backslash, so the name is
    // appended directly.
    const DWORD length = ::GetTempPathW(MAX_PATH, base);
    if (length == 0 || length >= MAX_PATH)
        return L"";
    // Tries up to 100 names built from the process id and the tick count plus the attempt number.
    // When CreateDirectoryW fails, for example because the name exists, the next number is tried.
    // An empty string is returned after 100 failures.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::wstring folder = std::wstring(base) + L"skinview-" + std::to_wstring(::GetCurrentProcessId()) +
                                    L"-" + std::to_wstring(::GetTickCount() + attempt);
        if (::CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
    }
    return L"";
}

}  // namespace

PackedFolder::~PackedFolder()
{
    // A failed Make still leaves path_ naming the partial copy, so that copy is removed here as
    // well.
    if (!path_.empty())
        RemoveTree(path_);
}

bool PackedFolder::Make(const std::wstring& source)
{
    // path_ is set before copying so that the destructor removes a copy that failed halfway.
    path_ = NewTemporaryFolder();
    return !path_.empty() && CopyTree(source, path_);
}
