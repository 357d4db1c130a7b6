// The list family on real windows: selection and its notifications, the hover fade tick by tick,
// Up/Down with scrolling, the drop-down mode, bad attribute values, rows of child controls and
// group nodes collapsing by level; and the keyboard helper's modifiers.
#include "controls_fixture.h"
#include "lists/du_im_panel_node.h"
#include "lists/du_list_box.h"
#include "lists/du_list_box_ex.h"
#include "window/du_notify.h"
#include "scrolling/du_scroll.h"
#include "keyboard_input.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

// Base for list tests; Selections narrows the recorded events to DUM_LBSELCHANGED.
class ListBoxTest : public ControlsTest {
protected:
    // A 200 x 100 list at (0, 0) with 20 px rows and its 16 px bar, filled with `count` items.
    duListBox* AttachList(int count, const std::string& attributes = "itemheight=\"20\"")
    {
        // The scrollbar is a child of the list, 16 px wide at its right edge. Items are appended
        // with index -1, and the event log is cleared last, so tests see only their own
        // notifications.
        AttachBody("<listbox name=\"list\" left=\"0\" top=\"0\" width=\"200\" height=\"100\" itemstyle=\"part\" "
                   "vertscrollbar=\"lbar\" " +
                   attributes +
                   "><scrollbar name=\"lbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" vertanchor=\"2\"/>"
                   "</listbox><testctl name=\"away\" left=\"250\" top=\"150\" width=\"40\" height=\"40\"/>");
        list_ = Control<duListBox>(L"list");
        for (int i = 0; i < count; ++i)
            list_->InsertItem(-1, (L"item" + std::to_wstring(i)).c_str(), nullptr);
        Redraw(list_, TRUE);
        g_events.clear();
        return list_;
    }
    // Moves the pointer onto the "away" control, off the list.
    void Leave() { Mouse(WM_MOUSEMOVE, 260, 160); }
    Strings Selections() { return Notifications(DUM_LBSELCHANGED); }

    duListBox* list_ = nullptr;
};

// Rows are 20 px, so y 30 is row 1, y 50 is row 2 and y 80 is below the three rows. The selection
// notifications read as old and new row: -1 to 1, 1 to 2, 2 to 0, 0 to -1.
TEST_F(ListBoxTest, PointerAndButtonsSelectAndNotify)
{
    AttachList(3);  // rows 0-59, empty space below
    Click(50, 30);  // row 1
    Click(50, 30);  // same row: no change, no notification
    Mouse(WM_MOUSEMOVE, 50, 50);
    Mouse(WM_RBUTTONDOWN, 50, 50);
    Mouse(WM_LBUTTONDBLCLK, 50, 50);
    Mouse(WM_MOUSEHOVER, 50, 50);
    Click(50, 80);  // straight from row 2 to the empty area: row 2 stays hot and is selected
    Click(50, 10);  // row 0
    Leave();
    Click(50, 80);  // back in below the last row: nothing hot, the selection clears
    EXPECT_EQ((Strings{L"N18 list -1,1", L"N18 list 1,2", L"N18 list 2,0", L"N18 list 0,-1"}), Selections());
    // Right button, double click and hover each report once, for row 2 under the pointer at y 50.
    EXPECT_EQ((Strings{L"N20 list 2,0"}), Notifications(DUM_LBRBUTTONDOWN));
    EXPECT_EQ((Strings{L"N21 list 2,0"}), Notifications(DUM_LBLBUTTONDBCLICK));
    EXPECT_EQ((Strings{L"N19 list 2,0"}), Notifications(DUM_LBHOVER));
    EXPECT_EQ(-1, list_->GetCurSel());
}

// The hot row's alpha starts at 0 and rises by 10 per tick: 25 ticks give 250, and the 26th caps
// it at 255, ends the fade and stops the timer.
TEST_F(ListBoxTest, HoverFadesInOverTwentySixTicksAndStays)
{
    AttachList(3, "itemheight=\"20\" fade=\"true\"");
    Mouse(WM_MOUSEMOVE, 50, 30);
    EXPECT_EQ(1, list_->GetHotItem());
    EXPECT_TRUE(list_->IsFading());
    EXPECT_EQ(0, list_->GetFadeAlpha());
    EXPECT_TRUE(TimerRuns(list_->GetTimerId()));
    for (int tick = 1; tick <= 25; ++tick)
        Tick(list_->GetTimerId());
    EXPECT_EQ(250, list_->GetFadeAlpha());
    EXPECT_TRUE(TimerRuns(list_->GetTimerId()));
    Tick(list_->GetTimerId());
    EXPECT_EQ(255, list_->GetFadeAlpha());
    EXPECT_FALSE(list_->IsFading());
    EXPECT_FALSE(TimerRuns(list_->GetTimerId()));
    EXPECT_EQ(kOverPixel, BackPixel(hwnd_, 50, 30));
    EXPECT_EQ(kNormalPixel, BackPixel(hwnd_, 50, 10));

    // The selected row keeps its look without a fade; a disabled row takes no highlight.
    Click(50, 30);
    Mouse(WM_MOUSEMOVE, 50, 10);
    Mouse(WM_MOUSEMOVE, 50, 30);
    EXPECT_FALSE(list_->IsFading());
    EXPECT_EQ(kPressPixel, BackPixel(hwnd_, 50, 30));
    list_->SetItemDisable(2, TRUE);
    Mouse(WM_MOUSEMOVE, 50, 50);
    EXPECT_EQ(-1, list_->GetHotItem());
    EXPECT_FALSE(list_->IsFading());
}

