// Conversion between the program's UTF-16 text and the narrow text that file functions, INI
// parsing, URLs, JSON and ZIP member names need. Narrow text is always in the system's ANSI code
// page, never UTF-8.
#pragma once

#include <string>

std::string WideToAnsi(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);
