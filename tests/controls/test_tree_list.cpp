// The tree list on real windows: rows moving in and out of the list as nodes expand and collapse
// (by call and by clicks on the expand button), nodes under collapsed ancestors, check states
// propagating through the tree and into the header, and nodes deleted while selected or hot.
#include "controls_fixture.h"
#include "views/du_header_ctrl.h"
#include "window/du_notify.h"
#include "scrolling/du_scroll.h"
#include "views/du_tree_list_ctrl.h"
#include "views/du_tree_list_item.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;
using Node = duTreeListNode*;

// A header with a check box over a 200 x 100 tree list at (0, 20); each 20 px row leads with a
// tree list item: expand button at x 0-10 per level step of 12, check box 12 px further.
const char kTreeBody[] =
    "<headerctrl name=\"hdr\" left=\"0\" top=\"0\" width=\"200\" height=\"20\" borderwidth=\"0\" "
    "showcheckbox=\"true\" listctrl=\"tree\"/>"
    "<treelistctrl name=\"tree\" left=\"0\" top=\"20\" width=\"200\" height=\"100\" headerctrl=\"hdr\" "
    "vertscrollbar=\"vbar\" horzscrollbar=\"hbar\">"
    "<scrollbar name=\"vbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" vertanchor=\"2\"/>"
    "<scrollbar name=\"hbar\" vert=\"false\" top=\"-16\" height=\"16\" left=\"0\" right=\"0\" horzanchor=\"2\"/>"
    "</treelistctrl>"
    "<layout name=\"trow\" style=\"part\" type=\"1\" visible=\"false\" width=\"100\" height=\"20\">"
    "<treelistitem name=\"titem\" height=\"20\" indentwidth=\"10\" indentheight=\"10\" expandspace=\"12\" "
    "indentspace=\"2\" checkboxwidth=\"10\" checkboxheight=\"10\" checkboxspace=\"2\">"
    "<testctl name=\"ttext\" left=\"0\" top=\"0\" right=\"0\" bottom=\"0\" horzanchor=\"2\" vertanchor=\"2\"/>"
    "</treelistitem><testctl name=\"tsize\" height=\"20\"/></layout>";

// Each node gets its own row, made from the hidden "trow" layout; nodes_ maps the test's names to
// node handles so that rows can be named back by NameOf.
class TreeListTest : public ControlsTest {
protected:
    // A(A1, A2(A2a, A2b)), B(B1(B1a, B1b)): nine rows, all expanded.
    void Build()
    {
        // The header takes its check box from showcheckbox and is tied to the tree list through
        // listctrl, so the header's check state can follow the nodes' check states.
        AttachBody(kTreeBody);
        header_ = Control<duHeaderCtrl>(L"hdr");
        tree_ = Control<duTreeListCtrl>(L"tree");
        ASSERT_TRUE(header_ && tree_);
        header_->InsertColumn(-1, L"Name", FALSE, 100, nullptr);
        header_->InsertColumn(-1, L"Size", FALSE, 60, nullptr);
        // The nodes are added parent before child, each as the last child, so the list order
        // equals a depth-first walk: A, A1, A2, A2a, A2b, B, B1, B1a, B1b.
        Add(L"A", nullptr);
        Add(L"A1", L"A");
        Add(L"A2", L"A");
        Add(L"A2a", L"A2");
        Add(L"A2b", L"A2");
        Add(L"B", nullptr);
        Add(L"B1", L"B");
        Add(L"B1a", L"B1");
        Add(L"B1b", L"B1");
        // Events recorded while building are dropped, so Notifications in a test sees only what
        // the test itself causes.
        g_events.clear();
    }
    // The parent is looked up by name; a null parent places the node at the top level, and after
    // defaults to the end of the siblings.
    Node Add(const std::wstring& name, const wchar_t* parent, Node after = DU_TREELIST_LAST)
    {
        // A parent name missing from nodes_ gives a null entry through operator[], so such a node
        // also goes to the top level.
        Node node = tree_->InsertTreeItem(parent ? nodes_[parent] : nullptr, after, L"trow");
        // EXPECT rather than ASSERT: a failed insert is reported under its name and stored as
        // null, and the test goes on.
        EXPECT_NE(nullptr, node) << name;
        nodes_[name] = node;
        return node;
    }
    // A reverse lookup over every named node; "?" marks a row that no named node owns, such as the
    // row of a node whose name was erased.
    std::wstring NameOf(duPlugin* row)
    {
        for (const auto& entry : nodes_) {
            if (tree_->GetItemRow(entry.second) == row)
                return entry.first;
        }
        return L"?";
    }
    // The row list, by node name.
    Strings Rows()
    {
        Strings rows;
        // The list holds only the rows of nodes whose ancestors are all expanded, so this is the
        // visible order and not the whole tree.
        for (int i = 0; i < tree_->GetItemCount(); ++i)
            rows.push_back(NameOf(tree_->GetItem(i)));
        return rows;
    }
    // The tree list item inside the node's row, which holds its level, expand flag and check
    // state.
    duTreeListItem* Item(const wchar_t* name) { return tree_->ItemOf(nodes_[name]); }
    // Check states as these tests expect them: 1 unchecked, 2 checked, 3 mixed.
    int Check(const wchar_t* name) { return Item(name)->GetCheckState(); }
    // A client point inside a part of a visible node's item.
    POINT PointIn(const wchar_t* name, RECT (duTreeListItem::*part)())
    {
        duTreeListItem* item = Item(name);
        // The part's rectangle is relative to the item, so the item's own rectangle is added to
        // reach client coordinates.
        const RECT local = (item->*part)();
        RECT rect;
        item->GetRect(&rect);
        // The 2 px step moves the point inside the part, away from its edge, so the hit test
        // cannot fall on a neighbouring part.
        return POINT{rect.left + local.left + 2, rect.top + local.top + 2};
    }

