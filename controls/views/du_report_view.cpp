// duReportView: columns of the header strip, rows and cells, painting of the visible rows, row
// selection and the column-resize drag.
#include "views/du_report_view.h"

#include "widgets/du_button_parts.h"
#include "du_control_parts.h"
#include "window/du_plugin_registry.h"
#include "window/du_services.h"
#include "resources/du_style_group.h"

#include <algorithm>
#include <climits>

namespace {

// Narrows a 64-bit sum of widths or heights to int by saturating at INT_MIN or INT_MAX instead of
// wrapping, so a very wide strip reports INT_MAX rather than a negative width.
int ClampToInt(long long value)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(value, INT_MAX)));
}

// Any width up to 0 gives the minimum, and others are clamped into the minimum..maximum range: 2
// gives 4 and 100000 gives 65535. Taking long long lets the resize drag pass its start width plus
// the pointer's travel without overflow.
int ColumnWidthOf(long long width)
{
    if (width <= 0)
        return DU_REPORT_MIN_COLUMN_WIDTH;
    return static_cast<int>(std::min<long long>(std::max<long long>(width, DU_REPORT_MIN_COLUMN_WIDTH),
                                                DU_REPORT_MAX_COLUMN_WIDTH));
}

// The high bit of GetKeyState's result is set while the key is down as of the message being
// handled.
bool KeyDown(int key)
{
    return (::GetKeyState(key) & 0x8000) != 0;
}

}  // namespace

// ---- Header strip ----

long long duReportHeader::TotalWidth() const
{
    // Summed in 64 bits because each of any number of columns may be up to 65535 wide.
    long long total = 0;
    for (const duReportColumn& column : columns)
        total += column.width;
    return total;
}

long long duReportHeader::ColumnLeft(int index) const
{
    long long left = 0;
    // An index past the last column stops at the count, so ColumnLeft(count) equals TotalWidth;
    // ColumnRight relies on this when it passes index + 1.
    for (int i = 0; i < index && i < static_cast<int>(columns.size()); ++i)
        left += columns[i].width;
    return left;
}

int duReportHeader::ColumnAt(int x, long long stripWidth) const
{
    long long left = 0;
    const int count = static_cast<int>(columns.size());
    for (int i = 0; i < count; ++i) {
        // The last column stretches to the strip width when the strip is wider than the columns.
        // With widths 50 and 60 in a strip 200 wide, x 0..49 gives 0, x 50..199 gives 1, and x 200
        // gives -1.
        const long long right = i == count - 1 ? std::max(stripWidth, left + columns[i].width) : left + columns[i].width;
        if (x >= left && x < right)
            return i;
        left = right;
    }
    return -1;
}

int duReportHeader::EdgeAt(int x) const
{
    long long right = 0;
    // The loop stops one column short because the last column's right edge is not a grip. With
    // widths 50 and 60 and a grip of 2, any x from 48 to 52 returns 0.
    for (int i = 0; i + 1 < static_cast<int>(columns.size()); ++i) {
        right += columns[i].width;
        if (x >= right - DU_REPORT_EDGE_GRIP && x <= right + DU_REPORT_EDGE_GRIP)
            return i;
    }
    return -1;
}

// ---- Rows, columns and cells ----

duReportView::duReportView()
{
    // The rows below the header strip move with the vertical offset, over the view's own style.
    Pixels().Enable(
        [this] {
            // The rows' band is the view area below the strip. A negative header height counts as
            // 0, and min keeps top from passing bottom when the strip is taller than the view.
            RECT area = GetViewArea();
            area.top = std::min(area.bottom, area.top + std::max(headerHeight_, 0));
            return area;
        },
        [this](HDC dc) { duDrawPluginStyle(this, dc); });
    // Style index 0 is the empty name, which DropUnusedStyles keeps first, and rowTops_ starts
    // with the lone total 0 so back() is valid with no rows.
    styles_.push_back(std::wstring());
    styleIndex_[std::wstring()] = 0;
    rowTops_.push_back(0);
}

