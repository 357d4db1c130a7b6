// duScroll, and the registration of the scroll family's tags (scrollbar, scrollview,
// scrollcontainer).
#include "scrolling/du_scroll.h"

#include "window/du_control_factory.h"
#include "du_control_library.h"
#include "du_control_parts.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "scrolling/du_scroll_container.h"
#include "scrolling/du_scroll_view.h"
#include "window/du_services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Registers the scroll family's tags and implements the scroll bar, a control laid out along one
// axis into an up arrow, a page-up track, a thumb, a page-down track and a down arrow. Setters
// mark the layout stale, and readers of the parts call EnsureLayout first, while Resize and input
// lay the parts out at once. Mouse, timer and wheel input change pos_ through StepPart, Drag or
// the wheel code, then NotifyOwnerAndRepaint calls the parent's OnVScroll or OnHScroll and redraws
// the bar unless the owner reported repainting. TakeChangedPart and DrawObject keep the last
// painted look so a pixel scroll repaints only the thumb's old and new places.
void duRegisterScrollControls()
{
    duRegisterControl(L"scrollbar", []() -> duPlugin* { return new duScroll; });
    duRegisterControl(L"scrollview", []() -> duPlugin* { return new duScrollView; });
    duRegisterControl(L"scrollcontainer", []() -> duPlugin* { return new duScrollContainer; });
}

duScroll* duFindScrollBar(duPlugin* plugin, LPCWSTR name)
{
    // The class name passed to the lookup is what makes the cast to duScroll valid.
    return static_cast<duScroll*>(duFindControlOfClass(plugin, name, L"duScroll"));
}

namespace {

// Float results of the thumb arithmetic, cut to a range where the integer conversion is defined.
int Truncate(double value)
{
    // Clamps to plus or minus 2^30 before converting, since converting a floating value outside
    // int's range is undefined.
    const double limit = 1 << 30;
    return static_cast<int>(std::max(-limit, std::min(limit, value)));
}

}  // namespace

int duScroll::Length() const
{
    return vert_ ? rect_.bottom - rect_.top : rect_.right - rect_.left;
}

float duScroll::Track() const
{
    // The track is the length between the two arrows, and is 0 rather than negative when the
    // arrows overlap.
    return static_cast<float>(std::max(0, Length() - 2 * arrowHeight_));
}

float duScroll::ThumbLength() const
{
    // The thumb takes the share of the track that page_ is of maxPos_. Example: page 20, maxPos
    // 100 and track 200 give 40 pixels; a maxPos of 0 gives 0.
    return maxPos_ > 0 ? static_cast<float>(page_) / static_cast<float>(maxPos_) * Track() : 0.0f;
}

void duScroll::SetPart(int part, LONG first, LONG second) const
{
    // across is the bar's full thickness, so every part spans it; part must be one of the five
    // part constants, since index 0 of the table is null.
    const LONG across = vert_ ? rect_.right - rect_.left : rect_.bottom - rect_.top;
    const RECT rect = vert_ ? RECT{0, first, across, second} : RECT{first, 0, second, across};
    RECT* target[] = {nullptr, &up_, &pageUp_, &thumb_, &pageDown_, &down_};
    *target[part] = rect;
}

void duScroll::UpdateLayout()
{
    LayOut();
}

void duScroll::LayOut() const
{
    // LayOut is const yet writes the cached parts and the stale flag, so const readers can lay out
    // on demand.
    layoutStale_ = false;
    const int length = Length();
    const int upEnd = arrowHeight_;
    const int downStart = length - arrowHeight_;
    SetPart(DU_SCROLL_PART_UP, 0, upEnd);
    SetPart(DU_SCROLL_PART_DOWN, downStart, length);
    // The arrows are placed even when the bar cannot scroll; the track parts and the thumb are
    // then empty.
    if (!CanScroll()) {
        pageUp_ = pageDown_ = thumb_ = RECT{};
        return;
    }
    const float track = Track();
    const float thumbLen = ThumbLength();
    // The thumb's top moves over the track minus its length in proportion to pos_ within maxPos_ -
    // page_. Example: arrows 15, length 230 (track 200), page 20, maxPos 100, pos 40: the thumb is
    // 40 long and its top is 15 + 40 / 80 x 160 = 95.
    int thumbTop = upEnd + Truncate(static_cast<double>(static_cast<float>(pos_) / static_cast<float>(maxPos_ - page_) *
                                                        (track - thumbLen)));
    const int ceilLen = Truncate(std::ceil(thumbLen));
    // In 64 bits: a skin's minthumbsize may be any integer.
    int thumbBottom = duClampCoord(static_cast<long long>(thumbTop) + std::max(ceilLen, minThumbSize_));
    // A minimum size that pushes the thumb past the down arrow pins it to the arrow at its minimum
    // length. Example: with minthumbsize 60 and pos 80 above, the top would be 175 and the bottom
    // 235, past 215, so the thumb becomes 155 to 215.
    if (thumbBottom > downStart) {
        thumbBottom = downStart;
        thumbTop = duClampCoord(static_cast<long long>(downStart) - minThumbSize_);
    }
    SetPart(DU_SCROLL_PART_THUMB, thumbTop, thumbBottom);
    // The page parts fill the track on either side of the thumb.
    SetPart(DU_SCROLL_PART_PAGEUP, upEnd, thumbTop);
    SetPart(DU_SCROLL_PART_PAGEDOWN, thumbBottom, downStart);
}

