// The list control on real windows: rows cloned from a template and placed row by row while
// scrolling, rows inserted above the view, selection, hover and the wheel through the message
// hook, and rows deleted while hot, selected or pressed on.
#include "controls_fixture.h"
#include "views/du_header_ctrl.h"
#include "views/du_list_ctrl.h"
#include "scrolling/du_scroll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Ints = std::vector<int>;

// A header of two 80 px columns over a 200 x 100 list at (0, 20) with both bars; rows are 20 px
// layouts of two cells, painted by state.
const char kListBody[] =
    "<headerctrl name=\"hdr\" left=\"0\" top=\"0\" width=\"200\" height=\"20\" borderwidth=\"0\" "
    "listctrl=\"list\"/>"
    "<listctrl name=\"list\" left=\"0\" top=\"20\" width=\"200\" height=\"100\" headerctrl=\"hdr\" "
    "vertscrollbar=\"vbar\" horzscrollbar=\"hbar\">"
    "<scrollbar name=\"vbar\" step=\"20\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" vertanchor=\"2\"/>"
    "<scrollbar name=\"hbar\" vert=\"false\" top=\"-16\" height=\"16\" left=\"0\" right=\"0\" horzanchor=\"2\"/>"
    "</listctrl>"
    "<layout name=\"row\" style=\"part\" type=\"1\" visible=\"false\" left=\"0\" top=\"0\" width=\"100\" "
    "height=\"20\"><testctl name=\"cell_a\" height=\"20\"/><testctl name=\"cell_b\" height=\"20\"/></layout>"
    "<testctl name=\"away\" left=\"250\" top=\"150\" width=\"40\" height=\"40\"/>";

class ListCtrlTest : public ControlsTest {
protected:
    // `cells` names the tag of the rows' two cells.
    void Build(int rows, const std::string& cells = "testctl")
    {
        std::string body = kListBody;
        for (size_t at = body.find("<testctl name=\"cell_"); at != std::string::npos;
             at = body.find("<testctl name=\"cell_", at + 1))
            body.replace(at + 1, 7, cells);
        AttachBody(body);
        header_ = Control<duHeaderCtrl>(L"hdr");
        list_ = Control<duListCtrl>(L"list");
        ASSERT_TRUE(header_ && list_);
        header_->InsertColumn(-1, L"Name", FALSE, 80, nullptr);
        header_->InsertColumn(-1, L"Size", FALSE, 80, nullptr);
        for (int i = 0; i < rows; ++i)
            ASSERT_NE(nullptr, list_->InsertItem(-1, L"row"));
        Redraw(list_, TRUE);
        g_events.clear();
    }
    void ScrollTo(int pos)
    {
        duScroll* bar = Control<duScroll>(L"vbar");
        bar->SetPos(pos);
        list_->OnVScroll(DU_SCROLL_THUMB, pos);
    }
    // Indexes of the rows shown, and the client top of the first one.
    Ints Shown()
    {
        Ints shown;
        for (int i = 0; i < list_->GetItemCount(); ++i) {
            if (list_->GetItem(i)->IsVisible())
                shown.push_back(i);
        }
        return shown;
    }
    int TopOf(int index)
    {
        RECT rect;
        list_->GetItem(index)->GetRect(&rect);
        return rect.top;
    }

    duHeaderCtrl* header_ = nullptr;
    duListCtrl* list_ = nullptr;
};