int duReportView::Intern(LPCWSTR style)
{
    // The lookup key is the name as copied into the fixed name buffer, so it is cut to that
    // buffer's capacity.
    wchar_t name[DU_NAME_CAPACITY];
    duCopyString(name, style);
    auto found = styleIndex_.find(name);
    if (found != styleIndex_.end())
        return found->second;
    // Each row and each cell holds one style reference. Once the kept names exceed twice those
    // references plus 16, unused names are dropped before the new one is added. For example, 10
    // rows by 2 columns give 30 references, so pruning starts at 77 kept names.
    size_t uses = rows_.size();
    for (const std::vector<Cell>& column : cells_)
        uses += column.size();
    if (styles_.size() > 2 * uses + 16)
        DropUnusedStyles();
    styles_.push_back(name);
    const int index = static_cast<int>(styles_.size()) - 1;
    styleIndex_.emplace(name, index);
    return index;
}

void duReportView::DropUnusedStyles()
{
    // renumbered maps each old index to its new one and stays -1 until first seen. keep assigns
    // new indices in order of first use and rewrites each reference in place, so rows and cells
    // point into the rebuilt list.
    std::vector<int> renumbered(styles_.size(), -1);
    std::deque<std::wstring> kept;
    std::map<std::wstring, int> index;
    auto keep = [&](int& style) {
        if (renumbered[style] < 0) {
            renumbered[style] = static_cast<int>(kept.size());
            index.emplace(styles_[style], renumbered[style]);
            kept.push_back(styles_[style]);
        }
        style = renumbered[style];
    };
    int empty = 0;
    keep(empty);  // the empty name stays first
    for (Row& row : rows_)
        keep(row.style);
    for (std::vector<Cell>& column : cells_) {
        for (Cell& cell : column)
            keep(cell.style);
    }
    // Both containers are replaced together, so each kept name's index matches its position in
    // styles_.
    styles_.swap(kept);
    styleIndex_.swap(index);
}

bool duReportView::ValidCell(int row, int column) const
{
    return row >= 0 && row < static_cast<int>(rows_.size()) && column >= 0 &&
           column < static_cast<int>(header_.columns.size());
}

void duReportView::RebuildTops()
{
    // Tops are rebuilt lazily. An insertion or deletion that is not at the end only marks them
    // dirty, and the next reader re-sums them once. Heights 20, 30 and 25 give tops 0, 20 and 50
    // and a total of 75.
    if (!topsDirty_)
        return;
    rowTops_.assign(1, 0);
    rowTops_.reserve(rows_.size() + 1);
    for (const Row& row : rows_)
        rowTops_.push_back(rowTops_.back() + row.height);
    topsDirty_ = false;
}

long long duReportView::RowTop(int row)
{
    RebuildTops();
    // row must lie in 0..row count; the row count itself gives the total height.
    return rowTops_[row];
}

int duReportView::InsertColumn(int index, int width, LPCWSTR text)
{
    const int count = static_cast<int>(header_.columns.size());
    if (index == -1)
        index = count;
    // After -1 is turned into the count, any other index outside 0..count fails with 0.
    if (index < 0 || index > count)
        return 0;
    duReportColumn column;
    column.text = text ? text : L"";
    column.width = ColumnWidthOf(width);
    header_.columns.insert(header_.columns.begin() + index, column);
    // The new column gets one empty cell per existing row, all in the current cellstyle, so every
    // column's vector stays as long as rows_.
    cells_.insert(cells_.begin() + index, std::vector<Cell>(rows_.size(), Cell{std::wstring(), Intern(cellStyle_)}));
    // Hot and resized column indices at or after the insertion point shift right and keep naming
    // the same column; -1 is below any index and stays.
    for (int* tracked : {&hotColumn_, &dragColumn_}) {
        if (*tracked >= index)
            ++*tracked;
    }
    UpdateScrollBar();
    return 1;
}

int duReportView::DeleteColumn(int index)
{
    if (index < 0 || index >= static_cast<int>(header_.columns.size()))
        return 0;
    // Ends the drag and releases the capture before the indices shift.
    if (dragColumn_ == index)
        EndResize();
    header_.columns.erase(header_.columns.begin() + index);
    cells_.erase(cells_.begin() + index);
    // The deleted column's index becomes -1, and later indices shift left by one.
    for (int* tracked : {&hotColumn_, &dragColumn_}) {
        if (*tracked == index)
            *tracked = -1;
        else if (*tracked > index)
            --*tracked;
    }
    UpdateScrollBar();
    return 1;
}

