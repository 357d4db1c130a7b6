// ClientConfig construction and its process-wide instance.
#include "client_config.h"

#include "ansi_text.h"
#include "critical_section.h"
#include "registry_key.h"
#include "version_file.h"

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <vector>

const wchar_t kClientVersion[] = L"2.0.51.2510";

namespace {

// Guards the first construction of the shared configuration; g_config holds the instance once it
// is built, and both are passed together to GetOrCreateLocked.
CriticalSection g_configLock;
std::atomic<ClientConfig*> g_config{nullptr};

std::wstring ModuleFileName()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // GetModuleFileNameW returns the buffer's size when it truncates, so only a shorter length
        // is the complete path; the buffer doubles from MAX_PATH, 260 to 520 and on. A failed call
        // returns 0 and gives an empty path.
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

// The program's folder with its trailing backslash, then "version.dat".
std::wstring VersionFilePathFor(const std::wstring& programPath)
{
    size_t slash = programPath.find_last_of(L"\\/");
    // For C:\App\tool.exe this gives C:\App\version.dat; a path with no separator leaves the bare
    // name, which resolves against the current folder.
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : programPath.substr(0, slash + 1);
    return folder + L"version.dat";
}

}  // namespace

int LeadingNumber(const std::wstring& text)
{
    long value = std::wcstol(text.c_str(), nullptr, 10);
    return static_cast<int>(value);
}

ClientConfig::ClientConfig(const std::wstring& programPath)
    : clientVersion(kClientVersion), channelCode(kDefaultChannelCode),
      versionFilePath(VersionFilePathFor(programPath))
{
    RegistryKey key = ProductKey();
    if (!key.Create())
        return;  // unelevated: keep the default channel
    // A non-empty registry value wins and version.dat is not read; "6001x" gives 6001, and text
    // without digits gives 0.
    std::wstring code = key.ReadText(L"code");
    if (!code.empty()) {
        channelCode = LeadingNumber(code);
        return;
    }
    std::wstring fileCode = AnsiToWide(ChannelCodeFromIni(ReadVersionFileText(versionFilePath)));
    if (!fileCode.empty())
        channelCode = LeadingNumber(fileCode);
    // Written even when empty, so the next start reads version.dat again.
    key.Create();
    key.WriteText(L"code", fileCode);
}

ClientConfig& ClientConfig::Get()
{
    return GetOrCreateLocked(g_config, g_configLock, [] { return new ClientConfig(ModuleFileName()); });
}
