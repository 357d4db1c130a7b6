// version.dat reading and its INI look-up; see version_file.h.
#include "version_file.h"

#include "scoped_handle.h"

#include <INIReader.h>

#include <cstring>

const char kVersionFileKey[6] = {'P', 'W', '#', '(', '&', '%'};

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
    DWORD size = GetFileSize(file.get(), nullptr);
    if (size == INVALID_FILE_SIZE || size == 0)
        return std::string();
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
