// duSlider: the pixel offset of the thumb is kept as a float along the track and snapped to whole
// positions after every user move.
#include "indicators/du_slider.h"

#include "window/du_accessible.h"
#include "du_control_parts.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "window/du_services.h"

#include <algorithm>
#include <cmath>

namespace {

int TruncateToInt(double value)
{
    // Clamping to plus or minus 2^30 keeps the cast to int defined for huge values; the cast then
    // truncates toward zero.
    const double limit = 1 << 30;
    return static_cast<int>(std::max(-limit, std::min(limit, value)));
}

}  // namespace

float duSlider::Length() const
{
    return static_cast<float>(vert_ ? rect_.bottom - rect_.top : rect_.right - rect_.left);
}

void duSlider::Layout()
{
    const LONG width = rect_.right - rect_.left;
    const LONG height = rect_.bottom - rect_.top;
    const LONG along = vert_ ? height : width;
    fore_ = RECT{0, 0, width, height};
    // The offset is scaled from the stored track length to the current size. Example: offset 50 on
    // a 200-pixel track gives a fill ending at 50. A zero length gives no fill.
    const LONG filled = length_ > 0.0f ? TruncateToInt(static_cast<double>(offset_) * along / length_) : 0;
    (vert_ ? fore_.bottom : fore_.right) = filled;
    thumb_ = RECT{};
    if (thumbWidth_ <= 0 || thumbHeight_ <= 0)
        return;
    if (vert_) {
        // The thumb is centred on the fill's end and pushed back inside at either end. Example:
        // track 200, thumb 10: fill 50 gives 45..55, fill 0 gives max(-5, 0) = 0..10, and fill 200
        // gives 195..205, which is cut back to 190..200.
        thumb_.top = std::max<LONG>(fore_.bottom - thumbHeight_ / 2, 0);
        thumb_.bottom = thumb_.top + thumbHeight_;
        if (thumb_.bottom > height) {
            thumb_.bottom = height;
            thumb_.top = height - thumbHeight_;
        }
        // Across the track, the thumb is centred on the track's middle and may overhang a thinner
        // track.
        thumb_.left = (fore_.left + fore_.right) / 2 - thumbWidth_ / 2;
        thumb_.right = thumb_.left + thumbWidth_;
    } else {
        thumb_.left = std::max<LONG>(fore_.right - thumbWidth_ / 2, 0);
        thumb_.right = thumb_.left + thumbWidth_;
        if (thumb_.right > width) {
            thumb_.right = width;
            thumb_.left = width - thumbWidth_;
        }
        thumb_.top = (fore_.top + fore_.bottom) / 2 - thumbHeight_ / 2;
        thumb_.bottom = thumb_.top + thumbHeight_;
    }
}

int duSlider::GetPos()
{
    // A slider without length keeps the position it was given (0 would lose it at the next
    // Resize: an obvious fault).
    if (length_ <= 0.0f)
        return pos_;
    // The result rounds to the nearest position. Example: offset 50 on length 200 with maxpos 10
    // gives 50 / 200 * 10 + 0.5 = 3.0, so 3; offset 58 gives 3.4, still 3.
    return TruncateToInt(static_cast<double>(offset_) / length_ * maxPos_ + 0.5);
}

void duSlider::SetPos(int pos)
{
    // Rejecting maxPos_ 0 also keeps the division below from dividing by zero.
    if (maxPos_ == 0 || pos < 0 || pos > maxPos_)
        return;
    const bool moved = pos_ != pos;
    pos_ = pos;
    if (moved)
        duAccessibleValueChanged(this);
    // Example: position 3 of 10 on a 200-pixel track puts the offset at 60.
    offset_ = static_cast<float>(static_cast<double>(pos) / maxPos_ * length_);
    Layout();
}

void duSlider::Resize(const RECT* parent)
{
    duPlugin::Resize(parent);
    length_ = Length();
    // The offset is rebuilt from the stored position for the new length before the round trip
    // through GetPos, so the position carries over a resize.
    offset_ = maxPos_ != 0 ? static_cast<float>(static_cast<double>(length_) * pos_ / maxPos_) : 0.0f;
    SetPos(GetPos());
    Layout();
}

void duSlider::MoveTo(POINT pt)
{
    const RECT rect = duRectOf(this);
    const int along = vert_ ? pt.y - rect.top : pt.x - rect.left;
    // The pointer is clamped to the track, so pressing or dragging past either end gives position
    // 0 or maxpos.
    offset_ = std::max(0.0f, std::min(static_cast<float>(along), length_));
    Layout();
    const int pos = GetPos();
    pos_ = pos;
    SetPos(pos);
    // When Notify returns false, the method returns without touching the control again.
    duLiveGuard guard(this);
    // Every press and every move of a drag is reported, moved or not.
    if (!guard.Notify(DUM_SLIDERCHANGED, pos, maxPos_))
        return;
    Redraw(this, TRUE);
}

