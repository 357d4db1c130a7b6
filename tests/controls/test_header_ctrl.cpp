// The header control on real windows: columns and their geometry, sort and check clicks with
// their notifications, and the separator drag that resizes a column of its list control.
#include "controls_fixture.h"
#include "views/du_header_ctrl.h"
#include "views/du_list_ctrl.h"
#include "window/du_notify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

// A 200 x 20 header with 4 px separators over a list of two-cell rows. Columns from code:
// A (1-61), separator 61-65, B (65-145), separator 145-149; the check box at (3, 4, 10 x 10).
const char kHeaderBody[] =
    "<headerctrl name=\"hdr\" left=\"0\" top=\"0\" width=\"200\" height=\"20\" itemstyle=\"part\" sepwidth=\"4\" "
    "showcheckbox=\"true\" checkboxx=\"2\" checkboxy=\"4\" checkboxwidth=\"10\" checkboxheight=\"10\" "
    "listctrl=\"list\"/>"
    "<listctrl name=\"list\" left=\"0\" top=\"20\" width=\"200\" height=\"100\" headerctrl=\"hdr\" "
    "vertscrollbar=\"vbar\" horzscrollbar=\"hbar\">"
    "<scrollbar name=\"vbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" vertanchor=\"2\"/>"
    "<scrollbar name=\"hbar\" vert=\"false\" top=\"-16\" height=\"16\" left=\"0\" right=\"0\" horzanchor=\"2\"/>"
    "</listctrl>"
    "<layout name=\"row\" type=\"1\" visible=\"false\" left=\"0\" top=\"0\" width=\"100\" height=\"20\">"
    "<testctl name=\"cell_a\" height=\"20\"/><testctl name=\"cell_b\" height=\"20\"/></layout>";

class HeaderCtrlTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        AttachBody(kHeaderBody);
        header_ = Control<duHeaderCtrl>(L"hdr");
        list_ = Control<duListCtrl>(L"list");
        ASSERT_TRUE(header_ && list_);
        header_->InsertColumn(-1, L"A", FALSE, 60, nullptr);
        header_->InsertColumn(-1, L"B", FALSE, 80, nullptr);
        for (int i = 0; i < 3; ++i)
            list_->InsertItem(-1, L"row");
        g_events.clear();
    }
    Strings Sorts() { return Notifications(DUM_HEADERSORT); }
    Strings Checks() { return Notifications(DUM_HEADERCKCLICK); }
    int CellWidth(int row, int cell)
    {
        duPlugin* child = list_->GetItem(row)->GetFirstChild();
        for (int i = 0; i < cell; ++i)
            child = child->GetNextSibling();
        RECT rect;
        child->GetRect(&rect);
        return rect.right - rect.left;
    }

    duHeaderCtrl* header_ = nullptr;
    duListCtrl* list_ = nullptr;
};

TEST_F(HeaderCtrlTest, ColumnsAppendWhateverTheIndexAndPercentColumnsTakeNoRoom)
{
    const struct {
        int index;
        BOOL percent;
        int width;
        int result;
        int count;
        int total;
    } cases[] = {
        {0, FALSE, 30, 1, 3, 30 + 60 + 80 + 3 * 4 + 2},  // appended, not put first
        {5, FALSE, 30, 0, 3, 184},                         // beyond the count: refused
        {-2, FALSE, 30, 0, 3, 184},
        {-1, TRUE, 50, 1, 4, 184 + 4},                     // percent: pixel width 0, only its separator
        {4, FALSE, 10, 1, 5, 188 + 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.result, header_->InsertColumn(c.index, L"x", c.percent, c.width, nullptr));
        EXPECT_EQ(c.count, header_->GetColumnCount());
        EXPECT_EQ(c.total, header_->GetTotalWidth());
    }
    EXPECT_EQ(30, header_->GetColumnWidth(2));
    EXPECT_EQ(0, header_->GetColumnWidth(3));
    EXPECT_EQ(0, header_->GetColumnWidth(9));
    EXPECT_EQ(nullptr, header_->GetColumnText(-1));
    EXPECT_EQ(1 + 60 + 4 + 80 + 4, header_->ColumnLeft(2));
}

