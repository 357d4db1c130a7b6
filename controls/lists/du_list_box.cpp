// duListBox, and the registration of the list family's tags (listbox, listboxex, impanelnode).
#include "lists/du_list_box.h"

#include "widgets/du_button_parts.h"
#include "window/du_control_factory.h"
#include "du_control_library.h"
#include "du_control_parts.h"
#include "lists/du_im_panel_node.h"
#include "lists/du_item_fields.h"
#include "lists/du_list_box_ex.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "scrolling/du_scroll.h"
#include "window/du_services.h"
#include "resources/du_style.h"
#include "resources/du_style_group.h"
#include "core/du_trace.h"

#include <algorithm>
#include <climits>
#include <cwchar>

// Each tag maps to a factory that creates a new control of its class.
void duRegisterListControls()
{
    duRegisterControl(L"listbox", []() -> duPlugin* { return new duListBox; });
    duRegisterControl(L"listboxex", []() -> duPlugin* { return new duListBoxEx; });
    duRegisterControl(L"impanelnode", []() -> duPlugin* { return new duIMPanelNode; });
}

duListBox::Item* duListBox::Find(int index)
{
    // Null for any index outside 0..size-1, including -1; the item field helpers turn that null
    // into their fallback or 0.
    return index >= 0 && index < static_cast<int>(items_.size()) ? &items_[index] : nullptr;
}

int duListBox::ContentHeight() const
{
    // A zero or negative item height gives no content; the product is taken in 64 bits and cut, so
    // 3 items of 20 give 60 and a huge count cannot wrap.
    const long long height = static_cast<long long>(items_.size()) * std::max(itemHeight_, 0);
    return static_cast<int>(std::min<long long>(height, INT_MAX));
}

int duListBox::RowWidth()
{
    // The rows stop at the bar's left edge only while the bar is visible; a bar wider than the
    // list leaves width 0.
    const RECT rect = duRectOf(this);
    int width = rect.right - rect.left;
    duScroll* bar = GetVertScrollBarControl();
    if (bar && bar->IsVisible()) {
        const RECT barRect = duRectOf(bar);
        width -= barRect.right - barRect.left;
    }
    return std::max(width, 0);
}

int duListBox::ItemAt(POINT pt)
{
    // With item height 0 no row can be hit, and the division below would be by zero.
    const int height = GetItemHeight();
    if (height == 0)
        return -1;
    const POINT local = duToLocal(this, pt);
    const RECT rect = duRectOf(this);
    if (local.x < 0 || local.x >= RowWidth() || local.y < 0 || local.y >= rect.bottom - rect.top)
        return -1;
    // The scroll position is added before dividing: with height 20, scroll position 35 and local y
    // 10, (10 + 35) / 20 gives row 2; a point below the last row gives -1.
    const long long index = (static_cast<long long>(local.y) + scrollPos_) / height;
    return index < static_cast<long long>(items_.size()) ? static_cast<int>(index) : -1;
}

