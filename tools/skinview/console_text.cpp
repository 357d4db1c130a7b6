// Console and pipe output of skinview.
#include "console_text.h"

#include "skin/skin_xml.h"

#include <windows.h>

namespace {

// Adds a newline and writes the line to the standard handle `which`. A missing or invalid handle
// drops the line without reporting anything.
void WriteLine(DWORD which, const std::wstring& line)
{
    HANDLE handle = ::GetStdHandle(which);
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return;
    const std::wstring text = line + L"\n";
    DWORD mode = 0;
    DWORD written = 0;
    // GetConsoleMode succeeds only on a console handle, so a console gets the wide text as it is,
    // while a pipe or file gets UTF-8 bytes.
    if (::GetConsoleMode(handle, &mode)) {
        ::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::string bytes = WideToUtf8(text);
    ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void PrintLine(const std::wstring& line)
{
    WriteLine(STD_OUTPUT_HANDLE, line);
}

void PrintError(const std::wstring& message)
{
    WriteLine(STD_ERROR_HANDLE, L"skinview: " + message);
}

void PrintWarning(const std::wstring& message)
{
    WriteLine(STD_ERROR_HANDLE, L"skinview: warning: " + message);
}