// One Up or Down press: the selection before it, the key, and the selection and scroll position
// expected after it.
struct KeyCase {
    int selected;
    UINT key;
    int expectedSelected;
    int expectedScroll;
};

// Ten 20 px rows make 200 px of content in a 100 px view, so the scroll range is 0..100. Down from
// 3 selects 4 and scrolls to 4 * 20 = 80, bringing it to the top. From 9 it stays at 9, and the
// wanted 180 is capped at 100. With no selection, both keys pick row 0.
TEST_F(ListBoxTest, UpAndDownMoveTheSelectionAndScrollItToTheTopWhereTheBarAllows)
{
    const KeyCase cases[] = {
        {-1, VK_DOWN, 0, 0}, {3, VK_DOWN, 4, 80}, {9, VK_DOWN, 9, 100}, {5, VK_UP, 4, 80}, {0, VK_UP, 0, 0},
        {-1, VK_UP, 0, 0},
    };
    AttachList(10);
    SetFocusPlugin(host_, list_);
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.selected) + (c.key == VK_UP ? " up" : " down"));
        list_->SetCurSel(c.selected);
        SendKey(hwnd_, c.key);
        EXPECT_EQ(c.expectedSelected, list_->GetCurSel());
        EXPECT_EQ(c.expectedScroll, list_->GetScrollPosition());
        // The list's scroll position and its bar's position must agree after every key.
        EXPECT_EQ(c.expectedScroll, list_->GetVertScrollBarControl()->GetPos());
        EXPECT_EQ(-1, list_->GetHotItem());
    }
    // SetCurSel and the keys send no DUM_LBSELCHANGED.
    EXPECT_TRUE(Selections().empty());
    // The last row scrolled to the bottom of the list is painted in its selected look.
    list_->SetCurSel(9);
    SendKey(hwnd_, VK_DOWN);
    // With scroll 100, row 9 spans window y 80..100, so y 90 lies in it.
    EXPECT_EQ(kPressPixel, BackPixel(hwnd_, 50, 90));
}

// In drop-down mode SetCurSel moves the hot item, not the selected one, and returns 1; an
// out-of-range index returns 0.
TEST_F(ListBoxTest, DropDownModeWorksOnTheHotItem)
{
    AttachList(10, "itemheight=\"20\" fade=\"true\"");
    list_->SetDropDownMode(true);
    SetFocusPlugin(host_, list_);
    EXPECT_EQ(1, list_->SetCurSel(2));
    EXPECT_EQ(2, list_->GetHotItem());
    EXPECT_EQ(-1, list_->GetSelectedItem());
    SendKey(hwnd_, VK_DOWN);
    EXPECT_EQ(3, list_->GetCurSel());
    EXPECT_EQ(3, list_->GetHotItem());
    EXPECT_TRUE(list_->IsFading());  // the highlight starts as for the pointer
    EXPECT_EQ(0, list_->SetCurSel(10));
    EXPECT_TRUE(Selections().empty());
}