    duHeaderCtrl* header_ = nullptr;
    duTreeListCtrl* tree_ = nullptr;
    // The entries of deleted nodes must be erased by the test, as after DeleteTreeItem below;
    // otherwise Rows compares rows against dead handles.
    std::map<std::wstring, Node> nodes_;
};

TEST_F(TreeListTest, ExpandAndCollapseMoveExactlyTheVisibleDescendantsRows)
{
    Build();
    EXPECT_EQ((Strings{L"A", L"A1", L"A2", L"A2a", L"A2b", L"B", L"B1", L"B1a", L"B1b"}), Rows());
    // Levels count from 1 at the top: A is 1, A2 is 2, A2a is 3.
    EXPECT_EQ(3, Item(L"A2a")->GetLevel());
    EXPECT_TRUE(Item(L"A2a")->GetShowCheckBox());

    // result is what ExpandItem returns: 0 when there is nothing to do (already in that state, or
    // a leaf), 1 otherwise, even when no rows move because an ancestor is collapsed.
    const struct {
        const wchar_t* node;
        BOOL expand;
        int result;
        Strings rows;
    } steps[] = {
        {L"A2", FALSE, 1, {L"A", L"A1", L"A2", L"B", L"B1", L"B1a", L"B1b"}},
        {L"A2", FALSE, 0, {L"A", L"A1", L"A2", L"B", L"B1", L"B1a", L"B1b"}},  // already collapsed
        {L"A1", FALSE, 0, {L"A", L"A1", L"A2", L"B", L"B1", L"B1a", L"B1b"}},  // a leaf
        {L"A", FALSE, 1, {L"A", L"B", L"B1", L"B1a", L"B1b"}},
        {L"A2", TRUE, 1, {L"A", L"B", L"B1", L"B1a", L"B1b"}},  // under a collapsed ancestor: no rows
        {L"A", TRUE, 1, {L"A", L"A1", L"A2", L"A2a", L"A2b", L"B", L"B1", L"B1a", L"B1b"}},
        {L"B1", FALSE, 1, {L"A", L"A1", L"A2", L"A2a", L"A2b", L"B", L"B1"}},  // the last child: only its own
        {L"B1", TRUE, 1, {L"A", L"A1", L"A2", L"A2a", L"A2b", L"B", L"B1", L"B1a", L"B1b"}},
    };
    // Each step also checks the total height as rows times 20 px, e.g. 7 rows give 140.
    for (const auto& step : steps) {
        SCOPED_TRACE(std::wstring(step.node) + (step.expand ? L" +" : L" -"));
        EXPECT_EQ(step.result, tree_->ExpandItem(nodes_[step.node], step.expand));
        EXPECT_EQ(step.rows, Rows());
        EXPECT_EQ(static_cast<int>(step.rows.size()) * 20, tree_->GetTotalHeight());
        // Only an applied step checks the node's own flag; a refused step on a leaf leaves it as
        // it was.
        if (step.result) {
            EXPECT_EQ(step.expand, Item(step.node)->GetExpand());
        }
    }
    // Neither null nor the root can be expanded or collapsed.
    EXPECT_EQ(0, tree_->ExpandItem(nullptr, TRUE));
    EXPECT_EQ(0, tree_->ExpandItem(tree_->GetRootItem(), FALSE));

    // Nodes added under a collapsed node stay out of the list until it expands.
    tree_->ExpandItem(nodes_[L"B"], FALSE);
    // B is collapsed first, so B2 and B0 get no index (-1) and hidden rows until B opens.
    Add(L"B2", L"B");
    Add(L"B0", L"B", DU_TREELIST_FIRST);
    EXPECT_EQ(-1, tree_->GetItemIndex(nodes_[L"B2"]));
    EXPECT_FALSE(tree_->GetItemRow(nodes_[L"B2"])->IsVisible());
    EXPECT_EQ((Strings{L"A", L"A1", L"A2", L"A2a", L"A2b", L"B"}), Rows());
    tree_->ExpandItem(nodes_[L"B"], TRUE);
    // Expanded, B's children take FIRST and LAST into account: B0 before B1, B2 after B1's subtree
    // at index 10.
    EXPECT_EQ((Strings{L"A", L"A1", L"A2", L"A2a", L"A2b", L"B", L"B0", L"B1", L"B1a", L"B1b", L"B2"}), Rows());
    EXPECT_EQ(10, tree_->GetItemIndex(nodes_[L"B2"]));
    // Inserting after A1 puts A1x at index 2 (A at 0, A1 at 1), with A2 as its next sibling.
    Node afterA1 = Add(L"A1x", L"A", nodes_[L"A1"]);
    EXPECT_EQ(2, tree_->GetItemIndex(afterA1));
    EXPECT_EQ(nodes_[L"A2"], tree_->GetNextSiblingItem(afterA1));
}

