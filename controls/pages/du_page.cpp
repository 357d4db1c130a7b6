// duPage: page buttons and arrows, their states under the pointer, and the current page.
#include "pages/du_page.h"

#include "du_control_parts.h"
#include "window/du_plugin_registry.h"
#include "window/du_notify.h"

#include <algorithm>
#include <climits>
#include <cwchar>

namespace {

// A button state with any of these bits set counts as a checked one, that is the current page;
// Rest, GetCurPage and the mouse handlers test it this way.
const UINT kCheckedMask = 0xFF00;

// Clamps a 64-bit result into 0..INT_MAX, so a negative width becomes 0 and an oversized one
// becomes INT_MAX instead of wrapping.
int ClampToInt(long long value)
{
    return static_cast<int>(std::max<long long>(0, std::min<long long>(value, INT_MAX)));
}

}  // namespace

void duPage::RegisterControlProperty()
{
    AddProperty(DU_PROP_INT, L"total", &total_);
    AddProperty(DU_PROP_INT, L"page", &page_);
    AddProperty(DU_PROP_INT, L"arrowwidth", &arrowWidth_);
    AddProperty(DU_PROP_INT, L"arrowheight", &arrowHeight_);
    AddProperty(DU_PROP_INT, L"arrowbuttonspace", &arrowButtonSpace_);
    AddProperty(DU_PROP_INT, L"buttonwidth", &buttonWidth_);
    AddProperty(DU_PROP_INT, L"buttonheight", &buttonHeight_);
    AddProperty(DU_PROP_INT, L"buttonspace", &buttonSpace_);
    AddProperty(DU_PROP_STYLE, L"leftarrowstyle", leftArrowStyle_);
    AddProperty(DU_PROP_STYLE, L"rightarrowstyle", rightArrowStyle_);
    AddProperty(DU_PROP_STYLE, L"buttonstyle", buttonStyle_);
}

// Buttons are built before sizing, because the width that SizeToParts sets depends on the button
// count.
void duPage::OnCreate()
{
    RebuildButtons();
    SizeToParts();
}

int duPage::GetPageCount()
{
    // A negative total or page size (a bad skin value) pages nothing.
    if (total_ <= 0 || page_ <= 0)
        return 0;
    // Ceiling division done in 64 bits so that total_ near INT_MAX cannot overflow: total 25 with
    // page 10 gives (25 + 9) / 10 = 3 pages, and the count is then capped at DU_PAGE_MAX_PAGES.
    const long long pages = (static_cast<long long>(total_) + page_ - 1) / page_;
    return static_cast<int>(std::min<long long>(pages, DU_PAGE_MAX_PAGES));
}

void duPage::RebuildButtons()
{
    // Every button starts out normal, so GetCurPage reports -1 until a page is chosen again; hot_
    // is cleared because its old index may no longer exist.
    buttons_.assign(static_cast<size_t>(GetPageCount()), DU_STATE_NORMAL);
    hot_ = -1;
}

void duPage::SizeToParts()
{
    // Width is both arrows with their gaps plus n buttons and n-1 gaps between them: arrows 16
    // wide with a gap of 4, and 3 buttons 20 wide spaced 2, give 2*(4+16) + 3*20 + 2*2 = 104. A
    // page size of 0 gives width 0.
    const long long n = static_cast<long long>(buttons_.size());
    long long width = 0;
    if (page_ != 0) {
        width = 2LL * (static_cast<long long>(arrowButtonSpace_) + arrowWidth_);
        if (n >= 1)
            width += n * buttonWidth_ + (n - 1) * buttonSpace_;
    }
    SetPosHorzAnchor(0);
    SetPosVertAnchor(0);
    SetPosWidth(ClampToInt(width));
    // The height fits the taller of arrows and buttons and never goes below 0.
    SetPosHeight(std::max(0, std::max(arrowHeight_, buttonHeight_)));
    Resize(nullptr);
}

// An out-of-range index gives 0 instead of a state.
UINT duPage::GetButtonState(int index) const
{
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[index] : 0;
}

