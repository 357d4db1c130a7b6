// The tree control on real windows: hit parts at given points, expand and collapse with the visible
// order and the scroll range, insertion places and stale handles, the counts kept through a long
// run of random edits, notifications, the hover tooltip, painting of the visible rows, and items
// deleted while hot or selected.
#include "controls_fixture.h"
#include "window/du_notify.h"
#include "scrolling/du_scroll.h"
#include "views/du_tree_ctrl.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

// Rows of 20 px; the expand button 16 x 16 at (level - 1) x 16, the icon 16 x 16 two pixels after
// level x 16, the text four pixels after the icon.
const char kTreeAttributes[] =
    "itemstyle=\"part\" indentstyle=\"part\" itemheight=\"20\" indentwidth=\"16\" indentheight=\"16\" "
    "iconwidth=\"16\" iconheight=\"16\" indenticonspace=\"2\" icontextspace=\"4\"";

class TreeCtrlTest : public ControlsTest {
protected:
    // A 200 x `height` tree at (0, 0) with both bars (16 px), filled as
    //   A (A1 (A1a), A2), B, C (collapsed: C1)
    duTreeCtrl* AttachTree(int height = 160, const std::string& extra = "")
    {
        AttachBody("<treectrl name=\"tree\" left=\"0\" top=\"0\" width=\"200\" height=\"" + std::to_string(height) +
                   "\" vertscrollbar=\"vbar\" horzscrollbar=\"hbar\" " + kTreeAttributes + " " + extra +
                   ">"
                   "<scrollbar name=\"vbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" vertanchor=\"2\"/>"
                   "<scrollbar name=\"hbar\" vert=\"false\" top=\"-16\" height=\"16\" left=\"0\" right=\"0\" "
                   "horzanchor=\"2\"/>"
                   "</treectrl><testctl name=\"away\" left=\"250\" top=\"150\" width=\"40\" height=\"40\"/>");
        tree_ = Control<duTreeCtrl>(L"tree");
        a_ = Insert(L"A");
        a1_ = Insert(L"A1", a_);
        Insert(L"A1a", a1_);
        Insert(L"A2", a_);
        b_ = Insert(L"B");
        c_ = Insert(L"C");
        Insert(L"C1", c_);
        tree_->SetItemExpand(c_, FALSE);
        Redraw(tree_, TRUE);
        g_events.clear();
        return tree_;
    }
    duTreeItem* Insert(const wchar_t* text, duTreeItem* parent = nullptr, duTreeItem* after = DU_TVI_LAST)
    {
        return tree_->InsertItem(text, nullptr, parent, after);
    }
    // The texts of the visible rows in order, as the tree keeps them.
    Strings VisibleTexts()
    {
        Strings texts;
        for (int row = 0; row < tree_->GetVisibleCount(); ++row) {
            duTreeItem* item = tree_->GetVisibleItem(row);
            texts.push_back(item ? tree_->GetItemText(item) : L"<null>");
        }
        return texts;
    }
    // The same, worked out from the items alone.
    Strings ExpectedVisibleTexts()
    {
        Strings texts;
        for (duTreeItem* item = tree_->GetNextItem(DU_TVI_ROOT); item; item = tree_->GetNextItem(item)) {
            bool shown = true;
            for (duTreeItem* p = tree_->GetParentItem(item); p && p != tree_->GetRootItem(); p = tree_->GetParentItem(p))
                shown = shown && tree_->IsItemExpand(p);
            if (shown)
                texts.push_back(tree_->GetItemText(item));
        }
        return texts;
    }
    int ViewHeight()
    {
        int width = 0, height = 0;
        tree_->GetViewSize(&width, &height);
        return height;
    }
    int ViewWidth()
    {
        int width = 0, height = 0;
        tree_->GetViewSize(&width, &height);
        return width;
    }
    std::wstring Handle(duTreeItem* item) { return std::to_wstring(reinterpret_cast<INT_PTR>(item)); }
    LRESULT ToolCount() { return ::SendMessageW(host_->GetTooltipWindow(), TTM_GETTOOLCOUNT, 0, 0); }
    duScroll* Bar(const wchar_t* name) { return Control<duScroll>(name); }

