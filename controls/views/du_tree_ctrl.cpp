// duTreeCtrl: the item tree, its visible rows and their counts, painting and pointer input; and
// the registration of the data views' tags (treectrl, reportview).
#include "views/du_tree_ctrl.h"

#include "widgets/du_button_parts.h"
#include "window/du_control_factory.h"
#include "du_control_library.h"
#include "du_control_parts.h"
#include "paint/du_draw_text.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "views/du_report_view.h"
#include "window/du_services.h"
#include "resources/du_style_group.h"
#include "resources/du_text_style.h"

#include <algorithm>
#include <climits>
#include <iterator>

// Each tag gets a factory that creates a new control object on every call; "treectrl" creates the
// control implemented below.
void duRegisterViewControls()
{
    duRegisterControl(L"treectrl", []() -> duPlugin* { return new duTreeCtrl; });
    duRegisterControl(L"reportview", []() -> duPlugin* { return new duReportView; });
}

namespace {

// Text is drawn as one vertically centred line, and an ampersand is shown as itself rather than as
// an underline prefix.
const UINT kTextFlags = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// Saturates a 64-bit value into int: 3,000,000,000 becomes INT_MAX and -3,000,000,000 becomes
// INT_MIN, so layout sums done in long long cannot wrap.
int ClampToInt(long long value)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(value, INT_MAX)));
}

// A null name gives an empty string, and a longer name is cut to DU_NAME_CAPACITY - 1 characters.
std::wstring NameOf(LPCWSTR name)
{
    return name ? std::wstring(name, std::min<size_t>(wcslen(name), DU_NAME_CAPACITY - 1)) : std::wstring();
}

// The colour of the first text item of the style that paints in `state`; black without one.
COLORREF TextColorOf(duStyleGroup* style, UINT state)
{
    if (!style)
        return RGB(0, 0, 0);
    // The state test is a bit mask, so the first text item in group order that shares any bit with
    // `state` gives the colour.
    for (int i = 0; i < style->GetCount(); ++i) {
        duStyleBase* item = style->GetStyle(i);
        if (item && item->GetType() == DU_STYLE_TEXT && (item->GetState() & state))
            return static_cast<duTextStyle*>(item)->GetTextColor();
    }
    return RGB(0, 0, 0);
}

}  // namespace

duTreeCtrl::duTreeCtrl()
{
    // The root is never painted or counted: visible order starts at its first child, and IsShown
    // rejects it.
    root_.text = L"ROOT";
    // The rows move with the vertical offset over the tree's own style.
    Pixels().Enable([this] { return GetViewArea(); }, [this](HDC dc) { duDrawPluginStyle(this, dc); });
}

duTreeCtrl::~duTreeCtrl()
{
    // Clearing hot and the shown flag first means FreeSubtree neither matches a hot item nor asks
    // the host to hide a tooltip while the control is being destroyed.
    hot_ = selected_ = nullptr;
    tooltipShown_ = FALSE;
    while (duTreeItem* child = root_.firstChild) {
        Unlink(child);
        FreeSubtree(child);
    }
}

// ---- Items ----

duTreeItem* duTreeCtrl::Resolve(duTreeItem* handle) const
{
    // DU_TVI_ROOT and the root's own address both give the root, which is never in live_.
    if (handle == DU_TVI_ROOT || handle == &root_)
        return const_cast<duTreeItem*>(&root_);
    // The set lookup comes before any use, so a handle to a freed item becomes null without being
    // dereferenced.
    if (!handle || live_.count(handle) == 0)
        return nullptr;
    return handle;
}

duTreeItem* duTreeCtrl::NextVisible(duTreeItem* item)
{
    // Pre-order over expanded items. An expanded item with children is followed by its first
    // child; otherwise the walk climbs to the nearest next sibling of the item or an ancestor.
    // After the last row the climb reaches the root, which has no sibling, so the result is null.
    if (item->expanded && item->firstChild)
        return item->firstChild;
    for (; item; item = item->parent) {
        if (item->nextSibling)
            return item->nextSibling;
    }
    return nullptr;
}

bool duTreeCtrl::IsShown(duTreeItem* item) const
{
    if (!item || item == &root_)
        return false;
    // Only the ancestors' flags matter, not the item's own. The root's flag stays TRUE because
    // SetItemExpand refuses the root.
    for (duTreeItem* p = item->parent; p; p = p->parent) {
        if (!p->expanded)
            return false;
    }
    return true;
}