RECT duPage::LeftArrowRect()
{
    const RECT rect = duRectOf(this);
    // Centred vertically: a control 24 high with arrows 16 high puts the arrow at top 4. The right
    // arrow is mirrored flush against the right edge.
    const int top = (rect.bottom - rect.top - arrowHeight_) / 2;
    return RECT{0, top, arrowWidth_, top + arrowHeight_};
}

RECT duPage::RightArrowRect()
{
    const RECT rect = duRectOf(this);
    const int width = rect.right - rect.left;
    const int top = (rect.bottom - rect.top - arrowHeight_) / 2;
    return RECT{width - arrowWidth_, top, width, top + arrowHeight_};
}

RECT duPage::ButtonRect(int index)
{
    const RECT rect = duRectOf(this);
    // Buttons follow the left arrow and its gap, one button width plus spacing apart; with the
    // numbers above, button 2 starts at 16 + 4 + 2*22 = 64. This is computed in 64 bits and
    // clamped so large indexes or sizes cannot overflow.
    const long long left = static_cast<long long>(arrowWidth_) + arrowButtonSpace_ +
                           static_cast<long long>(index) * (static_cast<long long>(buttonWidth_) + buttonSpace_);
    const int top = (rect.bottom - rect.top - buttonHeight_) / 2;
    return RECT{ClampToInt(left), top, ClampToInt(left + buttonWidth_), top + buttonHeight_};
}

// local must already be in control coordinates; the first button that contains it wins, and -1
// means none.
int duPage::ButtonAt(POINT local)
{
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        const RECT button = ButtonRect(i);
        if (::PtInRect(&button, local))
            return i;
    }
    return -1;
}

UINT duPage::Rest(UINT state)
{
    return (state & kCheckedMask) ? DU_STATE_CHECKED : DU_STATE_NORMAL;
}

// The background is drawn with the control's own state, and buttons are labelled from 1; 16
// characters are enough for any int.
void duPage::DrawObject(HDC dc)
{
    const RECT rect = duRectOf(this);
    const int alpha = GetAlpha();
    duDrawNamedStyle(this, dc, GetStyle(), RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top}, GetState(),
                     L"", alpha);
    duDrawNamedStyle(this, dc, leftArrowStyle_, LeftArrowRect(), leftState_, L"", alpha);
    duDrawNamedStyle(this, dc, rightArrowStyle_, RightArrowRect(), rightState_, L"", alpha);
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        wchar_t number[16];
        std::swprintf(number, 16, L"%d", i + 1);
        duDrawNamedStyle(this, dc, buttonStyle_, ButtonRect(i), buttons_[i], number, alpha);
    }
}

void duPage::OnMouseMove(POINT pt)
{
    const POINT local = duToLocal(this, pt);
    const RECT left = LeftArrowRect();
    const RECT right = RightArrowRect();
    const int button = ButtonAt(local);
    // States are snapshotted so that a repaint happens only when something really changed.
    const UINT before[2] = {leftState_, rightState_};
    const std::vector<UINT> buttonsBefore = buttons_;
    const int hotBefore = hot_;
    const bool overLeft = ::PtInRect(&left, local) != FALSE;
    // Over an arrow, the hot button falls back to its resting state. The arrow lights only from
    // normal, so a pressed arrow stays pressed while the pointer moves over it.
    if (overLeft || ::PtInRect(&right, local)) {
        if (hot_ >= 0)
            buttons_[hot_] = Rest(buttons_[hot_]);
        hot_ = -1;
        UINT& arrow = overLeft ? leftState_ : rightState_;
        UINT& other = overLeft ? rightState_ : leftState_;
        if (arrow == DU_STATE_NORMAL) {
            arrow = DU_STATE_OVER;
            other = DU_STATE_NORMAL;
        }
    } else if (button >= 0) {
        leftState_ = rightState_ = DU_STATE_NORMAL;
        // Moving within the same button changes nothing. A new hot button shows over, or
        // checked-over when it is the current page. Over no part at all, states are left as they
        // are until the pointer leaves.
        if (button != hot_) {
            if (hot_ >= 0)
                buttons_[hot_] = Rest(buttons_[hot_]);
            hot_ = button;
            buttons_[button] = (buttons_[button] & kCheckedMask) ? DU_STATE_CHECKEDOVER : DU_STATE_OVER;
        }
    }
    if (before[0] != leftState_ || before[1] != rightState_ || buttonsBefore != buttons_ || hotBefore != hot_)
        Redraw(this, TRUE);
}

