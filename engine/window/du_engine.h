// Engine start and stop: the process-wide tables and GDI+. The application calls InitDirectUI
// once before loading any skin and UninitDirectUI once after releasing the last one, both on the
// user-interface thread.
#pragma once

#include "directui.h"

#include <windows.h>

// InitDirectUI and UninitDirectUI are declared in the public header (directui.h).

// The executable's module handle kept by InitDirectUI (null before it).
HINSTANCE duGetModuleInstance();
// Loads the common controls and registers their classes, once per process.
void duLoadCommonControls();
