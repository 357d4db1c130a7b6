// Scrolling by moving pixels: the content shown in a part of a control moves inside the window's
// back buffer and only the strip that the move uncovers is painted, the way ScrollWindowEx moves a
// window's pixels. Used by the views with rows; whatever would make the moved pixels wrong (a
// window without a kept back buffer, a control of another branch painted over the part, something
// under the content that changes along the scroll, a focus cue) falls back to a repaint. The
// picture of what lies under the content, painted for the verdict, is kept: an uncovered strip
// takes its pixels from it and only the content is painted over them.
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
// the verdict taken again; so is a change of the control's own look under its content.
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
    uint64_t underLook = 0;  // the control's look under the content when `under` was painted
    // The write of a paint in which the buffer was seen to hold `under` again: that paint's own
    // write leaves the verdict standing (see duConfirmPictureUnder).
    uint64_t confirmedWrite = 0;

    void Forget() { bits = nullptr; }
};

// How a scrolling control paints, in its own coordinates.
struct duScrollPaint {
    // The part of its paint that lies under the content and does not scroll (its style): the
    // controls under it and this paint must look the same all along the scroll axis within the
    // area, and only the control's own descendants (its rows) may paint over it.
    std::function<void(HDC)> under;
    // Its paint of the content that moves (the rows it draws itself; nothing when its rows are
    // child controls): with it, an uncovered strip is the kept picture under the content with this
    // and the descendants painted over it. Without it the strip is repainted.
    std::function<void(HDC)> content;
    // Changes whenever `under` may paint otherwise (the control's style, state, alpha).
    uint64_t underLook = 0;
};

// Scrolls the content shown in `area` (window client coordinates, within the control's visible
// rectangle) up by dy pixels (down for a negative dy) and repaints the uncovered strip and the
// `extras` (a part of another control in window client coordinates: the bar's thumb, which moved
// too), all shown in one update. When moving would be wrong the area and the extras are
// repainted whole. 1 when anything was painted.
int duScrollPixels(duPlugin* plugin, const RECT& area, int dy, const duScrollPaint& paint,
                   const std::vector<std::pair<duPlugin*, RECT>>& extras, duScrollPixelsCache* cache);

// From the paint of a control whose content is painted by its descendants only, right after it
// painted what lies under that content, with the paint's DC: when the window's back buffer then
// holds the kept picture over the whole area (window client coordinates), the verdict stands
// through the paint under way, whose write would otherwise have it taken again at the next scroll.
// A full repaint of an unchanged window then costs the next scroll no new picture.
void duConfirmPictureUnder(duPlugin* plugin, HDC dc, const RECT& area, uint64_t underLook, duScrollPixelsCache* cache);
