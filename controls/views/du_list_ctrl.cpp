// duListCtrl: the row list, row-by-row vertical scrolling over only the rows in view, horizontal
// scrolling with the header, and the selected and hot rows driven through the message hook.
#include "views/du_list_ctrl.h"

#include "window/du_control_factory.h"
#include "du_control_library.h"
#include "du_control_parts.h"
#include "views/du_header_ctrl.h"
#include "window/du_plugin_registry.h"
#include "scrolling/du_scroll.h"
#include "scrolling/du_scroll_bars.h"
#include "window/du_services.h"
#include "views/du_tree_list_ctrl.h"
#include "views/du_tree_list_item.h"
#include "core/du_values.h"
#include "paint/du_dpi.h"
#include "window/du_window_host.h"

#include <algorithm>
#include <cwctype>

// Each tag gets a factory lambda that creates a new control of its class whenever that tag is
// created.
void duRegisterListCtrlControls()
{
    duRegisterControl(L"headerctrl", []() -> duPlugin* { return new duHeaderCtrl; });
    duRegisterControl(L"listctrl", []() -> duPlugin* { return new duListCtrl; });
    duRegisterControl(L"treelistctrl", []() -> duPlugin* { return new duTreeListCtrl; });
    duRegisterControl(L"treelistitem", []() -> duPlugin* { return new duTreeListItem; });
}

namespace {

template <typename T>
void EraseValue(std::vector<T>& values, T value)
{
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

// Controls placed from their parent's rectangle and their own placement attributes alone, whose
// Resize does nothing else: moving one with everything in it gives what placing it again would.
bool MovesWithItsParent(duPlugin* plugin)
{
    static const wchar_t* const kPlain[] = {L"layout", L"static", L"button", L"checkbox", L"radio", L"treelistitem"};
    LPCWSTR type = plugin->GetType();
    // A null or empty type counts as not plain, so such a row is always placed again rather than
    // moved.
    if (!type || !*type)
        return false;
    // The lowercased first character screens out most types before the full case-insensitive
    // comparison; this works because every entry in kPlain starts with a lowercase letter.
    const wchar_t first = static_cast<wchar_t>(std::towlower(type[0]));
    const bool plain = std::any_of(std::begin(kPlain), std::end(kPlain), [type, first](const wchar_t* each) {
        return first == each[0] && duEqualsNoCase(type, each);
    });
    if (!plain)
        return false;
    // The test recurses: one descendant of any other type makes the whole row fall back to full
    // placement.
    for (duPlugin* child = plugin->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!MovesWithItsParent(child))
            return false;
    }
    return true;
}

// Shifts the rectangle of the plugin and of every descendant by dy without calling Resize; dy is
// the already scaled pixel distance that MoveRow computes.
void MoveBy(duPlugin* plugin, int dy)
{
    RECT rect;
    plugin->GetRect(&rect);
    ::OffsetRect(&rect, 0, dy);
    plugin->SetRect(&rect);
    for (duPlugin* child = plugin->GetFirstChild(); child; child = child->GetNextSibling())
        MoveBy(child, dy);
}

}  // namespace

bool duListCtrl::Placement::operator==(const Placement& other) const
{
    // Two placements match only when the list rectangle, the rows' left (the negated horizontal
    // position), the DPI and the columns counter are all the same; any difference makes PlaceFrom
    // place every row again.
    return ::EqualRect(&list, &other.list) && left == other.left && dpi == other.dpi && columns == other.columns;
}

duListCtrl::Placement duListCtrl::CurrentPlacement()
{
    duWindowHost* host = GetHost();
    // columns_ is a counter that ApplyColumns and SetColumnWidth bump, so any column change makes
    // the next placement differ. Without a host the default DPI is used.
    return Placement{duRectOf(this), -horzPos_, host ? host->GetDpi() : DU_DEFAULT_DPI, columns_};
}

duListCtrl::duListCtrl()
{
    // The rows, child controls, move with the vertical position; the scroll view's own paint
    // (its image) stays where it is while they do, and is all under them.
    Pixels().Enable([this] { return GetViewArea(); }, [this](HDC dc) { duScrollView::DrawObject(dc); }, [](HDC) {});
}