TEST_F(TreeListTest, CollapsingRowsAboveTheViewKeepsTheFirstVisibleRowOnARow)
{
    // Built by hand with one column and ten nodes: A with A1 to A8, then B.
    AttachBody(kTreeBody);
    header_ = Control<duHeaderCtrl>(L"hdr");
    tree_ = Control<duTreeListCtrl>(L"tree");
    header_->InsertColumn(-1, L"Name", FALSE, 100, nullptr);
    Add(L"A", nullptr);
    for (int i = 1; i <= 8; ++i)
        Add(L"A" + std::to_wstring(i), L"A");
    Add(L"B", nullptr);
    // With 20 px rows a thumb at 100 puts row 5, A5, at the top of the view.
    tree_->OnVScroll(DU_SCROLL_THUMB, 100);  // A5 at the top of the view
    ASSERT_EQ(tree_->GetItem(5), tree_->GetFirstVisibleItem());
    // The rows leaving the view are hidden one by one; a handler of that sees a consistent list.
    int checked = 0;
    // The hook runs while the collapse is still hiding rows; each DUM_SHOWCONTROL checks that the
    // list still has a first visible row.
    g_onNotify = [&](duPlugin*, UINT code) -> LRESULT {
        if (code == DUM_SHOWCONTROL) {
            ++checked;
            EXPECT_NE(nullptr, tree_->GetFirstVisibleItem());
        }
        return 0;
    };
    EXPECT_EQ(1, tree_->ExpandItem(nodes_[L"A"], FALSE));
    // The hook is cleared before checked is read, so no later notification reaches a lambda
    // holding references to this test's locals.
    g_onNotify = nullptr;
    // At least one notification must have arrived, or the checks in the hook proved nothing.
    EXPECT_GT(checked, 0);
    EXPECT_EQ((Strings{L"A", L"B"}), Rows());
}

