// The outlook bar and the pager on real windows: bands stacked around the open band with its pane
// placed between them, header states under the pointer; the pager sizing itself, its button and
// arrow states, and its page-change notifications at the ends.
#include "controls_fixture.h"
#include "window/du_notify.h"
#include "hosted/du_hwnd_obj.h"
#include "pages/du_outlook_bar.h"
#include "pages/du_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

class OutlookBarTest : public ControlsTest {
protected:
    // A 200 x 150 bar at (0, 0) with 20 px headers and three bands, band 0 open.
    void AttachBar()
    {
        AttachBody("<outlookbar name=\"bar\" left=\"0\" top=\"0\" width=\"200\" height=\"150\" style=\"part\" "
                   "itemstyle=\"part\" itemheight=\"20\">"
                   "<testctl name=\"p0\" left=\"0\" width=\"10\" height=\"10\"/>"
                   "<testctl name=\"p1\" left=\"0\" width=\"10\" height=\"10\"/>"
                   "<testctl name=\"p2\" left=\"0\" width=\"10\" height=\"10\"/>"
                   "</outlookbar>");
        bar_ = Control<duOutlookBar>(L"bar");
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(1, bar_->InsertBand(i, (L"band" + std::to_wstring(i)).c_str(), Pane(i)));
        bar_->OpenBand(0);
        Redraw(bar_, TRUE);
    }
    duPlugin* Pane(int i) { return Find(hwnd_, (L"p" + std::to_wstring(i)).c_str()); }
    std::vector<LONG> HeaderTops()
    {
        std::vector<LONG> tops;
        for (int i = 0; i < bar_->GetBandCount(); ++i)
            tops.push_back(bar_->GetHeaderRect(i).top);
        return tops;
    }

    duOutlookBar* bar_ = nullptr;
};

TEST_F(OutlookBarTest, HeadersStackAroundTheOpenBandAndItsPaneFillsTheGap)
{
    AttachBar();
    const struct {
        int clickY;  // a click on a header, in window coordinates
        int open;
        std::vector<LONG> tops;
        RECT pane;
    } cases[] = {
        {-1, 0, {0, 110, 130}, {0, 20, 10, 110}},
        {140, 2, {0, 20, 40}, {0, 60, 10, 150}},
        {30, 1, {0, 20, 130}, {0, 40, 10, 130}},
        {30, 1, {0, 20, 130}, {0, 40, 10, 130}},  // the open band's header opens nothing again
    };
    for (const auto& c : cases) {
        if (c.clickY >= 0)
            Click(100, c.clickY);
        EXPECT_EQ(c.open, bar_->GetOpenBand()) << c.clickY;
        EXPECT_EQ(c.tops, HeaderTops()) << c.clickY;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(i == c.open, Pane(i)->IsVisible() != FALSE) << c.clickY << " pane " << i;
        RECT pane = {};
        Pane(c.open)->GetRect(&pane);
        EXPECT_TRUE(::EqualRect(&c.pane, &pane)) << c.clickY << ": " << pane.top << "," << pane.bottom;
    }
    // The painted headers follow; between them the bar shows its style drawn for every state (the
    // disable item comes last).
    EXPECT_EQ(kNormalPixel, BackPixel(hwnd_, 100, 30));
    EXPECT_EQ(Opaque(RGB(100, 100, 100)), BackPixel(hwnd_, 100, 80));
    Mouse(WM_MOUSEMOVE, 100, 140);
    EXPECT_EQ(kOverPixel, BackPixel(hwnd_, 100, 140));
}

TEST_F(OutlookBarTest, HostedWindowsShowAndHideWithTheirBandsPane)
{
    AttachBody("<outlookbar name=\"bar\" left=\"0\" top=\"0\" width=\"200\" height=\"150\" itemheight=\"20\">"
               "<testctl name=\"p0\" left=\"0\" width=\"10\" height=\"10\"/>"
               "<hwndobj name=\"p1\" left=\"0\" width=\"10\" height=\"10\"/></outlookbar>");
    bar_ = Control<duOutlookBar>(L"bar");
    HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, hwnd_, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_EQ(1, static_cast<duHwndObj*>(Pane(1))->AttachHwnd(child));
    bar_->InsertBand(0, L"band0", Pane(0));
    bar_->InsertBand(1, L"band1", Pane(1));
    bar_->OpenBand(0);
    EXPECT_FALSE(::IsWindowVisible(child));  // closed band: its window goes off screen
    bar_->OpenBand(1);
    EXPECT_TRUE(::IsWindowVisible(child));   // newly opened band: its window is shown
    // The focus does not stay in a pane that was closed.
    bar_->OpenBand(0);
    SetFocusPlugin(host_, Pane(0));
    ASSERT_EQ(Pane(0), host_->Input().Focus());
    bar_->OpenBand(1);
    EXPECT_NE(Pane(0), host_->Input().Focus());
}