void duSlider::SetThumbState(UINT state)
{
    if (thumbState_ == state)
        return;
    thumbState_ = state;
    Redraw(this, TRUE);
}

void duSlider::OnMouseLDown(POINT pt)
{
    const POINT local = duToLocal(this, pt);
    const RECT bounds = {0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top};
    // A press outside the control, or a second press during a drag, is ignored.
    if (dragging_ || !::PtInRect(&bounds, local))
        return;
    // Only a press on the thumb starts a captured drag. A press elsewhere on the track makes the
    // thumb jump there, with one report.
    if (::PtInRect(&thumb_, local)) {
        SetPluginCapture(this);
        thumbState_ = DU_STATE_PRESS;
        dragging_ = TRUE;
    }
    MoveTo(pt);
}

void duSlider::OnMouseMove(POINT pt)
{
    if (dragging_) {
        MoveTo(pt);
        return;
    }
    const POINT local = duToLocal(this, pt);
    // The hover state follows the pointer over the thumb. SetThumbState redraws only when the
    // state changes.
    SetThumbState(::PtInRect(&thumb_, local) ? DU_STATE_OVER : DU_STATE_NORMAL);
}

void duSlider::OnMouseLUp(POINT)
{
    if (!dragging_)
        return;
    ReleasePluginCapture(this);
    dragging_ = FALSE;
    thumbState_ = DU_STATE_NORMAL;
    Redraw(this, TRUE);
}

void duSlider::OnMouseLeave(POINT)
{
    // While dragging the capture holds the pointer; the drag ends at the button's release.
    if (dragging_)
        return;
    thumbState_ = DU_STATE_NORMAL;
    Redraw(this, TRUE);
}

void duSlider::RegisterControlProperty()
{
    AddProperty(DU_PROP_INT, L"maxpos", &maxPos_);
    AddProperty(DU_PROP_INT, L"pos", &pos_);
    AddProperty(DU_PROP_INT, L"thumbwidth", &thumbWidth_);
    AddProperty(DU_PROP_INT, L"thumbheight", &thumbHeight_);
    AddProperty(DU_PROP_STYLE, L"thumbstyle", thumbStyle_);
    AddProperty(DU_PROP_STYLE, L"forestyle", foreStyle_);
    AddProperty(DU_PROP_BOOL, L"vert", &vert_);
}

void duSlider::OnCreate()
{
    // Skin values outside the range mean nothing sensible: no range, a position within it.
    maxPos_ = std::max(maxPos_, 0);
    // maxPos_ is made non-negative first, so the clamp below always has a valid range.
    pos_ = std::max(0, std::min(pos_, maxPos_));
    length_ = Length();
    offset_ = maxPos_ != 0 ? static_cast<float>(static_cast<double>(length_) * pos_ / maxPos_) : 0.0f;
    Layout();
}

void duSlider::DrawObject(HDC dc)
{
    duDrawPluginStyle(this, dc);
    const int alpha = GetAlpha();
    // The fill uses the control's own state, and the thumb uses its separate state, drawn over the
    // fill.
    duDrawNamedStyle(this, dc, foreStyle_, fore_, GetState(), nullptr, alpha);
    duDrawNamedStyle(this, dc, thumbStyle_, thumb_, thumbState_, nullptr, alpha);
}

int duSlider::GetMaxPos() { return maxPos_; }

void duSlider::SetMaxPos(int maxPos)
{
    if (maxPos < 0)
        return;
    maxPos_ = maxPos;
    // The position is lowered into the new range. A maxpos of 0 puts the thumb at the track start.
    pos_ = std::min(pos_, maxPos_);
    offset_ = maxPos_ != 0 ? static_cast<float>(static_cast<double>(length_) * pos_ / maxPos_) : 0.0f;
    Layout();
}

int duSlider::GetThumbWidth() { return thumbWidth_; }
int duSlider::GetThumbHeight() { return thumbHeight_; }
BOOL duSlider::IsVert() { return vert_; }
LPCWSTR duSlider::GetForeStyle() { return foreStyle_; }
LPCWSTR duSlider::GetThumbStyle() { return thumbStyle_; }
void duSlider::SetForeStyle(LPCWSTR style) { duCopyString(foreStyle_, style); }
void duSlider::SetThumbStyle(LPCWSTR style) { duCopyString(thumbStyle_, style); }

void duSlider::SetThumbWidth(int width)
{
    thumbWidth_ = width;
    Layout();
}

void duSlider::SetThumbHeight(int height)
{
    thumbHeight_ = height;
    Layout();
}

void duSlider::SetVert(BOOL vert)
{
    vert_ = vert;
    const int pos = pos_;
    // The length is read along the new axis, and the offset is rebuilt from the position, so the
    // same position shows after the turn.
    length_ = Length();
    offset_ = maxPos_ != 0 ? static_cast<float>(static_cast<double>(length_) * pos / maxPos_) : 0.0f;
    Layout();
}