void duTreeCtrl::TakeCharWidths(HFONT font)
{
    charWidthsFont_ = font;
    // The table stays unusable until both checks below pass, so an early return sends TextWidth to
    // the GDI path.
    charWidthsUsable_ = false;
    // The characters 32-255 in one string: the extent after each is the sum of the widths so far.
    wchar_t chars[kCharWidths - 32];
    for (int i = 0; i < kCharWidths - 32; ++i)
        chars[i] = static_cast<wchar_t>(32 + i);
    INT extents[kCharWidths - 32] = {};
    INT fit = 0;
    SIZE size = {};
    ScopedSelectObject selected(measureDc_.get(), font);
    // With the maximum extent at INT_MAX every character fits, and extents[i] is the width of the
    // first i+1 characters.
    if (!::GetTextExtentExPointW(measureDc_.get(), chars, kCharWidths - 32, INT_MAX, &fit, extents, &size))
        return;
    for (int i = 0; i < kCharWidths - 32; ++i) {
        // Each width is the difference of consecutive extents: extents 5, 12, 20 give widths 5, 7,
        // 8.
        charWidths_[32 + i] = extents[i] - (i ? extents[i - 1] : 0);
        if (charWidths_[32 + i] < 0)
            return;
    }
    // The widths add up as the extent of a text does (no kerning, no fallback font).
    const wchar_t sample[] = L"Item 10 Folder_(Wyvern) - AVA To.txt #42 {Kerning} fi ffl";
    const int length = static_cast<int>(std::size(sample)) - 1;
    SIZE measured = {};
    int sum = 0;
    for (int i = 0; i < length; ++i)
        sum += charWidths_[sample[i]];
    // The table is used only if the sample's measured width equals the sum of its per-character
    // widths.
    charWidthsUsable_ = ::GetTextExtentPoint32W(measureDc_.get(), sample, length, &measured) && measured.cx == sum;
}

int duTreeCtrl::TextWidth(duTreeItem* item)
{
    // A cached width above zero is returned as it is, and an empty text gives 0. A text that
    // measured 0 wide is measured again on each call.
    if (item->textWidth > 0 || item->text.empty())
        return item->textWidth;
    // The memory DC is created on the first measurement and kept for later ones.
    if (!measureDc_)
        measureDc_.reset(::CreateCompatibleDC(nullptr));
    if (!measureDc_)
        return 0;
    HFONT rowFont = duFontOrDefault(this, font_);
    if (rowFont != charWidthsFont_)
        TakeCharWidths(rowFont);
    if (charWidthsUsable_) {
        // A text of characters 32-255 is measured by adding their widths: a fill of many rows
        // does not ask GDI once per row.
        int sum = 0;
        bool simple = true;
        for (wchar_t c : item->text) {
            // A single character outside 32-255 sends the whole text to GDI.
            if (c < 32 || c >= kCharWidths) {
                simple = false;
                break;
            }
            sum += charWidths_[c];
        }
        if (simple) {
            item->textWidth = std::max(0, sum);
            return item->textWidth;
        }
    }
    // One line without prefix processing: the extent is what the row's text takes.
    ScopedSelectObject font(measureDc_.get(), rowFont);
    SIZE size = {};
    ::GetTextExtentPoint32W(measureDc_.get(), item->text.c_str(), static_cast<int>(item->text.size()), &size);
    item->textWidth = std::max(0, static_cast<int>(size.cx));
    return item->textWidth;
}

int duTreeCtrl::RowWidthKey(duTreeItem* item)
{
    // The key is where the row's text ends: indent 16 at level 3 with a 40-pixel text gives 88.
    // TextWidth caches, so an item gives the same key on removal as on insertion. Changing the
    // text resets the cache, and changing the font marks the map dirty, before the next key is
    // taken.
    return ClampToInt(static_cast<long long>(indentWidth_) * item->level + TextWidth(item));
}

void duTreeCtrl::CountRow(duTreeItem* item, int sign)
{
    visibleCount_ += sign;
    // visibleCount_ is always kept, but widths_ is left alone while dirty because RebuildWidths
    // recounts every shown row.
    if (widthsDirty_)
        return;
    const int key = RowWidthKey(item);
    if (sign > 0) {
        ++widths_[key];
        return;
    }
    auto it = widths_.find(key);
    // A key whose count reaches zero is erased, so the map's largest key is always the width of
    // some shown row.
    if (it != widths_.end() && --it->second <= 0)
        widths_.erase(it);
}

