// Scrolling by moving pixels: the content shown in a part of a control moves inside the window's
// back buffer and only the strip that the move uncovers is painted, the way ScrollWindowEx moves a
// window's pixels. Used by the views with rows; whatever would make the moved pixels wrong (a
// window without a kept back buffer, a control of another branch painted over the part, something
// under the content that changes along the scroll, a focus cue) falls back to a repaint.
#pragma once

#include "paint/du_surface.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class duPlugin;

// What a control keeps between its scrolls: the verdict on its part, and where and after which
// write into the back buffer the last move left the part, so that a paint of it since by anything
// but the control and its rows (which may have changed what lies under the content) is noticed and
// the verdict taken again.
struct duScrollPixelsCache {
    RECT area = {};
    const uint32_t* bits = nullptr;
    int bufferWidth = 0;
    int bufferHeight = 0;
    uint64_t serial = 0;  // the host's write serial after the last move or verdict
    bool movable = false;
    RECT band = {};    // the rows of the area whose pixels move
    int refusals = 0;  // scrolls left before a refused move is asked again
    duSurface under;   // what lies under the content, painted for the verdict

    void Forget() { bits = nullptr; }
};

// Scrolls the content shown in `area` (window client coordinates, within the control's visible
// rectangle) up by dy pixels (down for a negative dy) and repaints the uncovered strip and the
// `extras` (a part of another control in window client coordinates: the bar's thumb, which moved
// too), all shown in one update. `paintUnder` paints, in the
// control's own coordinates, the part of its paint that lies under the content and does not scroll
// (its style); the controls under it and that paint must look the same all along the scroll axis
// within the area, and only the control's own descendants (its rows) may paint over it. When
// moving would be wrong the area and the extras are repainted whole. 1 when anything was painted.
int duScrollPixels(duPlugin* plugin, const RECT& area, int dy, const std::function<void(HDC)>& paintUnder,
                   const std::vector<std::pair<duPlugin*, RECT>>& extras, duScrollPixelsCache* cache);
