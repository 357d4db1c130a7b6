// Entry point of the update client: a GUI program that reads no command line.
#include "update_app.h"

#include <windows.h>

namespace {

CUpdateApp theApp;

// LOAD_LIBRARY_SEARCH_SYSTEM32, for headers that predate it.
constexpr DWORD kSearchSystem32 = 0x00000800;

// Libraries the program or the system load by name come from the system folder only, never from
// the program's or the current folder (a planted copy there). SetDefaultDllDirectories exists
// from Windows 8 and on Windows 7 with update KB2533623; older systems go without.
void RestrictLibrarySearch()
{
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        kernel ? reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")) : nullptr);
    if (setDefault)
        setDefault(kSearchSystem32);
    SetDllDirectoryW(L"");  // drops the current folder from the older search order as well
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    RestrictLibrarySearch();
    return theApp.RunApplication(instance);
}