void duTreeCtrl::CountDescendants(duTreeItem* item, int sign)
{
    // An iterative pre-order walk below `item` that does not count `item` itself. A collapsed
    // descendant counts as one row, and its children are skipped.
    duTreeItem* cur = item->firstChild;
    while (cur) {
        CountRow(cur, sign);
        if (cur->expanded && cur->firstChild) {
            cur = cur->firstChild;
            continue;
        }
        // Climbs to the first ancestor that has a next sibling; reaching `item` ends the walk, so
        // the siblings of `item` are never counted.
        while (cur != item && !cur->nextSibling)
            cur = cur->parent;
        if (cur == item)
            break;
        cur = cur->nextSibling;
    }
}

void duTreeCtrl::RebuildWidths()
{
    widths_.clear();
    // Clearing the flag here lets CountRow resume its incremental updates after the recount.
    widthsDirty_ = false;
    for (duTreeItem* item = NextVisible(&root_); item; item = NextVisible(item))
        ++widths_[RowWidthKey(item)];
}

void duTreeCtrl::RebuildOrder()
{
    if (!orderDirty_)
        return;
    order_.clear();
    // The vector is sized from the kept row count before the walk fills it.
    order_.reserve(visibleCount_);
    for (duTreeItem* item = NextVisible(&root_); item; item = NextVisible(item))
        order_.push_back(item);
    orderDirty_ = false;
}

duTreeItem* duTreeCtrl::GetVisibleItem(int row)
{
    RebuildOrder();
    // Any row outside the order, including a negative one, gives null.
    return row >= 0 && row < static_cast<int>(order_.size()) ? order_[row] : nullptr;
}

void duTreeCtrl::Unlink(duTreeItem* item)
{
    // The item's parent pointer is left set, because FreeSubtree climbs back up through it.
    duTreeItem* parent = item->parent;
    if (item->prevSibling)
        item->prevSibling->nextSibling = item->nextSibling;
    else if (parent)
        parent->firstChild = item->nextSibling;
    if (item->nextSibling)
        item->nextSibling->prevSibling = item->prevSibling;
    else if (parent)
        parent->lastChild = item->prevSibling;
    item->prevSibling = item->nextSibling = nullptr;
}

void duTreeCtrl::FreeSubtree(duTreeItem* item)
{
    // Iterative, so that a deep chain of items cannot exhaust the stack.
    duTreeItem* cur = item;
    // Post-order deletion: descend to a leaf and delete it, then move to its next sibling. With no
    // sibling, move to the parent and clear the parent's child links, so the inner loop does not
    // descend into freed items.
    for (;;) {
        while (cur->firstChild)
            cur = cur->firstChild;
        duTreeItem* next = cur->nextSibling;
        duTreeItem* up = cur->parent;
        // Read before the delete, because `cur` must not be used after it.
        const bool last = cur == item;
        // Once the item is erased from live_, any copy of this handle resolves to null.
        live_.erase(cur);
        --count_;
        // Hot and selected are cleared so that no pointer to a freed item stays in the control.
        if (cur == hot_) {
            hot_ = nullptr;
            HideShownTooltip();
        }
        if (cur == selected_)
            selected_ = nullptr;
        delete cur;
        if (last)
            return;
        if (next) {
            cur = next;
        } else {
            cur = up;
            cur->firstChild = cur->lastChild = nullptr;
        }
    }
}

duTreeItem* duTreeCtrl::GetRootItem()
{
    return &root_;
}

duTreeItem* duTreeCtrl::InsertItem(LPCWSTR text, LPCWSTR image, duTreeItem* parent, duTreeItem* after)
{
    // A null parent means top level; a stale parent handle resolves to null, and nothing is
    // inserted.
    duTreeItem* owner = parent ? Resolve(parent) : &root_;
    if (!owner || (owner != &root_ && !root_.firstChild))
        return nullptr;
    auto* item = new duTreeItem;
    item->text = text ? text : L"";
    item->image = NameOf(image);
    item->level = owner->level + 1;
    item->parent = owner;
    duTreeItem* previous = nullptr;  // null: first among the siblings
    // DU_TVI_FIRST keeps `previous` null and puts the item first. DU_TVI_LAST, a stale handle, or
    // a child of another parent all fall back to the current last child, so the item is appended.
    if (after != DU_TVI_FIRST) {
        previous = after == DU_TVI_LAST ? nullptr : Resolve(after);
        if (!previous || previous->parent != owner)
            previous = owner->lastChild;
    }
    item->prevSibling = previous;
    item->nextSibling = previous ? previous->nextSibling : owner->firstChild;
    (previous ? previous->nextSibling : owner->firstChild) = item;
    (item->nextSibling ? item->nextSibling->prevSibling : owner->lastChild) = item;
    live_.insert(item);
    ++count_;
    // Only an item whose ancestors are all expanded adds a row. A new item starts expanded but has
    // no children, so its own flag adds nothing yet.
    if (IsShown(item)) {
        CountRow(item, 1);
        // An item that ends the visible order is appended; anything else re-reads the order later.
        bool lastShown = true;
        // The item ends the visible order only if neither it nor any ancestor below the root has a
        // next sibling, for example a last child of the last top-level item.
        for (duTreeItem* p = item; p != &root_ && lastShown; p = p->parent)
            lastShown = p->nextSibling == nullptr;
        // Once the order is dirty it stays dirty until rebuilt, so nothing is appended to a stale
        // vector.
        if (!orderDirty_ && lastShown)
            order_.push_back(item);
        else
            orderDirty_ = true;
    }
    UpdateScrollBar();
    return item;
}