RECT duScroll::GetPartRect(int part) const
{
    EnsureLayout();
    const RECT rects[] = {RECT{}, up_, pageUp_, thumb_, pageDown_, down_};
    // Index 0 and out-of-range parts give an empty rectangle.
    return part >= 0 && part <= DU_SCROLL_PART_DOWN ? rects[part] : RECT{};
}

int duScroll::HitTest(POINT local) const
{
    EnsureLayout();
    // The order decides overlaps: arrows first, the thumb after the track parts.
    const int order[] = {DU_SCROLL_PART_UP, DU_SCROLL_PART_PAGEUP, DU_SCROLL_PART_PAGEDOWN, DU_SCROLL_PART_THUMB,
                         DU_SCROLL_PART_DOWN};
    for (int part : order) {
        const RECT rect = GetPartRect(part);
        if (::PtInRect(&rect, local))
            return part;
    }
    return DU_SCROLL_PART_NONE;
}

UINT duScroll::GetPartState(int part) const
{
    switch (part) {
    case DU_SCROLL_PART_UP:
        return upState_;
    case DU_SCROLL_PART_DOWN:
        return downState_;
    case DU_SCROLL_PART_THUMB:
        return thumbState_;
    // Only the arrows and the thumb keep a state; the track parts always paint as normal.
    default:
        return DU_STATE_NORMAL;
    }
}

void duScroll::ComputeClickPages(int along)
{
    const float thumbLen = ThumbLength();
    // Counts how many thumb lengths the pointer lies past the up arrow; paging stops at that many
    // pages. Example: arrow 15, thumb 40 long, pointer at 115: (115 - 15) / 40 = 2.5, cut to 2, so
    // with page 20 page-up stops at pos 40 and page-down goes no further than 40.
    clickPages_ = page_ > 0 && thumbLen > 0.0f
                      ? Truncate(static_cast<double>(static_cast<float>(along - arrowHeight_) / thumbLen))
                      : 0;
}

int duScroll::StepPart(int part)
{
    previousPos_ = pos_;
    // Sums are done in 64 bits so pos_ plus a large page or step cannot overflow before the clamp.
    const long long pages = static_cast<long long>(clickPages_) * page_;
    switch (part) {
    case DU_SCROLL_PART_UP:
        pos_ = std::max(pos_ - step_, 0);
        return DU_SCROLL_LINEUP;
    case DU_SCROLL_PART_PAGEUP:
        pos_ = static_cast<int>(std::max<long long>(pos_ - page_, pages));
        return DU_SCROLL_PAGEUP;
    case DU_SCROLL_PART_PAGEDOWN:
        pos_ = static_cast<int>(std::min<long long>({static_cast<long long>(pos_) + page_, pages, maxPos_ - page_}));
        return DU_SCROLL_PAGEDOWN;
    case DU_SCROLL_PART_DOWN:
        pos_ = static_cast<int>(std::min<long long>(static_cast<long long>(pos_) + step_, maxPos_ - page_));
        return DU_SCROLL_LINEDOWN;
    default:
        // Any other part leaves pos_ unchanged.
        return DU_SCROLL_RESET;
    }
}

void duScroll::NotifyOwner(int code)
{
    duPlugin* owner = GetParent();
    // A bar without a valid parent scrolls without telling anyone.
    if (!IsValidPlugin(owner))
        return;
    if (vert_)
        owner->OnVScroll(code, pos_);
    else
        owner->OnHScroll(code, pos_);
}