    duTreeCtrl* tree_ = nullptr;
    duTreeItem* a_ = nullptr;
    duTreeItem* a1_ = nullptr;
    duTreeItem* b_ = nullptr;
    duTreeItem* c_ = nullptr;
};

TEST_F(TreeCtrlTest, PointsGiveTheirRowAndHitPart)
{
    AttachTree();
    const struct {
        int x, y;
        const wchar_t* item;  // null: no row
        int part;
    } cases[] = {
        {8, 10, L"A", DU_TREE_HIT_BUTTON},    // level 1 button: x 0-15, y 2-17
        {8, 1, L"A", DU_TREE_HIT_ROW},        // above the button, still on the row
        {25, 10, L"A", DU_TREE_HIT_ICON},     // icon x 18-33
        {36, 10, L"A", DU_TREE_HIT_ROW},      // between icon and text
        {100, 10, L"A", DU_TREE_HIT_TEXT},    // text from 38 to the row's end
        {24, 30, L"A1", DU_TREE_HIT_BUTTON},  // level 2 button x 16-31
        {40, 30, L"A1", DU_TREE_HIT_ICON},    // level 2 icon x 34-49
        {40, 50, L"A1a", DU_TREE_HIT_ROW},    // a leaf has no button; its icon starts at 50
        {8, 90, L"B", DU_TREE_HIT_ROW},       // leaf at level 1: nothing where a button would be
        {8, 110, L"C", DU_TREE_HIT_BUTTON},   // collapsed, with a child
        {100, 130, nullptr, DU_TREE_HIT_ROW}, // below the last row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Mouse(WM_MOUSEMOVE, c.x, c.y);
        duTreeItem* hot = tree_->GetHotItem();
        EXPECT_EQ(hot, tree_->HitTestItem(POINT{c.x, c.y}));
        if (c.item) {
            ASSERT_NE(nullptr, hot);
            EXPECT_STREQ(c.item, tree_->GetItemText(hot));
        } else {
            EXPECT_EQ(nullptr, hot);
        }
        EXPECT_EQ(c.part, tree_->GetHitPart());
    }
}

TEST_F(TreeCtrlTest, ButtonsAndDoubleClicksExpandAndCollapseTheVisibleOrder)
{
    AttachTree();
    EXPECT_EQ((Strings{L"A", L"A1", L"A1a", L"A2", L"B", L"C"}), VisibleTexts());
    EXPECT_EQ(120, ViewHeight());

    Click(8, 110);  // C's button
    EXPECT_EQ((Strings{L"A", L"A1", L"A1a", L"A2", L"B", L"C", L"C1"}), VisibleTexts());
    Click(24, 30);  // A1's button
    EXPECT_EQ((Strings{L"A", L"A1", L"A2", L"B", L"C", L"C1"}), VisibleTexts());
    Click(8, 10);  // A's button hides A1 and A2; A1 stays collapsed inside
    EXPECT_EQ((Strings{L"A", L"B", L"C", L"C1"}), VisibleTexts());
    EXPECT_EQ(80, ViewHeight());
    Mouse(WM_RBUTTONDOWN, 8, 10);  // the right button toggles too
    EXPECT_EQ((Strings{L"A", L"A1", L"A2", L"B", L"C", L"C1"}), VisibleTexts());

    // A leaf's button place, its icon and text toggle nothing; a double click on a row with
    // children toggles it, on a leaf it only selects.
    Click(8, 70);  // B
    Click(25, 70);
    EXPECT_EQ(6, tree_->GetVisibleCount());
    Mouse(WM_MOUSEMOVE, 100, 90);
    Mouse(WM_LBUTTONDBLCLK, 100, 90);  // C
    EXPECT_FALSE(tree_->IsItemExpand(c_));
    EXPECT_EQ(c_, tree_->GetSelectedItem());
    Mouse(WM_LBUTTONDBLCLK, 100, 90);
    EXPECT_TRUE(tree_->IsItemExpand(c_));
    EXPECT_EQ(ExpectedVisibleTexts(), VisibleTexts());
}

