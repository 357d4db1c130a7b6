// The controls target's check after every step: the window's own records (timers, message hooks,
// focus, hot and capture controls) name only live controls of the window, and each control keeps
// its own invariants (selections within the text, current and first visible rows within the rows).
#include "fuzz_controls.h"

#include "text_entry/du_combo_box.h"
#include "text_entry/du_edit.h"
#include "lists/du_list_box.h"
#include "views/du_list_ctrl.h"
#include "text_entry/du_ml_edit.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "views/du_report_view.h"
#include "views/du_tree_ctrl.h"
#include "window/du_window.h"
#include "window/du_window_host.h"

#include <cwchar>
#include <set>
#include <string>

namespace {

std::string Narrow(const wchar_t* text)
{
    std::string out;
    // Keeps ASCII code units and turns every other one into '?'; a null text gives an empty
    // string.
    for (; text && *text; ++text)
        out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

std::string Describe(duPlugin* control, const char* what, long long a, long long b)
{
    // Reports read as class, quoted name, what broke and two numbers, for example duEdit 'box':
    // selection outside the text (3, 9).
    return Narrow(control->GetClass()) + " '" + Narrow(control->GetName()) + "': " + what + " (" + std::to_string(a) +
           ", " + std::to_string(b) + ")";
}

// Both bounds are inclusive.
bool Within(long long value, long long low, long long high) { return value >= low && value <= high; }

std::string CheckEdit(duPlugin* control)
{
    auto* edit = static_cast<duEdit*>(control);
    const int length = edit->GetTextLength();
    // Either end may equal the length, the position after the last character, and the two ends are
    // not required to be in order.
    if (!Within(edit->GetSelStart(), 0, length) || !Within(edit->GetSelEnd(), 0, length))
        return Describe(control, "selection outside the text", edit->GetSelStart(), edit->GetSelEnd());
    return {};
}

std::string CheckCombo(duPlugin* control)
{
    // The edit check runs first, and its report, when there is one, is returned without looking at
    // the items.
    std::string edit = CheckEdit(control);
    if (!edit.empty())
        return edit;
    auto* combo = static_cast<duComboBox*>(control);
    // -1 stands for no current item, so the range runs from -1 to the last index, and an empty
    // list allows only -1.
    if (!Within(combo->GetCurSel(), -1, combo->GetItemCount() - 1))
        return Describe(control, "current item outside the items", combo->GetCurSel(), combo->GetItemCount());
    return {};
}

std::string CheckMLEdit(duPlugin* control)
{
    auto* edit = static_cast<duMLEdit*>(control);
    const int length = edit->GetTextLength();
    if (!Within(edit->GetSelStart(), 0, length) || !Within(edit->GetSelEnd(), 0, length))
        return Describe(control, "selection outside the text", edit->GetSelStart(), edit->GetSelEnd());
    // The line count itself is a first line with nothing to show, as when no whole line fits.
    if (!Within(edit->GetFirstVisibleLine(), 0, edit->GetLineCount()))
        return Describe(control, "first visible line outside the lines", edit->GetFirstVisibleLine(),
                        edit->GetLineCount());
    return {};
}

std::string CheckListBox(duPlugin* control)
{
    auto* list = static_cast<duListBox*>(control);
    const int count = list->GetItemCount();
    // For a list of 5 items the selection may be -1 to 4; 5 is reported with the count.
    if (!Within(list->GetCurSel(), -1, count - 1))
        return Describe(control, "selected item outside the items", list->GetCurSel(), count);
    if (!Within(list->GetHotItem(), -1, count - 1))
        return Describe(control, "hot item outside the items", list->GetHotItem(), count);
    return {};
}

std::string CheckListCtrl(duPlugin* control)
{
    auto* list = static_cast<duListCtrl*>(control);
    const int count = list->GetItemCount();
    // The row count itself stands for "every row lies above the view" (a view scrolled past them).
    if (!Within(list->GetFirstVisibleIndex(), 0, count))
        return Describe(control, "first visible row outside the rows", list->GetFirstVisibleIndex(), count);
    if (!Within(list->GetSelectedIndex(), -1, count - 1))
        return Describe(control, "selected row outside the rows", list->GetSelectedIndex(), count);
    // These are row controls rather than indices, so they are checked for being live with
    // IsValidPlugin.
    for (duPlugin* row : {list->GetSelectedRow(), list->GetHotRow()})
        if (row && !IsValidPlugin(row))
            return Describe(control, "selected or hot row is not a live control", 0, 0);
    return {};
}

std::string CheckReportView(duPlugin* control)
{
    auto* report = static_cast<duReportView*>(control);
    if (!Within(report->GetHotRow(), -1, report->GetRowCount() - 1))
        return Describe(control, "hot row outside the rows", report->GetHotRow(), report->GetRowCount());
    return {};
}

// The selected and hot items are items of the tree (walked in document order).
std::string CheckTree(duPlugin* control)
{
    auto* tree = static_cast<duTreeCtrl*>(control);
    std::set<duTreeItem*> items;
    // Items are collected in a set so the walk can be compared with the item count; the walk stops
    // once more than 200000 items are held.
    for (duTreeItem* item = tree->GetNextItem(DU_TVI_ROOT); item && items.size() <= 200000; item = tree->GetNextItem(item))
        items.insert(item);
    if (static_cast<int>(items.size()) != tree->GetItemCount())
        return Describe(control, "item count differs from the items reached", tree->GetItemCount(),
                        static_cast<long long>(items.size()));
    // A selected or hot item must be one of the items reached, so one no longer linked into the
    // tree is reported.
    for (duTreeItem* item : {tree->GetSelectedItem(), tree->GetHotItem()})
        if (item && !items.count(item))
            return Describe(control, "selected or hot item is not an item of the tree", 0, 0);
    return {};
}

struct ControlCheck {
    const wchar_t* cls;
    std::string (*check)(duPlugin*);
};
// Rows match by exact class name, so a derived class gets a check only through a row of its own;
// duSpin shares the edit check and duTreeListCtrl the list control check.
const ControlCheck kChecks[] = {
    {L"duEdit", CheckEdit},           {L"duSpin", CheckEdit},           {L"duComboBox", CheckCombo},
    {L"duMLEdit", CheckMLEdit},       {L"duListBox", CheckListBox},     {L"duListCtrl", CheckListCtrl},
    {L"duTreeListCtrl", CheckListCtrl}, {L"duReportView", CheckReportView}, {L"duTreeCtrl", CheckTree},
};

void Collect(duPlugin* control, std::vector<duPlugin*>& out, int depth)
{
    // Pre-order: a control, then its whole subtree, then its next sibling; controls deeper than
    // 256 levels are not listed.
    for (; control && depth < 256; control = control->GetNextSibling()) {
        out.push_back(control);
        Collect(control->GetFirstChild(), out, depth + 1);
    }
}

}  // namespace

std::vector<duPlugin*> ListControls(duWindowHost* host)
{
    std::vector<duPlugin*> controls;
    // A null host yields an empty list.
    if (host)
        Collect(host->GetRoot(), controls, 0);
    return controls;
}

std::string CheckInvariants(duWindowHost* host)
{
    const std::vector<duPlugin*> controls = ListControls(host);
    // The set answers whether the focus, hot and capture controls belong to this window's tree.
    const std::set<duPlugin*> inWindow(controls.begin(), controls.end());
    // Timer and hook owners only have to be live controls; the three roles below must also be in
    // this window's tree.
    for (const auto& timer : host->Registries().Timers())
        if (!IsValidPlugin(timer.second))
            return "the window keeps timer " + std::to_string(timer.first) + " of a deleted control";
    for (duPlugin* hook : host->Registries().Hooks())
        if (!IsValidPlugin(hook))
            return "the window's message hooks hold a deleted control";
    const std::pair<const char*, duPlugin*> roles[] = {
        {"focus", host->Input().Focus()}, {"hot", host->Input().Hot()}, {"capture", host->Input().Capture()}};
    for (const auto& role : roles)
        if (role.second && !inWindow.count(role.second))
            return std::string("the window's ") + role.first + " control is not a live control of the window";
    // Each control is checked for being live before its class is read; the first broken rule is
    // returned, and an empty string means every rule held.
    for (duPlugin* control : controls) {
        if (!IsValidPlugin(control))
            return "the control tree holds a deleted control";
        for (const ControlCheck& check : kChecks) {
            // Every matching row runs, and each class appears once in kChecks, so a control gets
            // at most one check.
            if (std::wcscmp(check.cls, control->GetClass()) != 0)
                continue;
            std::string broken = check.check(control);
            if (!broken.empty())
                return broken;
        }
    }
    return {};
}
