// duHeaderCtrl: column geometry, painting through an off-screen strip, hover, sort and check
// clicks, and the separator drag that resizes a column of the named list control.
#include "views/du_header_ctrl.h"

#include "widgets/du_button_parts.h"
#include "du_control_parts.h"
#include "resources/du_image.h"
#include "views/du_list_ctrl.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "window/du_services.h"
#include "paint/du_surface.h"
#include "scoped_handle.h"

#include <algorithm>

// Draws one frame of a horizontal image strip, each frame frameWidth pixels wide: checked takes
// frame 1, mixed frame 2 and any other state frame 0. For example, with frameWidth 16, the mixed
// state reads source x 32 to 48 and stretches it into rect. A missing image or bitmap, a
// non-positive frame width or alpha, or an empty rect draws nothing.
void duDrawCheckBoxFrame(duPlugin* plugin, HDC dc, LPCWSTR image, int state, int frameWidth, const RECT& rect,
                         int alpha)
{
    duImage* strip = duFindImage(plugin, image);
    if (!strip || !strip->GetHBitmap() || frameWidth <= 0 || alpha <= 0 || ::IsRectEmpty(&rect))
        return;
    const int frame = state == DU_CHECK_CHECKED ? 1 : state == DU_CHECK_MIXED ? 2 : 0;
    ScopedMemoryDC memory(::CreateCompatibleDC(dc));
    if (!memory)
        return;
    // The bitmap is selected after the memory DC is created, so it is released first when the
    // function ends and is never still selected when its DC is deleted.
    ScopedSelectObject select(memory.get(), strip->GetHBitmap());
    // The constant alpha is capped at 255, and AC_SRC_ALPHA makes each pixel's own alpha count as
    // well.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(std::min(alpha, 255)), AC_SRC_ALPHA};
    ::AlphaBlend(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory.get(),
                 frame * frameWidth, 0, frameWidth, strip->GetHeight(), blend);
}

// Index -1 is how hot_ and separator_ say "none", and it yields null here. The pointer goes stale
// when InsertColumn grows columns_.
duHeaderCtrl::Column* duHeaderCtrl::Find(int index)
{
    return index >= 0 && index < static_cast<int>(columns_.size()) ? &columns_[index] : nullptr;
}

UINT duHeaderCtrl::GetColumnState(int index) const
{
    return index >= 0 && index < static_cast<int>(columns_.size()) ? columns_[index].state : 0;
}

BOOL duHeaderCtrl::IsColumnSorted(int index) const
{
    return index >= 0 && index < static_cast<int>(columns_.size()) ? columns_[index].sorted : FALSE;
}

BOOL duHeaderCtrl::IsColumnDescending(int index) const
{
    return index >= 0 && index < static_cast<int>(columns_.size()) ? columns_[index].descending : FALSE;
}

// Adds the left border, then each earlier column's width and its separator. For example, border 2,
// widths 100 and 80 and separator 3 put column 2 at 2 + 103 + 83 = 188. An index past the count
// stops at the last column's separator.
int duHeaderCtrl::ColumnLeft(int index) const
{
    int x = borderWidth_;
    for (int i = 0; i < index && i < static_cast<int>(columns_.size()); ++i)
        x += columns_[i].width + sepWidth_;
    return x;
}

// Each column owns its body and then the separator to its right. With border 2, width 100 and
// separator 3, x 2 to 101 is column 0, 102 to 104 is its separator and 105 begins column 1. The
// left border and the space past the last separator give the default Hit.
duHeaderCtrl::Hit duHeaderCtrl::HitTest(int headerX) const
{
    int x = borderWidth_;
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
        const int right = x + columns_[i].width;
        if (headerX >= x && headerX < right)
            return Hit{i, false};
        if (headerX >= right && headerX < right + sepWidth_)
            return Hit{i, true};
        x = right + sepWidth_;
    }
    return Hit{};
}

// Moves a window point into strip coordinates, the ones ColumnLeft and HitTest use, by adding the
// horizontal scroll.
int duHeaderCtrl::HeaderX(POINT pt)
{
    return duToLocal(this, pt).x + xOffset_;
}

// Looks up the name on every call, so a renamed or destroyed list is never kept. Only a live list
// or tree list is returned.
duPlugin* duHeaderCtrl::ListCtrl()
{
    duPlugin* list = GetPluginByName(listCtrl_);
    return IsValidPlugin(list) && (duIsLiveClass(list, L"duListCtrl") || duIsLiveClass(list, L"duTreeListCtrl"))
               ? list
               : nullptr;
}

