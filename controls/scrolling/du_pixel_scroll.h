// A view's scroll by moving its pixels (window/du_scroll_pixels.h) for the controls whose rows move
// with their vertical offset: the part of the control that scrolls, what the control paints under
// its rows, and whether the window's buffer still shows what the control shows now.
#pragma once

#include "window/du_scroll_pixels.h"

#include <windows.h>

#include <functional>

class duPlugin;
class duScroll;

class duPixelScroll {
public:
    // The control-local part whose content moves with the vertical offset, the control's own
    // paint under that content (its style) and, when it can paint it apart, its own paint of the
    // content (the rows it draws itself; a no-op when its rows are child controls), so that an
    // uncovered strip is painted over the kept picture of what lies under it. A control that never
    // enables it repaints whole.
    void Enable(std::function<RECT()> area, std::function<void(HDC)> under, std::function<void(HDC)> content = nullptr);
    // Something the control shows changed without a repaint: the next scroll repaints it whole.
    void Changed() { ++version_; }
    // From DrawObject, before painting: a paint over the whole scrolling part brings the buffer
    // up to date with the control.
    void NotePaint(duPlugin* plugin, HDC dc);
    // From DrawObject of a control whose rows are child controls, right after its own paint: a
    // window repainted without a change under the rows keeps the next scroll's verdict.
    void NoteUnderPainted(duPlugin* plugin, HDC dc);
    // The vertical offset moved by dy pixels (the content up for a positive dy): the pixels move
    // and the uncovered strip and the bar are repainted, or the control is repainted whole as
    // before when that would be wrong.
    void Scrolled(duPlugin* owner, int dy, duScroll* bar);

private:
    // The control's own values that its paint under the rows depends on.
    static unsigned long long Look(duPlugin* plugin);
    // The look the verdict on the control's paint under its rows is kept with.
    unsigned long long UnderLook(unsigned long long look) const;
    RECT AreaInWindow(duPlugin* plugin) const;

    std::function<RECT()> area_;
    duScrollPaint paint_;
    unsigned version_ = 0;
    unsigned paintedVersion_ = ~0u;  // not painted yet
    unsigned long long paintedLook_ = 0;
    duScrollPixelsCache cache_;
};
