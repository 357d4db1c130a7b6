// What the control library's controls are to assistive technology: roles, values, states and
// default actions per tag, and the items that lists, trees and report views keep themselves.
#include "du_control_library.h"

#include "window/du_accessible.h"
#include "text_entry/du_combo_box.h"
#include "text_entry/du_edit.h"
#include "lists/du_im_panel_node.h"
#include "rich_text/du_link.h"
#include "lists/du_list_box.h"
#include "lists/du_list_box_ex.h"
#include "views/du_list_ctrl.h"
#include "menus/du_menu.h"
#include "pages/du_outlook_bar.h"
#include "pages/du_page.h"
#include "indicators/du_pie.h"
#include "window/du_plugin_registry.h"
#include "indicators/du_progress.h"
#include "views/du_report_view.h"
#include "scrolling/du_scroll.h"
#include "indicators/du_slider.h"
#include "views/du_tree_ctrl.h"
#include "views/du_tree_list_ctrl.h"
#include "rich_text/du_xml_static.h"

#include <oleacc.h>

#include <cmath>
#include <cwchar>
#include <string>

namespace {

// The control as its class, or null for another class under the same tag.
template <typename Control>
Control* As(duPlugin* plugin)
{
    // dynamic_cast gives null for a null plugin as well as for a plugin of another class.
    return dynamic_cast<Control*>(plugin);
}

// ---- Values and states ----

std::wstring Percent(double value)
{
    // Clamps to 0..100 before rounding to the nearest whole number: 42.5 reads as "43%", 130 as
    // "100%" and -5 as "0%".
    const long rounded = std::lround(std::max(0.0, std::min(100.0, value)));
    return std::to_wstring(rounded) + L"%";
}

// Value callbacks return false and leave *value untouched when the plugin is not the expected
// class. The pie, slider and scroll bar callbacks below follow the same pattern.
bool ProgressValue(duPlugin* plugin, std::wstring* value)
{
    auto* progress = As<duProgress>(plugin);
    if (progress)
        *value = Percent(progress->GetPosF());
    return progress != nullptr;
}

bool PieValue(duPlugin* plugin, std::wstring* value)
{
    auto* pie = As<duPie>(plugin);
    if (pie)
        *value = Percent(pie->GetPercent());
    return pie != nullptr;
}

bool SliderValue(duPlugin* plugin, std::wstring* value)
{
    auto* slider = As<duSlider>(plugin);
    if (slider)
        *value = std::to_wstring(slider->GetPos());
    return slider != nullptr;
}

bool ScrollValue(duPlugin* plugin, std::wstring* value)
{
    auto* bar = As<duScroll>(plugin);
    if (bar)
        *value = std::to_wstring(bar->GetPos());
    return bar != nullptr;
}

// A link with no URL, or an empty one, reports no value at all rather than an empty string.
bool LinkValue(duPlugin* plugin, std::wstring* value)
{
    auto* link = As<duLink>(plugin);
    LPCWSTR url = link ? link->GetUrl() : nullptr;
    if (!url || !*url)
        return false;
    *value = url;
    return true;
}

LONG EditStates(duPlugin* plugin)
{
    auto* edit = As<duEdit>(plugin);
    if (!edit)
        return 0;
    // A password edit is reported protected and a read-only one read-only; an edit that is both
    // gets both bits.
    return (edit->IsPassword() ? STATE_SYSTEM_PROTECTED : 0) | (edit->IsReadOnly() ? STATE_SYSTEM_READONLY : 0);
}

LONG ComboStates(duPlugin* plugin)
{
    auto* combo = As<duComboBox>(plugin);
    if (!combo)
        return 0;
    const HWND drop = combo->GetDropWindow();
    // The combo counts as open only when its drop window exists, is visible and the combo does not
    // consider the drop closed. Otherwise it is collapsed, so exactly one of the two states is
    // set.
    const bool open = drop && ::IsWindowVisible(drop) && !combo->IsDropClosed();
    // EditStates adds the password and read-only bits when the combo's cast to duEdit succeeds,
    // and adds nothing otherwise.
    return EditStates(plugin) | STATE_SYSTEM_HASPOPUP | (open ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED);
}

// A group header is open while the rows under it are shown (its expand attribute keeps only the
// skin's first word on that).
LONG PanelNodeStates(duPlugin* plugin)
{
    auto* node = As<duIMPanelNode>(plugin);
    // Walks the siblings after the header until the next header of the same level. The first
    // sibling that is not a scroll bar decides the state by its visibility. A header of another
    // level counts as a row here, so a group whose first row is a nested header reads open while
    // that header is shown.
    for (duPlugin* row = node ? node->GetNextSibling() : nullptr; IsValidPlugin(row); row = row->GetNextSibling()) {
        if (auto* next = As<duIMPanelNode>(row); next && next->GetLevel() == node->GetLevel())
            break;
        if (!As<duScroll>(row))
            return row->IsVisible() ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
    }
    return 0;  // no rows to open
}

LONG LinkStates(duPlugin*)
{
    // Every link is reported linked, whatever else its state.
    return STATE_SYSTEM_LINKED;
}

LONG MenuItemStates(duPlugin* plugin)
{
    auto* item = As<duMenuItem>(plugin);
    LPCWSTR child = item ? item->GetChildMenu() : nullptr;
    // A menu item reports a popup only when its child menu name is non-null and non-empty.
    return child && *child ? STATE_SYSTEM_HASPOPUP : 0;
}

LONG ListBoxExRowStates(duPlugin* list, duPlugin* row)
{
    auto* control = As<duListBoxEx>(list);
    // Only the list's selected child row is selected; other rows, and lists that are not
    // duListBoxEx, get no state.
    return control && control->GetSelectedChild() == row ? STATE_SYSTEM_SELECTED : 0;
}

// Markup reads as its words: the runs in order, a break as a space.
std::wstring MarkupName(duPlugin* plugin)
{
    auto* markup = As<duXmlStatic>(plugin);
    if (!markup) {
        // A plugin that is not markup falls back to its plain text, with null read as empty.
        LPCWSTR text = plugin->GetText();
        return text ? text : L"";
    }
    std::wstring name;
    for (const duXmlStatic::Item& item : markup->Items())
        name += item.kind == duXmlStatic::DU_XML_BREAK ? L" " : item.text;
    return name;
}

// ---- List box items ----

int ListBoxCount(duPlugin* plugin)
{
    auto* list = As<duListBox>(plugin);
    return list ? list->GetItemCount() : 0;
}

std::wstring ListBoxName(duPlugin* plugin, int index)
{
    LPCWSTR text = As<duListBox>(plugin)->GetItemText(index);
    return text ? text : L"";
}

LONG ListBoxState(duPlugin* plugin, int index)
{
    auto* list = As<duListBox>(plugin);
    return (list->GetCurSel() == index ? STATE_SYSTEM_SELECTED : 0) |
           (list->IsItemDisable(index) ? STATE_SYSTEM_UNAVAILABLE : 0);
}

RECT ListBoxRect(duPlugin* plugin, int index)
{
    auto* list = As<duListBox>(plugin);
    RECT rect;
    plugin->GetRect(&rect);
    const int height = list->GetItemHeight();
    // Rows have a fixed height from the list's top and are moved up by the scroll offset. With
    // height 20 and scroll 30, row 2 starts at 10. The rectangle is relative to the list and spans
    // its whole width.
    const int top = index * height - list->GetScrollPosition();
    return RECT{0, top, rect.right - rect.left, top + height};
}

int ListBoxCurrent(duPlugin* plugin)
{
    return As<duListBox>(plugin)->GetCurSel();
}

int ListBoxSelect(duPlugin* plugin, int index)
{
    auto* list = As<duListBox>(plugin);
    // A disabled item is not selected and 0 is returned. Otherwise the list selects it, redraws
    // and returns 1.
    if (list->IsItemDisable(index))
        return 0;
    list->SetCurSel(index);
    Redraw(plugin, TRUE);
    return 1;
}

// Fields in order: item role, count, name, state, rectangle, current index, select and value.
// Select or value is null where this control offers none.
const duAccessibleItems kListBoxItems = {ROLE_SYSTEM_LISTITEM, &ListBoxCount, &ListBoxName, &ListBoxState,
                                         &ListBoxRect, &ListBoxCurrent, &ListBoxSelect, nullptr};

// ---- Tree items: the rows shown, in display order ----

int TreeCount(duPlugin* plugin)
{
    auto* tree = As<duTreeCtrl>(plugin);
    return tree ? tree->GetVisibleCount() : 0;
}

std::wstring TreeName(duPlugin* plugin, int index)
{
    duTreeItem* item = As<duTreeCtrl>(plugin)->GetVisibleItem(index);
    return item ? item->text : L"";
}

LONG TreeState(duPlugin* plugin, int index)
{
    auto* tree = As<duTreeCtrl>(plugin);
    duTreeItem* item = tree->GetVisibleItem(index);
    if (!item)
        return 0;
    LONG states = item == tree->GetSelectedItem() ? STATE_SYSTEM_SELECTED : 0;
    // Only items with children get an expanded or collapsed state; leaves report just their
    // selection.
    if (item->firstChild)
        states |= item->expanded ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
    return states;
}

RECT TreeRect(duPlugin* plugin, int index)
{
    auto* tree = As<duTreeCtrl>(plugin);
    duTreeItem* item = tree->GetVisibleItem(index);
    // An index with no shown item gives an empty rectangle. Otherwise the result is the row from
    // the tree's layout of that item at that index.
    return item ? tree->LayoutRow(item, index).row : RECT{};
}

int TreeCurrent(duPlugin* plugin)
{
    auto* tree = As<duTreeCtrl>(plugin);
    duTreeItem* selected = tree->GetSelectedItem();
    // A linear search of the shown rows for the selected item. It returns -1 when nothing is
    // selected or the selected item is not among the shown rows.
    for (int row = 0; selected && row < tree->GetVisibleCount(); ++row) {
        if (tree->GetVisibleItem(row) == selected)
            return row;
    }
    return -1;
}

// Outline items answer their level as their value, counted from 0 at the top.
std::wstring TreeLevel(duPlugin* plugin, int index)
{
    duTreeItem* item = As<duTreeCtrl>(plugin)->GetVisibleItem(index);
    // Subtracting 1 gives top items 0, as the comment above states. A level of 0 or less still
    // reads as 0.
    return item ? std::to_wstring(std::max(0, item->level - 1)) : L"";
}

// Tree items leave select null; TreeLevel fills the value slot.
const duAccessibleItems kTreeItems = {ROLE_SYSTEM_OUTLINEITEM, &TreeCount, &TreeName, &TreeState,
                                      &TreeRect, &TreeCurrent, nullptr, &TreeLevel};

// ---- Report view rows ----

int ReportCount(duPlugin* plugin)
{
    auto* report = As<duReportView>(plugin);
    return report ? report->GetRowCount() : 0;
}

// A row reads as its cells in column order.
std::wstring ReportName(duPlugin* plugin, int index)
{
    auto* report = As<duReportView>(plugin);
    std::wstring name;
    for (int column = 0; column < report->GetColumnCount(); ++column) {
        LPCWSTR text = report->GetCellText(index, column);
        // Empty cells are skipped so that no separators double up: cells "Ann", "" and "42" read
        // "Ann, 42".
        if (text && *text)
            name += (name.empty() ? L"" : L", ") + std::wstring(text);
    }
    return name;
}

LONG ReportState(duPlugin* plugin, int index)
{
    return As<duReportView>(plugin)->IsRowSelected(index) ? STATE_SYSTEM_SELECTED : 0;
}

RECT ReportRect(duPlugin* plugin, int index)
{
    return As<duReportView>(plugin)->RowRect(index);
}

// The first selected row in row order stands for the current one, even when several rows are
// selected.
int ReportCurrent(duPlugin* plugin)
{
    auto* report = As<duReportView>(plugin);
    for (int row = 0; row < report->GetRowCount(); ++row) {
        if (report->IsRowSelected(row))
            return row;
    }
    return -1;
}

const duAccessibleItems kReportItems = {ROLE_SYSTEM_LISTITEM, &ReportCount, &ReportName, &ReportState,
                                        &ReportRect, &ReportCurrent, nullptr, nullptr};

// ---- List control rows (cloned controls), in list order, shown or scrolled out ----

duPlugin* ListRow(duPlugin* plugin, int index)
{
    auto* list = As<duListCtrl>(plugin);
    duPlugin* row = list ? list->GetItem(index) : nullptr;
    // Rows that fail IsValidPlugin are treated as absent, so name, state and rectangle see null.
    return IsValidPlugin(row) ? row : nullptr;
}

int ListCtrlCount(duPlugin* plugin)
{
    auto* list = As<duListCtrl>(plugin);
    return list ? list->GetItemCount() : 0;
}

std::wstring ListCtrlName(duPlugin* plugin, int index)
{
    return duAccessibleRowName(ListRow(plugin, index));
}

LONG ListCtrlState(duPlugin* plugin, int index)
{
    duPlugin* row = ListRow(plugin, index);
    if (!row)
        return 0;
    return (As<duListCtrl>(plugin)->GetSelectedRow() == row ? STATE_SYSTEM_SELECTED : 0) |
           (row->IsVisible() ? 0 : STATE_SYSTEM_OFFSCREEN);  // rows out of the view are not placed
}

RECT ListCtrlRect(duPlugin* plugin, int index)
{
    duPlugin* row = ListRow(plugin, index);
    if (!row || !row->IsVisible())
        return RECT{};
    RECT rect, list;
    row->GetRect(&rect);
    plugin->GetRect(&list);
    ::OffsetRect(&rect, -list.left, -list.top);
    return rect;
}

int ListCtrlCurrent(duPlugin* plugin)
{
    auto* list = As<duListCtrl>(plugin);
    return list ? list->GetSelectedIndex() : -1;
}

int ListCtrlSelect(duPlugin* plugin, int index)
{
    // Reports success and redraws whatever the index.
    As<duListCtrl>(plugin)->SelectItem(index);
    Redraw(plugin, TRUE);
    return 1;
}

const duAccessibleItems kListCtrlItems = {ROLE_SYSTEM_LISTITEM, &ListCtrlCount, &ListCtrlName, &ListCtrlState,
                                          &ListCtrlRect, &ListCtrlCurrent, &ListCtrlSelect, nullptr};

// Tree list rows: list rows whose node gives the level and whether it is open.
duTreeListNode* TreeListNode(duPlugin* plugin, int index)
{
    auto* tree = As<duTreeListCtrl>(plugin);
    duPlugin* row = ListRow(plugin, index);
    if (!tree || !row)
        return nullptr;
    // Finds a row's node by walking every node from the root and comparing its row, so the cost
    // grows with the size of the tree.
    for (duTreeListNode* node = tree->GetNextItem(DU_TREELIST_ROOT); node; node = tree->GetNextItem(node)) {
        if (tree->GetItemRow(node) == row)
            return node;
    }
    return nullptr;
}

LONG TreeListState(duPlugin* plugin, int index)
{
    LONG states = ListCtrlState(plugin, index);
    auto* tree = As<duTreeListCtrl>(plugin);
    duTreeListNode* node = TreeListNode(plugin, index);
    // Expanded or collapsed is added only for nodes with a child, on top of the list row's
    // selected and offscreen bits.
    if (node && tree->GetChildItem(node))
        states |= tree->IsItemExpand(node) ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
    return states;
}

std::wstring TreeListLevel(duPlugin* plugin, int index)
{
    auto* tree = As<duTreeListCtrl>(plugin);
    int level = 0;
    duTreeListNode* root = tree->GetRootItem();
    // Counts parents up to, but not including, the root item. A node directly under the root is
    // level 0 and its child is level 1; a row with no node reads 0.
    for (duTreeListNode* node = TreeListNode(plugin, index); node && tree->GetParentItem(node) &&
                                                              tree->GetParentItem(node) != root;
         node = tree->GetParentItem(node))
        ++level;
    return std::to_wstring(level);
}

// Count, name, rectangle, current and select reuse the list control callbacks, since tree list
// rows are list rows; only state and value differ.
const duAccessibleItems kTreeListItems = {ROLE_SYSTEM_OUTLINEITEM, &ListCtrlCount, &ListCtrlName, &TreeListState,
                                          &ListCtrlRect, &ListCtrlCurrent, &ListCtrlSelect, &TreeListLevel};

// ---- Outlook bar bands and pager pages: tabs the control draws itself ----

int BandCount(duPlugin* plugin)
{
    auto* bar = As<duOutlookBar>(plugin);
    return bar ? bar->GetBandCount() : 0;
}

std::wstring BandName(duPlugin* plugin, int index)
{
    LPCWSTR text = As<duOutlookBar>(plugin)->GetBandText(index);
    return text ? text : L"";
}

LONG BandState(duPlugin* plugin, int index)
{
    // The open band is the selected tab, and BandCurrent reports the same index.
    return As<duOutlookBar>(plugin)->GetOpenBand() == index ? STATE_SYSTEM_SELECTED : 0;
}

RECT BandRect(duPlugin* plugin, int index)
{
    return As<duOutlookBar>(plugin)->GetHeaderRect(index);
}

int BandCurrent(duPlugin* plugin)
{
    return As<duOutlookBar>(plugin)->GetOpenBand();
}

// Opens the band and redraws, returning 1 for any index.
int BandSelect(duPlugin* plugin, int index)
{
    As<duOutlookBar>(plugin)->OpenBand(index);
    Redraw(plugin, TRUE);
    return 1;
}

const duAccessibleItems kBandItems = {ROLE_SYSTEM_PAGETAB, &BandCount, &BandName, &BandState,
                                      &BandRect, &BandCurrent, &BandSelect, nullptr};

int PageCount(duPlugin* plugin)
{
    auto* pager = As<duPage>(plugin);
    return pager ? pager->GetPageCount() : 0;
}

std::wstring PageName(duPlugin*, int index)
{
    // Pager tabs have no text, so each reads as its one-based number: index 0 is "1".
    return std::to_wstring(index + 1);
}

LONG PageState(duPlugin* plugin, int index)
{
    return As<duPage>(plugin)->GetCurPage() == index ? STATE_SYSTEM_SELECTED : 0;
}

RECT PageRect(duPlugin* plugin, int index)
{
    return As<duPage>(plugin)->ButtonRect(index);
}

int PageCurrent(duPlugin* plugin)
{
    return As<duPage>(plugin)->GetCurPage();
}

// Sets the current page and redraws, returning 1 for any index.
int PageSelect(duPlugin* plugin, int index)
{
    As<duPage>(plugin)->SetCurPage(index);
    Redraw(plugin, TRUE);
    return 1;
}

const duAccessibleItems kPageItems = {ROLE_SYSTEM_PAGETAB, &PageCount, &PageName, &PageState,
                                      &PageRect, &PageCurrent, &PageSelect, nullptr};

// ---- The table ----

// A tag whose content is markup, and how it reads.
const struct {
    LPCWSTR tag;
    // Builds the accessible name from the control's content instead of its text.
    std::wstring (*name)(duPlugin*);
} kContentNames[] = {
    {L"xmlstatic", &MarkupName},
};

// One row of the role table; duRegisterControlAccessibility copies its fields into a
// duAccessibleRole.
struct TagRole {
    LPCWSTR tag;
    LONG role;
    // Default action name, or null for none.
    LPCWSTR action;
    bool focusable;
    bool (*value)(duPlugin*, std::wstring*);
    LONG (*states)(duPlugin*);
    const duAccessibleItems* items;
    // True for the text-entry tags, whose text is reported as their value.
    bool textIsValue;
    // Role given to a list's child rows, or 0 when the tag sets none; only listboxex sets one.
    LONG rowRole;
};

// Tags left out show as plain clients.
const TagRole kTagRoles[] = {
    {L"scrollbar", ROLE_SYSTEM_SCROLLBAR, nullptr, false, &ScrollValue, nullptr, nullptr, false, 0},
    {L"scrollview", ROLE_SYSTEM_PANE, nullptr, false, nullptr, nullptr, nullptr, false, 0},
    {L"scrollcontainer", ROLE_SYSTEM_PANE, nullptr, false, nullptr, nullptr, nullptr, false, 0},
    {L"listbox", ROLE_SYSTEM_LIST, nullptr, true, nullptr, nullptr, &kListBoxItems, false, 0},
    {L"listboxex", ROLE_SYSTEM_LIST, nullptr, true, nullptr, nullptr, nullptr, false, ROLE_SYSTEM_LISTITEM},
    {L"impanelnode", ROLE_SYSTEM_GROUPING, nullptr, false, nullptr, &PanelNodeStates, nullptr, false, 0},
    {L"progress", ROLE_SYSTEM_PROGRESSBAR, nullptr, false, &ProgressValue, nullptr, nullptr, false, 0},
    {L"slider", ROLE_SYSTEM_SLIDER, nullptr, true, &SliderValue, nullptr, nullptr, false, 0},
    {L"splitter", ROLE_SYSTEM_SEPARATOR, nullptr, false, nullptr, nullptr, nullptr, false, 0},
    {L"pie", ROLE_SYSTEM_CHART, nullptr, false, &PieValue, nullptr, nullptr, false, 0},
    {L"ledtimer", ROLE_SYSTEM_STATICTEXT, nullptr, false, nullptr, nullptr, nullptr, false, 0},
    {L"gifctrl", ROLE_SYSTEM_ANIMATION, nullptr, false, nullptr, nullptr, nullptr, false, 0},
    {L"animation", ROLE_SYSTEM_ANIMATION, nullptr, false, nullptr, nullptr, nullptr, false, 0},
    {L"link", ROLE_SYSTEM_LINK, L"jump", true, &LinkValue, &LinkStates, nullptr, false, 0},
    {L"xmlstatic", ROLE_SYSTEM_STATICTEXT, nullptr, false, nullptr, nullptr, nullptr, false, 0},
    {L"staticex", ROLE_SYSTEM_STATICTEXT, nullptr, false, nullptr, nullptr, nullptr, false, 0},
    {L"menubar", ROLE_SYSTEM_MENUBAR, nullptr, false, nullptr, nullptr, nullptr, false, 0},
    {L"menu", ROLE_SYSTEM_MENUPOPUP, nullptr, false, nullptr, nullptr, nullptr, false, 0},
    {L"menuitem", ROLE_SYSTEM_MENUITEM, L"execute", true, nullptr, &MenuItemStates, nullptr, false, 0},
    {L"outlookbar", ROLE_SYSTEM_PAGETABLIST, nullptr, false, nullptr, nullptr, &kBandItems, false, 0},
    {L"page", ROLE_SYSTEM_PAGETABLIST, nullptr, false, nullptr, nullptr, &kPageItems, false, 0},
    {L"remotectrl", ROLE_SYSTEM_PANE, nullptr, false, nullptr, nullptr, nullptr, false, 0},
    {L"treectrl", ROLE_SYSTEM_OUTLINE, nullptr, false, nullptr, nullptr, &kTreeItems, false, 0},
    {L"reportview", ROLE_SYSTEM_LIST, nullptr, false, nullptr, nullptr, &kReportItems, false, 0},
    {L"headerctrl", ROLE_SYSTEM_COLUMNHEADER, nullptr, false, nullptr, nullptr, nullptr, false, 0},
    {L"listctrl", ROLE_SYSTEM_LIST, nullptr, false, nullptr, nullptr, &kListCtrlItems, false, 0},
    {L"treelistctrl", ROLE_SYSTEM_OUTLINE, nullptr, false, nullptr, nullptr, &kTreeListItems, false, 0},
    {L"treelistitem", ROLE_SYSTEM_OUTLINEITEM, nullptr, false, nullptr, nullptr, nullptr, false, 0},
    {L"edit", ROLE_SYSTEM_TEXT, nullptr, true, nullptr, &EditStates, nullptr, true, 0},
    {L"spin", ROLE_SYSTEM_SPINBUTTON, nullptr, true, nullptr, &EditStates, nullptr, true, 0},
    {L"combobox", ROLE_SYSTEM_COMBOBOX, L"open", true, nullptr, &ComboStates, nullptr, true, 0},
    {L"mledit", ROLE_SYSTEM_TEXT, nullptr, true, nullptr, nullptr, nullptr, true, 0},
};

// Tags whose focused control takes Tab as a character; Ctrl+Tab still moves the focus on.
const LPCWSTR kTabTypingTags[] = {L"mledit"};

// Rows of lists of child rows that show a selection.
const struct {
    LPCWSTR tag;
    LONG (*states)(duPlugin* list, duPlugin* row);
} kRowStates[] = {
    {L"listboxex", &ListBoxExRowStates},
};

// Lists whose child controls are read through their items.
const LPCWSTR kChildrenAreItems[] = {L"listctrl", L"treelistctrl"};

// An exact, case-sensitive comparison of tag against each listed name.
template <size_t N>
bool IsListed(const LPCWSTR (&tags)[N], LPCWSTR tag)
{
    for (LPCWSTR listed : tags) {
        if (std::wcscmp(listed, tag) == 0)
            return true;
    }
    return false;
}

// The content-name reader for tag, or null when the tag is not in kContentNames.
std::wstring (*ContentNameOf(LPCWSTR tag))(duPlugin*)
{
    for (const auto& row : kContentNames) {
        if (std::wcscmp(row.tag, tag) == 0)
            return row.name;
    }
    return nullptr;
}

// The row-state function for tag, or null when the tag is not in kRowStates.
LONG (*RowStatesOf(LPCWSTR tag))(duPlugin*, duPlugin*)
{
    for (const auto& row : kRowStates) {
        if (std::wcscmp(row.tag, tag) == 0)
            return row.states;
    }
    return nullptr;
}

}  // namespace

// Registers one role per row of kTagRoles and merges in the side tables by tag. A tag that appears
// only in a side table and not in kTagRoles gets nothing from it.
void duRegisterControlAccessibility()
{
    for (const TagRole& row : kTagRoles) {
        duAccessibleRole role;
        role.role = row.role;
        role.action = row.action;
        role.focusable = row.focusable;
        // Tab typing and children-as-items are not columns of kTagRoles; each is looked up by tag
        // in its own list.
        role.typesTab = IsListed(kTabTypingTags, row.tag);
        role.childrenAreItems = IsListed(kChildrenAreItems, row.tag);
        role.value = row.value;
        role.states = row.states;
        role.items = row.items;
        role.textIsValue = row.textIsValue;
        role.rowRole = row.rowRole;
        role.rowStates = RowStatesOf(row.tag);
        role.contentName = ContentNameOf(row.tag);
        duRegisterAccessibleRole(row.tag, role);
    }
}