TEST_F(OutlookBarTest, HeaderStatesFollowThePointerAndBadIndexesAreRefused)
{
    AttachBar();
    Mouse(WM_MOUSEMOVE, 100, 115);
    EXPECT_EQ(static_cast<UINT>(DU_STATE_OVER), bar_->GetBandState(1));
    Mouse(WM_LBUTTONDOWN, 100, 115, MK_LBUTTON);
    EXPECT_EQ(static_cast<UINT>(DU_STATE_PRESS), bar_->GetBandState(1));
    Mouse(WM_LBUTTONUP, 100, 60);  // released below the headers: nothing opens
    EXPECT_EQ(0, bar_->GetOpenBand());
    Mouse(WM_MOUSEMOVE, 100, 140);
    EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMAL), bar_->GetBandState(1));
    EXPECT_EQ(static_cast<UINT>(DU_STATE_OVER), bar_->GetBandState(2));
    Mouse(WM_MOUSEMOVE, 260, 180);  // out of the bar
    EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMAL), bar_->GetBandState(2));

    EXPECT_EQ(0, bar_->InsertBand(4, L"x", nullptr));
    EXPECT_EQ(0, bar_->InsertBand(-1, L"x", nullptr));
    EXPECT_EQ(nullptr, bar_->GetBandText(3));
    EXPECT_EQ(0, bar_->DeleteBand(3));
    EXPECT_EQ(1, bar_->DeleteBand(0));  // the open band goes with its pane hidden
    EXPECT_FALSE(Pane(0)->IsVisible());
    EXPECT_EQ(-1, bar_->GetOpenBand());
    bar_->OpenBand(7);  // no such band: every band closes
    EXPECT_EQ(-1, bar_->GetOpenBand());
    EXPECT_FALSE(Pane(1)->IsVisible() || Pane(2)->IsVisible());
}

TEST_F(OutlookBarTest, BadHeaderHeightsGiveDefinedPlacements)
{
    const struct {
        const char* height;
        LONG paneTop;
        LONG paneBottom;
    } cases[] = {{"-20", 0, 150}, {"100", 100, 100}};  // more headers than room: the pane gets no height
    for (const auto& c : cases) {
        AttachBody(std::string("<outlookbar name=\"bar\" left=\"0\" top=\"0\" width=\"200\" height=\"150\" "
                               "itemheight=\"") +
                   c.height + "\"><testctl name=\"p0\" left=\"0\" width=\"10\" height=\"10\"/></outlookbar>");
        bar_ = Control<duOutlookBar>(L"bar");
        bar_->InsertBand(0, L"only", Pane(0));
        bar_->InsertBand(1, L"second", nullptr);
        bar_->OpenBand(0);
        RECT pane = {};
        Pane(0)->GetRect(&pane);
        EXPECT_EQ(c.paneTop, pane.top) << c.height;
        EXPECT_EQ(c.paneBottom, pane.bottom) << c.height;
        const RECT header = bar_->GetHeaderRect(1);
        EXPECT_GE(header.bottom, header.top) << c.height;
    }
}

class PageTest : public ControlsTest {
protected:
    duPage* AttachPage(const std::string& values)
    {
        AttachBody("<page name=\"pager\" left=\"10\" top=\"10\" width=\"5\" height=\"5\" horzanchor=\"2\" "
                   "arrowwidth=\"10\" arrowheight=\"12\" arrowbuttonspace=\"2\" buttonwidth=\"16\" "
                   "buttonheight=\"16\" buttonspace=\"3\" leftarrowstyle=\"part\" rightarrowstyle=\"part\" "
                   "buttonstyle=\"part\" " +
                   values + "/>");
        page_ = Control<duPage>(L"pager");
        Redraw(page_, TRUE);
        g_events.clear();
        return page_;
    }
    // Window coordinates of a point inside button i (the pager sits at (10, 10), buttons at y 0-16).
    void ClickButton(int i) { Click(10 + 12 + i * 19 + 8, 18); }
    Strings Changes() { return Notifications(DUM_PAGECHANGED); }

    duPage* page_ = nullptr;
};

TEST_F(PageTest, SizesItselfToItsParts)
{
    const struct {
        const char* values;
        int pages;
        int width;
    } cases[] = {
        {"total=\"95\" page=\"10\"", 10, 2 * (2 + 10) + 10 * 16 + 9 * 3},
        {"total=\"100\" page=\"10\"", 10, 2 * (2 + 10) + 10 * 16 + 9 * 3},
        {"total=\"1\" page=\"10\"", 1, 2 * (2 + 10) + 16},
        {"total=\"0\" page=\"10\"", 0, 2 * (2 + 10)},
        {"total=\"95\" page=\"0\"", 0, 0},
        {"total=\"-95\" page=\"10\"", 0, 2 * (2 + 10)},
        {"total=\"2147483647\" page=\"1\"", DU_PAGE_MAX_PAGES, 2 * (2 + 10) + DU_PAGE_MAX_PAGES * 19 - 3},
    };
    for (const auto& c : cases) {
        AttachPage(c.values);
        EXPECT_EQ(c.pages, page_->GetPageCount()) << c.values;
        RECT rect = {};
        page_->GetRect(&rect);
        EXPECT_EQ(c.width, rect.right - rect.left) << c.values;
        EXPECT_EQ(16, rect.bottom - rect.top) << c.values;
        EXPECT_EQ(10, rect.left) << c.values;  // anchors reset to fixed: the stretch is gone
    }
    page_->SetButtonWidth(20);
    RECT rect = {};
    page_->GetRect(&rect);
    EXPECT_EQ(2 * (2 + 10) + DU_PAGE_MAX_PAGES * 23 - 3, rect.right - rect.left);
}

