// Installer launch and the install-at-next-start pair; see launcher.h.
#include "launcher.h"

#include "client_api.h"
#include "client_config.h"
#include "data_folders.h"
#include "package_folder.h"
#include "package_verify.h"
#include "scoped_handle.h"
#include "update_check.h"

#include <shellapi.h>
#include <shlobj.h>
#include <userenv.h>
#include <versionhelpers.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

constexpr size_t kCommandLineUnits = 260;
constexpr int kIsUserAnAdminOrdinal = 680;
const wchar_t kPolicyKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
// "启动更新进程失败": the updater process could not be started.
const wchar_t kStartFailedTrace[] = L"\u542F\u52A8\u66F4\u65B0\u8FDB\u7A0B\u5931\u8D25";

using ScopedEnvironmentBlock =
    UniqueAny<void*, NullTraits<void*, decltype(&::DestroyEnvironmentBlock), &::DestroyEnvironmentBlock>>;

// A record's path may be as long as the system allows; the old fixed field cut it at MAX_PATH.
constexpr DWORD kRecordValueUnits = 32768;

ElevationProbe g_probe = {&IsUserAdministrator, &IsUacActive};
AfterVerificationHook g_afterVerification = nullptr;

// Returns only once the process exists (or failed), so a held package stays held until then.
bool ShellRunAs(const std::wstring& path, const std::wstring& parameters, const std::wstring& folder)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"runas";
    info.lpFile = path.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

std::wstring FolderOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Only a silent Windows Installer package is elevated by the client; an interactive one lets
// Windows Installer ask, which shows the package's own signature instead of msiexec's.
bool ElevatesItself(const std::wstring& package, const std::wstring& arguments)
{
    return HasExtension(package, L".msi") && arguments != L"/s";
}

// The recorded package's start: as RunInstaller, without its 260-unit limit on the command line.
bool StartSavedPackage(const std::wstring& path, const std::wstring& arguments)
{
    InstallerCommand command = InstallerCommandFor(path, arguments);
    const std::wstring folder = FolderOf(path);
    if (StartsThroughShell(path, arguments))
        return ShellRunAs(command.program, command.arguments, folder);
    LaunchOptions options;
    options.workingFolder = folder;
    std::wstring tail = command.arguments.empty() ? std::wstring() : L" " + command.arguments;
    return StartProcess(L"\"" + command.program + L"\"" + tail, options);
}

std::wstring ReadRecordValue(const std::wstring& record, const wchar_t* key)
{
    std::vector<wchar_t> value(kRecordValueUnits);
    DWORD length = GetPrivateProfileStringW(L"update", key, L"", value.data(), kRecordValueUnits, record.c_str());
    if (length >= kRecordValueUnits - 1)
        return std::wstring();  // cut: not the path that was recorded
    return std::wstring(value.data(), length);
}

using PackageStarter = bool (*)(const std::wstring& path, const std::wstring& arguments);

// Opens the package once, verifies it through that handle and starts it while still held.
// A refused package is deleted with its folder; one that only failed to start is kept.
bool StartVerifiedPackage(const std::wstring& path, const std::wstring& sha256, const std::wstring& arguments,
                          PackageStarter start)
{
    {
        HeldPackage package(path);
        if (VerifyHeldPackage(package, sha256).Accepted()) {
            if (g_afterVerification)
                g_afterVerification(path);
            // Whatever the path names now is not what was verified: start nothing, delete nothing.
            return package.StillAtItsPath() && start(path, arguments);
        }
    }
    RemovePackage(path);
    return false;
}