// Zero, negative and non-numeric heights all leave no row hit-testable and no scrollbar, so a
// click or Down key cannot scroll. 100,000 rows of 30,000 px would need 3,000,000,000 px, more
// than INT_MAX. The bar's maximum therefore stops at INT_MAX, and the last row scrolls to INT_MAX
// - 100, the range end less the 100 px view.
TEST_F(ListBoxTest, BadRowHeightsAndHugeCountsGiveDefinedResults)
{
    const char* heights[] = {"itemheight=\"0\"", "itemheight=\"-5\"", "itemheight=\"abc\""};
    for (const char* height : heights) {
        SCOPED_TRACE(height);
        AttachList(5, height);
        Click(50, 10);
        SetFocusPlugin(host_, list_);
        SendKey(hwnd_, VK_DOWN);
        EXPECT_EQ(-1, list_->ItemAt(POINT{50, 10}));
        EXPECT_FALSE(list_->GetVertScrollBarControl()->IsVisible());
        EXPECT_EQ(0, list_->GetScrollPosition());
    }
    // 100,000 rows of 30,000 px: the content height saturates instead of wrapping.
    AttachList(0, "itemheight=\"30000\"");
    for (int i = 0; i < 100000; ++i)
        list_->InsertItem(-1, L"row", nullptr);
    duScroll* bar = list_->GetVertScrollBarControl();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(INT_MAX, bar->GetMaxPos());
    SetFocusPlugin(host_, list_);
    list_->SetCurSel(99998);
    SendKey(hwnd_, VK_DOWN);
    EXPECT_EQ(99999, list_->GetCurSel());
    EXPECT_EQ(INT_MAX - 100, list_->GetScrollPosition());
    // An index past the end is refused with 0, so there is still no item 100000 with text; a
    // negative index gives icon x 0.
    EXPECT_EQ(0, list_->InsertItem(100001, L"late", nullptr));
    EXPECT_EQ(nullptr, list_->GetItemText(100000));
    EXPECT_EQ(0, list_->GetItemIconX(-3));
}

// Inserting at 0 shifts the selected row 2 to 3 with its text; deleting that row clears the
// selection, and ResetContent empties the list and hides the bar.
TEST_F(ListBoxTest, InsertAndDeleteKeepHotAndSelectedOnTheirItems)
{
    AttachList(4);
    Click(50, 50);  // row 2
    list_->InsertItem(0, L"first", nullptr);
    EXPECT_EQ(3, list_->GetCurSel());
    EXPECT_STREQ(L"item2", list_->GetItemText(list_->GetCurSel()));
    list_->DeleteItem(3);
    EXPECT_EQ(-1, list_->GetCurSel());
    list_->ResetContent();
    EXPECT_EQ(0, list_->GetItemCount());
    EXPECT_FALSE(list_->GetVertScrollBarControl()->IsVisible());
}

// Fixture for panel lists; rows with a level become group nodes and the others plain test
// controls, all 20 px high.
class ListBoxExTest : public ControlsTest {
protected:
    // Rows of 20 px in a 200 x 100 list: g1 (level 1), r1, r2, g2 (level 1), r3, g3 (level 2), r4,
    // g4 (level 1), r5.
    void AttachRows()
    {
        std::string rows;
        const char* names[][2] = {{"g1", "1"}, {"r1", ""}, {"r2", ""}, {"g2", "1"}, {"r3", ""},
                                  {"g3", "2"}, {"r4", ""}, {"g4", "1"}, {"r5", ""}};
        for (auto& row : names) {
            // A non-empty level string makes the row a group node.
            rows += *row[1] ? std::string("<impanelnode name=\"") + row[0] + "\" level=\"" + row[1] + "\" height=\"20\"/>"
                            : std::string("<testctl name=\"") + row[0] + "\" height=\"20\"/>";
        }
        AttachBody("<listboxex name=\"lbx\" left=\"0\" top=\"0\" width=\"200\" height=\"100\" itemstyle=\"part\" "
                   "vertscrollbar=\"xbar\"><scrollbar name=\"xbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" "
                   "vertanchor=\"2\"/>" + rows + "</listboxex>");
        lbx_ = Control<duListBoxEx>(L"lbx");
    }
    // Names of the shown rows in their order, space separated, so each state is one comparison.
    std::wstring Visible()
    {
        std::wstring names;
        for (const wchar_t* name : {L"g1", L"r1", L"r2", L"g2", L"r3", L"g3", L"r4", L"g4", L"r5"}) {
            if (Find(hwnd_, name)->IsVisible())
                names += std::wstring(names.empty() ? L"" : L" ") + name;
        }
        return names;
    }
    LONG Top(const wchar_t* name)
    {
        RECT rect;
        Find(hwnd_, name)->GetRect(&rect);
        return rect.top;
    }

    duListBoxEx* lbx_ = nullptr;
};