void duScroll::NotifyOwnerAndRepaint(int code)
{
    duLiveGuard guard(this);
    // ownerRepainted_ is cleared so that only a report during this notification that the owner
    // repainted skips the bar's own redraw.
    ownerRepainted_ = false;
    NotifyOwner(code);
    // The owner may destroy the bar while handling the scroll; nothing of the bar is touched after
    // that.
    if (!guard.Alive())
        return;
    if (!ownerRepainted_)
        Redraw(this, TRUE);
    // Cleared again so that a report outside a notification does not carry over to the next one.
    ownerRepainted_ = false;
}

void duScroll::SetHover(int part)
{
    // Indexed by part like SetPart's table; the track parts have no state and get null.
    UINT* states[] = {nullptr, &upState_, nullptr, &thumbState_, nullptr, &downState_};
    if (UINT* old = states[hoverPart_])
        *old = DU_STATE_NORMAL;
    // Moving to another part stops any auto-repeat started on the previous one.
    KillPluginTimer(this, timerId_);
    if (UINT* now = states[part])
        *now = DU_STATE_OVER;
    hoverPart_ = part;
    Redraw(this, TRUE);
}

void duScroll::Resize(const RECT* parent)
{
    duPlugin::Resize(parent);
    // Parts are laid out at once, so hit testing right after a resize sees them.
    UpdateLayout();
}

void duScroll::OnMouseMove(POINT pt)
{
    const POINT local = duToLocal(this, pt);
    // While dragging, captured moves anywhere, even outside the bar, drive the thumb.
    if (dragging_) {
        Drag(local);
        return;
    }
    const RECT bounds = {0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top};
    if (!::PtInRect(&bounds, local))
        return;
    // The page limit is taken on every move, so a held track repeats toward the latest pointer
    // position.
    ComputeClickPages(Along(local));
    const int part = HitTest(local);
    if (part != hoverPart_)
        SetHover(part);
}

void duScroll::OnMouseLDown(POINT pt)
{
    const POINT local = duToLocal(this, pt);
    const RECT bounds = {0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top};
    if (!CanScroll() || dragging_ || !::PtInRect(&bounds, local))
        return;
    // The press acts on the part the last mouse move hovered, not on the press point.
    if (hoverPart_ == DU_SCROLL_PART_THUMB) {
        dragging_ = TRUE;
        dragStartX_ = local.x;
        dragStartY_ = local.y;
        // The start point and position are kept so that Drag measures from them instead of adding
        // up moves.
        dragStartPos_ = pos_;
        thumbState_ = DU_STATE_PRESS;
        Redraw(this, TRUE);
        SetPluginCapture(this);
        UpdateLayout();
        return;
    }
    if (hoverPart_ == DU_SCROLL_PART_NONE)
        return;
    // One step happens at once; the timer then repeats it until release, leave or a change of
    // hover.
    const int code = StepPart(hoverPart_);
    if (hoverPart_ == DU_SCROLL_PART_UP)
        upState_ = DU_STATE_PRESS;
    if (hoverPart_ == DU_SCROLL_PART_DOWN)
        downState_ = DU_STATE_PRESS;
    UpdateLayout();
    SetPluginTimer(this, timerId_, DU_SCROLL_REPEAT_PERIOD);
    NotifyOwnerAndRepaint(code);
}

void duScroll::OnTimer(UINT id)
{
    if (id != timerId_ || !CanScroll())
        return;
    // Each tick repeats the pressed part, which is still hoverPart_ because any hover change kills
    // the timer.
    const int code = StepPart(hoverPart_);
    UpdateLayout();
    NotifyOwnerAndRepaint(code);
}

void duScroll::Drag(POINT local)
{
    const int range = maxPos_ - page_;
    const float travel = Track() - ThumbLength();
    // travel is how far the thumb's top can move; with no range or no travel a drag does nothing.
    if (range <= 0 || travel <= 0.0f)
        return;
    const int along = vert_ ? local.y : local.x;
    const int start = vert_ ? dragStartY_ : dragStartX_;
    // t is the thumb's new offset in the track: its offset at drag start plus how far the pointer
    // moved. Example: range 80, travel 160, start pos 40 give an offset of 80; 20 pixels further
    // gives t = 100 and pos 80 x 100 / 160 = 50.
    const int t = along + Truncate(static_cast<double>(travel * (static_cast<float>(dragStartPos_) / range))) - start;
    const double moved = static_cast<double>(range) * t / travel;
    previousPos_ = pos_;
    // Clamped so that dragging past either end stops at 0 or maxPos_ - page_.
    pos_ = Truncate(std::max(0.0, std::min(static_cast<double>(range), moved)));
    UpdateLayout();
    NotifyOwnerAndRepaint(DU_SCROLL_THUMB);
}

