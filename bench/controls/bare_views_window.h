// The data views benchmark's window (a tree and a report view) drawn with bare GDI, and its full
// repaint compared with it.
#pragma once

class duWindowHost;

// Reads the window's picture (styles, scroll bar thumbs, the tree's rows in view with their
// buttons and texts, the report view's header and the cells of its rows in view), then times its
// full repaint against the same picture drawn with bare GDI and prints the ratios with their targets.
void PrintViewsWindowAgainstBare(duWindowHost* host, const char* window, int repaints);
