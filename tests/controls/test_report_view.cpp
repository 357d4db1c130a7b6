// The report view on real windows: rows and columns with their edge cases, the header strip's hot
// column and column-resize drag with the capture, Shift and Ctrl selection ranges, painting of
// rows and strip after scrolling, and rows or columns deleted while hot, selected or dragged.
#include "controls_fixture.h"
#include "views/du_report_view.h"
#include "scrolling/du_scroll.h"
#include "keyboard_input.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Rows = std::set<int>;

class ReportViewTest : public ControlsTest {
protected:
    // A 200 x 150 view at (0, 0) with a 20 px strip, columns of 60, 50 and 40 px and `rows` rows
    // of 20 px, both bars 16 px.
    duReportView* AttachReport(int rows, const std::string& extra = "multiselect=\"true\"")
    {
        AttachBody("<reportview name=\"report\" left=\"0\" top=\"0\" width=\"200\" height=\"150\" headerheight=\"20\" "
                   "headerstyle=\"part\" linestyle=\"part\" vertscrollbar=\"vbar\" horzscrollbar=\"hbar\" " +
                   extra +
                   ">"
                   "<scrollbar name=\"vbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" vertanchor=\"2\"/>"
                   "<scrollbar name=\"hbar\" vert=\"false\" top=\"-16\" height=\"16\" left=\"0\" right=\"0\" "
                   "horzanchor=\"2\"/>"
                   "</reportview><testctl name=\"away\" left=\"250\" top=\"160\" width=\"40\" height=\"30\"/>");
        report_ = Control<duReportView>(L"report");
        report_->InsertColumn(-1, 60, L"Name");
        report_->InsertColumn(-1, 50, L"Size");
        report_->InsertColumn(-1, 40, L"Date");
        for (int i = 0; i < rows; ++i) {
            report_->InsertRow(-1, 0);
            report_->SetCellText(i, 0, (L"row" + std::to_wstring(i)).c_str());
        }
        Redraw(report_, TRUE);
        return report_;
    }
    Rows Selected()
    {
        Rows rows;
        for (int i = 0; i < report_->GetRowCount(); ++i) {
            if (report_->IsRowSelected(i))
                rows.insert(i);
        }
        return rows;
    }
    // Clicks the middle of row `row` (unscrolled) with the modifiers held.
    void ClickRow(int row, unsigned modifiers = kNoModifier)
    {
        HeldModifiers held(modifiers);
        Click(100, 30 + row * 20);
    }
    void Drag(int fromX, int toX)
    {
        Mouse(WM_MOUSEMOVE, fromX, 10);
        Mouse(WM_LBUTTONDOWN, fromX, 10, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, toX, 10, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, toX, 10);
    }

    duReportView* report_ = nullptr;
};

TEST_F(ReportViewTest, RowsAndColumnsRefuseWhatIsOutOfRange)
{
    AttachReport(3);
    EXPECT_EQ(0, report_->InsertColumn(5, 30, L"x"));
    EXPECT_EQ(0, report_->InsertColumn(-2, 30, L"x"));
    EXPECT_EQ(1, report_->InsertColumn(1, 0, L"thin"));  // width up to 0: the minimum
    EXPECT_EQ(4, report_->GetColumnWidth(1));
    EXPECT_EQ(1, report_->InsertColumn(0, 100000, L"wide"));
    EXPECT_EQ(65535, report_->GetColumnWidth(0));
    EXPECT_STREQ(L"", report_->GetCellText(2, 0));  // new columns get a cell in every row
    EXPECT_STREQ(L"row2", report_->GetCellText(2, 1));
    EXPECT_EQ(-1, report_->InsertRow(4, 10));
    EXPECT_EQ(1, report_->InsertRow(1, -3));
    EXPECT_STREQ(L"row0", report_->GetCellText(0, 1));
    EXPECT_STREQ(L"", report_->GetCellText(1, 1));
    EXPECT_STREQ(L"row1", report_->GetCellText(2, 1));
    EXPECT_STREQ(L"", report_->GetCellStyle(1, 1));  // "cellstyle" is empty

    const struct {
        int row, column;
    } outside[] = {{-1, 0}, {4, 0}, {0, -1}, {0, 5}};
    for (const auto& c : outside) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        EXPECT_EQ(nullptr, report_->GetCellText(c.row, c.column));
        EXPECT_EQ(0, report_->SetCellText(c.row, c.column, L"x"));
        EXPECT_EQ(nullptr, report_->GetCellStyle(c.row, c.column));
        EXPECT_EQ(0, report_->SetCellStyle(c.row, c.column, L"part"));
    }
    EXPECT_EQ(0, report_->DeleteRow(4));
    EXPECT_EQ(0, report_->DeleteColumn(5));
    EXPECT_EQ(0, report_->GetColumnWidth(5));
    EXPECT_EQ(1, report_->SetCellStyle(0, 0, std::wstring(300, L's').c_str()));
    EXPECT_EQ(127u, std::wstring(report_->GetCellStyle(0, 0)).size());
    EXPECT_EQ(1, report_->SetCellStyle(0, 0, nullptr));
    EXPECT_STREQ(L"", report_->GetCellStyle(0, 0));

    EXPECT_EQ(1, report_->DeleteColumn(0));
    EXPECT_EQ(1, report_->DeleteRow(1));
    EXPECT_EQ(3, report_->GetRowCount());
    EXPECT_EQ(4, report_->GetColumnCount());
    EXPECT_STREQ(L"row1", report_->GetCellText(1, 0));
    int width = 0, height = 0;
    report_->GetViewSize(&width, &height);
    EXPECT_EQ(60 + 4 + 50 + 40, width);
    EXPECT_EQ(20 + 3 * 20, height);
    RECT strip;
    report_->GetHeaderRect(&strip);
    EXPECT_EQ((std::vector<LONG>{0, 0, 200, 20}), (std::vector<LONG>{strip.left, strip.top, strip.right, strip.bottom}));
}