int duReportView::InsertRow(int index, int height)
{
    const int count = static_cast<int>(rows_.size());
    if (index == -1)
        index = count;
    if (index < 0 || index > count)
        return -1;
    // The line style in force when the row is inserted is interned, so a later SetLineStyle leaves
    // existing rows as they are.
    const Row row = {height > 0 ? height : DU_REPORT_DEFAULT_ROW_HEIGHT, false, Intern(lineStyle_)};
    rows_.insert(rows_.begin() + index, row);
    const int cellStyle = Intern(cellStyle_);
    for (std::vector<Cell>& column : cells_)
        column.insert(column.begin() + index, Cell{std::wstring(), cellStyle});
    // The total is kept incrementally so GetViewSize never needs the tops rebuilt.
    rowsHeight_ += row.height;
    // An append to clean tops extends the sums by one entry; any other insertion leaves them for a
    // full re-sum.
    if (!topsDirty_ && index == count)
        rowTops_.push_back(rowTops_.back() + row.height);
    else
        topsDirty_ = true;
    // Selection lives in each Row and moves with it; only the hot index needs shifting.
    if (hotRow_ >= index)
        ++hotRow_;
    UpdateScrollBar();
    return index;
}

int duReportView::DeleteRow(int index)
{
    const int count = static_cast<int>(rows_.size());
    if (index < 0 || index >= count)
        return 0;
    rowsHeight_ -= rows_[index].height;
    rows_.erase(rows_.begin() + index);
    for (std::vector<Cell>& column : cells_)
        column.erase(column.begin() + index);
    // Removing the last row from clean tops just drops the final total, since earlier tops are
    // unchanged.
    if (!topsDirty_ && index == count - 1)
        rowTops_.pop_back();
    else
        topsDirty_ = true;
    if (hotRow_ == index)
        hotRow_ = -1;
    else if (hotRow_ > index)
        --hotRow_;
    UpdateScrollBar();
    return 1;
}

int duReportView::GetRowCount() { return static_cast<int>(rows_.size()); }
int duReportView::GetColumnCount() { return static_cast<int>(header_.columns.size()); }

int duReportView::GetColumnWidth(int index)
{
    if (index < 0 || index >= static_cast<int>(header_.columns.size()))
        return 0;
    return header_.columns[index].width;
}

UINT duReportView::GetColumnState(int index) const
{
    if (index < 0 || index >= static_cast<int>(header_.columns.size()))
        return 0;
    return header_.columns[index].state;
}

LPCWSTR duReportView::GetColumnText(int index) const
{
    if (index < 0 || index >= static_cast<int>(header_.columns.size()))
        return nullptr;
    return header_.columns[index].text.c_str();
}

bool duReportView::IsRowSelected(int row) const
{
    return row >= 0 && row < static_cast<int>(rows_.size()) && rows_[row].selected;
}

LPCWSTR duReportView::GetCellText(int row, int column)
{
    // Points into the stored string, which lasts only until the grid's cells are changed.
    return ValidCell(row, column) ? cells_[column][row].text.c_str() : nullptr;
}

int duReportView::SetCellText(int row, int column, LPCWSTR text)
{
    if (!ValidCell(row, column))
        return 0;
    cells_[column][row].text = text ? text : L"";
    Pixels().Changed();
    return 1;
}

LPCWSTR duReportView::GetCellStyle(int row, int column)
{
    return ValidCell(row, column) ? styles_[cells_[column][row].style].c_str() : nullptr;
}

int duReportView::SetCellStyle(int row, int column, LPCWSTR style)
{
    if (!ValidCell(row, column))
        return 0;
    cells_[column][row].style = Intern(style);
    Pixels().Changed();
    return 1;
}

int duReportView::GetHeaderHeight() { return headerHeight_; }
LPCWSTR duReportView::GetLineStyle() { return lineStyle_; }
void duReportView::SetLineStyle(LPCWSTR style) { duCopyString(lineStyle_, style); }
BOOL duReportView::IsMultiSelect() { return multiSelect_; }
void duReportView::SetMultiSelect(BOOL multiSelect) { multiSelect_ = multiSelect; }