// The profile functions create a missing file in the ANSI code page, which turns every character
// outside it into "?"; a file that starts with the UTF-16LE mark is read and kept as UTF-16. So the
// record is written whole, as UTF-16LE, and read back through the profile functions.
bool WriteUnicodeProfile(const std::wstring& path, const wchar_t* section,
                         std::initializer_list<std::pair<const wchar_t*, std::wstring>> entries)
{
    std::wstring text = L"\xFEFF[" + std::wstring(section) + L"]\r\n";
    for (const auto& entry : entries) {
        std::wstring value = entry.second;
        for (wchar_t& c : value)
            if (c == L'\r' || c == L'\n')
                c = L' ';  // one line per key
        text += std::wstring(entry.first) + L"=" + value + L"\r\n";
    }
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    return file && WriteFile(file.get(), text.data(), bytes, &written, nullptr) && written == bytes;
}

bool FileExistsAt(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool StartProcess(const std::wstring& commandLine, const LaunchOptions& options)
{
    std::vector<wchar_t> command(commandLine.begin(), commandLine.end());
    command.push_back(L'\0');  // CreateProcess may write into its command line

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = options.hidden ? SW_HIDE : SW_SHOW;
    wchar_t emptyDesktop[1] = {L'\0'};
    if (options.emptyDesktop)
        startup.lpDesktop = emptyDesktop;
    if (options.standardInput || options.standardOutput || options.standardError) {
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = options.standardInput;
        startup.hStdOutput = options.standardOutput;
        startup.hStdError = options.standardError;
    }

    DWORD flags = 0;
    if (options.job)
        flags |= CREATE_SUSPENDED | CREATE_BREAKAWAY_FROM_JOB;
    if (options.breakAway)
        flags |= CREATE_BREAKAWAY_FROM_JOB;

    PROCESS_INFORMATION created = {};
    const wchar_t* folder = options.workingFolder.empty() ? nullptr : options.workingFolder.c_str();
    BOOL ok;
    if (options.userToken) {
        ScopedEnvironmentBlock environment;
        if (!CreateEnvironmentBlock(environment.put(), options.userToken, FALSE))
            return false;
        ok = CreateProcessAsUserW(options.userToken, nullptr, command.data(), nullptr, nullptr,
                                  options.inheritHandles, flags | CREATE_UNICODE_ENVIRONMENT, environment.get(),
                                  folder, &startup, &created);
    } else {
        ok = CreateProcessW(nullptr, command.data(), nullptr, nullptr, options.inheritHandles, flags, nullptr,
                            folder, &startup, &created);
    }
    if (!ok)
        return false;
    ScopedHandle process(created.hProcess);
    ScopedHandle thread(created.hThread);

    if (options.job) {
        if (!AssignProcessToJobObject(options.job, process.get())) {
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), 60 * 1000);
            return false;
        }
        ResumeThread(thread.get());
    }
    if (options.wait)
        WaitForSingleObject(process.get(), INFINITE);
    return true;
}

bool IsUserAdministrator()
{
    return IsUserAdministratorThrough(L"shell32.dll");
}

bool IsUserAdministratorThrough(const wchar_t* shellModule)
{
    ScopedModule shell(LoadLibraryW(shellModule));
    if (!shell)
        return false;
    auto isUserAnAdmin = reinterpret_cast<decltype(&::IsUserAnAdmin)>(
        reinterpret_cast<void*>(GetProcAddress(shell.get(), MAKEINTRESOURCEA(kIsUserAnAdminOrdinal))));
    return isUserAnAdmin && isUserAnAdmin();
}

bool IsUacActive()
{
    if (!IsWindowsVistaOrGreater())
        return false;
    ScopedRegKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, KEY_READ | KEY_WOW64_64KEY, key.put()) != ERROR_SUCCESS)
        return false;
    DWORD value = 0;
    DWORD bytes = sizeof(value);
    if (RegQueryValueExW(key.get(), L"EnableLUA", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &bytes) !=
        ERROR_SUCCESS)
        return false;
    return value != 0;
}

ElevationProbe SetElevationProbe(const ElevationProbe& probe)
{
    ElevationProbe previous = g_probe;
    g_probe = probe;
    return previous;
}

bool NeedsElevation()
{
    return !g_probe.isAdministrator() && g_probe.isUacActive();
}