void duScroll::OnMouseLUp(POINT pt)
{
    if (dragging_) {
        // A drag always ends here, even when the range shrank meanwhile: the capture must go.
        dragging_ = FALSE;
        ReleasePluginCapture(this);
        thumbState_ = DU_STATE_NORMAL;
        hoverPart_ = DU_SCROLL_PART_NONE;
        Redraw(this, TRUE);
        KillPluginTimer(this, timerId_);
        return;
    }
    // The repeat stops and the arrow comes up at every release, also when the range shrank while
    // the arrow was held.
    KillPluginTimer(this, timerId_);
    const POINT local = duToLocal(this, pt);
    const RECT bounds = {0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top};
    if (::PtInRect(&bounds, local)) {
        // The last hovered arrow or thumb goes back to hover on release; the track parts have no
        // state to change.
        UINT* states[] = {nullptr, &upState_, nullptr, &thumbState_, nullptr, &downState_};
        if (UINT* state = states[hoverPart_])
            *state = DU_STATE_OVER;
        Redraw(this, TRUE);
    }
}

void duScroll::OnMouseLeave(POINT)
{
    // The repeat stops on leaving, but a drag goes on under capture, so its states are kept.
    KillPluginTimer(this, timerId_);
    if (dragging_)
        return;
    upState_ = downState_ = thumbState_ = DU_STATE_NORMAL;
    hoverPart_ = DU_SCROLL_PART_NONE;
    Redraw(this, TRUE);
}

void duScroll::OnMouseWheel(int, int delta, int, int)
{
    if (!CanScroll())
        return;
    // Only whole notches count: a delta of -240 with step 10 moves down 20, while a delta under
    // WHEEL_DELTA moves nothing yet still notifies.
    const long long distance = static_cast<long long>(step_) * std::abs(delta / WHEEL_DELTA);
    previousPos_ = pos_;
    int code;
    if (delta > 0) {
        pos_ = static_cast<int>(std::max<long long>(pos_ - distance, 0));
        code = DU_SCROLL_WHEELUP;
    } else {
        pos_ = static_cast<int>(std::min<long long>(pos_ + distance, maxPos_ - page_));
        code = DU_SCROLL_WHEELDOWN;
    }
    UpdateLayout();
    duLiveGuard guard(this);
    NotifyOwnerAndRepaint(code);
    // Besides the owner call, a DUM_VSCROLL or DUM_HSCROLL notification goes out, only if the bar
    // survived the owner's handling.
    if (guard.Alive())
        guard.Notify(vert_ ? DUM_VSCROLL : DUM_HSCROLL, code, pos_);
}

void duScroll::RegisterControlProperty()
{
    // Skin values are written straight into the fields without the setters' checks; OnCreate
    // clamps them afterward.
    AddProperty(DU_PROP_INT, L"maxpos", &maxPos_);
    AddProperty(DU_PROP_INT, L"pos", &pos_);
    AddProperty(DU_PROP_INT, L"page", &page_);
    AddProperty(DU_PROP_INT, L"arrowheight", &arrowHeight_);
    AddProperty(DU_PROP_STYLE, L"upstyle", upStyle_);
    AddProperty(DU_PROP_STYLE, L"downstyle", downStyle_);
    AddProperty(DU_PROP_STYLE, L"thumbstyle", thumbStyle_);
    AddProperty(DU_PROP_BOOL, L"vert", &vert_);
    AddProperty(DU_PROP_INT, L"step", &step_);
    AddProperty(DU_PROP_INT, L"minthumbsize", &minThumbSize_);
}

void duScroll::OnCreate()
{
    // Negative values from a skin mean nothing sensible for lengths and positions: 0, as the
    // setters would have kept them.
    for (int* value : {&maxPos_, &pos_, &page_, &arrowHeight_, &step_, &minThumbSize_})
        *value = std::max(*value, 0);
    // A minthumbsize of 0, whether given or clamped, is replaced by DU_SCROLL_MIN_THUMB.
    if (minThumbSize_ == 0)
        minThumbSize_ = DU_SCROLL_MIN_THUMB;
    previousPos_ = pos_;
    UpdateLayout();
    // The timer id is taken once here, and every SetPluginTimer and KillPluginTimer call uses it.
    timerId_ = duTakeTimerId();
}