void duListCtrl::DrawObject(HDC dc)
{
    // The scroll view's paint sits between the two notes to Pixels; it is the same paint the
    // constructor gives Pixels as the under-paint.
    Pixels().NotePaint(this, dc);
    duScrollView::DrawObject(dc);
    Pixels().NoteUnderPainted(this, dc);
}

int duListCtrl::HeightOf(duPlugin* row)
{
    // A null or invalid row, or a negative height, counts as 0, so sums of row heights never go
    // down because of such a row.
    return IsValidPlugin(row) ? std::max(row->GetPosHeight(), 0) : 0;
}

duHeaderCtrl* duListCtrl::GetHeader()
{
    // The header is looked up by the name stored in header_ on every call, and the cast relies on
    // the lookup matching the class duHeaderCtrl; the result is null when nothing matches.
    return static_cast<duHeaderCtrl*>(duFindControlOfClass(this, header_, L"duHeaderCtrl"));
}

int duListCtrl::GetIndexOf(duPlugin* row) const
{
    // This is a linear search; it returns -1 for null or for a plugin that is not a row.
    if (!row)
        return -1;
    const auto found = std::find(rows_.begin(), rows_.end(), row);
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

void duListCtrl::Repaint()
{
    // Handlers can delete the list, so the repaint happens only while it is still valid.
    if (IsValidPlugin(this))
        Redraw(this, TRUE);
}

void duListCtrl::SetRowState(duPlugin* row, UINT state)
{
    if (IsValidPlugin(row))
        row->SetState(state);
}

// ---- Rows in and out of the list ----

duPlugin* duListCtrl::CloneRow(LPCWSTR templateName)
{
    // An empty name, a missing template, or the list itself as template gives null. The counter
    // advances on every clone so each copy gets its own number.
    if (!templateName || !*templateName)
        return nullptr;
    duPlugin* templ = GetPluginByName(templateName);
    if (!IsValidPlugin(templ) || templ == this)
        return nullptr;
    duPlugin* row = ClonePlugin(templ, this, GetHost(), cloneCounter_++);
    if (!IsValidPlugin(row))
        return nullptr;
    // New rows start hidden; PlaceFrom shows them once they fall inside the view.
    row->SetVisible(FALSE);
    if (duHeaderCtrl* header = GetHeader())
        ApplyColumns(row, header);
    return row;
}

// Precondition: index lies in 0..size. Example: firstVisible_ 5 and firstTop_ 100, two 20-high
// rows inserted at 2: firstVisible_ becomes 7 and firstTop_ 140, so both still name the same row.
// Inserting at index firstVisible_ itself moves nothing.
void duListCtrl::AddRows(int index, const std::vector<duPlugin*>& rows)
{
    int height = 0;
    for (duPlugin* row : rows)
        height += HeightOf(row);
    // Rows that go above the first visible row push it down the document with its index.
    if (index < firstVisible_) {
        firstVisible_ += static_cast<int>(rows.size());
        firstTop_ += height;
    }
    rows_.insert(rows_.begin() + index, rows.begin(), rows.end());
    totalHeight_ += height;
}

// Precondition: index+count stays within the rows.
void duListCtrl::TakeRows(int index, int count)
{
    const auto first = rows_.begin() + index;
    const std::vector<duPlugin*> taken(first, first + count);
    // The first visible row keeps pointing at a row: taken rows above it (or it) move it up.
    const int above = std::min(count, std::max(0, firstVisible_ - index));
    for (int i = 0; i < above; ++i)
        firstTop_ -= HeightOf(taken[i]);
    firstVisible_ -= above;
    rows_.erase(first, first + count);
    for (duPlugin* row : taken) {
        totalHeight_ -= HeightOf(row);
        EraseValue(shown_, row);
        // A taken hot row goes back to normal. The selection pointer is left as it is.
        if (row == hot_) {
            SetRowState(row, DU_STATE_NORMAL);
            hot_ = nullptr;
        }
    }
    // ShowPlugin notifies, and a handler may delete the list, so the loop stops as soon as the
    // guard reports the list gone.
    duLiveGuard guard(this);
    for (duPlugin* row : taken) {
        if (IsValidPlugin(row) && row->IsVisible())
            ShowPlugin(row, FALSE);
        if (!guard.Alive())
            return;
    }
}

// Clears the selected and hot pointers without touching the row's state. The height is read before
// the erase, and the counts are adjusted only when the row is still in rows_.
void duListCtrl::ForgetRow(duPlugin* row)
{
    if (selected_ == row)
        selected_ = nullptr;
    if (hot_ == row)
        hot_ = nullptr;
    EraseValue(shown_, row);
    const int index = GetIndexOf(row);
    if (index < 0)
        return;
    const int height = HeightOf(row);
    totalHeight_ -= height;
    if (index < firstVisible_) {
        --firstVisible_;
        firstTop_ -= height;
    }
    rows_.erase(rows_.begin() + index);
}

void duListCtrl::OnChildDelete(duPlugin* child)
{
    // Children the list does not track are ignored. A tracked one is dropped, and the view is
    // re-placed from the current first row through ScrollVert(0).
    const bool tracked = GetIndexOf(child) >= 0 || child == selected_ || child == hot_ ||
                         std::find(shown_.begin(), shown_.end(), child) != shown_.end();
    if (!tracked)
        return;
    // A row deleted from outside (a script, DeletePlugin, the list's own deletion): the rows in
    // view close up at once, at the cost of the view rather than of the whole list.
    ForgetRow(child);
    UpdateBars();
    ScrollVert(0);
}

// ---- Placement ----

void duListCtrl::ApplyColumns(duPlugin* row, duHeaderCtrl* header)
{
    // Bumping columns_ makes the next PlaceFrom see a changed placement and place every row again.
    ++columns_;
    row->SetPosWidth(header->GetTotalWidth());
    // Cells span the separator in every layout: without it, cells drift off their columns after
    // a full layout (an obvious fault).
    const int separator = header->GetSepWidth();
    int column = 0;
    // Cells get widths in child order. Example: column widths 100 and 80 with a separator of 2
    // give cells of 102 and 82. Cells beyond the column count keep their width.
    for (duPlugin* cell = row->GetFirstChild(); cell && column < header->GetColumnCount();
         cell = cell->GetNextSibling(), ++column)
        cell->SetPosWidth(header->GetColumnWidth(column) + separator);
}

bool duListCtrl::MoveRow(duPlugin* row, int top)
{
    // Edges are scaled, not sizes: at a scale of a fraction a moved row may be a pixel taller.
    const int dpi = placedFor_.dpi;
    // Moving is taken only at a whole-number scale, with both anchors 3, the left still at
    // -horzPos_, and a plain subtree. Otherwise false sends the caller to PlaceRow. placedFor_ was
    // already updated by PlaceFrom, so the DPI read here is current.
    if (dpi % DU_DEFAULT_DPI != 0 || row->GetPosHorzAnchor() != 3 || row->GetPosVertAnchor() != 3 ||
        row->GetPosLeft() != -horzPos_ || !MovesWithItsParent(row))
        return false;
    // Example: at twice the default DPI, a top going from 40 to 10 gives dy = -30 * 2 = -60
    // pixels.
    const int dy = (top - row->GetPosTop()) * (dpi / DU_DEFAULT_DPI);
    row->SetPosTop(top);
    MoveBy(row, dy);
    return true;
}

void duListCtrl::PlaceRow(duPlugin* row, int top)
{
    // Sets the anchors and position in layout units, then Resize computes the row's rectangle, and
    // that of its children, from them.
    row->SetPosHorzAnchor(3);
    row->SetPosVertAnchor(3);
    row->SetPosLeft(-horzPos_);
    row->SetPosTop(top);
    row->Resize(nullptr);
}

void duListCtrl::HideShownRows()
{
    // shown_ is moved out first, so handlers run by ShowPlugin see an empty list. The clear() is
    // needed because a moved-from vector has an unspecified state.
    const std::vector<duPlugin*> shown = std::move(shown_);
    shown_.clear();
    duLiveGuard guard(this);
    for (duPlugin* row : shown) {
        if (IsValidPlugin(row) && row->IsVisible())
            ShowPlugin(row, FALSE);
        if (!guard.Alive())
            return;
    }
}

// top is the control-local y of the first visible row, 0 or negative. Rows are placed down from it
// until y reaches the list's height.
void duListCtrl::PlaceFrom(int top)
{
    const RECT rect = duRectOf(this);
    const int height = rect.bottom - rect.top;
    std::vector<duPlugin*> placed;
    int y = top;
    // Rows shown by the last placement, against the same list rectangle, columns and scale, only
    // move (a scroll moves all but the rows it uncovers).
    const Placement now = CurrentPlacement();
    const bool samePlacement = now == placedFor_;
    // placedFor_ is stored before the loop because MoveRow reads its DPI.
    placedFor_ = now;
    for (int i = firstVisible_; i < static_cast<int>(rows_.size()) && y < height; ++i) {
        duPlugin* row = rows_[i];
        const bool wasPlaced = samePlacement && std::find(shown_.begin(), shown_.end(), row) != shown_.end();
        if (!wasPlaced || !MoveRow(row, y))
            PlaceRow(row, y);
        placed.push_back(row);
        y += HeightOf(row);
    }
    // Only rows that leave the view are hidden and only new ones shown, so that a scroll costs
    // what the view holds, not what the list holds.
    // Both loops walk copies: the showing notifies, and a handler may delete rows or the list.
    duLiveGuard guard(this);
    const std::vector<duPlugin*> leaving = shown_;
    // shown_ is replaced before any ShowPlugin call, so a handler already sees the new set of rows
    // in view.
    shown_ = placed;
    for (duPlugin* row : leaving) {
        if (IsValidPlugin(row) && row->IsVisible() && std::find(placed.begin(), placed.end(), row) == placed.end())
            ShowPlugin(row, FALSE);
        if (!guard.Alive())
            return;
    }
    for (duPlugin* row : placed) {
        if (IsValidPlugin(row) && !row->IsVisible())
            ShowPlugin(row, TRUE);
        if (!guard.Alive())
            return;
    }
}

void duListCtrl::LayoutAll()
{
    const int count = static_cast<int>(rows_.size());
    const RECT rect = duRectOf(this);
    const int height = rect.bottom - rect.top;
    // y starts at the control-local top of row 0 and walks down to the first row whose bottom is
    // below the view's top. Example: vertPos_ 50 and rows 30 high: row 0 ends at -20, row 1 ends
    // at 10, so first is 1 and firstTop_ is 30.
    int y = -vertPos_;
    int first = -1;
    for (int i = 0; i < count && y < height; ++i) {
        const int rowHeight = HeightOf(rows_[i]);
        if (y + rowHeight > 0) {
            first = i;
            break;
        }
        y += rowHeight;
    }
    if (first < 0) {
        // No rows, or every row lies above the view.
        firstVisible_ = count;
        firstTop_ = totalHeight_;
        // An empty list resets both fields to 0. Otherwise they point past the last row, with
        // firstTop_ at the total height.
        if (count == 0)
            firstVisible_ = firstTop_ = 0;
        HideShownRows();
        return;
    }
    firstVisible_ = first;
    firstTop_ = y + vertPos_;
    if (duHeaderCtrl* header = GetHeader()) {
        // Columns are applied only to the rows that will be in view; the rest get them in CloneRow
        // or UpdateColumns.
        for (int i = first, top = y; i < count && top < height; top += HeightOf(rows_[i]), ++i)
            ApplyColumns(rows_[i], header);
    }
    PlaceFrom(y);
}

void duListCtrl::UpdateBars()
{
    // After the base class updates the bars, the stored positions are read back from them. If
    // either bar is missing, both positions stay as they were.
    UpdateScrollBar();
    const duScrollBarPair bars = GetBars();
    if (!IsValidPlugin(bars.vert) || !IsValidPlugin(bars.horz))
        return;
    vertPos_ = bars.vert->GetPos();
    // The header is moved and repainted only when the horizontal position really changed.
    if (bars.horz->GetPos() != horzPos_) {
        horzPos_ = bars.horz->GetPos();
        if (duHeaderCtrl* header = GetHeader()) {
            header->SetXOffset(horzPos_);
            Redraw(header, TRUE);
        }
    }
}

void duListCtrl::ScrollVert(int delta)
{
    const int count = static_cast<int>(rows_.size());
    if (count == 0)
        return;
    // a is how far the view's top lies below the top of the first visible row after the delta.
    // Whole rows are walked forward while a covers them, and backward while a is negative, clamped
    // at row 0.
    int a = delta + vertPos_ - firstTop_;
    if (firstVisible_ < count && a >= HeightOf(rows_[firstVisible_])) {
        // Example: firstTop_ 60, vertPos_ 60, rows 30 high, delta 45: a is 45, one row is passed,
        // a becomes 15 and firstTop_ 90, then PlaceFrom(-15). vertPos_ itself is updated by the
        // caller.
        while (firstVisible_ < count && a - HeightOf(rows_[firstVisible_]) >= 0) {
            a -= HeightOf(rows_[firstVisible_]);
            firstTop_ += HeightOf(rows_[firstVisible_]);
            ++firstVisible_;
        }
    } else if (a < 0) {
        while (a < 0) {
            if (firstVisible_ == 0) {
                firstTop_ = 0;
                a = 0;
                break;
            }
            --firstVisible_;
            firstTop_ -= HeightOf(rows_[firstVisible_]);
            a += HeightOf(rows_[firstVisible_]);
        }
    }
    PlaceFrom(-a);
}

// Only rows in view get the new left; other rows get it in PlaceRow. The changed left also changes
// the placement, so the Resize at the end re-places the rows fully.
void duListCtrl::ScrollHorz(int x)
{
    horzPos_ = x;
    for (duPlugin* row : shown_) {
        if (IsValidPlugin(row))
            row->SetPosLeft(-x);
    }
    const duScrollBarPair bars = GetBars();
    if (IsValidPlugin(bars.horz) && bars.horz->GetPos() != x)
        bars.horz->SetPos(x);
    if (duHeaderCtrl* header = GetHeader()) {
        header->SetXOffset(x);
        Redraw(header, TRUE);
    }
    if (IsValidPlugin(this))
        Resize(nullptr);
}

void duListCtrl::Resize(const RECT* parent)
{
    // Invisible children are skipped. The bars are then refreshed, and the rows are re-placed from
    // the current first visible row.
    PlaceSelf(parent);
    // Hidden rows are placed when they come into view.
    for (duPlugin* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->IsVisible())
            child->Resize(nullptr);
    }
    UpdateBars();
    if (!rows_.empty())
        ScrollVert(0);
}

