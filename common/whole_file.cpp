// Whole-file reading; see whole_file.h.
#include "whole_file.h"

#include "scoped_handle.h"

#include <climits>

bool ReadWholeFile(const std::wstring& path, std::vector<char>* bytes)
{
    ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    // Files over INT_MAX bytes are refused, so the size fits both size_t and the DWORD passed to
    // one ReadFile.
    if (!file || !::GetFileSizeEx(file.get(), &size) || size.QuadPart > INT_MAX)
        return false;
    bytes->resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file succeeds without calling ReadFile. Otherwise a short read, with read below the
    // file size, counts as failure.
    return bytes->empty() ||
           (::ReadFile(file.get(), bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) &&
            read == bytes->size());
}
