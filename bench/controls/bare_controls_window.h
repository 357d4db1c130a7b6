// The control benchmarks' windows drawn with bare GDI, and their full repaint compared with it.
#pragma once

class duPlugin;
class duWindowHost;
struct BareScene;

// What a control draws beside its style: a list box's rows in view, a header's columns, a scroll
// bar's thumb (the part the other scene builders share).
void AddControlsWindowParts(BareScene& scene, duPlugin* plugin);

// Reads the window's picture (styles, list rows in view, scroll bar thumbs), then times its full
// repaint against the same picture drawn with bare GDI and prints the ratios with their targets.
void PrintControlsWindowAgainstBare(duWindowHost* host, const char* window, int repaints);