TEST_F(TreeListTest, ClickOnTheExpandButtonCollapsesAndTheRowsBelowMoveUp)
{
    Build();
    // The point is taken before the click and reused at the end, since A stays in the first row.
    const POINT button = PointIn(L"A", &duTreeListItem::ExpandRect);
    Click(button.x, button.y);
    EXPECT_FALSE(tree_->IsItemExpand(nodes_[L"A"]));
    EXPECT_FALSE(Item(L"A")->GetExpand());
    EXPECT_EQ((Strings{L"A", L"B", L"B1", L"B1a", L"B1b"}), Rows());
    RECT rect;
    tree_->GetItemRow(nodes_[L"B"])->GetRect(&rect);
    // B moves to row 1; with the list at y 20 its top is 20 + 20 = 40.
    EXPECT_EQ(40, rect.top);
    EXPECT_FALSE(tree_->GetItemRow(nodes_[L"A1"])->IsVisible());
    // The content of each row starts after its button and check box.
    Item(L"B1")->GetFirstChild()->GetRect(&rect);
    // B1 is at level 2, so its content starts at 36: the level offset, the button, the two spaces
    // and the check box from the item's attributes.
    EXPECT_EQ(12 + 10 + 2 + 2 + 10, rect.left);

    // A leaf's button area toggles nothing.
    const POINT leaf = PointIn(L"B1a", &duTreeListItem::ExpandRect);
    Click(leaf.x, leaf.y);
    // A leaf's expand flag reads TRUE, and a click on its button area changes neither it nor the
    // row count.
    EXPECT_TRUE(Item(L"B1a")->GetExpand());
    EXPECT_TRUE(tree_->IsItemExpand(nodes_[L"B1a"]));
    EXPECT_EQ(5, tree_->GetItemCount());
    // The same point re-expands A, bringing back its four descendants: 5 + 4 = 9 rows.
    Click(button.x, button.y);
    EXPECT_EQ(9, tree_->GetItemCount());
}