// Only one column is hot at a time. A press that moves onto another column loses its pressed state
// here, so its release does not sort.
void duHeaderCtrl::SetHot(int column)
{
    if (Column* previous = Find(hot_))
        previous->state = DU_STATE_NORMAL;
    hot_ = column;
    if (Column* now = Find(hot_))
        now->state = DU_STATE_OVER;
    Redraw(this, TRUE);
}

// While a drag runs, moves only resize. Otherwise a column body becomes hot, and a separator is
// remembered for the next press.
void duHeaderCtrl::OnMouseMove(POINT pt)
{
    if (dragging_) {
        Drag(pt);
        return;
    }
    const Hit hit = HitTest(HeaderX(pt));
    if (hit.column >= 0 && !hit.separator) {
        if (hit.column != hot_)
            SetHot(hit.column);
        separator_ = -1;
        return;
    }
    if (hot_ >= 0)
        SetHot(-1);
    // Forgotten away from a separator, so that a press on the empty strip starts no resize (a
    // column resized from afar is an obvious fault).
    separator_ = hit.separator ? hit.column : -1;
}

// Callers reach this only while dragging_ is set, that is after a press on a separator.
void duHeaderCtrl::Drag(POINT pt)
{
    // Columns are resized for their list control: a header without one keeps its widths.
    auto* list = static_cast<duListCtrl*>(ListCtrl());
    Column* column = Find(separator_);
    if (!column || !list)
        return;
    // The new width is the starting width plus the distance moved since the press. Pressed at x
    // 300 with width 100, a pointer at 280 gives 80. Any result below 1 becomes 0.
    int width = pt.x + dragStartWidth_ - dragStartX_;
    column->width = width < 1 ? 0 : width;
    const RECT rect = duRectOf(this);
    // Shrinking a scrolled header can leave empty space at its right. With offset 50, a control
    // 300 wide and a total of 340, 350 >= 340 holds, so the offset is taken out of the column and
    // the drag's starting width, and both header and list scroll back to 0.
    if (xOffset_ != 0 && xOffset_ + (rect.right - rect.left) >= GetTotalWidth()) {
        column->width = std::max(column->width - xOffset_, 0);
        dragStartWidth_ = std::max(dragStartWidth_ - xOffset_, 0);
        xOffset_ = 0;
        list->ScrollHorz(0);
    }
    // The list's calls can run other code, so both objects are checked before each further use.
    if (IsValidPlugin(list))
        list->SetColumnWidth(separator_, column->width);
    if (IsValidPlugin(this))
        Redraw(this, TRUE);
}

// Leaving only clears the hover. A drag under capture goes on.
void duHeaderCtrl::OnMouseLeave(POINT)
{
    if (Column* column = Find(hot_))
        column->state = DU_STATE_NORMAL;
    hot_ = -1;
    Redraw(this, TRUE);
}

// The box is placed relative to the left border, where column 0 begins, as DrawColumn places it.
// The point gets the scroll offset added, so the test matches the drawn box.
bool duHeaderCtrl::OnCheckBox(POINT pt)
{
    const POINT local = duToLocal(this, pt);
    const RECT box = {borderWidth_ + checkBoxX_, checkBoxY_, borderWidth_ + checkBoxX_ + checkBoxWidth_,
                      checkBoxY_ + checkBoxHeight_};
    // A hidden box takes no clicks: toggling an unseen state (and with it every row of a tree
    // list) is an obvious fault.
    return showCheckBox_ && ::PtInRect(&box, POINT{local.x + xOffset_, local.y});
}

void duHeaderCtrl::OnMouseLDown(POINT pt)
{
    if (Column* column = Find(hot_)) {
        duLiveGuard guard(this);
        if (hot_ == 0 && OnCheckBox(pt)) {
            // Only an unchecked box becomes checked; checked and mixed both become unchecked.
            checkState_ = checkState_ == DU_CHECK_UNCHECKED ? DU_CHECK_CHECKED : DU_CHECK_UNCHECKED;
            // When Notify gives false, the method returns without the redraw.
            if (!guard.Notify(DUM_HEADERCKCLICK, checkState_, 0))
                return;
        } else {
            column->state = DU_STATE_PRESS;
        }
        Redraw(this, TRUE);
        return;
    }
    // A separator counts only when the last move left it remembered. The press's x and the
    // column's width are the base for Drag, and capture keeps the moves coming outside the
    // control.
    if (Column* column = Find(separator_)) {
        dragging_ = TRUE;
        dragStartX_ = pt.x;
        dragStartWidth_ = column->width;
        SetPluginCapture(this);
    }
}