TEST_F(TreeCtrlTest, CollapsingTakesTheRowsOutOfTheScrollRangeAtOnce)
{
    AttachTree(100);  // 6 rows of 20 px in 100 px: the vertical bar shows
    duScroll* vbar = Bar(L"vbar");
    EXPECT_TRUE(vbar->IsVisible());
    EXPECT_EQ(120, vbar->GetMaxPos());
    tree_->SetItemExpand(a_, FALSE);
    EXPECT_EQ(60, ViewHeight());
    EXPECT_FALSE(vbar->IsVisible());
    tree_->SetItemExpand(a_, TRUE);
    EXPECT_TRUE(vbar->IsVisible());
    EXPECT_EQ(120, vbar->GetMaxPos());

    // Scrolled to the end, the rows under the pointer and on screen are the last ones.
    vbar->SetPos(20);
    tree_->OnVScroll(3, 20);
    Mouse(WM_MOUSEMOVE, 100, 5);
    EXPECT_STREQ(L"A1", tree_->GetItemText(tree_->GetHotItem()));
    Click(100, 95);
    EXPECT_STREQ(L"C", tree_->GetItemText(tree_->GetSelectedItem()));
    EXPECT_EQ(kPressPixel, BackPixel(hwnd_, 100, 95));
    EXPECT_EQ(kNormalPixel, BackPixel(hwnd_, 100, 75));
}

TEST_F(TreeCtrlTest, InsertPlacesItemsAndRefusesWhatItCannotPlace)
{
    AttachBody(std::string("<treectrl name=\"tree\" left=\"0\" top=\"0\" width=\"200\" height=\"160\" ") +
               kTreeAttributes + "/>");
    tree_ = Control<duTreeCtrl>(L"tree");
    duTreeItem* orphan = Insert(L"orphan", tree_->GetRootItem());  // the root is fine while empty
    ASSERT_NE(nullptr, orphan);
    tree_->DeleteItem(orphan);
    EXPECT_EQ(nullptr, Insert(L"x", orphan));  // a stale parent
    EXPECT_EQ(0, tree_->GetItemCount());

    duTreeItem* m = Insert(L"m", DU_TVI_ROOT);
    Insert(L"z", nullptr, DU_TVI_LAST);
    Insert(L"a", nullptr, DU_TVI_FIRST);
    Redraw(tree_, TRUE);  // the visible order is read once here...
    Insert(L"n", nullptr, m);  // ...and must follow an insertion in the middle
    duTreeItem* m1 = Insert(L"m1", m);
    Insert(L"m0", m, DU_TVI_FIRST);
    Insert(L"m2", m, tree_->GetRootItem());  // not a sibling under m: last
    EXPECT_EQ((Strings{L"a", L"m", L"m0", L"m1", L"m2", L"n", L"z"}), VisibleTexts());
    EXPECT_EQ(2, tree_->GetItemLevel(m1));
    EXPECT_EQ(-1, tree_->GetItemLevel(nullptr));
    EXPECT_EQ(0, tree_->GetItemLevel(DU_TVI_ROOT));
    EXPECT_STREQ(L"ROOT", tree_->GetItemText(tree_->GetRootItem()));
    EXPECT_EQ(7, tree_->GetItemCount());

    // Stale and null handles do nothing.
    tree_->DeleteItem(m);
    EXPECT_EQ(3, tree_->GetItemCount());
    for (duTreeItem* stale : {m, m1, static_cast<duTreeItem*>(nullptr)}) {
        EXPECT_EQ(nullptr, tree_->GetItemText(stale));
        EXPECT_FALSE(tree_->SetItemText(stale, L"x"));
        EXPECT_FALSE(tree_->SetItemExpand(stale, FALSE));
        EXPECT_EQ(nullptr, tree_->GetNextItem(stale));
        EXPECT_EQ(0u, tree_->GetItemData(stale));
    }
    EXPECT_FALSE(tree_->DeleteItem(m1));
    EXPECT_EQ(3, tree_->GetItemCount());
    EXPECT_EQ((Strings{L"a", L"n", L"z"}), VisibleTexts());
    tree_->DeleteItem(nullptr);  // everything
    EXPECT_EQ(0, tree_->GetItemCount());
    EXPECT_EQ(0, ViewHeight());
    EXPECT_EQ(0, ViewWidth());
}