void duPage::OnMouseLeave(POINT)
{
    bool changed = leftState_ != DU_STATE_NORMAL || rightState_ != DU_STATE_NORMAL;
    leftState_ = rightState_ = DU_STATE_NORMAL;
    if (hot_ >= 0) {
        buttons_[hot_] = Rest(buttons_[hot_]);
        hot_ = -1;
        changed = true;
    }
    if (changed)
        Redraw(this, TRUE);
}

// Only parts already lit by OnMouseMove become pressed; a button that is not hot is never pressed.
void duPage::OnMouseLDown(POINT pt)
{
    const POINT local = duToLocal(this, pt);
    const RECT left = LeftArrowRect();
    const RECT right = RightArrowRect();
    bool changed = false;
    for (auto arrow : {std::make_pair(&left, &leftState_), std::make_pair(&right, &rightState_)}) {
        if (::PtInRect(arrow.first, local) && *arrow.second == DU_STATE_OVER) {
            *arrow.second = DU_STATE_PRESS;
            changed = true;
        }
    }
    if (hot_ >= 0) {
        UINT& state = buttons_[hot_];
        const UINT pressed = state == DU_STATE_OVER ? DU_STATE_PRESS
                             : state == DU_STATE_CHECKEDOVER ? DU_STATE_CHECKEDPRESS
                                                             : state;
        changed |= pressed != state;
        state = pressed;
    }
    if (changed)
        Redraw(this, TRUE);
}

void duPage::OnMouseLUp(POINT)
{
    // PrevPage, NextPage and Notify can run host handlers that delete this control, so each step
    // checks the guard before touching members.
    duLiveGuard guard(this);
    bool changed = false;
    if (leftState_ == DU_STATE_PRESS) {
        leftState_ = DU_STATE_NORMAL;
        PrevPage(FALSE);
        if (!guard.Alive())
            return;
        changed = true;
    }
    if (rightState_ == DU_STATE_PRESS) {
        rightState_ = DU_STATE_NORMAL;
        NextPage(FALSE);
        if (!guard.Alive())
            return;
        changed = true;
    }
    // A handler may have changed the page count.
    if (hot_ >= static_cast<int>(buttons_.size()))
        hot_ = -1;
    // A pressed button that is not current becomes the only checked one, and DUM_PAGECHANGED
    // carries the old and new index. When Notify returns false, the method returns without
    // redrawing.
    if (hot_ >= 0 && buttons_[hot_] == DU_STATE_PRESS) {
        const int previous = GetCurPage();
        for (UINT& state : buttons_) {
            if (state & kCheckedMask)
                state = DU_STATE_NORMAL;
        }
        buttons_[hot_] = DU_STATE_CHECKED;
        changed = true;
        if (!guard.Notify(DUM_PAGECHANGED, previous, hot_))
            return;
    } else if (hot_ >= 0 && buttons_[hot_] == DU_STATE_CHECKEDPRESS) {
        buttons_[hot_] = DU_STATE_CHECKED;
        changed = true;
    }
    if (changed)
        Redraw(this, TRUE);
}

int duPage::OnSetCursor()
{
    // The cursor position is taken from the screen and brought into host client coordinates, then
    // into local ones, to match the part rectangles.
    POINT pt = {};
    ::GetCursorPos(&pt);
    ::ScreenToClient(GetHwnd(), &pt);
    const POINT local = duToLocal(this, pt);
    const RECT left = LeftArrowRect();
    const RECT right = RightArrowRect();
    if (::PtInRect(&left, local) || ::PtInRect(&right, local) || ButtonAt(local) >= 0)
        return duPlugin::OnSetCursor();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return 1;
}