// Capture is released only when this control holds it.
void duHeaderCtrl::OnMouseLUp(POINT)
{
    if (IsValidPlugin(this) && GetCapturePlugin(this) == this)
        ReleasePluginCapture(this);
    dragging_ = FALSE;
    Column* column = Find(hot_);
    if (!column || column->state != DU_STATE_PRESS)
        return;
    // The first release on a column sorts it. Later releases flip the direction. Other columns
    // keep their sorted flags.
    if (column->sorted)
        column->descending = !column->descending;
    else
        column->sorted = TRUE;
    column->state = DU_STATE_NORMAL;
    duLiveGuard guard(this);
    if (guard.Notify(DUM_HEADERSORT, hot_, column->descending))
        Redraw(this, TRUE);
}

// The cursor is mapped into the host window's client area, like the points the mouse handlers
// take. The sizing cursor is claimed while dragging or over a separator.
int duHeaderCtrl::OnSetCursor()
{
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(GetHwnd(), &cursor);
    if (dragging_ || HitTest(HeaderX(cursor)).separator) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
        return 1;
    }
    return duPlugin::OnSetCursor();
}

void duHeaderCtrl::RegisterControlProperty()
{
    AddProperty(DU_PROP_INT, L"borderwidth", &borderWidth_);
    AddProperty(DU_PROP_STYLE, L"itemstyle", itemStyle_);
    AddProperty(DU_PROP_INT, L"itemiconx", &itemIconX_);
    AddProperty(DU_PROP_INT, L"itemicony", &itemIconY_);
    AddProperty(DU_PROP_INT, L"itemiconwidth", &itemIconWidth_);
    AddProperty(DU_PROP_INT, L"itemiconheight", &itemIconHeight_);
    AddProperty(DU_PROP_STYLE, L"sortstyle", sortStyle_);
    AddProperty(DU_PROP_INT, L"sortx", &sortX_);
    AddProperty(DU_PROP_INT, L"sorty", &sortY_);
    AddProperty(DU_PROP_INT, L"sortwidth", &sortWidth_);
    AddProperty(DU_PROP_INT, L"sortheight", &sortHeight_);
    AddProperty(DU_PROP_IMAGE, L"sepimage", sepImage_);
    AddProperty(DU_PROP_INT, L"sepwidth", &sepWidth_);
    AddProperty(DU_PROP_BOOL, L"showcheckbox", &showCheckBox_);
    AddProperty(DU_PROP_INT, L"checkboxx", &checkBoxX_);
    AddProperty(DU_PROP_INT, L"checkboxy", &checkBoxY_);
    AddProperty(DU_PROP_INT, L"checkboxwidth", &checkBoxWidth_);
    AddProperty(DU_PROP_INT, L"checkboxheight", &checkBoxHeight_);
    AddProperty(DU_PROP_IMAGE, L"checkboximage", checkBoxImage_);
    AddProperty(DU_PROP_STRING, L"listctrl", listCtrl_);
}

// Nothing is set up at creation: columns arrive through InsertColumn.
void duHeaderCtrl::OnCreate() {}

// Draws one column in strip coordinates. The icon and sort mark are clipped to the cell. The check
// box and the separator image come after the clip is lifted.
void duHeaderCtrl::DrawColumn(HDC dc, int index, int height, int alpha)
{
    const Column& column = columns_[index];
    const int left = ColumnLeft(index);
    const RECT cell = {left, 0, left + column.width, height};
    duDrawNamedStyle(this, dc, itemStyle_, cell, column.state, column.text.c_str(), alpha);
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
    duDrawImage(this, dc, column.icon,
                RECT{left + itemIconX_, itemIconY_, left + itemIconX_ + itemIconWidth_, itemIconY_ + itemIconHeight_},
                alpha, false);
    if (column.sorted && duFindStyleGroup(this, sortStyle_)) {
        // A negative sortX_ counts back from the cell's right edge. For a cell at 2 that is 100
        // wide, -12 gives x = 90.
        const int x = sortX_ < 0 ? cell.right + sortX_ : left + sortX_;
        duDrawNamedStyle(this, dc, sortStyle_, RECT{x, sortY_, x + sortWidth_, sortY_ + sortHeight_},
                         column.descending ? DU_STATE_NORMAL : DU_STATE_CHECKED, nullptr, alpha);
    }
    ::RestoreDC(dc, saved);
    if (index == 0 && showCheckBox_) {
        const int x = left + checkBoxX_;
        duDrawCheckBoxFrame(this, dc, checkBoxImage_, checkState_, checkBoxWidth_,
                            RECT{x, checkBoxY_, x + checkBoxWidth_, checkBoxY_ + checkBoxHeight_}, alpha);
    }
    duDrawImage(this, dc, sepImage_, RECT{cell.right, 0, cell.right + sepWidth_, height}, alpha, false);
}