namespace {

// EqualRect without the call into the system: the list's fill asks it once per row.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

int duListBox::UpdateScrollBar()
{
    duScroll* bar = GetVertScrollBarControl();
    if (!bar)
        return 0;
    const RECT rect = duRectOf(this);
    const int height = rect.bottom - rect.top;
    const int content = ContentHeight();
    // A fill changes only the range of a bar already shown and placed for this rectangle: the
    // bar is not shown or placed again for every row.
    if (bar == placedBar_ && SameRect(rect, placedFor_) && barShown_ && bar->IsVisible() && height < content &&
        bar->GetPage() == height) {
        if (bar->GetMaxPos() != content)
            bar->SetMaxPos(content);
        // The position is kept within content - height: content 200 and height 80 allow at most
        // 120.
        if (bar->GetPos() > content - height)
            bar->SetPos(content - height);
        scrollPos_ = bar->GetPos();
        return 1;
    }
    // Cleared first so any early return below leaves no cached placement for the fast path.
    placedBar_ = nullptr;
    duLiveGuard guard(this);
    if (height < content) {
        // Showing or hiding the bar can run handlers that delete the list or the bar, so both are
        // checked before going on.
        duShowIfChanged(bar, TRUE);
        if (!guard.Alive() || !IsValidPlugin(bar))
            return 0;
        bar->SetMaxPos(content);
        bar->SetPage(std::max(height, 0));
        if (bar->GetPos() > content - height)
            bar->SetPos(content - height);
        bar->Resize(nullptr);
        scrollPos_ = bar->GetPos();
        // Only the list's own bar is remembered: its deletion reaches OnChildDelete.
        placedBar_ = bar == bar_ ? bar : nullptr;
        placedFor_ = rect;
    } else {
        duShowIfChanged(bar, FALSE);
        if (!guard.Alive() || !IsValidPlugin(bar))
            return 0;
        // With all rows fitting, the view goes back to the top.
        scrollPos_ = 0;
    }
    // Read from the bar itself, so a bar a handler hid again fails the fast path next time.
    barShown_ = bar->IsVisible();
    return 1;
}

void duListBox::Resize(const RECT* parent)
{
    pixels_.Changed();
    duPlugin::Resize(parent);
    // The bar is placed after the base resize has given the list its new rectangle.
    UpdateScrollBar();
}

void duListBox::StopFade()
{
    fading_ = FALSE;
    KillPluginTimer(this, timerId_);
}

void duListBox::StartHighlight()
{
    if (fade_) {
        fadeAlpha_ = 0;
        fading_ = TRUE;
        // Killing first makes a new hot row's fade tick from now; each tick adds
        // DU_LISTBOX_FADE_STEP, so from 0 the full 255 takes 26 ticks of 30 ms.
        KillPluginTimer(this, timerId_);
        SetPluginTimer(this, timerId_, DU_LISTBOX_FADE_PERIOD);
    } else {
        fadeAlpha_ = DU_LISTBOX_FADE_FULL;
    }
    Redraw(this, TRUE);
}

void duListBox::OnMouseMove(POINT pt)
{
    const int index = ItemAt(pt);
    // Off the rows the hot row is kept; only a move onto another row changes it.
    if (index < 0 || index == hot_)
        return;
    // A disabled row under the pointer leaves no hot row and no highlight.
    if (items_[index].disabled) {
        hot_ = -1;
        StopFade();
        Redraw(this, TRUE);
        return;
    }
    hot_ = index;
    if (index == selected_) {
        // The row keeps its selected look: no fade, but the previous hot row loses its highlight.
        StopFade();
        Redraw(this, TRUE);
        return;
    }
    StartHighlight();
}

void duListBox::OnMouseLeave(POINT)
{
    hot_ = -1;
    StopFade();
    Redraw(this, TRUE);
}

void duListBox::OnMouseLDown(POINT)
{
    // The press selects whatever row is hot, so a press with no hot row sets the selection to -1;
    // pressing the selected row does nothing.
    if (hot_ == selected_)
        return;
    duLiveGuard guard(this);
    const int previous = selected_;
    selected_ = hot_;
    Redraw(this, TRUE);
    // The old and new indexes go to the host only if the redraw left the list alive.
    if (guard.Alive())
        guard.Notify(DUM_LBSELCHANGED, previous, selected_);
}

void duListBox::OnMouseRDown(POINT)
{
    // The hot row index goes as the first message parameter; with no hot row nothing is sent.
    if (hot_ >= 0)
        NotifyHost(this, DUM_LBRBUTTONDOWN, hot_, 0);
}

void duListBox::OnMouseHover(POINT)
{
    if (hot_ >= 0)
        NotifyHost(this, DUM_LBHOVER, hot_, 0);
}

void duListBox::OnMouseDbClick(POINT)
{
    if (hot_ >= 0)
        NotifyHost(this, DUM_LBLBUTTONDBCLICK, hot_, 0);
}

void duListBox::OnMouseWheel(int keys, int delta, int x, int y)
{
    duScroll* bar = GetVertScrollBarControl();
    if (bar && bar->IsVisible())
        bar->OnMouseWheel(keys, delta, x, y);
}

void duListBox::OnKeyDown(UINT key, UINT, UINT)
{
    if (items_.empty() || (key != VK_UP && key != VK_DOWN))
        return;
    const int current = GetCurSel();
    if (key == VK_DOWN)
        DuTrace(L"nSel :%d\n", current);
    const int last = static_cast<int>(items_.size()) - 1;
    // Clamped to the rows: with no current item (-1) Down gives 0 and Up gives max(0, -2) = 0;
    // Down on the last row stays there.
    const int index = std::max(0, std::min(last, key == VK_UP ? current - 1 : current + 1));
    SetCurSel(index);
    // Puts the row's top at the top of the view; UpdateScrollBar then pulls the position back to
    // at most content - height and copies it into scrollPos_.
    if (duScroll* bar = GetVertScrollBarControl())
        bar->SetPos(static_cast<int>(std::min<long long>(static_cast<long long>(index) * GetItemHeight(), INT_MAX)));
    UpdateScrollBar();
    // In drop-down mode SetCurSel moved the hot row, so it gets the highlight; otherwise the
    // selection moved and the hover is cleared.
    if (dropDown_) {
        StartHighlight();
    } else {
        hot_ = -1;
        StopFade();
        Redraw(this, TRUE);
    }
}

void duListBox::OnTimer(UINT id)
{
    if (id != timerId_)
        return;
    // Capped at DU_LISTBOX_FADE_FULL; the tick that reaches it stops the timer and paints the last
    // frame.
    fadeAlpha_ = std::min(fadeAlpha_ + DU_LISTBOX_FADE_STEP, DU_LISTBOX_FADE_FULL);
    if (fadeAlpha_ >= DU_LISTBOX_FADE_FULL)
        StopFade();
    Redraw(this, TRUE);
}

void duListBox::OnVScroll(int code, int position)
{
    // Codes outside 0..7 are traced and ignored; code 0 sets the position to 0 without repainting.
    if (code < 0 || code > 7) {
        DuTrace(L"OnVScroll Error pos[%d]\n", position);
        return;
    }
    if (code == 0) {
        scrollPos_ = 0;
        return;
    }
    if (position != scrollPos_) {
        // The signed distance goes to the pixel scroll: from 40 to 60 it is 20.
        const int moved = position - scrollPos_;
        scrollPos_ = position;
        pixels_.Scrolled(this, moved, GetVertScrollBarControl());
    }
}

void duListBox::RegisterControlProperty()
{
    AddProperty(DU_PROP_STRING, L"vertscrollbar", vertBar_);
    AddProperty(DU_PROP_INT, L"itemheight", &itemHeight_);
    AddProperty(DU_PROP_STYLE, L"itemstyle", itemStyle_);
    AddProperty(DU_PROP_INT, L"itemiconx", &itemIconX_);
    AddProperty(DU_PROP_INT, L"itemicony", &itemIconY_);
    AddProperty(DU_PROP_INT, L"itemiconwidth", &itemIconWidth_);
    AddProperty(DU_PROP_INT, L"itemiconheight", &itemIconHeight_);
    AddProperty(DU_PROP_BOOL, L"fade", &fade_);
}

void duListBox::OnCreate()
{
    // One timer id per list, taken once and kept for its life.
    timerId_ = duTakeTimerId();
    UpdateScrollBar();
    // The rows move with the scroll position over the list's own style.
    pixels_.Enable(
        [this] {
            // The rows' area in the control's own coordinates, narrower by the bar while it is
            // visible.
            const RECT rect = duRectOf(this);
            return RECT{0, 0, RowWidth(), rect.bottom - rect.top};
        },
        [this](HDC dc) { duDrawPluginStyle(this, dc); }, [this](HDC dc) { DrawItems(dc); });
}

void duListBox::DrawItem(HDC dc, int index, const RECT& row)
{
    const Item& item = items_[index];
    const int alpha = GetAlpha();
    duStyleGroup* style = duFindStyleGroup(this, itemStyle_);
    if (style) {
        // The hover look is drawn only for a hot row that is neither selected nor disabled; every
        // other row takes one state from the style group.
        if (index == hot_ && index != selected_ && !item.disabled) {
            // Only the over items, each alone: the text at once, the rest fading in, within the
            // control's own alpha (an opaque highlight on a transparent list is an obvious fault).
            const int faded = fadeAlpha_ * alpha / DU_LISTBOX_FADE_FULL;
            for (int i = 0; i < style->GetCount(); ++i) {
                duStyleBase* part = style->GetStyle(i);
                if (part && (part->GetState() & DU_STATE_OVER))
                    part->Draw(dc, &row, item.text.c_str(), part->GetType() == DU_STYLE_TEXT ? alpha : faded);
            }
        } else {
            // Disabled wins over selected, so a selected disabled row looks disabled.
            const UINT state = item.disabled ? DU_STATE_DISABLE
                               : index == selected_ ? DU_STATE_PRESS
                                                    : DU_STATE_NORMAL;
            style->Draw(dc, &row, state, item.text.c_str(), alpha);
        }
    }
    if (!item.icon.empty()) {
        // Icon offsets are relative to the row: offset x 4 and width 16 put the icon from row.left
        // + 4 to row.left + 20.
        const RECT icon = {row.left + item.iconX, row.top + item.iconY, row.left + item.iconX + item.iconWidth,
                           row.top + item.iconY + item.iconHeight};
        duDrawImage(this, dc, item.icon.c_str(), icon, alpha, false);
    }
}

void duListBox::DrawObject(HDC dc)
{
    pixels_.NotePaint(this, dc);
    duDrawPluginStyle(this, dc);
    DrawItems(dc);
}

void duListBox::DrawItems(HDC dc)
{
    const int height = GetItemHeight();
    if (height == 0 || items_.empty())
        return;
    const RECT rect = duRectOf(this);
    const int width = rect.right - rect.left;
    // Only the rows that meet the control and the part being painted are painted, whatever the
    // item count (a scroll paints the rows it uncovers).
    RECT box = {0, 0, width, rect.bottom - rect.top};
    RECT clip;
    // If the clip box cannot be read, the whole control is painted; if it misses the control,
    // nothing is.
    if (::GetClipBox(dc, &clip) != ERROR && !::IntersectRect(&box, &box, &clip))
        return;
    // With height 20, scroll position 35 and a box from 0 to 100, rows 35 / 20 = 1 through 134 /
    // 20 = 6 are drawn, the last cut to the final item.
    const long long first = std::max(0LL, static_cast<long long>(scrollPos_) + box.top) / height;
    const long long last = std::min<long long>((static_cast<long long>(scrollPos_) + box.bottom - 1) / height,
                                               static_cast<long long>(items_.size()) - 1);
    for (long long i = first; i <= last; ++i) {
        // A row partly above the view gets a negative top: row 1 at scroll position 35 starts at
        // -15.
        const long long top = i * height - scrollPos_;
        const RECT row = {0, static_cast<LONG>(top), width, static_cast<LONG>(top + height)};
        DrawItem(dc, static_cast<int>(i), row);
    }
}

int duListBox::GetCurSel()
{
    return dropDown_ ? hot_ : selected_;
}

int duListBox::SetCurSel(int index)
{
    // -1 clears the current item; any other index must exist. The content is only marked changed
    // here, not redrawn.
    if (index != -1 && !Find(index))
        return 0;
    (dropDown_ ? hot_ : selected_) = index;
    pixels_.Changed();
    return 1;
}

int duListBox::GetItemCount()
{
    return static_cast<int>(items_.size());
}

int duListBox::InsertItem(int index, LPCWSTR text, LPCWSTR icon)
{
    const int count = static_cast<int>(items_.size());
    if (index == -1)
        index = count;
    if (index < 0 || index > count)
        return 0;
    // Built in place: a fill appends at the end, where nothing moves.
    Item& item = index == count ? items_.emplace_back() : *items_.emplace(items_.begin() + index);
    // A new item copies the list's current default icon rectangle; later changes to the defaults
    // do not reach it.
    item.iconX = itemIconX_;
    item.iconY = itemIconY_;
    item.iconWidth = itemIconWidth_;
    item.iconHeight = itemIconHeight_;
    if (text)
        item.text.assign(text);
    if (icon)
        item.icon.assign(icon, std::min<size_t>(wcslen(icon), DU_NAME_CAPACITY - 1));
    pixels_.Changed();
    // The hot and selected rows keep pointing at the same items.
    for (int* tracked : {&hot_, &selected_}) {
        // Inserting at 2 moves a tracked index of 2 to 3 and 3 to 4; -1 stays -1 because index is
        // never negative here.
        if (*tracked >= index)
            ++*tracked;
    }
    UpdateScrollBar();
    return 1;
}

int duListBox::DeleteItem(int index)
{
    if (!Find(index))
        return 0;
    items_.erase(items_.begin() + index);
    pixels_.Changed();
    for (int* tracked : {&hot_, &selected_}) {
        // The deleted item's index becomes -1; later ones shift down by one.
        if (*tracked == index)
            *tracked = -1;
        else if (*tracked > index)
            --*tracked;
    }
    UpdateScrollBar();
    return 1;
}

void duListBox::ResetContent()
{
    items_.clear();
    pixels_.Changed();
    hot_ = selected_ = -1;
    StopFade();
    UpdateScrollBar();
}

LPCWSTR duListBox::GetItemText(int index) { return duItemText(Find(index)); }
// Touch marks the content changed whether or not the set succeeded.
int duListBox::SetItemText(int index, LPCWSTR text) { return Touch(duSetItemText(Find(index), text)); }
LPCWSTR duListBox::GetItemIcon(int index) { return duItemIcon(Find(index)); }
int duListBox::SetItemIcon(int index, LPCWSTR icon) { return Touch(duSetItemIcon(Find(index), icon)); }

// An index outside the list gives the list's default for that value, not 0.
int duListBox::GetItemIconX(int index) { return duItemField(Find(index), &Item::iconX, itemIconX_); }
int duListBox::GetItemIconY(int index) { return duItemField(Find(index), &Item::iconY, itemIconY_); }
int duListBox::GetItemIconWidth(int index) { return duItemField(Find(index), &Item::iconWidth, itemIconWidth_); }
int duListBox::GetItemIconHeight(int index) { return duItemField(Find(index), &Item::iconHeight, itemIconHeight_); }
int duListBox::SetItemIconX(int index, int value) { return Touch(duSetItemField(Find(index), &Item::iconX, value)); }
int duListBox::SetItemIconY(int index, int value) { return Touch(duSetItemField(Find(index), &Item::iconY, value)); }
int duListBox::SetItemIconWidth(int index, int value) { return Touch(duSetItemField(Find(index), &Item::iconWidth, value)); }
int duListBox::SetItemIconHeight(int index, int value) { return Touch(duSetItemField(Find(index), &Item::iconHeight, value)); }

BOOL duListBox::IsItemDisable(int index) { return duItemField(Find(index), &Item::disabled, FALSE); }

int duListBox::SetItemDisable(int index, BOOL disable)
{
    Item* item = Find(index);
    if (!item)
        return 0;
    item->disabled = disable;
    pixels_.Changed();
    // Only the hot row is cleared; a disabled selected row stays selected, and nothing is redrawn
    // here.
    if (disable && index == hot_) {
        hot_ = -1;
        StopFade();
    }
    return 1;
}

duScroll* duListBox::GetVertScrollBarControl()
{
    // The bar found last time, while it is still this list's child of that name (a deleted child
    // is dropped in OnChildDelete); any other bar is looked up by name.
    if (bar_ && std::wcscmp(bar_->GetName(), vertBar_) == 0)
        return bar_;
    duScroll* bar = duFindScrollBar(this, vertBar_);
    // Only a bar that is this list's child is cached, since only a child's deletion reaches
    // OnChildDelete; any other bar is returned but looked up again on each call.
    bar_ = bar && bar->GetParent() == this ? bar : nullptr;
    return bar;
}

void duListBox::SetVertScrollBar(LPCWSTR name)
{
    duCopyString(vertBar_, name);
    // Both caches are dropped so neither this lookup nor UpdateScrollBar's fast path keeps the old
    // bar.
    bar_ = placedBar_ = nullptr;
}

void duListBox::OnChildDelete(duPlugin* child)
{
    if (child == bar_)
        bar_ = nullptr;
    if (child == placedBar_)
        placedBar_ = nullptr;
}
