// What the control benchmarks share: skin text in the engine's encoding, a shown host window,
// message pumping and microsecond timing with medians.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// ASCII skin text as the UTF-16LE file (with its mark) the engine reads.
std::string Utf16File(const std::string& text);
// A shown, unactivated pop-up window of a class of its own, ready for AttachSkinWindow.
HWND CreateHost();
// Handles whatever is posted, without waiting.
void Pump();
// The performance counter in microseconds.
double Now();
// Microseconds per call over `calls` calls, GDI's batch flushed.
double Microseconds(int calls, const std::function<void()>& call);
double Median(std::vector<double> values);
