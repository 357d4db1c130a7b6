// A program of the build started from the test's own folder, as its users start it, with its
// standard output and standard error on one pipe that the test reads line by line. Every wait has
// a limit; what a wait missed is kept for the test's failure message.
#pragma once

#include "own_folder.h"
#include "scoped_handle.h"

#include <windows.h>

#include <string>
#include <vector>

class Program {
public:
    static constexpr int kNotEnded = 1234;        // Finish's exit code for a program it had to end
    static constexpr DWORD kFinishLimitMs = 60000;

    // `arguments` is the command line after the program's name, quoted as needed.
    explicit Program(const std::wstring& arguments, const wchar_t* name = L"quarrow-check.exe");
    // A program still running is terminated.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return static_cast<bool>(process_); }

    // The next line of output without its line end; false at the end of the program's output or
    // when no whole line arrived within `timeoutMs`.
    bool ReadLine(std::string& line, DWORD timeoutMs);
    // All remaining lines and the exit code. A program that has not ended within `limitMs` is
    // terminated and kNotEnded returned.
    int Finish(std::vector<std::string>& lines, DWORD limitMs = kFinishLimitMs);
    // What the latest wait that timed out was waiting for; empty when none did.
    const std::string& missed() const { return missed_; }

private:
    bool TakeLine(std::string& line);
    bool Exited() const;

    std::string name_;
    ScopedHandle output_;
    ScopedHandle process_;
    std::string pending_;
    std::string missed_;
};
