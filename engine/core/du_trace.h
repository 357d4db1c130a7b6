// The engine's debug trace: numbered lines for a debugger, nothing else reads them.
#pragma once

#include "directui.h"

#include <windows.h>

// DuTrace itself is declared in the public header (directui.h); the counter starts at 0.

// Tests only: receives every finished line as well; null stops it. Production never sets it.
using DuTraceSink = void (*)(LPCWSTR line);
void DuTraceSetTestSink(DuTraceSink sink);