int duPage::GetCurPage()
{
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i] & kCheckedMask)
            return static_cast<int>(i);
    }
    return -1;
}

// previous is -1 when there is no old page to clear. index must be a valid button, which every
// caller ensures.
void duPage::ChangeCurrent(int previous, int index)
{
    if (previous >= 0)
        buttons_[previous] = DU_STATE_NORMAL;
    buttons_[index] = DU_STATE_CHECKED;
    NotifyHost(this, DUM_PAGECHANGED, previous, index);
}

void duPage::SetCurPage(int index)
{
    if (index < 0 || index >= static_cast<int>(buttons_.size()))
        return;
    const int current = GetCurPage();
    // Choosing the page that is already current still notifies, with -1 as the previous page.
    ChangeCurrent(current == index ? -1 : current, index);
}

int duPage::PrevPage(BOOL redraw)
{
    const int current = GetCurPage();
    if (current == 0)
        return 0;
    duLiveGuard guard(this);
    // With no current page, stepping left jumps to the last page. With no buttons at all, nothing
    // changes but 1 is still returned.
    if (current > 0)
        ChangeCurrent(current, current - 1);
    else if (!buttons_.empty())
        ChangeCurrent(-1, static_cast<int>(buttons_.size()) - 1);
    if (redraw && guard.Alive())
        Redraw(this, TRUE);
    return 1;
}

int duPage::NextPage(BOOL redraw)
{
    const int current = GetCurPage();
    const int last = static_cast<int>(buttons_.size()) - 1;
    if (current >= 0 && current == last)
        return 0;
    duLiveGuard guard(this);
    // With no current page, stepping right starts at the first page.
    if (current >= 0)
        ChangeCurrent(current, current + 1);
    else if (!buttons_.empty())
        ChangeCurrent(-1, 0);
    if (redraw && guard.Alive())
        Redraw(this, TRUE);
    return 1;
}

int duPage::GetTotal() { return total_; }
int duPage::GetPage() { return page_; }

// Any total is stored; a total of 0 or less yields no buttons. Rebuilding clears the current page.
void duPage::SetTotal(int total)
{
    total_ = total;
    RebuildButtons();
    SizeToParts();
}

// A page size of 0 is accepted; it gives no buttons and a width of 0.
void duPage::SetPage(int page)
{
    if (page < 0)
        return;
    page_ = page;
    RebuildButtons();
    SizeToParts();
}

int duPage::GetArrowWidth() { return arrowWidth_; }
int duPage::GetArrowHeight() { return arrowHeight_; }
int duPage::GetArrowButtonSpace() { return arrowButtonSpace_; }
int duPage::GetButtonWidth() { return buttonWidth_; }
int duPage::GetButtonHeight() { return buttonHeight_; }
int duPage::GetButtonSpace() { return buttonSpace_; }
// Each geometry setter resizes the control straight away. The style setters below only store the
// name and neither resize nor repaint.
void duPage::SetArrowWidth(int value) { arrowWidth_ = value; SizeToParts(); }
void duPage::SetArrowHeight(int value) { arrowHeight_ = value; SizeToParts(); }
void duPage::SetArrowButtonSpace(int value) { arrowButtonSpace_ = value; SizeToParts(); }
void duPage::SetButtonWidth(int value) { buttonWidth_ = value; SizeToParts(); }
void duPage::SetButtonHeight(int value) { buttonHeight_ = value; SizeToParts(); }
void duPage::SetButtonSpace(int value) { buttonSpace_ = value; SizeToParts(); }
LPCWSTR duPage::GetLeftArrowStyle() { return leftArrowStyle_; }
void duPage::SetLeftArrowStyle(LPCWSTR style) { duCopyString(leftArrowStyle_, style); }
LPCWSTR duPage::GetRightArrowStyle() { return rightArrowStyle_; }
void duPage::SetRightArrowStyle(LPCWSTR style) { duCopyString(rightArrowStyle_, style); }
LPCWSTR duPage::GetButtonStyle() { return buttonStyle_; }
void duPage::SetButtonStyle(LPCWSTR style) { duCopyString(buttonStyle_, style); }