TEST_F(TreeListTest, ChecksPropagateDownUpAndIntoTheHeader)
{
    using States = std::map<std::wstring, int>;
    // expected and header use the same coding: 1 unchecked, 2 checked, 3 mixed.
    const struct {
        const char* title;
        std::vector<std::pair<const wchar_t*, BOOL>> checks;
        States expected;  // nodes left out are unchecked
        int header;
    } cases[] = {
        {"leaf with unchecked siblings makes its parent mixed", {{L"A1", TRUE}}, {{L"A1", 2}, {L"A", 3}}, 3},
        {"parent checks every descendant",
         {{L"A", TRUE}},
         {{L"A", 2}, {L"A1", 2}, {L"A2", 2}, {L"A2a", 2}, {L"A2b", 2}},
         3},
        {"every top-level node checked checks the header",
         {{L"A", TRUE}, {L"B", TRUE}},
         {{L"A", 2}, {L"A1", 2}, {L"A2", 2}, {L"A2a", 2}, {L"A2b", 2}, {L"B", 2}, {L"B1", 2}, {L"B1a", 2}, {L"B1b", 2}},
         2},
        {"the last unchecked sibling checked checks the parent", {{L"A2", TRUE}, {L"A1", TRUE}},
         {{L"A", 2}, {L"A1", 2}, {L"A2", 2}, {L"A2a", 2}, {L"A2b", 2}}, 3},
        {"a mixed child keeps every ancestor mixed when unchecking",
         {{L"B", TRUE}, {L"B1b", FALSE}},
         {{L"B", 3}, {L"B1", 3}, {L"B1a", 2}},
         3},
        {"unchecking the last checked leaf clears its ancestors",
         {{L"B1a", TRUE}, {L"B1a", FALSE}},
         {},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh tree for each case, so no check state carries over from the case before.
        Build();
        for (const auto& check : c.checks)
            tree_->SetItemCheck(nodes_[check.first], check.second, TRUE);
        for (const auto& entry : nodes_) {
            const auto expected = c.expected.find(entry.first);
            // Any node not named in expected must be unchecked.
            EXPECT_EQ(expected == c.expected.end() ? 1 : expected->second, Check(entry.first.c_str())) << entry.first;
        }
        // The header follows the top-level nodes: 2 only when all are checked, 3 when anything is
        // checked but not all, 1 when nothing is.
        EXPECT_EQ(c.header, header_->GetCheckState());
    }
}

TEST_F(TreeListTest, ClickOnACheckBoxTogglesItPropagatesAndReports)
{
    Build();
    const POINT box = PointIn(L"A1", &duTreeListItem::CheckBoxRect);
    // A1 goes from 1 to 2; A2's subtree is still unchecked, so A and the header turn mixed.
    Click(box.x, box.y);
    EXPECT_EQ(2, Check(L"A1"));
    EXPECT_EQ(3, Check(L"A"));
    EXPECT_EQ(3, header_->GetCheckState());
    const std::wstring node = std::to_wstring(reinterpret_cast<INT_PTR>(nodes_[L"A1"]));
    // Exactly one notification, for the clicked node with its new state after the comma; the
    // change propagated to A sends none.
    EXPECT_EQ((Strings{L"N47 tree " + node + L",2"}), Notifications(DUM_TREELISTITEMCHECKED));
    // A second click unchecks A1, and with nothing else checked A and the header fall back to 1.
    Click(box.x, box.y);
    EXPECT_EQ(1, Check(L"A1"));
    EXPECT_EQ(1, Check(L"A"));
    EXPECT_EQ(1, header_->GetCheckState());
}

TEST_F(TreeListTest, DeletingNodesForgetsTheirRowsWhileSelectedOrHot)
{
    Build();
    // Selecting returns 1 on a change, 0 for the node already selected and for the root.
    EXPECT_EQ(1, tree_->SelectTreeItem(nodes_[L"A2a"]));
    EXPECT_EQ(0, tree_->SelectTreeItem(nodes_[L"A2a"]));
    EXPECT_EQ(0, tree_->SelectTreeItem(tree_->GetRootItem()));
    EXPECT_EQ(nodes_[L"A2a"], tree_->GetSelectedTreeItem());
    // The selected row is shown in the DU_STATE_OVER state.
    EXPECT_EQ(static_cast<UINT>(DU_STATE_OVER), tree_->GetItemRow(nodes_[L"A2a"])->GetState());
    // The list starts at y 20, so y 110 is (110 - 20) / 20 = 4.5, row 4, A2b.
    Mouse(WM_MOUSEMOVE, 150, 110);  // row 4 (A2b) hot
    ASSERT_EQ(tree_->GetItemRow(nodes_[L"A2b"]), tree_->GetHotRow());

    // Deleting A2 takes A2a and A2b with it; their names are erased so Rows and NameOf see no dead
    // handles.
    EXPECT_EQ(1, tree_->DeleteTreeItem(nodes_[L"A2"]));
    nodes_.erase(L"A2");
    nodes_.erase(L"A2a");
    nodes_.erase(L"A2b");
    // Both the selected and the hot row were inside the deleted subtree, so both are cleared.
    EXPECT_EQ(nullptr, tree_->GetSelectedTreeItem());
    EXPECT_EQ(-1, tree_->GetSelectedIndex());
    EXPECT_EQ(nullptr, tree_->GetHotRow());
    EXPECT_EQ((Strings{L"A", L"A1", L"B", L"B1", L"B1a", L"B1b"}), Rows());
    EXPECT_EQ(nodes_[L"B"], tree_->GetNextSiblingItem(nodes_[L"A"]));
    // In the shorter list, y 105 gives (105 - 20) / 20 = 4.25, row 4, now B1a.
    Mouse(WM_MOUSEMOVE, 150, 105);
    Click(150, 105);
    EXPECT_EQ(nodes_[L"B1a"], tree_->GetSelectedTreeItem());

    // A collapsed subtree goes with its hidden rows; a row deleted from outside leaves its node
    // without a row.
    tree_->ExpandItem(nodes_[L"B1"], FALSE);
    EXPECT_EQ(1, tree_->DeleteTreeItem(nodes_[L"B1"]));
    EXPECT_EQ(nullptr, tree_->GetSelectedTreeItem());
    EXPECT_EQ((Strings{L"A", L"A1", L"B"}), Rows());
    // The row is deleted directly, not through the tree; its node stays, with no row and out of
    // the count.
    DeletePlugin(tree_->GetItemRow(nodes_[L"A1"]));
    EXPECT_EQ(nullptr, tree_->GetItemRow(nodes_[L"A1"]));
    EXPECT_EQ(2, tree_->GetItemCount());
    // Collapsing and expanding A still succeeds but does not give A1 a row back: the count stays
    // 2.
    EXPECT_EQ(1, tree_->ExpandItem(nodes_[L"A"], FALSE));
    EXPECT_EQ(1, tree_->ExpandItem(nodes_[L"A"], TRUE));
    EXPECT_EQ(2, tree_->GetItemCount());

    // A null node deletes every node.
    EXPECT_EQ(1, tree_->DeleteTreeItem(nullptr));
    EXPECT_EQ(0, tree_->GetItemCount());
    EXPECT_EQ(nullptr, tree_->GetFirstVisibleItem());
    EXPECT_EQ(nullptr, tree_->GetChildItem(tree_->GetRootItem()));
    // A's handle is dead after the deletion above and is treated as null.
    EXPECT_EQ(nullptr, tree_->GetChildItem(nodes_[L"A"]));  // a deleted handle counts as null
}

}  // namespace
