// Installer launch: the administrator and User Account Control tests, RunInstaller (the shell's
// "runas" for a standard user under active UAC, else a direct start), the process starter with
// its options, the update job's verified launch and the install-at-next-start record (ClientAPI
// slots 4 and 5, in launcher.cpp).
#pragma once

#include <windows.h>

#include <string>

struct LaunchOptions {
    bool wait = false;            // wait without time limit until the process ends
    bool hidden = false;          // main window hidden instead of shown normally
    bool inheritHandles = false;  // inheritable handles pass to the process
    HANDLE userToken = nullptr;   // start as that user, with the token's own environment
    bool emptyDesktop = false;    // an empty desktop name instead of the caller's desktop
    HANDLE job = nullptr;         // started suspended, put into the job, then resumed
    HANDLE standardInput = nullptr;  // when any of the three is set, all three are handed over
    HANDLE standardOutput = nullptr;
    HANDLE standardError = nullptr;
    bool breakAway = false;  // allowed to break away from the caller's job
    std::wstring workingFolder;  // empty: the caller's
};

// The whole command line, no separate application name.
bool StartProcess(const std::wstring& commandLine, const LaunchOptions& options);

// The shell's administrator test (SHELL32 ordinal 680); false when it is missing.
bool IsUserAdministrator();
// The same test through ordinal 680 of the named module; false when the module or the ordinal is
// missing.
bool IsUserAdministratorThrough(const wchar_t* shellModule);
// Vista or later, and EnableLUA (64-bit registry view) readable and not zero.
bool IsUacActive();

// The two tests that decide between a direct start and the shell's elevation request. The
// program uses the system's; tests put in their own to drive both paths.
struct ElevationProbe {
    bool (*isAdministrator)();
    bool (*isUacActive)();
};
// Returns the probe in use before.
ElevationProbe SetElevationProbe(const ElevationProbe& probe);
// A standard user under active User Account Control.
bool NeedsElevation();

// What installs a package: an .exe runs itself with the arguments; an .msi is a database that
// Windows Installer installs ("msiexec.exe /i \"path\""), where the silent "/s" becomes "/qn".
struct InstallerCommand {
    std::wstring program;
    std::wstring arguments;
};
InstallerCommand InstallerCommandFor(const std::wstring& package, const std::wstring& arguments);

// Whether RunInstaller goes through the shell's "runas": a standard user under active UAC, except
// for an interactive Windows Installer package, which Windows Installer elevates itself.
bool StartsThroughShell(const std::wstring& package, const std::wstring& arguments);

// The package's command as "\"program\" arguments" in a 260-unit command line (fails when it does
// not fit), or the shell's "runas" with the arguments as parameters; fails for a missing package.
// The package's own folder is the working folder. An interactive .msi is never elevated here:
// Windows Installer asks itself, showing the package's signature; only the silent one ("/qn") is
// started through "runas". Never waits for the installer. The caller holds the verified package.
bool RunInstaller(const std::wstring& path, const std::wstring& arguments);

// Called after a package was verified and before it is started, with the package held; tests use
// it to act in between. Returns the hook in use before (null: none).
using AfterVerificationHook = void (*)(const std::wstring& packagePath);
AfterVerificationHook SetAfterVerificationHook(AfterVerificationHook hook);

// The install-at-next-start record: Temp folder + "\_update", UTF-16LE, section update, keys
// path, version and sha256; empty when there is no data folder.
std::wstring SavedUpdateFilePath();