BOOL duTreeCtrl::DeleteItem(duTreeItem* item)
{
    if (!item || item == DU_TVI_ROOT || item == &root_) {
        DeleteAllItems();
        return TRUE;
    }
    duTreeItem* target = Resolve(item);
    if (!target)
        return FALSE;
    // Counts are removed while the item is still linked, because CountDescendants walks its
    // children and IsShown climbs its parents. An item under a collapsed ancestor never had rows
    // counted.
    if (IsShown(target)) {
        CountRow(target, -1);
        // The descendants of a collapsed item were never counted, so only its own row is removed.
        if (target->expanded)
            CountDescendants(target, -1);
        orderDirty_ = true;
    }
    Unlink(target);
    FreeSubtree(target);
    UpdateScrollBar();
    return TRUE;
}

void duTreeCtrl::DeleteAllItems()
{
    while (duTreeItem* child = root_.firstChild) {
        Unlink(child);
        FreeSubtree(child);
    }
    // With every item gone, the counts and the order are reset wholesale rather than row by row.
    visibleCount_ = 0;
    widths_.clear();
    widthsDirty_ = false;
    order_.clear();
    orderDirty_ = false;
    UpdateScrollBar();
}

BOOL duTreeCtrl::ItemHasChildren(duTreeItem* item)
{
    duTreeItem* target = Resolve(item);
    return target && target->firstChild ? TRUE : FALSE;
}

duTreeItem* duTreeCtrl::GetNextItem(duTreeItem* item)
{
    duTreeItem* cur = Resolve(item);
    if (!cur)
        return nullptr;
    // Unlike NextVisible, this walks into collapsed items as well.
    if (cur->firstChild)
        return cur->firstChild;
    for (; cur; cur = cur->parent) {
        if (cur->nextSibling)
            return cur->nextSibling;
    }
    return nullptr;
}

LPCWSTR duTreeCtrl::GetItemText(duTreeItem* item)
{
    duTreeItem* target = Resolve(item);
    return target ? target->text.c_str() : nullptr;
}

BOOL duTreeCtrl::SetItemText(duTreeItem* item, LPCWSTR text)
{
    duTreeItem* target = Resolve(item);
    if (!target)
        return FALSE;
    // The row leaves with its old width key before the text changes and comes back with the newly
    // measured one. A hidden item has no row to update.
    const bool shown = IsShown(target);
    if (shown)
        CountRow(target, -1);
    target->text = text ? text : L"";
    // Resetting the cache makes the next TextWidth call measure the new text.
    target->textWidth = 0;
    Pixels().Changed();
    if (shown) {
        CountRow(target, 1);
        UpdateScrollBar();
    }
    return TRUE;
}

LPCWSTR duTreeCtrl::GetItemImage(duTreeItem* item)
{
    duTreeItem* target = Resolve(item);
    return target ? target->image.c_str() : nullptr;
}

BOOL duTreeCtrl::SetItemImage(duTreeItem* item, LPCWSTR image)
{
    duTreeItem* target = Resolve(item);
    if (!target)
        return FALSE;
    target->image = NameOf(image);
    Pixels().Changed();
    return TRUE;
}

int duTreeCtrl::GetItemLevel(duTreeItem* item)
{
    duTreeItem* target = Resolve(item);
    return target ? target->level : -1;
}

BOOL duTreeCtrl::IsItemExpand(duTreeItem* item)
{
    duTreeItem* target = Resolve(item);
    return target ? target->expanded : FALSE;
}

