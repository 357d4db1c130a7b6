// The control benchmarks' windows drawn with bare GDI, and their full repaint compared with it.
#pragma once

class duWindowHost;

// Reads the window's picture (styles, list rows in view, scroll bar thumbs), then times its full
// repaint against the same picture drawn with bare GDI and prints the ratios with their targets.
void PrintControlsWindowAgainstBare(duWindowHost* host, const char* window, int repaints);
