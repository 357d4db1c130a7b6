// accessible-reader HWND: reads a window's accessible tree from another process, as a screen
// reader does, and prints one line per object in UTF-8 (accessible_reader.h). Exit status 0 when
// the window answered, 1 when it did not, 2 for a bad command line.
#include "accessible_reader.h"

#include "com_ptr.h"

#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const std::wstring& text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    HWND hwnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::strtoll(argv[1], nullptr, 10)));
    ::CoInitialize(nullptr);
    int status = 1;
    {
        ComPtr<IAccessible> client;
        if (SUCCEEDED(::AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                   reinterpret_cast<void**>(client.put()))) &&
            client) {
            for (const std::wstring& line : ReadAccessibleTree(client.get()))
                std::printf("%s\n", Utf8(line).c_str());
            status = 0;
        }
    }
    std::fflush(stdout);
    ::CoUninitialize();
    return status;
}