void duReportView::RegisterControlProperty()
{
    duScrollView::RegisterControlProperty();
    AddProperty(DU_PROP_INT, L"headerheight", &headerHeight_);
    AddProperty(DU_PROP_STRING, L"headerstyle", headerStyle_);
    AddProperty(DU_PROP_STRING, L"linestyle", lineStyle_);
    AddProperty(DU_PROP_BOOL, L"multiselect", &multiSelect_);
    AddProperty(DU_PROP_STRING, L"cellstyle", cellStyle_);
}

// ---- Geometry ----

void duReportView::GetViewSize(int* width, int* height)
{
    // The width is the columns' sum alone; the height adds the strip, with a negative header
    // height counting as 0.
    if (width)
        *width = ClampToInt(header_.TotalWidth());
    if (height)
        *height = ClampToInt(std::max(headerHeight_, 0) + rowsHeight_);
}

long long duReportView::StripWidth()
{
    const RECT area = GetViewArea();
    // The strip reaches at least across the view, so header and row backgrounds fill the view when
    // the columns are narrower.
    return std::max<long long>(area.right - area.left, header_.TotalWidth());
}

void duReportView::GetHeaderRect(RECT* rect)
{
    if (rect)
        *rect = RECT{0, 0, ClampToInt(StripWidth()), std::max(headerHeight_, 0)};
}

int duReportView::StripX(int localX)
{
    // Removes the view's left edge and adds the horizontal offset: with view left 10, offset 30
    // and local x 15, strip x is 35.
    return ClampToInt(static_cast<long long>(localX) - GetViewArea().left + GetXOffset());
}

bool duReportView::OnStrip(POINT local)
{
    const RECT area = GetViewArea();
    // The strip is the top headerHeight_ pixels of the view area and does not scroll vertically.
    return ::PtInRect(&area, local) && local.y < area.top + std::max(headerHeight_, 0);
}

int duReportView::RowAt(POINT pt)
{
    const POINT local = duToLocal(this, pt);
    const RECT area = GetViewArea();
    if (!::PtInRect(&area, local) || OnStrip(local) || rows_.empty())
        return -1;
    // y is the document position below the strip. upper_bound minus one picks the last top not
    // above y: with tops 0, 20, 50, 75, y 20 finds 50 at index 2, giving row 1.
    const long long y = static_cast<long long>(local.y) - area.top - std::max(headerHeight_, 0) + GetYOffset();
    RebuildTops();
    if (y < 0 || y >= rowTops_.back())
        return -1;
    return static_cast<int>(std::upper_bound(rowTops_.begin(), rowTops_.end(), y) - rowTops_.begin()) - 1;
}

RECT duReportView::RowRect(int row)
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return RECT{};
    const RECT area = GetViewArea();
    const long long left = static_cast<long long>(area.left) - GetXOffset();
    // Document top moved below the strip and up by the vertical offset.
    const long long top = static_cast<long long>(area.top) + std::max(headerHeight_, 0) + RowTop(row) - GetYOffset();
    return RECT{ClampToInt(left), ClampToInt(top), ClampToInt(left + StripWidth()), ClampToInt(top + rows_[row].height)};
}

int duReportView::ColumnRight(int index)
{
    const RECT area = GetViewArea();
    // Unlike painting, this does not stretch the last column to the strip width.
    return ClampToInt(static_cast<long long>(area.left) - GetXOffset() + header_.ColumnLeft(index + 1));
}

// ---- Painting ----