TEST_F(ListCtrlTest, RowsAreClonedHiddenAndOnlyTheRowsInViewArePlaced)
{
    Build(10);
    EXPECT_EQ(10, list_->GetItemCount());
    EXPECT_EQ(200, list_->GetTotalHeight());
    EXPECT_EQ(L"row3", std::wstring(list_->GetItem(3)->GetName()));
    EXPECT_EQ(L"cell_a3", std::wstring(list_->GetItem(3)->GetFirstChild()->GetName()));
    EXPECT_EQ(nullptr, list_->InsertItem(11, L"row"));
    EXPECT_EQ(nullptr, list_->InsertItem(-1, L"no_such_template"));
    EXPECT_EQ(nullptr, list_->InsertItem(-1, nullptr));
    duScroll* bar = Control<duScroll>(L"vbar");
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(200, bar->GetMaxPos());

    const struct {
        int pos;
        int first;
        int firstTop;  // client y of the first shown row
        Ints shown;
    } cases[] = {
        {0, 0, 20, {0, 1, 2, 3, 4}},
        {30, 1, 10, {1, 2, 3, 4, 5, 6}},
        {100, 5, 20, {5, 6, 7, 8, 9}},
        {90, 4, 10, {4, 5, 6, 7, 8, 9}},
        {10, 0, 10, {0, 1, 2, 3, 4, 5}},  // back across several rows at once
        {0, 0, 20, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        ScrollTo(c.pos);
        EXPECT_EQ(c.first, list_->GetFirstVisibleIndex());
        EXPECT_EQ(c.shown, Shown());
        EXPECT_EQ(c.firstTop, TopOf(c.first));
        for (size_t i = 1; i < c.shown.size(); ++i)
            EXPECT_EQ(TopOf(c.shown[i - 1]) + 20, TopOf(c.shown[i]));
    }
}

// Rows that stay in view while scrolling are moved with their cells instead of being placed again:
// they end where placing every row again puts them, and a column change reaches them.
TEST_F(ListCtrlTest, RowsMovedByAScrollEndWhereAPlacementPutsThem)
{
    Build(30, "static");
    auto placed = [&] {
        std::vector<std::vector<LONG>> rects;
        for (int i : Shown()) {
            for (duPlugin* p = list_->GetItem(i); p; p = p == list_->GetItem(i) ? p->GetFirstChild() : p->GetNextSibling()) {
                RECT r;
                p->GetRect(&r);
                rects.push_back({r.left, r.top, r.right, r.bottom});
            }
        }
        return rects;
    };
    for (int pos : {20, 60, 40, 0, 100, 120}) {
        ScrollTo(pos);
        const auto moved = placed();
        list_->UpdateColumns();  // places every row in view again
        EXPECT_EQ(moved, placed()) << "at " << pos;
    }
    list_->SetColumnWidth(0, 50);
    ScrollTo(140);
    for (int i : Shown()) {
        RECT cell;
        list_->GetItem(i)->GetFirstChild()->GetRect(&cell);
        EXPECT_EQ(50 + header_->GetSepWidth(), cell.right - cell.left) << i;
    }
}

TEST_F(ListCtrlTest, InsertingAboveTheViewKeepsTheRowsConsistentWithThePosition)
{
    Build(10);
    ScrollTo(100);
    duPlugin* wasFirst = list_->GetItem(5);
    ASSERT_NE(nullptr, list_->InsertItem(0, L"row"));
    // The document moved down by a row under the same position: the row above the old first one
    // now shows at the top.
    EXPECT_EQ(11, list_->GetItemCount());
    EXPECT_EQ(5, list_->GetFirstVisibleIndex());
    EXPECT_EQ((Ints{5, 6, 7, 8, 9}), Shown());
    EXPECT_EQ(20, TopOf(5));
    EXPECT_EQ(wasFirst, list_->GetItem(6));
    EXPECT_EQ(40, TopOf(6));

    // Deleting the rows above and in the view lays the rest out against the clamped position.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(1, list_->DeleteItem(0));
    EXPECT_EQ(3, list_->GetItemCount());
    EXPECT_EQ(60, list_->GetTotalHeight());
    EXPECT_FALSE(Control<duScroll>(L"vbar")->IsVisible());
    EXPECT_EQ((Ints{0, 1, 2}), Shown());
    EXPECT_EQ(20, TopOf(0));
    EXPECT_EQ(0, list_->DeleteItem(3));

    // Swapping exchanges the rows in the list without moving them until the next layout.
    duPlugin* first = list_->GetItem(0);
    EXPECT_EQ(1, list_->SwapItems(0, 2));
    EXPECT_EQ(0, list_->SwapItems(1, 1));
    EXPECT_EQ(first, list_->GetItem(2));
    EXPECT_EQ(20, TopOf(2));
}

TEST_F(ListCtrlTest, AnEmptyListIgnoresScrollingAndHasNoFirstVisibleRow)
{
    Build(0);
    list_->ScrollVert(40);
    EXPECT_EQ(nullptr, list_->GetFirstVisibleItem());
    EXPECT_EQ(0, list_->GetFirstVisibleIndex());
    list_->ResetView();
    EXPECT_EQ(nullptr, list_->GetFirstVisibleItem());
}

TEST_F(ListCtrlTest, HorizontalScrollMovesRowsWithTheHeader)
{
    Build(3);
    header_->InsertColumn(-1, L"Date", FALSE, 120, nullptr);
    list_->UpdateColumns();
    duScroll* hbar = Control<duScroll>(L"hbar");
    ASSERT_TRUE(hbar->IsVisible());
    hbar->SetPos(50);
    list_->OnHScroll(DU_SCROLL_THUMB, 50);
    EXPECT_EQ(50, header_->GetXOffset());
    RECT rect;
    list_->GetItem(0)->GetRect(&rect);
    EXPECT_EQ(-50, rect.left);
    EXPECT_EQ(280, rect.right - rect.left);
}

TEST_F(ListCtrlTest, ClickSelectsWithPressAndHoverMarksOtherRowsThroughTheHook)
{
    Build(10);
    Mouse(WM_MOUSEMOVE, 50, 50);  // row 1
    EXPECT_EQ(list_->GetItem(1), list_->GetHotRow());
    EXPECT_EQ(kOverPixel, BackPixel(hwnd_, 100, 50));
    Mouse(WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 50, 50);
    EXPECT_EQ(1, list_->GetSelectedIndex());
    EXPECT_EQ(kPressPixel, BackPixel(hwnd_, 100, 50));
    Mouse(WM_MOUSEMOVE, 50, 70);  // row 2 hot, row 1 stays pressed
    EXPECT_EQ(kOverPixel, BackPixel(hwnd_, 100, 70));
    EXPECT_EQ(kPressPixel, BackPixel(hwnd_, 100, 50));
    Mouse(WM_MOUSEMOVE, 260, 160);  // out of the list
    EXPECT_EQ(nullptr, list_->GetHotRow());
    EXPECT_EQ(kNormalPixel, BackPixel(hwnd_, 100, 70));

    // The wheel scrolls only after a press in the list that was not on a bar.
    duScroll* bar = Control<duScroll>(L"vbar");
    Click(50, 70);
    EXPECT_TRUE(list_->IsWheelActive());
    Wheel(-WHEEL_DELTA);
    EXPECT_EQ(20, bar->GetPos());
    EXPECT_EQ(1, list_->GetFirstVisibleIndex());
    Click(192, 60);  // on the bar
    EXPECT_FALSE(list_->IsWheelActive());
    EXPECT_EQ(2, list_->GetSelectedIndex());
    const int pos = bar->GetPos();
    Click(260, 160);
    Wheel(-WHEEL_DELTA);
    EXPECT_EQ(pos, bar->GetPos());

    // SelectItem selects with the over state.
    list_->SelectItem(4);
    EXPECT_EQ(static_cast<UINT>(DU_STATE_OVER), list_->GetItem(4)->GetState());
    EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMAL), list_->GetItem(2)->GetState());
}

