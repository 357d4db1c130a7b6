// The test executable's own folder.
#include "own_folder.h"

#include <windows.h>

#include <vector>

std::wstring OwnFolder()
{
    // Test folders may lie deeper than MAX_PATH (long build paths); grow until the name fits.
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        if (length < path.size()) {
            std::wstring text(path.data(), length);
            return text.substr(0, text.find_last_of(L"\\/"));
        }
        path.resize(path.size() * 2);
    }
}