void duListCtrl::GetViewSize(int* width, int* height)
{
    duHeaderCtrl* header = GetHeader();
    // Without a header the view is 0 wide. The height is the running sum of the row heights.
    if (width)
        *width = header ? header->GetTotalWidth() : 0;
    if (height)
        *height = totalHeight_;
}

void duListCtrl::OnVScroll(int code, int position)
{
    if (!duCheckScrollCode(code, position, true))
        return;
    // Code 0 only zeroes the stored position and moves no rows.
    if (code == 0) {
        vertPos_ = 0;
        return;
    }
    if (position == vertPos_)
        return;
    const int delta = position - vertPos_;
    // A row that stays in view tells how far the rows moved; the pixels move only by that much.
    duPlugin* anchor = shown_.empty() ? nullptr : delta > 0 ? shown_.back() : shown_.front();
    const int before = anchor ? duRectOf(anchor).top : 0;
    ScrollVert(delta);
    vertPos_ = position;
    if (!IsValidPlugin(this))
        return;
    const bool kept = anchor && IsValidPlugin(anchor) && anchor->IsVisible();
    const int moved = kept ? before - duRectOf(anchor).top : 0;
    // The pixels are scrolled only when the anchor moved exactly by delta. Example: delta 15 with
    // the anchor top going from 200 to 185 passes 15; any other amount passes 0.
    Pixels().Scrolled(this, moved == delta ? moved : 0, GetBars().vert);
}