// Nine 20 px rows give 180 px, the bar's maximum. Clicking g2 at y 70 hides r3, g3 and r4 up to
// g4, the next level-1 node, so g4 moves from 140 to 80. Clicking g1 hides r1 and r2; the four
// remaining rows fit in 100 px, so the bar hides and g4 sits at 40.
TEST_F(ListBoxExTest, GroupNodesCollapseTheirRowsUpToTheNextNodeOfTheirLevel)
{
    AttachRows();
    auto* bar = Control<duScroll>(L"xbar");
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(180, bar->GetMaxPos());
    EXPECT_EQ(60, Top(L"g2"));
    // Rows are 200 - 16 = 184 wide.
    EXPECT_EQ(184, Find(hwnd_, L"r1")->GetPosWidth());  // the bar's width is left out

    Click(50, 70);  // g2: r3, g3 and r4 go, g4 stays
    EXPECT_EQ(L"g1 r1 r2 g2 g4 r5", Visible());
    EXPECT_EQ(80, Top(L"g4"));
    const UINT kChecked = 0xFF00;  // the node that was clicked also has the focus
    EXPECT_NE(0u, Find(hwnd_, L"g2")->GetState() & kChecked);
    Click(50, 10);  // g1: exactly r1 and r2
    EXPECT_EQ(L"g1 g2 g4 r5", Visible());
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(40, Top(L"g4"));
    Click(50, 10);  // g1 again: back
    EXPECT_EQ(L"g1 r1 r2 g2 g4 r5", Visible());
    // The second number is 0 for the two collapses and 1 for g1's reopening.
    EXPECT_EQ((Strings{L"N17 g2 0,0", L"N17 g1 0,0", L"N17 g1 1,0"}), Notifications(DUM_IMPEXPAND));
    EXPECT_EQ(0u, Find(hwnd_, L"g1")->GetState() & kChecked);
}

// y 30 is r1's row (20..40), so the click makes it selected and hot, and the notification carries
// r1's pointer as its second number. With step 30, one wheel notch down scrolls 30 px, taking r1's
// top from 20 to -10.
TEST_F(ListBoxExTest, ClickedRowBecomesSelectedAndTheWheelScrollsAfterIt)
{
    AttachRows();
    duPlugin* r1 = Find(hwnd_, L"r1");
    Click(50, 30);
    EXPECT_EQ(r1, lbx_->GetSelectedChild());
    EXPECT_EQ(r1, lbx_->GetHotChild());
    const std::vector<std::wstring> selected = Notifications(DUM_LBEXSELCHANGED);
    ASSERT_EQ(1u, selected.size());
    EXPECT_EQ(L"N22 lbx 0," + std::to_wstring(static_cast<int>(reinterpret_cast<INT_PTR>(r1))), selected[0]);
    EXPECT_EQ(kFocusPixel, BackPixel(hwnd_, 50, 30));

    EXPECT_TRUE(lbx_->IsWheelActive());
    auto* bar = Control<duScroll>(L"xbar");
    bar->SetStep(30);
    Wheel(-120);
    EXPECT_EQ(30, bar->GetPos());
    EXPECT_EQ(30, lbx_->GetScrollPosition());
    EXPECT_EQ(-10, Top(L"r1"));
    // Moving onto "away" clears the hot child; a right click in the list then gives one
    // context-menu notification.
    Mouse(WM_MOUSEMOVE, 260, 160);
    EXPECT_EQ(nullptr, lbx_->GetHotChild());
    Mouse(WM_RBUTTONDOWN, 50, 50);
    Mouse(WM_RBUTTONUP, 50, 50);
    EXPECT_EQ(1u, Notifications(DUM_LBEXCONTENTMENU).size());
}

// Records the modifiers a key message finds in the thread's keyboard state.
std::vector<std::wstring> g_keys;

// For each WM_KEYDOWN, records the virtual key and S, C, A for Shift, Control and Alt; GetKeyState
// is negative when the key is down as of this message.
LRESULT CALLBACK KeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN) {
        std::wstring held;
        held += ::GetKeyState(VK_SHIFT) < 0 ? L"S" : L"-";
        held += ::GetKeyState(VK_CONTROL) < 0 ? L"C" : L"-";
        held += ::GetKeyState(VK_MENU) < 0 ? L"A" : L"-";
        g_keys.push_back(std::to_wstring(wParam) + L" " + held);
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// SendKey must set the thread's key state for the listed modifiers during each key and clear it
// afterwards: 'A' is 65 with Shift only, 'D' has none, and Shift reads as up again at the end.
TEST(KeyboardInput, KeysCarryTheirModifiersAndLeaveTheStateAsFound)
{
    WNDCLASSW cls = {};
    cls.lpfnWndProc = KeyProc;
    cls.hInstance = ::GetModuleHandleW(nullptr);
    cls.lpszClassName = L"KeyboardInputTest";
    ::RegisterClassW(&cls);
    HWND hwnd = ::CreateWindowW(L"KeyboardInputTest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                cls.hInstance, nullptr);
    ASSERT_NE(nullptr, hwnd);
    g_keys.clear();
    SendKey(hwnd, 'A', kShift);
    SendKey(hwnd, 'B', kCtrl | kShift);
    SendKey(hwnd, 'C', kAlt);
    SendKey(hwnd, 'D');
    EXPECT_EQ((Strings{L"65 S--", L"66 SC-", L"67 --A", L"68 ---"}), g_keys);
    EXPECT_GE(::GetKeyState(VK_SHIFT), 0);
    ::DestroyWindow(hwnd);
}

}  // namespace