TEST_F(ListCtrlTest, RowsDeletedWhileHotSelectedOrPressedOnLeaveNoPointerBehind)
{
    Build(10);
    Click(50, 30);                // row 0 selected
    Mouse(WM_MOUSEMOVE, 50, 50);  // row 1 hot
    ASSERT_EQ(list_->GetItem(1), list_->GetHotRow());
    list_->DeleteItem(1);
    EXPECT_EQ(nullptr, list_->GetHotRow());
    list_->DeleteItem(0);
    EXPECT_EQ(nullptr, list_->GetSelectedRow());
    EXPECT_EQ(-1, list_->GetSelectedIndex());
    Mouse(WM_MOUSEMOVE, 50, 55);
    EXPECT_EQ(list_->GetItem(1), list_->GetHotRow());

    // Deleted from outside the list while the button is held over it: the list closes up.
    Mouse(WM_LBUTTONDOWN, 50, 55, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 50, 75, MK_LBUTTON);
    duPlugin* hot = list_->GetHotRow();
    ASSERT_NE(nullptr, hot);
    DeletePlugin(list_->GetSelectedRow());
    DeletePlugin(hot);
    EXPECT_EQ(6, list_->GetItemCount());
    EXPECT_EQ(120, list_->GetTotalHeight());
    EXPECT_EQ(nullptr, list_->GetHotRow());
    EXPECT_EQ(nullptr, list_->GetSelectedRow());
    EXPECT_EQ((Ints{0, 1, 2, 3, 4}), Shown());
    Mouse(WM_MOUSEMOVE, 50, 80, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 50, 80);
    Click(50, 30);
    EXPECT_EQ(0, list_->GetSelectedIndex());

    // The list deleted with its rows leaves the window's hook set with them.
    DeletePlugin(list_);
    EXPECT_EQ(nullptr, Find(hwnd_, L"list"));
    EXPECT_EQ(nullptr, Find(hwnd_, L"row3"));
    Mouse(WM_MOUSEMOVE, 50, 40);
    Click(50, 40);
}

}  // namespace
