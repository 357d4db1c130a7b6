// skinview's lines on standard output and standard error: wide text on a console, UTF-8 text on
// a pipe or file (the form the Wine wrapper and the tests read), one flushed write per line.
#pragma once

#include <string>

void PrintLine(const std::wstring& line);
// "skinview: " + message on standard error.
void PrintError(const std::wstring& message);
// "skinview: warning: " + message on standard error.
void PrintWarning(const std::wstring& message);