// Draws every column into strip_ unscrolled, then copies the visible part starting at xOffset_.
void duHeaderCtrl::DrawObject(HDC dc)
{
    const RECT rect = duRectOf(this);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The strip spans every column, and at least what the control shows at its offset, so that
    // the control's own style fills the whole visible header.
    const int stripWidth = std::max(GetTotalWidth(), xOffset_ + width);
    // The strip is kept between paints: a new bitmap on every paint cost more than the columns.
    duSurface& strip = strip_;
    if (height <= 0 || stripWidth <= 0)
        return;
    // A surface of the same size is cleared to 0 and reused. Any other size is created anew, and a
    // failure paints nothing.
    if (strip.width() == stripWidth && strip.height() == height)
        strip.Fill(0);
    else if (!strip.Create(stripWidth, height))
        return;
    const int alpha = GetAlpha();
    const int saved = ::SaveDC(strip.dc());
    duDrawNamedStyle(this, strip.dc(), GetStyle(), RECT{0, 0, stripWidth, height}, GetState(), GetText(), alpha);
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
        DrawColumn(strip.dc(), i, height, alpha);
    ::RestoreDC(strip.dc(), saved);
    // The strip is at least xOffset_ + width wide, so this equals the control's width. It is zero
    // or less only for a control with no width.
    const int shown = std::min(stripWidth - xOffset_, width);
    if (shown <= 0)
        return;
    // Full constant alpha with source alpha, so pixels still cleared to 0 leave whatever is below
    // the header showing.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, 0, 0, shown, height, strip.dc(), xOffset_, 0, shown, height, blend);
}

// Index -1 means the end. An index outside 0 to count returns 0. A percent column stores its width
// in percentWidth, and null text becomes empty. Returns 1 when a column is added.
int duHeaderCtrl::InsertColumn(int index, LPCWSTR text, BOOL percent, int width, LPCWSTR icon)
{
    const int count = static_cast<int>(columns_.size());
    if (index == -1)
        index = count;
    if (index < 0 || index > count)
        return 0;
    Column column;
    column.percent = percent;
    if (percent)
        column.percentWidth = width;
    else
        column.width = width;
    column.text = text ? text : L"";
    duCopyString(column.icon, icon);
    columns_.push_back(column);
    return 1;
}

int duHeaderCtrl::GetColumnCount() { return static_cast<int>(columns_.size()); }

// Sums the widths, one separator per column and the border on both sides. Widths 100 and 80,
// separator 3 and border 2 give 180 + 6 + 4 = 190. No columns give 0, borders included.
int duHeaderCtrl::GetTotalWidth()
{
    if (columns_.empty())
        return 0;
    // In 64 bits, clamped: column widths and borders are skin or program integers.
    long long total = 0;
    for (const Column& column : columns_)
        total += column.width;
    return duClampCoord(total + static_cast<long long>(columns_.size()) * sepWidth_ + 2LL * borderWidth_);
}

int duHeaderCtrl::GetXOffset() { return xOffset_; }
// Stores the offset without clamping or repainting. The next DrawObject and HeaderX use it.
void duHeaderCtrl::SetXOffset(int offset) { xOffset_ = offset; }
int duHeaderCtrl::GetCheckState() { return checkState_; }
void duHeaderCtrl::SetCheckState(int state) { checkState_ = state; }

int duHeaderCtrl::GetColumnWidth(int index)
{
    const Column* column = Find(index);
    return column ? column->width : 0;
}

// The list, when found, gets the same width. Nothing is repainted here.
void duHeaderCtrl::SetColumnWidth(int index, int width)
{
    Column* column = Find(index);
    if (!column)
        return;
    column->width = width;
    if (auto* list = static_cast<duListCtrl*>(ListCtrl()))
        list->SetColumnWidth(index, width);
}

