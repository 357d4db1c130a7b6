// The rule by which a scroll view or scroll container shows its two named bars and sets their
// ranges from the size of its content.
#pragma once

#include <windows.h>

class duPlugin;
class duScroll;

struct duScrollBarPair {
    duScroll* vert = nullptr;
    duScroll* horz = nullptr;

    explicit operator bool() const { return vert && horz; }
};

// Shows or hides both bars for a control of width x height over content of viewWidth x
// viewHeight, sets maxpos, page and the clamped pos of each shown bar and re-lays it out; a hidden
// bar gets pos 0. Returns 0 (nothing done) when either bar is missing.
int duUpdateScrollBarPair(const duScrollBarPair& bars, int width, int height, int viewWidth, int viewHeight);
// True when the rule would show and hide the two (live) bars as they are now shown and hidden.
bool duSameScrollBarPair(const duScrollBarPair& bars, int width, int height, int viewWidth, int viewHeight);
// The ranges and clamped positions of the shown bars for new content, their pages and places as
// they are (the rule's result when duSameScrollBarPair holds and the control kept its size).
void duUpdateScrollBarRanges(const duScrollBarPair& bars, int viewWidth, int viewHeight);
// The width of a vertical bar (or the height of a horizontal one) as it currently stands.
int duBarThickness(duScroll* bar);
// The part of the control's local rectangle left to the content beside its shown bars.
RECT duViewArea(duPlugin* owner, const duScrollBarPair& bars);
// Writes the owner side's error trace for a scroll code outside 0-7; true when the code is valid.
bool duCheckScrollCode(int code, int position, bool trace);
// Applies the owner's scroll notification to its offset along one axis: a bad code is refused
// (traced for the vertical axis), code 0 resets the offset without a repaint. True when the offset
// moved, so the owner repaints (duRepaintScrolledOwner).
bool duTakeScrollPosition(int code, int position, bool vert, int* offset);
// The owner's repaint after its offset moved; the bar, which the repaint covers, skips its own.
void duRepaintScrolledOwner(duPlugin* owner, duScroll* bar);