InstallerCommand InstallerCommandFor(const std::wstring& package, const std::wstring& arguments)
{
    if (!HasExtension(package, L".msi"))
        return {package, arguments};
    wchar_t system[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // Never a msiexec.exe from the current folder: the system's, or the search path's at worst.
    std::wstring program = length && length < MAX_PATH ? std::wstring(system, length) + L"\\msiexec.exe"
                                                        : std::wstring(L"msiexec.exe");
    std::wstring options = L"/i \"" + package + L"\"";
    if (arguments == L"/s")
        options += L" /qn";
    else if (!arguments.empty())
        options += L" " + arguments;
    return {program, options};
}

bool StartsThroughShell(const std::wstring& package, const std::wstring& arguments)
{
    return NeedsElevation() && !ElevatesItself(package, arguments);
}

bool RunInstaller(const std::wstring& path, const std::wstring& arguments)
{
    if (!FileExistsAt(path))
        return false;  // Windows Installer would start and only then fail on a missing database
    InstallerCommand command = InstallerCommandFor(path, arguments);
    const std::wstring folder = FolderOf(path);
    if (StartsThroughShell(path, arguments))
        return ShellRunAs(command.program, command.arguments, folder);
    // Quotes, blank and terminator must fit beside the program and the arguments.
    if (command.program.size() + command.arguments.size() + 4 > kCommandLineUnits)
        return false;
    wchar_t commandLine[kCommandLineUnits] = {};
    std::wstring text = L"\"" + command.program + L"\" " + command.arguments;
    text.copy(commandLine, text.size());
    LaunchOptions options;
    options.workingFolder = folder;
    return StartProcess(commandLine, options);
}

AfterVerificationHook SetAfterVerificationHook(AfterVerificationHook hook)
{
    AfterVerificationHook previous = g_afterVerification;
    g_afterVerification = hook;
    return previous;
}

std::wstring SavedUpdateFilePath()
{
    std::wstring temp = GetTempFolder();
    return temp.empty() ? std::wstring() : temp + L"\\_update";
}

bool UpdateJob::Launch() const
{
    return StartVerifiedPackage(packagePath, sha256, updateType == 2 ? L"/s" : L"", &RunInstaller);
}

int ClientAPI::SaveUpdateInfo(const std::wstring& packagePath, const std::wstring& version,
                              const std::wstring& sha256)
{
    std::wstring record = SavedUpdateFilePath();
    if (record.empty() || !IsSha256Text(sha256))
        return 1;  // no data folder: never a record at the root of the drive; no digest: no order
    return WriteUnicodeProfile(record, L"update", {{L"path", packagePath}, {L"version", version}, {L"sha256", sha256}})
               ? 0
               : 1;
}

int ClientAPI::InstallSavedUpdate(const wchar_t* packagePath)
{
    // The record is an order to start a file, and any process of the user can write it: it is
    // honoured only for a newer version, a package inside the Update folder and the recorded
    // bytes, checked through the handle held until the start.
    std::wstring record = SavedUpdateFilePath();
    std::wstring package, sha256;
    if (!record.empty() && FileExistsAt(record)) {
        std::wstring version = ReadRecordValue(record, L"version");
        sha256 = ReadRecordValue(record, L"sha256");
        package = packagePath ? std::wstring(packagePath) : ReadRecordValue(record, L"path");
        if (CompareVersions(version, ClientConfig::Get().clientVersion) <= 0 || !IsSha256Text(sha256) ||
            !IsInsideFolder(package, GetUpdateFolder()))
            package.clear();
    }
    if (!record.empty())
        DeleteFileW(record.c_str());

    if (!package.empty() && FileExistsAt(package) &&
        StartVerifiedPackage(package, sha256, std::wstring(), &StartSavedPackage))
        ExitProcess(0);
    OutputDebugStringW(kStartFailedTrace);
    return 1;
}