BOOL duTreeCtrl::SetItemExpand(duTreeItem* item, BOOL expand)
{
    duTreeItem* target = Resolve(item);
    // The root cannot be collapsed, so every top-level item stays shown.
    if (!target || target == &root_)
        return FALSE;
    // Normalising lets any nonzero value compare equal to a stored TRUE.
    expand = expand ? TRUE : FALSE;
    if (target->expanded == expand)
        return TRUE;
    const bool shown = IsShown(target);
    // Counts change only when the target is shown. Its descendants' rows leave on collapse and
    // return on expand, and a collapsed descendant contributes only its own row.
    if (shown && !expand)
        CountDescendants(target, -1);
    target->expanded = expand;
    if (shown && expand)
        CountDescendants(target, 1);
    // An item without children leaves the visible order unchanged, so the order is not marked
    // dirty.
    if (shown && target->firstChild)
        orderDirty_ = true;
    UpdateScrollBar();
    return TRUE;
}

duTreeItem* duTreeCtrl::GetParentItem(duTreeItem* item)
{
    duTreeItem* target = Resolve(item);
    return target ? target->parent : nullptr;
}

duTreeItem* duTreeCtrl::GetNextSiblingItem(duTreeItem* item)
{
    duTreeItem* target = Resolve(item);
    return target ? target->nextSibling : nullptr;
}

duTreeItem* duTreeCtrl::GetChildItem(duTreeItem* item)
{
    duTreeItem* target = Resolve(item);
    return target ? target->firstChild : nullptr;
}

duTreeItem* duTreeCtrl::GetSelectedItem()
{
    return selected_;
}

UINT duTreeCtrl::GetItemData(duTreeItem* item)
{
    duTreeItem* target = Resolve(item);
    return target ? target->data : 0;
}

BOOL duTreeCtrl::SetItemData(duTreeItem* item, UINT data)
{
    duTreeItem* target = Resolve(item);
    if (!target)
        return FALSE;
    target->data = data;
    return TRUE;
}

// ---- Attributes ----

void duTreeCtrl::RegisterControlProperty()
{
    duScrollView::RegisterControlProperty();
    AddProperty(DU_PROP_STYLE, L"itemstyle", itemStyle_);
    AddProperty(DU_PROP_FONT, L"font", font_);
    AddProperty(DU_PROP_STYLE, L"indentstyle", indentStyle_);
    AddProperty(DU_PROP_INT, L"itemheight", &itemHeight_);
    AddProperty(DU_PROP_INT, L"indentwidth", &indentWidth_);
    AddProperty(DU_PROP_INT, L"indentheight", &indentHeight_);
    AddProperty(DU_PROP_INT, L"iconwidth", &iconWidth_);
    AddProperty(DU_PROP_INT, L"iconheight", &iconHeight_);
    AddProperty(DU_PROP_INT, L"indenticonspace", &indentIconSpace_);
    AddProperty(DU_PROP_INT, L"icontextspace", &iconTextSpace_);
    AddProperty(DU_PROP_BOOL, L"btooltip", &tooltip_);
}

void duTreeCtrl::OnCreate()
{
    duScrollView::OnCreate();
    SetCached(TRUE);
}

LPCWSTR duTreeCtrl::GetItemStyle() { return itemStyle_; }
void duTreeCtrl::SetItemStyle(LPCWSTR style) {
    duCopyString(itemStyle_, style);
    Pixels().Changed();
}
LPCWSTR duTreeCtrl::GetIndentStyle() { return indentStyle_; }
void duTreeCtrl::SetIndentStyle(LPCWSTR style) {
    duCopyString(indentStyle_, style);
    Pixels().Changed();
}
LPCWSTR duTreeCtrl::GetFont() { return font_; }

void duTreeCtrl::SetFont(LPCWSTR font)
{
    // A null name, or a name that finds no font, leaves the current font in place.
    if (!font || !duFindFont(this, font))
        return;
    duCopyString(font_, font);
    // Every cached width is reset, hidden items included, because a collapsed subtree may be shown
    // later under the new font.
    for (duTreeItem* item = root_.firstChild; item; item = GetNextItem(item))
        item->textWidth = 0;
    // Marking the map dirty, rather than removing and re-adding rows, avoids mixing keys measured
    // under two fonts; the next DocumentWidth rebuilds it.
    widthsDirty_ = true;
    UpdateScrollBar();
    Redraw(this, TRUE);
}

int duTreeCtrl::GetIndentWidth() { return indentWidth_; }

