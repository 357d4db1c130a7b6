// fake-installer: stands in for the product's installer in tests and the demo. Each run appends
// a record to the file beside itself named like the program with ".record.txt" for its extension
// (setup.exe -> setup.record.txt), UTF-16LE:
//   command-line=...   working-folder=...   show-window=N|default   desktop=...|(none)
//   in-job=yes|no   env:NAME=value|(unset)   for every /env:NAME on its command line
// then, after QUARROW_FAKE_INSTALLER_WAIT_MS milliseconds if that variable is set, a line "exited".
// When it was handed standard handles, it also writes its command line to its standard output.
#include <windows.h>

#include <string>

namespace {

std::wstring ProgramPath()
{
    wchar_t path[32768] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    return std::wstring(path, length < 32768 ? length : 0);
}

std::wstring RecordPath()
{
    std::wstring path = ProgramPath();
    size_t slash = path.find_last_of(L"\\/");
    size_t dot = path.find_last_of(L'.');
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        path.resize(dot);
    // Long package paths would put the record past MAX_PATH.
    bool local = path.size() > 2 && path[1] == L':';
    return (local ? L"\\\\?\\" : L"") + path + L".record.txt";
}

void Append(const std::wstring& text)
{
    std::wstring path = RecordPath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            Sleep(20);
            continue;
        }
        std::wstring data = GetLastError() == ERROR_ALREADY_EXISTS ? text : L"\xFEFF" + text;
        DWORD written = 0;
        WriteFile(file, data.data(), static_cast<DWORD>(data.size() * sizeof(wchar_t)), &written, nullptr);
        CloseHandle(file);
        return;
    }
}

std::wstring Variable(const std::wstring& name)
{
    wchar_t value[32767];
    DWORD length = GetEnvironmentVariableW(name.c_str(), value, 32767);
    return length == 0 || length >= 32767 ? std::wstring() : std::wstring(value, length);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::wstring commandLine = GetCommandLineW();
    wchar_t folder[32768] = {};
    GetCurrentDirectoryW(32768, folder);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);

    std::wstring record = L"command-line=" + commandLine + L"\r\n";
    record += L"working-folder=" + std::wstring(folder) + L"\r\n";
    record += L"show-window=" +
              ((startup.dwFlags & STARTF_USESHOWWINDOW) ? std::to_wstring(startup.wShowWindow) : L"default") + L"\r\n";
    record += L"desktop=" + (startup.lpDesktop ? std::wstring(startup.lpDesktop) : L"(none)") + L"\r\n";
    BOOL inJob = FALSE;
    IsProcessInJob(GetCurrentProcess(), nullptr, &inJob);
    record += L"in-job=" + std::wstring(inJob ? L"yes" : L"no") + L"\r\n";
    for (size_t at = commandLine.find(L"/env:"); at != std::wstring::npos; at = commandLine.find(L"/env:", at + 1)) {
        size_t end = commandLine.find_first_of(L" \"", at);
        std::wstring name = commandLine.substr(at + 5, end == std::wstring::npos ? end : end - at - 5);
        DWORD length = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
        record += L"env:" + name + L"=" + (length ? Variable(name) : L"(unset)") + L"\r\n";
    }
    Append(record);

    HANDLE output = startup.hStdOutput;
    if ((startup.dwFlags & STARTF_USESTDHANDLES) && output && output != INVALID_HANDLE_VALUE) {
        int size = WideCharToMultiByte(CP_ACP, 0, commandLine.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string text(size > 0 ? size - 1 : 0, '\0');
        if (size > 1)
            WideCharToMultiByte(CP_ACP, 0, commandLine.c_str(), -1, &text[0], size, nullptr, nullptr);
        text += "\r\n";
        DWORD written = 0;
        WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }

    std::wstring wait = Variable(L"QUARROW_FAKE_INSTALLER_WAIT_MS");
    if (!wait.empty())
        Sleep(wcstoul(wait.c_str(), nullptr, 10));
    Append(L"exited\r\n");
    return 0;
}
