// The scroll view's and scroll container's rule for their bars.
#include "scrolling/du_scroll_bars.h"

#include "du_control_parts.h"
#include "window/du_plugin_registry.h"
#include "scrolling/du_scroll.h"
#include "core/du_trace.h"

#include <algorithm>

int duBarThickness(duScroll* bar)
{
    // Uses the placed rectangle's width (vertical bar) or height (horizontal bar) when it is
    // positive. Before the bar is placed, or while its rectangle is empty, it falls back to the
    // declared position width or height, floored at 0. An invalid bar counts as 0 thick, so the
    // rule reserves no room for it.
    if (!IsValidPlugin(bar))
        return 0;
    const RECT rect = duRectOf(bar);
    const int placed = bar->IsVert() ? rect.right - rect.left : rect.bottom - rect.top;
    if (placed > 0)
        return placed;
    return std::max(0, bar->IsVert() ? bar->GetPosWidth() : bar->GetPosHeight());
}

namespace {

bool Shown(duScroll* bar)
{
    return IsValidPlugin(bar) && bar->IsVisible();
}

// maxpos, page and a pos kept inside the range, then the bar's new placement.
void SetRange(duScroll* bar, int content, int page)
{
    // A negative page counts as 0. SetPos does not clamp, so pos is pulled back to content - page
    // here, floored at 0: content 500, page 200 and pos 400 give pos 300.
    page = std::max(page, 0);
    bar->SetMaxPos(content);
    bar->SetPage(page);
    if (bar->GetPos() > content - page)
        bar->SetPos(std::max(content - page, 0));
    // Re-places the bar so the placement the caller just set (SetPosBottom / SetPosRight) takes
    // effect along with the new range.
    bar->Resize(nullptr);
}

void Hide(duScroll* bar)
{
    duShowIfChanged(bar, FALSE);
    // A hidden bar's pos goes back to 0, so an offset read back from it starts at the content's
    // top or left.
    bar->SetPos(0);
}

}  // namespace

namespace {

struct BarsShown {
    bool vert;
    bool horz;
};

// Which bars the rule shows for a control of width x height over content of viewWidth x viewHeight.
BarsShown BarsToShow(duScroll* vert, duScroll* horz, int width, int height, int viewWidth, int viewHeight)
{
    // Example: a 200 x 100 control over 190 x 300 content with a 16-pixel vertical bar gives needV
    // true and needH false. Because 200 < 190 + 16, the horizontal bar is shown as well.
    const int barWidth = duBarThickness(vert);
    const int barHeight = duBarThickness(horz);
    const bool needH = width < viewWidth;
    const bool needV = height < viewHeight;
    // The fields are in {vert, horz} order, so needV comes first.
    BarsShown shown = {needV, needH};
    // One bar takes room from the other axis and may make that bar needed too.
    if (needV && !needH)
        shown.horz = width < viewWidth + barWidth;
    if (needH && !needV)
        shown.vert = height < viewHeight + barHeight;
    return shown;
}

void SetContent(duScroll* bar, int content)
{
    // The setter is skipped when maxpos is unchanged. The page stays as last set, and pos is
    // clamped to the new content as in SetRange.
    if (bar->GetMaxPos() != content)
        bar->SetMaxPos(content);
    const int page = bar->GetPage();
    if (bar->GetPos() > content - page)
        bar->SetPos(std::max(content - page, 0));
}

}  // namespace

bool duSameScrollBarPair(const duScrollBarPair& bars, int width, int height, int viewWidth, int viewHeight)
{
    const BarsShown shown = BarsToShow(bars.vert, bars.horz, width, height, viewWidth, viewHeight);
    // IsVisible returns BOOL, so it goes through != FALSE before being compared with the rule's
    // bool. Both bars must be non-null here.
    return shown.vert == (bars.vert->IsVisible() != FALSE) && shown.horz == (bars.horz->IsVisible() != FALSE);
}