void duTreeCtrl::SetIndentWidth(int width)
{
    indentWidth_ = width;
    // Every key includes indentWidth_ x level, so all keys are stale until the next DocumentWidth
    // rebuilds them.
    widthsDirty_ = true;
    Pixels().Changed();
}

int duTreeCtrl::GetIndentHeight() { return indentHeight_; }
void duTreeCtrl::SetIndentHeight(int height) {
    indentHeight_ = height;
    Pixels().Changed();
}
int duTreeCtrl::GetItemHeight() { return itemHeight_; }

void duTreeCtrl::SetItemHeight(int height)
{
    if (height < 1)
        return;
    itemHeight_ = height;
    UpdateScrollBar();
    Redraw(this, TRUE);
}

int duTreeCtrl::GetIconWidth() { return iconWidth_; }
void duTreeCtrl::SetIconWidth(int width) {
    iconWidth_ = width;
    Pixels().Changed();
}
int duTreeCtrl::GetIconHeight() { return iconHeight_; }
void duTreeCtrl::SetIconHeight(int height) {
    iconHeight_ = height;
    Pixels().Changed();
}
int duTreeCtrl::GetIndentIconSpace() { return indentIconSpace_; }
void duTreeCtrl::SetIndentIconSpace(int space) {
    indentIconSpace_ = space;
    Pixels().Changed();
}
int duTreeCtrl::GetIconTextSpace() { return iconTextSpace_; }
void duTreeCtrl::SetIconTextSpace(int space) {
    iconTextSpace_ = space;
    Pixels().Changed();
}
int duTreeCtrl::GetUserValue() { return userValue_; }
void duTreeCtrl::SetUserValue(int value) { userValue_ = value; }
int duTreeCtrl::GetHitPart() { return hitPart_; }
BOOL duTreeCtrl::IsToolTip() { return tooltip_; }

void duTreeCtrl::SetToolTip(BOOL tooltip)
{
    tooltip_ = tooltip;
    // A tooltip already showing is hidden whether the flag is turned on or off.
    HideShownTooltip();
}

// ---- Geometry ----

int duTreeCtrl::DocumentWidth()
{
    // With no shown rows the width is 0, even if stale keys remain.
    if (visibleCount_ <= 0)
        return 0;
    if (widthsDirty_)
        RebuildWidths();
    if (widths_.empty())
        return 0;
    // The map is ordered, so its last key is the widest row; the spaces and the icon width are
    // added once. Keys 88 and 120 with both spaces 4 and icon 16 give 144.
    return ClampToInt(static_cast<long long>(widths_.rbegin()->first) + indentIconSpace_ + iconTextSpace_ + iconWidth_);
}

void duTreeCtrl::GetViewSize(int* width, int* height)
{
    // A negative item height counts as 0. As an example, 100,000 rows of 18 give 1,800,000; the
    // result is clamped only beyond INT_MAX.
    const int rowHeight = std::max(itemHeight_, 0);
    if (width)
        *width = std::max(0, DocumentWidth());
    if (height)
        *height = ClampToInt(static_cast<long long>(visibleCount_) * rowHeight);
}

duTreeCtrl::RowLayout duTreeCtrl::LayoutRow(duTreeItem* item, int row)
{
    const RECT area = GetViewArea();
    const int height = std::max(itemHeight_, 0);
    // Rows span the whole document, so that text scrolled in from the right is not cut at the
    // width of the view.
    const long long width = std::max<long long>(area.right - area.left, DocumentWidth());
    // Subtracting the scroll offsets turns document coordinates into control-local ones. long long
    // keeps row x height from overflowing before the clamp.
    const long long left = static_cast<long long>(area.left) - GetXOffset();
    const long long top = static_cast<long long>(area.top) + static_cast<long long>(row) * height - GetYOffset();
    RowLayout layout = {};
    layout.row = RECT{ClampToInt(left), ClampToInt(top), ClampToInt(left + width), ClampToInt(top + height)};
    // Centres a w x h box vertically in the row: an 18-pixel row with a 16-pixel icon puts the
    // icon 1 pixel below the row top.
    auto centred = [&](long long x, int w, int h) {
        const long long y = top + (height - h) / 2;
        return RECT{ClampToInt(x), ClampToInt(y), ClampToInt(x + w), ClampToInt(y + h)};
    };
    if (item->firstChild)
        layout.button = centred(left + static_cast<long long>(indentWidth_) * (item->level - 1), indentWidth_, indentHeight_);
    layout.icon = centred(left + static_cast<long long>(indentWidth_) * item->level + indentIconSpace_, iconWidth_, iconHeight_);
    // The text area runs from the icon's right edge plus the spacing to the row's right edge, over
    // the row's full height.
    layout.text = RECT{ClampToInt(static_cast<long long>(layout.icon.right) + iconTextSpace_), layout.row.top,
                       layout.row.right, layout.row.bottom};
    return layout;
}

