// The multi-line edit benchmark's window drawn with bare GDI, and its full repaint compared with it.
#pragma once

class duWindowHost;

// Reads the window's picture (styles, scroll bar thumbs, each edit's lines in view as one
// ExtTextOutW of their visible characters), then times its full repaint against the same picture
// drawn with bare GDI and prints the ratios with their targets.
void PrintEditWindowAgainstBare(duWindowHost* host, const char* window, int repaints);