void duUpdateScrollBarRanges(const duScrollBarPair& bars, int viewWidth, int viewHeight)
{
    const struct {
        duScroll* bar;
        int content;
    } axes[] = {{bars.vert, viewHeight}, {bars.horz, viewWidth}};
    for (const auto& axis : axes) {
        // A hidden bar keeps its range; only its pos is reset to 0, and only when it is not
        // already 0.
        if (axis.bar->IsVisible())
            SetContent(axis.bar, axis.content);
        else if (axis.bar->GetPos() != 0)
            axis.bar->SetPos(0);
    }
}

int duUpdateScrollBarPair(const duScrollBarPair& bars, int width, int height, int viewWidth, int viewHeight)
{
    duScroll* vert = bars.vert;
    duScroll* horz = bars.horz;
    // Both bars must be live, otherwise nothing is shown, hidden or ranged and 0 is returned.
    if (!IsValidPlugin(vert) || !IsValidPlugin(horz))
        return 0;
    const int barWidth = duBarThickness(vert);
    const int barHeight = duBarThickness(horz);
    const BarsShown shown = BarsToShow(vert, horz, width, height, viewWidth, viewHeight);
    const bool showV = shown.vert;
    const bool showH = shown.horz;
    duShowIfChanged(vert, showV);
    duShowIfChanged(horz, showH);
    // Validity is checked again after the show and hide calls, before either bar is placed or
    // ranged.
    if (!IsValidPlugin(vert) || !IsValidPlugin(horz))
        return 0;
    if (showV) {
        // The vertical bar reaches the bottom edge, while the horizontal one stops short of it by
        // the vertical bar's width when both show. Each page is the control's length minus the
        // other shown bar's thickness: height 100 with a 16-pixel horizontal bar gives a page of
        // 84.
        vert->SetPosBottom(0);
        SetRange(vert, viewHeight, showH ? height - barHeight : height);
    } else {
        Hide(vert);
    }
    if (showH) {
        horz->SetPosRight(showV ? barWidth : 0);
        SetRange(horz, viewWidth, showV ? width - barWidth : width);
    } else {
        Hide(horz);
    }
    return 1;
}

RECT duViewArea(duPlugin* owner, const duScrollBarPair& bars)
{
    const RECT rect = duRectOf(owner);
    // The rectangle is local, starting at (0, 0). Each shown bar's thickness is taken off the
    // right or bottom edge, floored at 0.
    RECT area = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    if (Shown(bars.vert))
        area.right = std::max<LONG>(0, area.right - duBarThickness(bars.vert));
    if (Shown(bars.horz))
        area.bottom = std::max<LONG>(0, area.bottom - duBarThickness(bars.horz));
    return area;
}

bool duCheckScrollCode(int code, int position, bool trace)
{
    // Codes 0-7 are DU_SCROLL_RESET through DU_SCROLL_WHEELDOWN.
    if (code >= 0 && code <= 7)
        return true;
    if (trace)
        DuTrace(L"OnVScroll Error pos[%d]\n", position);
    return false;
}

bool duTakeScrollPosition(int code, int position, bool vert, int* offset)
{
    // vert is passed as the trace flag, so only a bad vertical code is traced.
    if (!duCheckScrollCode(code, position, vert))
        return false;
    // DU_SCROLL_RESET zeroes the offset but returns false, so the owner does not repaint for it.
    if (code == 0) {
        *offset = 0;
        return false;
    }
    // An unchanged position also returns false. Any other valid code takes the bar's position as
    // the new offset.
    if (position == *offset)
        return false;
    *offset = position;
    return true;
}

void duRepaintScrolledOwner(duPlugin* owner, duScroll* bar)
{
    Redraw(owner, TRUE);
    // The bar is told that the owner's repaint covered it, so it skips its own repaint.
    if (bar)
        bar->NoteOwnerRepainted();
}