int duTreeCtrl::HitPartAt(const RowLayout& layout, POINT local)
{
    const struct {
        const RECT* rect;
        int part;
    } parts[] = {{&layout.button, DU_TREE_HIT_BUTTON}, {&layout.icon, DU_TREE_HIT_ICON}, {&layout.text, DU_TREE_HIT_TEXT}};
    int hit = 0;
    // A later hit overrides an earlier one, so where the rectangles overlap, text wins over icon
    // and icon over button.
    for (const auto& part : parts) {
        if (::PtInRect(part.rect, local))
            hit = part.part;
    }
    return hit;
}

duTreeItem* duTreeCtrl::RowAt(POINT pt, RowLayout* layout)
{
    const POINT local = duToLocal(this, pt);
    const RECT area = GetViewArea();
    // A zero or negative item height would divide by zero below, so it finds no row.
    if (itemHeight_ <= 0 || !::PtInRect(&area, local))
        return nullptr;
    // For example, area top 10, point y 50, offset 36 and height 18 give docY 76, which is row 4.
    const long long docY = static_cast<long long>(local.y) - area.top + GetYOffset();
    if (docY < 0)
        return nullptr;
    const long long row = docY / itemHeight_;
    if (row >= visibleCount_)
        return nullptr;
    duTreeItem* item = GetVisibleItem(static_cast<int>(row));
    if (item && layout)
        *layout = LayoutRow(item, static_cast<int>(row));
    return item;
}

duTreeItem* duTreeCtrl::HitTestItem(POINT pt)
{
    return RowAt(pt, nullptr);
}

// ---- Painting ----

void duTreeCtrl::DrawObject(HDC dc)
{
    const RECT area = GetViewArea();
    if (::IsRectEmpty(&area))
        return;
    Pixels().NotePaint(this, dc);
    // Straight into the window's buffer, which the host hands every control as a 32-bit surface:
    // a surface of the control's own would cost a bitmap and two copies on every paint and scroll.
    const int saved = ::SaveDC(dc);
    duDrawPluginStyle(this, dc);
    DrawRows(dc, area);
    ::RestoreDC(dc, saved);
}

void duTreeCtrl::DrawRows(HDC canvas, const RECT& area)
{
    if (itemHeight_ <= 0 || visibleCount_ <= 0)
        return;
    const int saved = ::SaveDC(canvas);
    ::IntersectClipRect(canvas, area.left, area.top, area.right, area.bottom);
    // The order is rebuilt here if dirty, so each row index below maps to the right item.
    RebuildOrder();
    duStyleGroup* itemStyle = duFindStyleGroup(this, itemStyle_);
    HFONT font = duFontOrDefault(this, font_);
    const int alpha = GetAlpha();
    // Only the rows that meet the view and the part being painted are painted, whatever the item
    // count (a scroll paints the rows it uncovers).
    RECT box = area;
    RECT clip;
    // If the clip box cannot be read, the whole view area is painted; an empty intersection means
    // no row needs painting.
    if (::GetClipBox(canvas, &clip) != ERROR && !::IntersectRect(&box, &box, &clip)) {
        ::RestoreDC(canvas, saved);
        return;
    }
    // The first row comes from the clip top: offset 90, a clip top 5 below the area top and height
    // 18 give 95 / 18, which is row 5.
    const long long firstY = static_cast<long long>(std::max(0, GetYOffset())) + box.top - area.top;
    const int first = static_cast<int>(std::max(0LL, firstY) / itemHeight_);
    for (int row = first; row < static_cast<int>(order_.size()); ++row) {
        duTreeItem* item = order_[row];
        const RowLayout layout = LayoutRow(item, row);
        // Rows go top to bottom, so the first row starting at or below the clip bottom ends the
        // loop.
        if (layout.row.top >= box.bottom)
            break;
        // Selection wins over hot, so a selected row under the pointer paints pressed.
        const UINT state = item == selected_ ? DU_STATE_PRESS : item == hot_ ? DU_STATE_OVER : DU_STATE_NORMAL;
        if (itemStyle)
            itemStyle->DrawBack(canvas, &layout.row, state, nullptr, alpha);
        // An expanded item's button paints in the normal state, and a collapsed one's in the
        // checked state.
        if (item->firstChild)
            duDrawNamedStyle(this, canvas, indentStyle_, layout.button,
                             item->expanded ? DU_STATE_NORMAL : DU_STATE_CHECKED, nullptr, alpha);
        if (!item->image.empty())
            duDrawImage(this, canvas, item->image.c_str(), layout.icon, alpha, false);
        if (!item->text.empty() && layout.text.right > layout.text.left)
            duDrawTextKeepAlpha(canvas, item->text.c_str(), static_cast<int>(item->text.size()),
                                TextColorOf(itemStyle, state), font, layout.text, kTextFlags);
    }
    ::RestoreDC(canvas, saved);
}

