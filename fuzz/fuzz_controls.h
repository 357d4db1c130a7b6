// What the controls target's files share: the case (a window of the control gallery, a seed and a
// step count, kept as one line of text so that a finding replays exactly), the per-class tables of
// public methods and content fills, and the check of the controls' own invariants.
#pragma once

#include "fuzz_random.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class duPlugin;
class duWindowHost;

struct ControlCase {
    std::string window;
    uint64_t seed = 0;
    long steps = 0;
};

// "window=NAME seed=N steps=N"; false when a field is missing or malformed.
bool ParseControlCase(const std::string& text, ControlCase& out);
std::string FormatControlCase(const ControlCase& c);

// Restricts generated cases to one window (the --window option); empty: every window in turn.
void SetControlWindowFilter(const std::string& window);
// Steps of each generated case (the --steps option; 1000 by default).
void SetControlCaseSteps(long steps);

// Every live control of a window, depth first from its root.
std::vector<duPlugin*> ListControls(duWindowHost* host);

// Calls one public method of the control's class (chosen by `random`) with arguments drawn from
// limits, negatives, nulls and indexes around the control's own content. False when the class has
// no method in the table. `note` receives a short description of the call.
bool CallRandomMethod(duPlugin* control, FuzzRandom& random, std::string& note);
// Gives list-like controls some content (items, rows, columns, bands, text) before the steps.
void FillControl(duPlugin* control, FuzzRandom& random);

// The invariants every step must keep; an empty string when all hold, else the first broken one.
std::string CheckInvariants(duWindowHost* host);

// Odd values shared by the tables.
extern const int kOddInts[];
extern const size_t kOddIntCount;
int OddInt(FuzzRandom& random);
// An index near a count: -2 .. count + 1, or an odd value now and then.
int IndexNear(int count, FuzzRandom& random);
// Texts: null, empty, short, long, line breaks, CJK, lone surrogates.
const wchar_t* OddText(FuzzRandom& random);
// Resource and control names: null, empty, unknown, overlong, and names the gallery defines.
const wchar_t* OddName(FuzzRandom& random);