TEST_F(ReportViewTest, StyleNamesNoCellUsesAreDropped)
{
    AttachReport(2);
    report_->SetCellStyle(1, 2, L"kept");
    for (int i = 0; i < 5000; ++i)
        report_->SetCellStyle(0, 0, (L"style" + std::to_wstring(i)).c_str());
    EXPECT_LT(report_->GetStyleNameCount(), 64u);
    EXPECT_STREQ(L"style4999", report_->GetCellStyle(0, 0));
    EXPECT_STREQ(L"kept", report_->GetCellStyle(1, 2));
    EXPECT_STREQ(L"", report_->GetCellStyle(0, 1));
}

TEST_F(ReportViewTest, ShiftAndCtrlClicksSelectRanges)
{
    const struct {
        const char* name;
        bool multi;
        std::vector<std::pair<int, unsigned>> clicks;
        Rows expected;
    } cases[] = {
        {"plain clicks keep one row", true, {{1, kNoModifier}, {3, kNoModifier}}, {3}},
        {"shift from the selected row above", true, {{1, kNoModifier}, {4, kShift}}, {1, 2, 3, 4}},
        {"shift with nothing selected above", true, {{3, kNoModifier}, {1, kShift}}, {1, 3}},
        {"shift from the nearest one above", true, {{0, kNoModifier}, {2, kCtrl}, {5, kShift}}, {0, 2, 3, 4, 5}},
        {"ctrl toggles", true, {{0, kNoModifier}, {2, kCtrl}, {0, kCtrl}}, {2}},
        {"ctrl and shift: shift wins", true, {{1, kNoModifier}, {3, kCtrl | kShift}}, {1, 2, 3}},
        {"single selection ignores shift", false, {{1, kNoModifier}, {3, kShift}}, {3}},
        {"single selection ignores ctrl", false, {{1, kNoModifier}, {2, kCtrl}}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AttachReport(6, c.multi ? "multiselect=\"true\"" : "");
        for (const auto& click : c.clicks)
            ClickRow(click.first, click.second);
        EXPECT_EQ(c.expected, Selected());
    }
    // Selected rows paint in state press, the hot one in state over.
    ClickRow(1);
    Mouse(WM_MOUSEMOVE, 100, 70);
    EXPECT_EQ(kPressPixel, BackPixel(hwnd_, 190, 50));
    EXPECT_EQ(kOverPixel, BackPixel(hwnd_, 190, 70));
    EXPECT_EQ(kNormalPixel, BackPixel(hwnd_, 190, 90));
}

TEST_F(ReportViewTest, TheStripLightsColumnsAndKeepsThePointerFromTheRows)
{
    AttachReport(3);
    const struct {
        int x;
        int hot;
    } cases[] = {{10, 0}, {59, 0}, {60, 1}, {120, 2}, {199, 2}};  // the last column reaches the end
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        Mouse(WM_MOUSEMOVE, c.x, 10);
        EXPECT_EQ(c.hot, report_->GetHotColumn());
        EXPECT_EQ(DU_STATE_OVER, report_->GetColumnState(c.hot));
        EXPECT_EQ(-1, report_->GetHotRow());
    }
    EXPECT_EQ(kOverPixel, BackPixel(hwnd_, 195, 2));
    EXPECT_EQ(kNormalPixel, BackPixel(hwnd_, 30, 2));
    Click(30, 10);  // a click on the strip selects no row
    EXPECT_EQ(Rows{}, Selected());
    Mouse(WM_MOUSEMOVE, 100, 30);
    EXPECT_EQ(-1, report_->GetHotColumn());
    EXPECT_EQ(DU_STATE_NORMAL, report_->GetColumnState(0));
    EXPECT_EQ(0, report_->GetHotRow());
    Mouse(WM_MOUSEMOVE, 260, 170);  // out: nothing stays hot
    EXPECT_EQ(-1, report_->GetHotRow());
}

