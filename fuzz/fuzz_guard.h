// The guard of a fuzzing run: it keeps the case being run, and when the process meets a fatal
// exception, an abort, an uncaught C++ exception or a case that outlives its time limit, it saves
// that case's input under the findings folder and ends the process with a status of its own.
// It also samples the process's private bytes and handle, GDI and USER object counts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Exit statuses of the driver.
enum FuzzStatus : int {
    kFuzzClean = 0,
    kFuzzUsage = 1,
    kFuzzCrash = 2,
    kFuzzHang = 3,
    kFuzzLeak = 4,
    kFuzzReplayFailed = 5,
    kFuzzInvariant = 6,
};

// Installs the handlers and starts the watchdog; findings go to <findingsFolder>\<target>\.
void GuardInstall(const std::wstring& findingsFolder, DWORD caseLimitMs);
// The case about to run: the input must stay alive until GuardEndCase. A replayed case is not
// saved again.
void GuardBeginCase(const char* target, const std::string* input, bool replayed);
void GuardEndCase();
// Saves the running case's input as <kind>-<hash> without ending the run.
void GuardSaveCase(const char* kind);
// A text describing what the running case is doing (kept by the caller, updated in place), printed
// with a finding.
void GuardSetNote(const char* note);
// Saves the running case's input as <kind>-<hash> and ends the process with that status.
[[noreturn]] void GuardFail(const char* kind, FuzzStatus status);
// Stops the watchdog (the handlers stay).
void GuardStop();

struct ResourceSample {
    uint64_t privateBytes = 0;
    DWORD handles = 0;
    DWORD gdiObjects = 0;
    DWORD userObjects = 0;
};
// GDI and USER counts are 0 where the system does not keep them (Wine).
ResourceSample SampleResources();