void duListCtrl::OnHScroll(int code, int position)
{
    if (!duCheckScrollCode(code, position, false))
        return;
    if (code == 0) {
        horzPos_ = 0;
        return;
    }
    // ScrollHorz moves the rows and the header; the stored position is then set and the owner
    // repainted.
    if (position == horzPos_)
        return;
    ScrollHorz(position);
    horzPos_ = position;
    duRepaintScrolledOwner(this, GetBars().horz);
}

// ---- Mouse through the hook ----

bool duListCtrl::OnVisibleBar(POINT pt)
{
    const duScrollBarPair bars = GetBars();
    // Only visible bars count, so a hidden bar never stops a click or a hover.
    for (duScroll* bar : {bars.vert, bars.horz}) {
        if (!IsValidPlugin(bar) || !bar->IsVisible())
            continue;
        const RECT rect = duRectOf(bar);
        if (::PtInRect(&rect, pt))
            return true;
    }
    return false;
}

duPlugin* duListCtrl::RowAt(POINT pt)
{
    // Only rows in view are tested, in the order they are shown.
    for (duPlugin* row : shown_) {
        if (!IsValidPlugin(row))
            continue;
        const RECT rect = duRectOf(row);
        if (::PtInRect(&rect, pt))
            return row;
    }
    return nullptr;
}

