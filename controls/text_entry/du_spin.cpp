// duSpin: the two step buttons over a number-mode edit.
#include "text_entry/du_spin.h"

#include "du_control_parts.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "resources/du_style.h"

#include <algorithm>
#include <climits>
#include <string>

void duSpin::RegisterControlProperty()
{
    duEdit::RegisterControlProperty();
    AddProperty(DU_PROP_INT, L"value", &value_);
    AddProperty(DU_PROP_INT, L"spinleft", &spinLeft_);
    AddProperty(DU_PROP_INT, L"spinwidth", &spinWidth_);
    AddProperty(DU_PROP_INT, L"spintop", &spinTop_);
    AddProperty(DU_PROP_INT, L"spinbottom", &spinBottom_);
    AddProperty(DU_PROP_STYLE, L"upstyle", upStyle_);
    AddProperty(DU_PROP_STYLE, L"downstyle", downStyle_);
}

void duSpin::OnCreate()
{
    number_ = TRUE;
    text_ = std::to_wstring(value_);
    duEdit::OnCreate();
}

namespace {

// One step from either end of the int range stays there instead of wrapping round.
int Stepped(int value, int delta)
{
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(value) + delta, INT_MIN, INT_MAX));
}

}  // namespace

// The button rectangles in 64 bits, clamped: the spin attributes are any skin integers.
RECT duSpin::GetUpRect()
{
    const RECT rect = duRectOf(this);
    const long long width = static_cast<long long>(rect.right) - rect.left;
    const long long height = static_cast<long long>(rect.bottom) - rect.top;
    const long long middle = spinTop_ + (height - spinBottom_ - spinTop_) / 2;
    return RECT{duClampCoord(width - spinLeft_), duClampCoord(spinTop_), duClampCoord(width - spinLeft_ + spinWidth_),
                duClampCoord(middle)};
}

RECT duSpin::GetDownRect()
{
    const RECT rect = duRectOf(this);
    const long long width = static_cast<long long>(rect.right) - rect.left;
    const long long height = static_cast<long long>(rect.bottom) - rect.top;
    const long long middle = spinTop_ + (height - spinBottom_ - spinTop_) / 2;
    return RECT{duClampCoord(width - spinLeft_), duClampCoord(middle), duClampCoord(width - spinLeft_ + spinWidth_),
                duClampCoord(height - spinBottom_)};
}

void duSpin::DrawObject(HDC dc)
{
    DrawStyle(dc);
    duDrawNamedStyle(this, dc, upStyle_, GetUpRect(), upState_, L"", GetAlpha());
    duDrawNamedStyle(this, dc, downStyle_, GetDownRect(), downState_, L"", GetAlpha());
    DrawTextRuns(dc);
}

void duSpin::OnMouseLDown(POINT pt)
{
    if (PointInTextRect(pt) && !readOnly_) {
        duEdit::OnMouseLDown(pt);
        return;
    }
    const POINT local = duToLocal(this, pt);
    const RECT up = GetUpRect();
    const RECT down = GetDownRect();
    if (::PtInRect(&up, local))
        upState_ = DU_STATE_PRESS;
    else if (::PtInRect(&down, local))
        downState_ = DU_STATE_PRESS;
    else
        return;
    Redraw(this, TRUE);
}

void duSpin::OnMouseLUp(POINT pt)
{
    duEdit::OnMouseLUp(pt);
    if (!IsValidPlugin(this))
        return;
    const POINT local = duToLocal(this, pt);
    const RECT up = GetUpRect();
    const RECT down = GetDownRect();
    // A press released away from its button waits for the pointer to leave the control.
    if (upState_ == DU_STATE_PRESS && ::PtInRect(&up, local)) {
        upState_ = DU_STATE_NORMAL;
        SetValue(Stepped(GetValue(), 1));
    } else if (downState_ == DU_STATE_PRESS && ::PtInRect(&down, local)) {
        downState_ = DU_STATE_NORMAL;
        SetValue(Stepped(GetValue(), -1));
    }
}

void duSpin::OnMouseLeave(POINT)
{
    if (upState_ == DU_STATE_NORMAL && downState_ == DU_STATE_NORMAL)
        return;
    upState_ = downState_ = DU_STATE_NORMAL;
    Redraw(this, TRUE);
}

void duSpin::OnMouseDbClick(POINT pt)
{
    // The second click of a quick pair presses a button or places the caret like the first.
    OnMouseLDown(pt);
}

int duSpin::GetValue()
{
    return value_;
}

void duSpin::SetValue(int value)
{
    duLiveGuard guard(this);
    value_ = value;
    // SetText already reports the text change; the digits it shows are the value's.
    SetText(std::to_wstring(value).c_str());
    if (!guard.Alive())
        return;
    SetSelection(0, 0);
    guard.Notify(DUM_SPINCHANGE, value, 0);
}
