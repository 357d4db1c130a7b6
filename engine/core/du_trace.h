// The engine's debug trace: numbered lines for a debugger, nothing else reads them.
#pragma once

#include <windows.h>

// Formats the message (cut to 511 characters) and writes "[counter]message" with
// OutputDebugStringW; the process-wide counter starts at 0 and counts every line.
// Formats use %ls for wide strings, which means the same with every C runtime.
void DuTrace(LPCWSTR format, ...);

// Tests only: receives every finished line as well; null stops it. Production never sets it.
using DuTraceSink = void (*)(LPCWSTR line);
void DuTraceSetTestSink(DuTraceSink sink);