LPCWSTR duHeaderCtrl::GetColumnText(int index)
{
    const Column* column = Find(index);
    return column ? column->text.c_str() : nullptr;
}

void duHeaderCtrl::SetColumnText(int index, LPCWSTR text)
{
    if (Column* column = Find(index))
        column->text = text ? text : L"";
}

LPCWSTR duHeaderCtrl::GetColumnIcon(int index)
{
    const Column* column = Find(index);
    return column ? column->icon : nullptr;
}

void duHeaderCtrl::SetColumnIcon(int index, LPCWSTR icon)
{
    if (Column* column = Find(index))
        duCopyString(column->icon, icon);
}

// These accessors store or return the value only. The setters neither repaint nor recompute, so
// the next paint shows the change, and names are copied into fixed-size buffers.
int duHeaderCtrl::GetSepWidth() { return sepWidth_; }
void duHeaderCtrl::SetSepWidth(int width) { sepWidth_ = width; }
LPCWSTR duHeaderCtrl::GetSepImage() { return sepImage_; }
void duHeaderCtrl::SetSepImage(LPCWSTR image) { duCopyString(sepImage_, image); }
LPCWSTR duHeaderCtrl::GetListCtrl() { return listCtrl_; }
void duHeaderCtrl::SetListCtrl(LPCWSTR name) { duCopyString(listCtrl_, name); }
int duHeaderCtrl::GetBorderWidth() { return borderWidth_; }
void duHeaderCtrl::SetBorderWidth(int width) { borderWidth_ = width; }
LPCWSTR duHeaderCtrl::GetItemStyle() { return itemStyle_; }
void duHeaderCtrl::SetItemStyle(LPCWSTR style) { duCopyString(itemStyle_, style); }
int duHeaderCtrl::GetItemIconX() { return itemIconX_; }
void duHeaderCtrl::SetItemIconX(int value) { itemIconX_ = value; }
int duHeaderCtrl::GetItemIconY() { return itemIconY_; }
void duHeaderCtrl::SetItemIconY(int value) { itemIconY_ = value; }
int duHeaderCtrl::GetItemIconWidth() { return itemIconWidth_; }
void duHeaderCtrl::SetItemIconWidth(int value) { itemIconWidth_ = value; }
int duHeaderCtrl::GetItemIconHeight() { return itemIconHeight_; }
void duHeaderCtrl::SetItemIconHeight(int value) { itemIconHeight_ = value; }
LPCWSTR duHeaderCtrl::GetSortStyle() { return sortStyle_; }
void duHeaderCtrl::SetSortStyle(LPCWSTR style) { duCopyString(sortStyle_, style); }
int duHeaderCtrl::GetSortX() { return sortX_; }
void duHeaderCtrl::SetSortX(int value) { sortX_ = value; }
int duHeaderCtrl::GetSortY() { return sortY_; }
void duHeaderCtrl::SetSortY(int value) { sortY_ = value; }
int duHeaderCtrl::GetSortWidth() { return sortWidth_; }
void duHeaderCtrl::SetSortWidth(int value) { sortWidth_ = value; }
int duHeaderCtrl::GetSortHeight() { return sortHeight_; }
void duHeaderCtrl::SetSortHeight(int value) { sortHeight_ = value; }
LPCWSTR duHeaderCtrl::GetCheckBoxImage() { return checkBoxImage_; }
void duHeaderCtrl::SetCheckBoxImage(LPCWSTR image) { duCopyString(checkBoxImage_, image); }
BOOL duHeaderCtrl::GetShowCheckBox() { return showCheckBox_; }
void duHeaderCtrl::SetShowCheckBox(BOOL show) { showCheckBox_ = show; }
int duHeaderCtrl::GetCheckBoxX() { return checkBoxX_; }
void duHeaderCtrl::SetCheckBoxX(int value) { checkBoxX_ = value; }
int duHeaderCtrl::GetCheckBoxY() { return checkBoxY_; }
void duHeaderCtrl::SetCheckBoxY(int value) { checkBoxY_ = value; }
int duHeaderCtrl::GetCheckBoxWidth() { return checkBoxWidth_; }
void duHeaderCtrl::SetCheckBoxWidth(int value) { checkBoxWidth_ = value; }
int duHeaderCtrl::GetCheckBoxHeight() { return checkBoxHeight_; }
void duHeaderCtrl::SetCheckBoxHeight(int value) { checkBoxHeight_ = value; }
