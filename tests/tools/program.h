// A program of the build started from the test's own folder, as its users start it, with its
// standard output and standard error on one pipe that the test reads line by line.
#pragma once

#include "scoped_handle.h"

#include <windows.h>

#include <string>
#include <vector>

// The folder of the running test executable (programs are copied beside it).
std::wstring OwnFolder();

class Program {
public:
    // `arguments` is the command line after the program's name, quoted as needed.
    explicit Program(const std::wstring& arguments, const wchar_t* name = L"quarrow-check.exe");
    // A program still running is terminated.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return static_cast<bool>(process_); }

    // The next line of output without its line end; false at the end of the output or, with a
    // timeout, when no whole line arrived in time.
    bool ReadLine(std::string& line, DWORD timeoutMs = INFINITE);
    // All remaining lines and the exit code (1234 when the program does not end in 30 s).
    int Finish(std::vector<std::string>& lines);

private:
    bool TakeLine(std::string& line);

    ScopedHandle output_;
    ScopedHandle process_;
    std::string pending_;
};