void duListCtrl::OnLButtonDown(POINT pt)
{
    const RECT rect = duRectOf(this);
    // The wheel follows the list only after a click inside it that is not on a bar.
    if (!::PtInRect(&rect, pt)) {
        wheelActive_ = FALSE;
        return;
    }
    wheelActive_ = TRUE;
    if (OnVisibleBar(pt)) {
        wheelActive_ = FALSE;
        return;
    }
    duPlugin* row = RowAt(pt);
    // Clicking the row that is already selected changes nothing. Otherwise the old selection goes
    // back to normal and the new row takes the press state.
    if (!row || row == selected_)
        return;
    if (IsValidPlugin(selected_)) {
        selected_->SetState(DU_STATE_NORMAL);
        Redraw(selected_, TRUE);
    }
    selected_ = row;
    row->SetState(DU_STATE_PRESS);
    Redraw(row, TRUE);
}

void duListCtrl::OnMove(POINT pt, bool inside)
{
    duPlugin* row = inside ? RowAt(pt) : nullptr;
    if (row && row == hot_)
        return;
    // The selected row never becomes hot. Moving onto it clears the hot row and keeps its press
    // state.
    if (row == selected_ && row) {
        if (hot_ && hot_ != selected_)
            SetRowState(hot_, DU_STATE_NORMAL);
        const bool changed = hot_ != nullptr;
        hot_ = nullptr;
        if (changed)
            Repaint();
        return;
    }
    if (!hot_ && !row)
        return;
    // A hot row that is also selected keeps its state. The pointer leaving (row null) just clears
    // hot_ and repaints.
    if (hot_ && hot_ != selected_)
        SetRowState(hot_, DU_STATE_NORMAL);
    hot_ = row;
    SetRowState(row, DU_STATE_OVER);
    Repaint();
}