TEST_F(TreeCtrlTest, CountsOrderAndWidthStayTrueThroughRandomEdits)
{
    AttachTree();
    std::mt19937 random(17);
    std::vector<duTreeItem*> items;
    for (duTreeItem* item = tree_->GetNextItem(DU_TVI_ROOT); item; item = tree_->GetNextItem(item))
        items.push_back(item);
    for (int step = 0; step < 3000; ++step) {
        const int pick = static_cast<int>(random() % items.size());
        duTreeItem* item = items[pick];
        switch (random() % 6) {
        case 0:
        case 1:
        case 2: {
            const std::wstring text(1 + random() % 12, static_cast<wchar_t>(L'a' + random() % 26));
            duTreeItem* placed = Insert(text.c_str(), random() % 4 ? item : nullptr,
                                        random() % 2 ? DU_TVI_LAST : DU_TVI_FIRST);
            if (placed)
                items.push_back(placed);
            break;
        }
        case 3:
            tree_->SetItemExpand(item, !tree_->IsItemExpand(item));
            break;
        case 4:
            if (items.size() > 8 && random() % 3 == 0) {
                tree_->DeleteItem(item);
                items.erase(items.begin() + pick);
                // Deleted descendants are found dead by the tree itself.
                items.erase(std::remove_if(items.begin(), items.end(),
                                           [&](duTreeItem* i) { return tree_->GetItemText(i) == nullptr; }),
                            items.end());
            }
            break;
        default:
            tree_->SetItemText(item, random() % 2 ? L"a much longer text than before" : L"s");
            break;
        }
        if (step % 97 == 0)
            Redraw(tree_, TRUE);
        if (step % 250 == 0 || step == 2999) {
            SCOPED_TRACE(step);
            const Strings expected = ExpectedVisibleTexts();
            ASSERT_EQ(expected, VisibleTexts());
            EXPECT_EQ(static_cast<int>(expected.size()) * 20, ViewHeight());
            EXPECT_EQ(static_cast<int>(items.size()), tree_->GetItemCount());
            // The width kept row by row equals the width measured again from scratch.
            const int kept = ViewWidth();
            tree_->SetIndentWidth(tree_->GetIndentWidth());
            EXPECT_EQ(kept, ViewWidth());
        }
    }
}