duScroll::Look duScroll::CurrentLook()
{
    EnsureLayout();
    // Gathers everything that changes the bar's pixels: its window rectangle, the part rectangles,
    // the states and the alpha.
    return Look{duRectOf(this), up_, down_, thumb_, GetState(), upState_, downState_, thumbState_, GetAlpha()};
}

RECT duScroll::TakeChangedPart()
{
    const Look now = CurrentLook();
    const Look before = painted_;
    const bool valid = paintedValid_;
    painted_ = now;
    // The current look becomes the painted one, since the returned part is what gets repainted.
    paintedValid_ = true;
    // Only the thumb may have changed when all else matches the last painted look; otherwise, or
    // with no painted look yet, the whole bar is returned.
    const bool onlyThumb = valid && ::EqualRect(&before.rect, &now.rect) && ::EqualRect(&before.up, &now.up) &&
                           ::EqualRect(&before.down, &now.down) && before.state == now.state &&
                           before.upState == now.upState && before.downState == now.downState &&
                           before.thumbState == now.thumbState && before.alpha == now.alpha;
    if (!onlyThumb)
        return now.rect;
    // An unmoved thumb needs no repaint, so the result is an empty rectangle.
    if (::EqualRect(&before.thumb, &now.thumb))
        return RECT{};
    RECT part;
    ::UnionRect(&part, &before.thumb, &now.thumb);
    ::OffsetRect(&part, now.rect.left, now.rect.top);
    return part;
}

void duScroll::DrawObject(HDC dc)
{
    EnsureLayout();
    RECT clip;
    const RECT local = {0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top};
    // The look is recorded only when the clip covers the whole bar, since a partial paint leaves
    // the rest of the buffer as it was.
    if (::GetClipBox(dc, &clip) != ERROR && clip.left <= 0 && clip.top <= 0 && clip.right >= local.right &&
        clip.bottom >= local.bottom) {
        painted_ = CurrentLook();
        paintedValid_ = true;
    }
    duDrawPluginStyle(this, dc);
    const int alpha = GetAlpha();
    // The arrows and then the thumb are drawn over the bar's own style.
    duDrawNamedStyle(this, dc, upStyle_, up_, upState_, nullptr, alpha);
    duDrawNamedStyle(this, dc, downStyle_, down_, downState_, nullptr, alpha);
    duDrawNamedStyle(this, dc, thumbStyle_, thumb_, thumbState_, nullptr, alpha);
}

int duScroll::GetMaxPos() { return maxPos_; }
int duScroll::GetPos() { return pos_; }
int duScroll::GetPage() { return page_; }
int duScroll::GetArrowHeight() { return arrowHeight_; }
BOOL duScroll::IsVert() { return vert_; }
int duScroll::GetStep() { return step_; }
LPCWSTR duScroll::GetUpStyle() { return upStyle_; }
LPCWSTR duScroll::GetDownStyle() { return downStyle_; }
LPCWSTR duScroll::GetThumbStyle() { return thumbStyle_; }
// Style names change no part rectangle, so nothing is marked stale.
void duScroll::SetUpStyle(LPCWSTR style) { duCopyString(upStyle_, style); }
void duScroll::SetDownStyle(LPCWSTR style) { duCopyString(downStyle_, style); }
void duScroll::SetThumbStyle(LPCWSTR style) { duCopyString(thumbStyle_, style); }

namespace {

// Stores a value the parts depend on; false (nothing stored) for a negative one.
bool Store(int* field, int value)
{
    // Negative values are refused, the same rule OnCreate's clamp applies to skin values.
    if (value < 0)
        return false;
    *field = value;
    return true;
}

}  // namespace

void duScroll::SetMaxPos(int value)
{
    if (Store(&maxPos_, value))
        MarkLayoutStale();
}

void duScroll::SetPos(int value)
{
    // Any non-negative position is stored; it is not clamped to maxPos_ - page_ here.
    if (Store(&pos_, value))
        MarkLayoutStale();
}

void duScroll::SetPage(int value)
{
    if (Store(&page_, value))
        MarkLayoutStale();
}

void duScroll::SetArrowHeight(int value)
{
    if (Store(&arrowHeight_, value))
        MarkLayoutStale();
}

void duScroll::SetVert(BOOL vert)
{
    vert_ = vert;
    MarkLayoutStale();
}

void duScroll::SetStep(int value)
{
    // The step does not affect the parts, so the layout is not marked stale.
    if (value >= 0)
        step_ = value;
}