// ---- Pointer input ----

void duTreeCtrl::HideShownTooltip()
{
    // The host is asked to hide a tooltip only when this control showed one.
    if (!tooltipShown_)
        return;
    tooltipShown_ = FALSE;
    HideTooltip(GetHost());
}

void duTreeCtrl::SetHot(duTreeItem* item)
{
    // Staying on the same item causes no tooltip hide and no redraw.
    if (item == hot_)
        return;
    // The tooltip belongs to the old hot row, so it is hidden before another row becomes hot.
    HideShownTooltip();
    hot_ = item;
    Redraw(this, TRUE);
}

void duTreeCtrl::OnMouseMove(POINT pt)
{
    RowLayout layout = {};
    duTreeItem* item = RowAt(pt, &layout);
    // Off every row the part is the row value as well, and the hot item becomes null.
    int part = DU_TREE_HIT_ROW;
    if (item) {
        // Off the button, icon and text the point is on the row itself, so that a click there
        // never acts on a part the pointer left (a kept stale part is an obvious fault).
        const int hit = HitPartAt(layout, duToLocal(this, pt));
        part = hit ? hit : DU_TREE_HIT_ROW;
    }
    // The part is stored before SetHot, so the click and hover handlers read the part at the
    // latest position.
    hitPart_ = part;
    SetHot(item);
}

void duTreeCtrl::OnMouseLeave(POINT)
{
    // Resetting the part keeps a later click from acting on a button the pointer has left.
    hitPart_ = DU_TREE_HIT_ROW;
    SetHot(nullptr);
}

void duTreeCtrl::ButtonDown(UINT code)
{
    bool changed = false;
    // Expansion toggles only when the last move left the pointer on the button of a hot item that
    // has children.
    if (hot_ && hitPart_ == DU_TREE_HIT_BUTTON && hot_->firstChild) {
        SetItemExpand(hot_, !hot_->expanded);
        changed = true;
    }
    // Selection follows the hot item, so a press off every row clears it.
    if (selected_ != hot_) {
        selected_ = hot_;
        changed = true;
    }
    if (changed)
        Redraw(this, TRUE);
    // There is no notification without a selection. The first parameter is the item handle and the
    // second is the hit part.
    if (selected_)
        NotifyHost(this, code, reinterpret_cast<INT_PTR>(selected_), hitPart_);
}

void duTreeCtrl::OnMouseLDown(POINT) { ButtonDown(DUM_TREEITEMCLICK); }
void duTreeCtrl::OnMouseRDown(POINT) { ButtonDown(DUM_TREEITEMRBTNCLICK); }

void duTreeCtrl::OnMouseDbClick(POINT)
{
    // Acts on the hot item from the last move rather than on the point passed in.
    duTreeItem* item = hot_;
    if (!item)
        return;
    selected_ = item;
    if (item->firstChild)
        SetItemExpand(item, !item->expanded);
    Redraw(this, TRUE);
    // The second parameter is always 0 here, unlike the single-click notifications.
    NotifyHost(this, DUM_TREEITEMDBCLICK, reinterpret_cast<INT_PTR>(item), 0);
}

void duTreeCtrl::OnMouseHover(POINT)
{
    // Nothing happens without a hot item from an earlier move.
    if (!hot_)
        return;
    duLiveGuard guard(this);
    // The handler may have deleted the item or the whole control.
    if (!guard.Notify(DUM_TREEITEMHOVER, reinterpret_cast<INT_PTR>(hot_), hitPart_) || !hot_ || !tooltip_ ||
        tooltipShown_)
        return;
    // tooltipShown_ blocks a second tooltip until SetHot or SetToolTip hides this one.
    ShowTooltip(GetHost(), hot_->text.c_str());
    tooltipShown_ = TRUE;
}
