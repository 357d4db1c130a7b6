// Reading what the fake installer recorded: each run appends its command line, working folder,
// show mode, desktop, job membership and asked-for variables in one write, and a line "exited" when
// it ends, to the UTF-16LE file named like the program with ".record.txt" for its extension.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// One run: "command-line", "working-folder", "show-window", "desktop", "in-job", "env:NAME", and
// "exited" ("yes") once the run has ended.
using InstallerRun = std::map<std::wstring, std::wstring>;

// setup.exe -> setup.record.txt beside it.
std::wstring InstallerRecordPath(const std::wstring& program);
// Every run recorded so far; empty when there is no record. Paths past MAX_PATH are read too.
std::vector<InstallerRun> ReadInstallerRuns(const std::wstring& recordPath);
// Number of recorded runs that have ended.
size_t EndedRuns(const std::vector<InstallerRun>& runs);
// Waits without pumping messages (for threads that own no windows) until `count` runs have ended
// or timeoutMs has passed; the runs recorded by then.
std::vector<InstallerRun> WaitForEndedRuns(const std::wstring& recordPath, size_t count, DWORD timeoutMs = 20000);