int duListCtrl::OnWndMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The hook always returns 0. A list that is invalid or not shown also drops the wheel state.
    if (!IsValidPlugin(this) || !IsShown()) {
        wheelActive_ = FALSE;
        return 0;
    }
    const POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
    case WM_LBUTTONDOWN:
        OnLButtonDown(pt);
        break;
    case WM_MOUSEWHEEL: {
        duScroll* bar = GetBars().vert;
        if (wheelActive_ && IsValidPlugin(bar) && bar->IsVisible())
            bar->OnMouseWheel(static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)), pt.x, pt.y);
        break;
    }
    case WM_MOUSEMOVE: {
        const RECT rect = duRectOf(this);
        OnMove(pt, ::PtInRect(&rect, pt) && !OnVisibleBar(pt));
        break;
    }
    case WM_MOUSELEAVE:
        OnMove(pt, false);
        break;
    default:
        break;
    }
    return 0;
}

void duListCtrl::RegisterControlProperty()
{
    // The property "headerctrl" is bound to the header_ buffer, and it is registered before the
    // scroll view's own properties.
    AddProperty(DU_PROP_STRING, L"headerctrl", header_);
    duScrollView::RegisterControlProperty();
}

void duListCtrl::OnCreate()
{
    UpdateScrollBar();
    SetCached(TRUE);
    // The message hook is registered only while the list is still valid after SetCached.
    if (IsValidPlugin(this))
        RegisterMessageHook(this);
}

// ---- Operations ----

duPlugin* duListCtrl::InsertItem(int index, LPCWSTR templateName)
{
    const int count = static_cast<int>(rows_.size());
    // -1 appends; any other index outside 0..count fails with null. After the insertion the bars
    // are refreshed and ScrollVert(0) re-places the view.
    if (index == -1)
        index = count;
    if (index < 0 || index > count)
        return nullptr;
    duPlugin* row = CloneRow(templateName);
    if (!row)
        return nullptr;
    AddRows(index, {row});
    UpdateBars();
    ScrollVert(0);
    return row;
}

