// ANSI code page conversions; see ansi_text.h.
#include "ansi_text.h"

#include <windows.h>

// Two passes of WideCharToMultiByte. The first, with a null buffer and size 0, only measures. The
// second fills a string of exactly that many bytes. The length is passed explicitly, so no
// terminator is counted and the result has no trailing NUL.
std::string WideToAnsi(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr,
                        nullptr);
    return out;
}

std::wstring AnsiToWide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    // Same measure-then-fill as WideToAnsi, counting UTF-16 units. A zero or negative measure
    // again gives an empty result.
    int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    return out;
}
