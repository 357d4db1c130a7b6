// version.dat reading and its INI look-up; see version_file.h.
#include "version_file.h"

#include "scoped_handle.h"

#include <INIReader.h>

#include <algorithm>
#include <cstring>

const char kVersionFileKey[6] = {'P', 'W', '#', '(', '&', '%'};

namespace {
// The installer writes a few lines; a larger file is damaged or hostile, and only its start can
// hold the text that matters.
const DWORD kMaxVersionFileBytes = 1024 * 1024;
}  // namespace

void ScrambleVersionBytes(std::vector<char>& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ kVersionFileKey[i < sizeof(kVersionFileKey) ? i : 0]);
}

std::string ReadVersionFileText(const std::wstring& path)
{
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::string();
    LARGE_INTEGER fileSize = {};
    if (!GetFileSizeEx(file.get(), &fileSize) || fileSize.QuadPart <= 0)
        return std::string();
    const DWORD size = static_cast<DWORD>(std::min<LONGLONG>(fileSize.QuadPart, kMaxVersionFileBytes));
    std::vector<char> bytes(size);
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data(), size, &read, nullptr))
        return std::string();
    bytes.resize(read);
    ScrambleVersionBytes(bytes);
    // The text ends at its first zero byte.
    return std::string(bytes.data(), strnlen(bytes.data(), bytes.size()));
}

std::string ChannelCodeFromIni(const std::string& iniText)
{
    INIReader reader(iniText.data(), iniText.size());
    return reader.Get("config", "code", "");
}