TEST_F(HeaderCtrlTest, ClicksSortColumnsAndToggleTheCheckBox)
{
    Click(100, 10);  // B: sorted ascending
    Click(100, 10);  // B again: descending
    Click(40, 10);   // A: sorted ascending, B keeps its flags
    Click(8, 9);     // A's check box: checked, no sort
    header_->SetCheckState(DU_CHECK_MIXED);
    Click(8, 9);     // mixed gives unchecked
    EXPECT_EQ((Strings{L"N45 hdr 1,0", L"N45 hdr 1,1", L"N45 hdr 0,0"}), Sorts());
    EXPECT_EQ((Strings{L"N46 hdr 2,0", L"N46 hdr 1,0"}), Checks());
    EXPECT_TRUE(header_->IsColumnSorted(1) && header_->IsColumnDescending(1));
    EXPECT_TRUE(header_->IsColumnSorted(0) && !header_->IsColumnDescending(0));
    EXPECT_EQ(DU_CHECK_UNCHECKED, header_->GetCheckState());

    // A press moved to another column before the release sorts nothing; a hidden check box
    // takes no clicks, which sort instead.
    g_events.clear();
    Mouse(WM_MOUSEMOVE, 100, 10);
    Mouse(WM_LBUTTONDOWN, 100, 10, MK_LBUTTON);
    EXPECT_EQ(kPressPixel, BackPixel(hwnd_, 100, 10));
    Mouse(WM_MOUSEMOVE, 40, 10, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 40, 10);
    EXPECT_TRUE(Sorts().empty());
    EXPECT_EQ(kOverPixel, BackPixel(hwnd_, 40, 10));
    EXPECT_EQ(kNormalPixel, BackPixel(hwnd_, 100, 10));
    header_->SetShowCheckBox(FALSE);
    Click(8, 9);
    EXPECT_TRUE(Checks().empty());
    EXPECT_EQ((Strings{L"N45 hdr 0,1"}), Sorts());
}

TEST_F(HeaderCtrlTest, SeparatorDragResizesTheColumnAndTheListFollows)
{
    EXPECT_EQ(64, CellWidth(0, 0));  // column width plus separator
    Mouse(WM_MOUSEMOVE, 63, 10);     // A's separator
    EXPECT_EQ(-1, header_->GetHotColumn());
    EXPECT_EQ(1, header_->OnSetCursor());
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_SIZEWE), ::GetCursor());
    Mouse(WM_LBUTTONDOWN, 63, 10, MK_LBUTTON);
    ASSERT_TRUE(header_->IsDragging());
    Mouse(WM_MOUSEMOVE, 83, 10, MK_LBUTTON);
    EXPECT_EQ(80, header_->GetColumnWidth(0));
    EXPECT_EQ(84, CellWidth(0, 0));
    EXPECT_EQ(84, CellWidth(2, 0));
    EXPECT_EQ(80 + 4, CellWidth(1, 1));  // the other column keeps its width

    // A row deleted while the drag goes on: the list follows with the rows it still has.
    list_->DeleteItem(1);
    Mouse(WM_MOUSEMOVE, 3, 10, MK_LBUTTON);  // past the column's left edge: width 0
    EXPECT_EQ(0, header_->GetColumnWidth(0));
    EXPECT_EQ(4, CellWidth(1, 0));
    Mouse(WM_LBUTTONUP, 3, 10);
    EXPECT_FALSE(header_->IsDragging());
    EXPECT_EQ(nullptr, GetCapturePlugin(header_));
    EXPECT_EQ(0 + 80 + 2 * 4 + 2, header_->GetTotalWidth());

    // Without its list control the header keeps its widths.
    header_->SetListCtrl(L"");
    Mouse(WM_MOUSEMOVE, 87, 10);  // B's separator now
    Mouse(WM_LBUTTONDOWN, 87, 10, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 120, 10, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 120, 10);
    EXPECT_EQ(80, header_->GetColumnWidth(1));
}

TEST_F(HeaderCtrlTest, PressOnTheEmptyStripAfterPassingASeparatorStartsNoDrag)
{
    Mouse(WM_MOUSEMOVE, 147, 10);  // B's separator
    Mouse(WM_MOUSEMOVE, 180, 10);  // beyond every column
    Mouse(WM_LBUTTONDOWN, 180, 10, MK_LBUTTON);
    EXPECT_FALSE(header_->IsDragging());
    Mouse(WM_MOUSEMOVE, 190, 10, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 190, 10);
    EXPECT_EQ(80, header_->GetColumnWidth(1));
}

}  // namespace