duPlugin* duListCtrl::GetItem(int index)
{
    return index >= 0 && index < static_cast<int>(rows_.size()) ? rows_[index] : nullptr;
}

int duListCtrl::GetItemCount() { return static_cast<int>(rows_.size()); }
int duListCtrl::GetTotalHeight() { return totalHeight_; }

duPlugin* duListCtrl::GetFirstVisibleItem()
{
    // Returns null while no row is shown, even if rows exist.
    return shown_.empty() ? nullptr : GetItem(firstVisible_);
}

int duListCtrl::SwapItems(int i, int j)
{
    const int count = static_cast<int>(rows_.size());
    if (i < 0 || j < 0 || i >= count || j >= count || i == j)
        return 0;
    // Only the row pointers are swapped: nothing is re-placed here, and Pixels is only told that
    // something changed. Returns 1 on a swap and 0 otherwise.
    std::swap(rows_[i], rows_[j]);
    Pixels().Changed();
    return 1;
}

int duListCtrl::DeleteItem(int index)
{
    duPlugin* row = GetItem(index);
    if (!row)
        return 0;
    // The row is forgotten before DeletePlugin, so OnChildDelete then finds it untracked and
    // returns at once. The list may itself be gone after the deletion, and it still returns 1.
    ForgetRow(row);
    UpdateBars();
    DeletePlugin(row);
    if (!IsValidPlugin(this))
        return 1;
    LayoutAll();
    return 1;
}

void duListCtrl::ResetView()
{
    vertPos_ = 0;
    firstVisible_ = 0;
    firstTop_ = 0;
    if (IsValidPlugin(hot_)) {
        // A hot row that is also selected returns to the press state; any other hot row returns to
        // normal.
        hot_->SetState(hot_ == selected_ ? DU_STATE_PRESS : DU_STATE_NORMAL);
        Redraw(hot_, TRUE);
    }
    hot_ = nullptr;
    const duScrollBarPair bars = GetBars();
    if (IsValidPlugin(bars.vert))
        bars.vert->SetPos(0);
    UpdateBars();
    if (!rows_.empty())
        PlaceFrom(0);
}

void duListCtrl::UpdateColumns()
{
    duHeaderCtrl* header = GetHeader();
    if (!header)
        return;
    // Every row, hidden ones too, gets the header's widths, then the view is placed again.
    for (duPlugin* row : rows_)
        ApplyColumns(row, header);
    Resize(nullptr);
    ScrollVert(0);
}

void duListCtrl::SetColumnWidth(int column, int width)
{
    duHeaderCtrl* header = GetHeader();
    if (!header)
        return;
    // Rows get the header's total width, and the column-th cell gets width plus the separator. The
    // header's own column width is not changed here.
    const int total = header->GetTotalWidth();
    const int separator = header->GetSepWidth();
    ++columns_;
    for (duPlugin* row : rows_) {
        row->SetPosWidth(total);
        duPlugin* cell = row->GetFirstChild();
        for (int i = 0; cell && i < column; ++i)
            cell = cell->GetNextSibling();
        if (cell)
            cell->SetPosWidth(width + separator);
    }
    Resize(nullptr);
    UpdateBars();
    Repaint();
}

int duListCtrl::GetSelectedIndex() { return GetIndexOf(selected_); }

void duListCtrl::SelectItem(int index) { SelectRow(GetItem(index)); }

void duListCtrl::SelectRow(duPlugin* row)
{
    if (IsValidPlugin(selected_)) {
        selected_->SetState(DU_STATE_NORMAL);
        if (selected_->IsVisible())
            Redraw(selected_, TRUE);
    }
    // An invalid row clears the selection. A selected row set here takes the over state, whereas a
    // click gives it press.
    selected_ = IsValidPlugin(row) ? row : nullptr;
    if (!selected_)
        return;
    selected_->SetState(DU_STATE_OVER);
    if (selected_->IsVisible())
        Redraw(selected_, TRUE);
}

LPCWSTR duListCtrl::GetHeaderCtrl() { return header_; }
// The name is copied into the fixed buffer. The header is looked up by this name on each GetHeader
// call.
void duListCtrl::SetHeaderCtrl(LPCWSTR name) { duCopyString(header_, name); }