TEST_F(TreeCtrlTest, ClicksHoverAndTooltipNotifyWithTheItemAndPart)
{
    AttachTree(160, "btooltip=\"true\"");
    Click(100, 10);  // A's text
    Mouse(WM_MOUSEMOVE, 25, 90);  // B's icon
    Mouse(WM_RBUTTONDOWN, 25, 90);
    Mouse(WM_LBUTTONDBLCLK, 25, 90);
    EXPECT_EQ((Strings{L"N40 tree " + Handle(a_) + L",7"}), Notifications(DUM_TREEITEMCLICK));
    EXPECT_EQ((Strings{L"N42 tree " + Handle(b_) + L",5"}), Notifications(DUM_TREEITEMRBTNCLICK));
    EXPECT_EQ((Strings{L"N41 tree " + Handle(b_) + L",0"}), Notifications(DUM_TREEITEMDBCLICK));

    EXPECT_EQ(0, ToolCount());
    Mouse(WM_MOUSEHOVER, 25, 90);
    EXPECT_EQ((Strings{L"N43 tree " + Handle(b_) + L",5"}), Notifications(DUM_TREEITEMHOVER));
    EXPECT_EQ(1, ToolCount());
    EXPECT_TRUE(tree_->IsTooltipShown());
    TTTOOLINFOW tool = {};
    wchar_t text[80] = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.lpszText = text;
    ASSERT_TRUE(::SendMessageW(host_->GetTooltipWindow(), TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_STREQ(L"B", text);
    Mouse(WM_MOUSEMOVE, 100, 90);  // same item: the tooltip stays
    EXPECT_EQ(1, ToolCount());
    Mouse(WM_MOUSEMOVE, 100, 110);  // another item hides it
    EXPECT_EQ(0, ToolCount());
    EXPECT_FALSE(tree_->IsTooltipShown());

    // Without "btooltip" the hover still notifies but shows nothing; a click off the rows clears
    // the selection and sends nothing.
    tree_->SetToolTip(FALSE);
    Mouse(WM_MOUSEHOVER, 100, 110);
    EXPECT_EQ(0, ToolCount());
    g_events.clear();
    Click(100, 150);
    EXPECT_EQ(nullptr, tree_->GetSelectedItem());
    EXPECT_TRUE(Notifications(DUM_TREEITEMCLICK).empty());
}

TEST_F(TreeCtrlTest, RowsPaintSelectedHotAndButtonStatesAndSpanTheDocument)
{
    AttachTree(100);
    Click(100, 10);               // A selected: its button (expanded, normal) shows red on blue
    Mouse(WM_MOUSEMOVE, 100, 30); // A1 hot
    EXPECT_EQ(kPressPixel, BackPixel(hwnd_, 100, 10));
    EXPECT_EQ(kNormalPixel, BackPixel(hwnd_, 8, 10));
    EXPECT_EQ(kOverPixel, BackPixel(hwnd_, 100, 30));
    tree_->SetItemExpand(a_, FALSE);  // collapsed: the "part" style has no checked look
    Redraw(tree_, TRUE);
    EXPECT_EQ(kPressPixel, BackPixel(hwnd_, 8, 10));

    // A text wider than the view: scrolled fully right, the selected row still reaches the view's
    // right edge.
    tree_->SetItemText(a_, std::wstring(80, L'W').c_str());
    duScroll* hbar = Bar(L"hbar");
    ASSERT_TRUE(hbar->IsVisible());
    const int end = hbar->GetMaxPos() - hbar->GetPage();
    hbar->SetPos(end);
    tree_->OnHScroll(3, end);
    EXPECT_EQ(kPressPixel, BackPixel(hwnd_, 190, 1));
}

TEST_F(TreeCtrlTest, DeletingHotOrSelectedItemsLeavesNothingBehind)
{
    AttachTree(160, "btooltip=\"true\"");
    // Hot and selected inside a subtree that goes as a whole, with the tooltip shown.
    Click(100, 30);  // A1
    Mouse(WM_MOUSEHOVER, 100, 30);
    EXPECT_EQ(1, ToolCount());
    tree_->DeleteItem(a_);
    EXPECT_EQ(nullptr, tree_->GetHotItem());
    EXPECT_EQ(nullptr, tree_->GetSelectedItem());
    EXPECT_EQ(0, ToolCount());
    Mouse(WM_MOUSEHOVER, 100, 30);
    Mouse(WM_LBUTTONDBLCLK, 100, 30);  // C, now in the second row, opens
    Redraw(tree_, TRUE);
    EXPECT_EQ((Strings{L"B", L"C", L"C1"}), VisibleTexts());

    // Deleted by the host while it handles the item's own notifications.
    g_onNotify = [this](duPlugin*, UINT code) -> LRESULT {
        if (code == DUM_TREEITEMCLICK || code == DUM_TREEITEMHOVER)
            tree_->DeleteItem(tree_->GetHotItem());
        return 0;
    };
    Click(100, 10);  // B
    EXPECT_EQ(nullptr, tree_->GetSelectedItem());
    Mouse(WM_MOUSEMOVE, 100, 10);  // now C
    Mouse(WM_MOUSEHOVER, 100, 10);
    EXPECT_EQ(0, ToolCount());  // its text is not shown after it went
    EXPECT_EQ(0, tree_->GetItemCount());
    Mouse(WM_LBUTTONDOWN, 100, 10);
    Mouse(WM_MOUSEMOVE, 250, 160);
    EXPECT_EQ(0, ViewHeight());
}

TEST_F(TreeCtrlTest, SettersTakeOnlyUsableValues)
{
    AttachTree();
    tree_->SetItemHeight(0);
    EXPECT_EQ(20, tree_->GetItemHeight());
    tree_->SetItemHeight(10);
    EXPECT_EQ(60, ViewHeight());
    const int width = ViewWidth();
    tree_->SetFont(L"no such font");
    EXPECT_EQ(L"", std::wstring(tree_->GetFont()));
    tree_->SetIndentWidth(30);  // level 2 and 3 rows grow with the indent
    EXPECT_GT(ViewWidth(), width);
    EXPECT_TRUE(tree_->SetItemData(b_, 0xCAFEu));
    EXPECT_EQ(0xCAFEu, tree_->GetItemData(b_));
    EXPECT_TRUE(tree_->SetItemImage(b_, std::wstring(300, L'i').c_str()));
    EXPECT_EQ(127u, std::wstring(tree_->GetItemImage(b_)).size());
}

}  // namespace