void duReportView::DrawRows(HDC dc, const RECT& area)
{
    const int top = area.top + std::max(headerHeight_, 0);
    if (rows_.empty() || top >= area.bottom)
        return;
    // The clip change is undone at the end, so the strip painted afterwards is not clipped to the
    // rows' band.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, area.left, top, area.right, area.bottom);
    RebuildTops();
    const int alpha = GetAlpha();
    // Only the rows that meet the view and the part being painted are painted, found by their
    // running tops (a scroll paints the rows it uncovers).
    RECT box = {area.left, top, area.right, area.bottom};
    RECT clip;
    // A band that misses the clip box paints nothing. If GetClipBox fails, the whole band is
    // painted.
    if (::GetClipBox(dc, &clip) != ERROR && !::IntersectRect(&box, &box, &clip)) {
        ::RestoreDC(dc, saved);
        return;
    }
    // The document y at the top of the part being painted, with a negative offset counting as 0.
    // It picks the first row by binary search over the tops.
    const long long firstY = static_cast<long long>(std::max(0, GetYOffset())) + box.top - top;
    const int first = std::max(
        0, static_cast<int>(std::upper_bound(rowTops_.begin(), rowTops_.end(), firstY) - rowTops_.begin()) - 1);
    // Rows are painted until one starts at or below the bottom of the painted part.
    for (int i = first; i < static_cast<int>(rows_.size()); ++i) {
        RECT row = RowRect(i);
        if (row.top >= box.bottom)
            break;
        // Selection outranks hot, and every cell is drawn in its row's state.
        const UINT state = rows_[i].selected ? DU_STATE_PRESS : i == hotRow_ ? DU_STATE_OVER : DU_STATE_NORMAL;
        duDrawNamedStyle(this, dc, styles_[rows_[i].style].c_str(), row, state, nullptr, alpha);
        long long left = row.left;
        // Columns are walked from the row's left edge and the walk stops once one begins past the
        // view's right edge. Columns wholly left of the view are skipped but still advance left.
        for (size_t c = 0; c < cells_.size() && left < area.right; ++c) {
            const long long right = left + header_.columns[c].width;
            if (right > area.left) {
                const Cell& cell = cells_[c][i];
                const RECT box = {ClampToInt(left), row.top, ClampToInt(right), row.bottom};
                duDrawNamedStyle(this, dc, styles_[cell.style].c_str(), box, state, cell.text.c_str(), alpha);
            }
            left = right;
        }
    }
    ::RestoreDC(dc, saved);
}

void duReportView::DrawStrip(HDC dc, const RECT& area)
{
    // The strip is cut to the view height; a height of 0 or less draws nothing.
    const int height = std::min(std::max(headerHeight_, 0), static_cast<int>(area.bottom - area.top));
    if (height <= 0)
        return;
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, area.left, area.top, area.right, area.top + height);
    const int alpha = GetAlpha();
    const long long stripLeft = static_cast<long long>(area.left) - GetXOffset();
    const long long stripRight = stripLeft + StripWidth();
    // With no columns, one box across the whole strip still shows the header style.
    if (header_.columns.empty()) {
        const RECT strip = {ClampToInt(stripLeft), area.top, ClampToInt(stripRight), area.top + height};
        duDrawNamedStyle(this, dc, headerStyle_, strip, DU_STATE_NORMAL, nullptr, alpha);
    }
    long long left = stripLeft;
    const size_t count = header_.columns.size();
    for (size_t i = 0; i < count; ++i) {
        const duReportColumn& column = header_.columns[i];
        // The last column is stretched as in ColumnAt, so painting and hit-testing agree.
        const long long right = i + 1 == count ? std::max(stripRight, left + column.width) : left + column.width;
        const RECT box = {ClampToInt(left), area.top, ClampToInt(right), area.top + height};
        duDrawNamedStyle(this, dc, headerStyle_, box, column.state, column.text.c_str(), alpha);
        left = right;
    }
    ::RestoreDC(dc, saved);
}

void duReportView::DrawObject(HDC dc)
{
    const RECT area = GetViewArea();
    if (::IsRectEmpty(&area))
        return;
    Pixels().NotePaint(this, dc);
    // Straight into the window's buffer, which the host hands every control as a 32-bit surface:
    // a surface of the control's own would cost a bitmap and two copies on every paint and scroll.
    const int saved = ::SaveDC(dc);
    // The control's own style first, then the rows clipped below the strip, then the strip.
    duDrawPluginStyle(this, dc);
    DrawRows(dc, area);
    DrawStrip(dc, area);
    ::RestoreDC(dc, saved);
}

// ---- Pointer input ----

void duReportView::SetHotRow(int row)
{
    // Only a change repaints.
    if (row == hotRow_)
        return;
    hotRow_ = row;
    Redraw(this, TRUE);
}

void duReportView::SetHotColumn(int column)
{
    if (column == hotColumn_)
        return;
    // The previous hot column is reset only if it still exists. A column's state is painted as its
    // header state.
    if (hotColumn_ >= 0 && hotColumn_ < static_cast<int>(header_.columns.size()))
        header_.columns[hotColumn_].state = DU_STATE_NORMAL;
    hotColumn_ = column;
    if (column >= 0)
        header_.columns[column].state = DU_STATE_OVER;
    Redraw(this, TRUE);
}

