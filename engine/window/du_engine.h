// Engine start and stop: the process-wide tables and GDI+. The application calls InitDirectUI
// once before loading any skin and UninitDirectUI once after releasing the last one, both on the
// user-interface thread.
#pragma once

#include <windows.h>

// Remembers the executable's module handle, fills the type-information cache from the module's
// own type library (none is fine), initialises the common controls, creates the live-control
// registry and starts GDI+. A second call before UninitDirectUI does nothing.
void InitDirectUI();

// Empties and destroys the control registry, releases the cached type information and member
// tables, and shuts GDI+ down. Each step is skipped when its part does not exist.
void UninitDirectUI();

// The executable's module handle kept by InitDirectUI (null before it).
HINSTANCE duGetModuleInstance();