TEST_F(PageTest, ArrowsStepThePagesAndStopAtTheEnds)
{
    AttachPage("total=\"25\" page=\"10\"");  // three pages
    const struct {
        bool next;
        int result;
        int current;
        const wchar_t* sent;  // null: nothing sent
    } steps[] = {
        {false, 1, 2, L"N44 pager -1,2"},  // no current page: the left arrow selects the last
        {true, 0, 2, nullptr},
        {false, 1, 1, L"N44 pager 2,1"},
        {false, 1, 0, L"N44 pager 1,0"},
        {false, 0, 0, nullptr},
        {true, 1, 1, L"N44 pager 0,1"},
    };
    for (const auto& step : steps) {
        g_events.clear();
        EXPECT_EQ(step.result, step.next ? page_->NextPage(TRUE) : page_->PrevPage(TRUE));
        EXPECT_EQ(step.current, page_->GetCurPage());
        EXPECT_EQ(step.sent ? Strings{step.sent} : Strings{}, Changes());
    }
    page_->SetTotal(30);
    EXPECT_EQ(-1, page_->GetCurPage());
    g_events.clear();
    EXPECT_EQ(1, page_->NextPage(FALSE));
    EXPECT_EQ((Strings{L"N44 pager -1,0"}), Changes());
    page_->SetPage(-3);  // ignored
    EXPECT_EQ(10, page_->GetPage());
    EXPECT_EQ(0, page_->GetCurPage());
}

TEST_F(PageTest, ClicksOnButtonsAndArrowsChangeThePage)
{
    AttachPage("total=\"30\" page=\"10\"");  // buttons at x 22, 41, 60 in the control
    ClickButton(1);
    ClickButton(1);  // the current page: nothing sent
    ClickButton(2);
    Click(10 + 5, 18);  // left arrow
    Mouse(WM_MOUSEMOVE, 10 + 2 * 12 + 3 * 16 + 2 * 3 - 3, 18);  // right arrow
    Mouse(WM_LBUTTONDOWN, 10 + 2 * 12 + 3 * 16 + 2 * 3 - 3, 18, MK_LBUTTON);
    EXPECT_EQ(static_cast<UINT>(DU_STATE_PRESS), page_->GetRightArrowState());
    Mouse(WM_LBUTTONUP, 10 + 2 * 12 + 3 * 16 + 2 * 3 - 3, 18);
    EXPECT_EQ((Strings{L"N44 pager -1,1", L"N44 pager 1,2", L"N44 pager 2,1", L"N44 pager 1,2"}), Changes());
    EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMAL), page_->GetRightArrowState());

    // Button states under the pointer: checked-over on the current page, over elsewhere.
    const struct {
        int button;
        UINT hot;
        UINT pressed;
    } hovers[] = {{2, DU_STATE_CHECKEDOVER, DU_STATE_CHECKEDPRESS}, {0, DU_STATE_OVER, DU_STATE_PRESS}};
    for (const auto& hover : hovers) {
        const int x = 10 + 12 + hover.button * 19 + 8;
        Mouse(WM_MOUSEMOVE, x, 18);
        EXPECT_EQ(hover.hot, page_->GetButtonState(hover.button));
        Mouse(WM_LBUTTONDOWN, x, 18, MK_LBUTTON);
        EXPECT_EQ(hover.pressed, page_->GetButtonState(hover.button));
        Mouse(WM_LBUTTONUP, x, 18);
        EXPECT_EQ(static_cast<UINT>(DU_STATE_CHECKED), page_->GetButtonState(hover.button));
    }
    EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMAL), page_->GetButtonState(2));
    Mouse(WM_MOUSEMOVE, 260, 180);
    EXPECT_EQ(-1, page_->GetHotButton());
    EXPECT_EQ(static_cast<UINT>(DU_STATE_CHECKED), page_->GetButtonState(0));
}

TEST_F(PageTest, SetCurPageNotifiesEvenForTheCurrentPageAndIgnoresBadIndexes)
{
    AttachPage("total=\"30\" page=\"10\"");
    page_->SetCurPage(3);
    page_->SetCurPage(-1);
    page_->SetCurPage(1);
    page_->SetCurPage(2);
    page_->SetCurPage(2);
    EXPECT_EQ((Strings{L"N44 pager -1,1", L"N44 pager 1,2", L"N44 pager -1,2"}), Changes());
    EXPECT_EQ(2, page_->GetCurPage());
}

}  // namespace