void duReportView::EndResize()
{
    if (dragColumn_ < 0)
        return;
    dragColumn_ = -1;
    // The capture is released only while this control still holds it.
    if (GetCapturePlugin(this) == this)
        ReleasePluginCapture(this);
}

void duReportView::OnMouseMove(POINT pt)
{
    const POINT local = duToLocal(this, pt);
    if (dragColumn_ >= 0) {
        // The width follows the pointer's travel since the press. With a start of 100 and a press
        // at x 200, the pointer at 150 gives 50, and at 90 gives -10 and so the minimum of 4.
        header_.columns[dragColumn_].width =
            ColumnWidthOf(static_cast<long long>(dragStartWidth_) + local.x - dragStartX_);
        UpdateScrollBar();
        Redraw(this, TRUE);
        return;
    }
    // On the strip the hot row is cleared and the column under the pointer is lit; elsewhere it is
    // the other way round.
    if (OnStrip(local)) {
        SetHotRow(-1);
        SetHotColumn(header_.ColumnAt(StripX(local.x), StripWidth()));
        return;
    }
    SetHotColumn(-1);
    SetHotRow(RowAt(pt));
}

void duReportView::OnMouseLeave(POINT)
{
    // While a column is being dragged, the hot row and column are left as they are.
    if (dragColumn_ >= 0)
        return;
    SetHotColumn(-1);
    SetHotRow(-1);
}

void duReportView::SelectRow(int row)
{
    // Shift and Ctrl count only with multiselect on, and Shift wins when both are held.
    const bool shift = multiSelect_ && KeyDown(VK_SHIFT);
    const bool ctrl = multiSelect_ && KeyDown(VK_CONTROL);
    // Shift adds a range to the selection, from the nearest selected row above down to the clicked
    // row. With row 2 selected, a click on row 6 selects rows 2 through 6.
    if (shift) {
        int from = row;  // with no selected row above, the row alone
        for (int i = row - 1; i >= 0; --i) {
            if (rows_[i].selected) {
                from = i;
                break;
            }
        }
        for (int i = from; i <= row; ++i)
            rows_[i].selected = true;
    } else if (ctrl) {
        // Ctrl flips one row and leaves the others.
        rows_[row].selected = !rows_[row].selected;
    } else {
        // A plain click leaves only the clicked row selected.
        for (Row& each : rows_)
            each.selected = false;
        rows_[row].selected = true;
    }
    Redraw(this, TRUE);
}

void duReportView::OnMouseLDown(POINT pt)
{
    const POINT local = duToLocal(this, pt);
    if (OnStrip(local)) {
        // A press on the strip starts a resize only on an edge grip and does nothing elsewhere on
        // the strip.
        const int edge = header_.EdgeAt(StripX(local.x));
        if (edge < 0)
            return;
        dragColumn_ = edge;
        dragStartX_ = local.x;
        dragStartWidth_ = header_.columns[edge].width;
        // With the capture held, moves and the button release keep arriving after the pointer
        // leaves the control.
        SetPluginCapture(this);
        return;
    }
    const int row = RowAt(pt);
    if (row >= 0)
        SelectRow(row);
}

void duReportView::OnMouseLUp(POINT)
{
    EndResize();
}

void duReportView::OnCaptureChanged(duPlugin* newCapture)
{
    // Losing the capture to another control cancels the drag directly, without EndResize releasing
    // a capture that is no longer held.
    if (newCapture != this)
        dragColumn_ = -1;
}

int duReportView::OnSetCursor()
{
    // OnSetCursor gets no point, so the cursor's screen position is taken to client and then to
    // local coordinates.
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(GetHwnd(), &cursor);
    const POINT local = duToLocal(this, cursor);
    // Shows the sizing cursor during a drag or over a grip; otherwise the scroll view handles the
    // cursor.
    if (dragColumn_ >= 0 || (OnStrip(local) && header_.EdgeAt(StripX(local.x)) >= 0)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
        return 1;
    }
    return duScrollView::OnSetCursor();
}