TEST_F(ReportViewTest, DraggingAColumnEdgeResizesItWithinItsLimits)
{
    const struct {
        int from, to;
        int column;  // the column whose width changes, -1: no resize
        int width;
    } cases[] = {
        {60, 90, 0, 90},    // on the edge of the first column
        {58, 78, 0, 80},    // two pixels inside
        {62, 42, 0, 40},    // two pixels outside
        {57, 90, -1, 0},    // three pixels away: no drag
        {110, 300, 1, 240}, // the second edge; dragged out of the control
        {60, -300, 0, 4},   // not below the minimum
        {150, 190, -1, 0},  // the last column's edge does not resize
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        AttachReport(3);
        Mouse(WM_MOUSEMOVE, c.from, 10);
        Mouse(WM_LBUTTONDOWN, c.from, 10, MK_LBUTTON);
        EXPECT_EQ(c.column, report_->GetResizingColumn());
        EXPECT_EQ(c.column >= 0, GetCapturePlugin(report_) == report_);
        Mouse(WM_MOUSEMOVE, c.to, 10, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, c.to, 10);
        EXPECT_EQ(-1, report_->GetResizingColumn());
        EXPECT_EQ(nullptr, GetCapturePlugin(report_));
        const int widths[] = {60, 50, 40};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(i == c.column ? c.width : widths[i], report_->GetColumnWidth(i)) << i;
    }
    // Wider columns than the view bring up the horizontal bar at once.
    EXPECT_FALSE(Control<duScroll>(L"hbar")->IsVisible());
    Drag(60, 180);
    EXPECT_TRUE(Control<duScroll>(L"hbar")->IsVisible());
    EXPECT_EQ(180 + 50 + 40, Control<duScroll>(L"hbar")->GetMaxPos());
}

TEST_F(ReportViewTest, ScrolledRowsAndStripStayWhereTheyBelong)
{
    AttachReport(20);  // 20 rows under a 20 px strip in 150 px: the vertical bar shows
    duScroll* vbar = Control<duScroll>(L"vbar");
    ASSERT_TRUE(vbar->IsVisible());
    EXPECT_EQ(20 + 400, vbar->GetMaxPos());
    vbar->SetPos(105);
    report_->OnVScroll(3, 105);
    Mouse(WM_MOUSEMOVE, 100, 20);  // just under the strip: document y 105 is row 5
    EXPECT_EQ(5, report_->GetHotRow());
    Mouse(WM_MOUSEMOVE, 100, 10);  // the strip does not scroll away
    EXPECT_EQ(-1, report_->GetHotRow());
    EXPECT_EQ(1, report_->GetHotColumn());
    Click(100, 130);  // document y 130 - 20 + 105 = 215: row 10
    EXPECT_EQ(Rows{10}, Selected());
    const RECT row = report_->RowRect(10);
    EXPECT_EQ(20 + 200 - 105, row.top);
    EXPECT_EQ(kPressPixel, BackPixel(hwnd_, 150, row.top + 5));
    Mouse(WM_MOUSEMOVE, 30, 10);
    EXPECT_EQ(kOverPixel, BackPixel(hwnd_, 30, 5));  // the strip's hot column over the rows
}

TEST_F(ReportViewTest, DeletingHotSelectedOrDraggedPartsLeavesNothingBehind)
{
    AttachReport(6);
    ClickRow(2);
    ClickRow(4, kCtrl);
    Mouse(WM_MOUSEMOVE, 100, 110);  // row 4 hot
    report_->DeleteRow(4);
    EXPECT_EQ(-1, report_->GetHotRow());
    EXPECT_EQ(Rows{2}, Selected());
    report_->DeleteRow(0);  // rows below move up with their state
    EXPECT_EQ(Rows{1}, Selected());
    Mouse(WM_MOUSEMOVE, 100, 90);
    EXPECT_EQ(3, report_->GetHotRow());
    report_->InsertRow(0, 20);
    EXPECT_EQ(4, report_->GetHotRow());
    while (report_->GetRowCount())
        report_->DeleteRow(report_->GetRowCount() - 1);
    EXPECT_EQ(-1, report_->GetHotRow());
    Click(100, 90);
    Redraw(report_, TRUE);

    // A column added in front of the one being dragged: the drag stays on its column; the
    // dragged column deleted: the drag ends and the capture goes.
    Mouse(WM_MOUSEMOVE, 110, 10);
    Mouse(WM_LBUTTONDOWN, 110, 10, MK_LBUTTON);
    ASSERT_EQ(1, report_->GetResizingColumn());
    report_->InsertColumn(0, 30, L"new");
    EXPECT_EQ(2, report_->GetResizingColumn());
    EXPECT_EQ(3, report_->GetHotColumn());
    Mouse(WM_MOUSEMOVE, 120, 10, MK_LBUTTON);
    EXPECT_EQ(60, report_->GetColumnWidth(2));
    report_->DeleteColumn(2);
    EXPECT_EQ(-1, report_->GetResizingColumn());
    EXPECT_EQ(2, report_->GetHotColumn());  // the column that was after it, still lit
    EXPECT_EQ(nullptr, GetCapturePlugin(report_));
    Mouse(WM_MOUSEMOVE, 130, 10, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 130, 10);
    EXPECT_EQ((std::vector<int>{30, 60, 40}),
              (std::vector<int>{report_->GetColumnWidth(0), report_->GetColumnWidth(1), report_->GetColumnWidth(2)}));
}

}  // namespace
