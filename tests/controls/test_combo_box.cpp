// The combo box on a real window: its items and selection, Up/Down, and the drop-down pop-up -
// its height, a pick that notifies, keys and clicks outside that close it, losing activation. The
// drop-down's loop blocks the thread, so a thread timer acts while it runs and bounds it.
#include "controls_fixture.h"
#include "text_entry/du_combo_box.h"
#include "lists/du_list_box.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "keyboard_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

// What the timer does once the pop-up is open, and the bound after which it ends the loop.
std::function<void(HWND popup)> g_whileDown;
duComboBox* g_combo = nullptr;
int g_ticks = 0;
const UINT kTickMs = 50;
const int kBoundTicks = 100;  // 5 s

void CALLBACK DropTimer(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_ticks;
    if (g_ticks == kBoundTicks)
        ::PostQuitMessage(0);  // the loop passes the quit on and ends
    HWND popup = IsValidPlugin(g_combo) ? g_combo->GetDropWindow() : nullptr;
    if (popup && g_whileDown) {
        auto action = std::move(g_whileDown);
        g_whileDown = nullptr;
        action(popup);
    }
}

class ComboBoxTest : public ControlsTest {
protected:
    // A 150 x 24 combo box at (10, 10) whose text area ends 24 px before its right edge, and the
    // pop-up template "drop": a list box with 20 px rows 1 px inside it.
    duComboBox* AttachCombo(int items, const std::string& attributes = "windowheight=\"100\"")
    {
        // The body closes the fixture's window and opens the pop-up template after it.
        AttachBody("<combobox name=\"combo\" style=\"part\" left=\"10\" top=\"10\" width=\"150\" height=\"24\" "
                   "rightborder=\"24\" window=\"drop\" listbox=\"droplist\" " +
                   attributes +
                   "/><testctl name=\"away\" left=\"200\" top=\"150\" width=\"40\" height=\"40\"/></duwindow>"
                   "<duwindow name=\"drop\" width=\"100\" height=\"100\">"
                   "<listbox name=\"droplist\" itemstyle=\"part\" itemheight=\"20\" left=\"1\" top=\"1\" right=\"1\" "
                   "bottom=\"1\" horzanchor=\"2\" vertanchor=\"2\" vertscrollbar=\"dropbar\">"
                   "<scrollbar name=\"dropbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" vertanchor=\"2\"/>"
                   "</listbox>");
        combo_ = Control<duComboBox>(L"combo");
        for (int i = 0; i < items; ++i)
            combo_->AddItem((L"item" + std::to_wstring(i)).c_str(), nullptr);
        g_events.clear();
        return combo_;
    }
    // Drops the list down by a click beside the text, runs `action` once it is open, and returns
    // whether the loop ended by itself (not by the timer's bound).
    bool DropDownAnd(const std::function<void(HWND)>& action, POINT at = POINT{150, 20})
    {
        ::SetForegroundWindow(hwnd_);
        ::SetActiveWindow(hwnd_);
        PumpMessages();
        EXPECT_EQ(hwnd_, ::GetActiveWindow());
        g_combo = combo_;
        g_whileDown = action;
        g_ticks = 0;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, kTickMs, DropTimer);
        Mouse(WM_MOUSEMOVE, at.x, at.y);
        Mouse(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);  // returns when the list has closed
        ::KillTimer(nullptr, timer);
        g_whileDown = nullptr;
        Mouse(WM_LBUTTONUP, at.x, at.y);
        MSG msg;
        return !::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    duComboBox* combo_ = nullptr;
};

TEST_F(ComboBoxTest, ItemsAndSelectionWithoutNotification)
{
    AttachCombo(0);
    EXPECT_EQ(1, combo_->AddItem(L"Alpha", L"icon"));
    EXPECT_EQ(2, combo_->AddItem(L"beta", nullptr));
    EXPECT_EQ(1, combo_->InsertItem(0, L"First", nullptr));
    EXPECT_EQ(0, combo_->InsertItem(9, L"Far", nullptr));
    EXPECT_EQ(3, combo_->GetItemCount());
    EXPECT_EQ(-1, combo_->FindString(L"Beta"));  // exact case
    EXPECT_EQ(2, combo_->FindString(L"beta"));
    EXPECT_EQ(DU_COMBO_ICON_DEFAULT, combo_->GetItemIconX(1));
    EXPECT_EQ(DU_COMBO_ICON_DEFAULT, combo_->GetItemIconHeight(7));
    EXPECT_EQ(nullptr, combo_->GetItemText(3));
    EXPECT_EQ(0, combo_->GetItemData(-1));
    EXPECT_EQ(1, combo_->SetItemData(1, 77));
    EXPECT_EQ(77, combo_->GetItemData(1));
    EXPECT_STREQ(L"icon", combo_->GetItemIcon(1));

    EXPECT_EQ(-1, combo_->GetCurSel());
    EXPECT_EQ(1, combo_->SelectString(L"Alpha"));
    EXPECT_STREQ(L"Alpha", combo_->GetText());
    EXPECT_EQ(0, combo_->SetCurSel(1));  // unchanged
    EXPECT_EQ(0, combo_->SetCurSel(3));
    EXPECT_EQ(0, combo_->SetCurSel(-2));
    EXPECT_EQ(1, combo_->GetCurSel());

    // Up and Down walk the items without passing the ends.
    SetFocusPlugin(host_, combo_);
    SendKey(hwnd_, VK_DOWN);
    SendKey(hwnd_, VK_DOWN);
    SendKey(hwnd_, VK_DOWN);
    EXPECT_EQ(2, combo_->GetCurSel());
    EXPECT_STREQ(L"beta", combo_->GetText());
    for (int i = 0; i < 4; ++i)
        SendKey(hwnd_, VK_UP);
    EXPECT_EQ(0, combo_->GetCurSel());
    EXPECT_EQ(1, combo_->SetCurSel(-1));
    EXPECT_STREQ(L"", combo_->GetText());
    EXPECT_TRUE(Notifications(DUM_COMBOSELCHANGE).empty());

    combo_->SetCurSel(2);
    combo_->ResetContent();
    EXPECT_EQ(0, combo_->GetItemCount());
    EXPECT_EQ(-1, combo_->GetCurSel());
    EXPECT_STREQ(L"", combo_->GetText());
}

TEST_F(ComboBoxTest, DropDownHeightFollowsTheItemsUpToWindowHeight)
{
    struct Row {
        int items;
        std::string attributes;
        int height;
    };
    const Row rows[] = {
        {0, "windowheight=\"100\"", 100},  // no items: exactly the attribute
        {3, "windowheight=\"100\"", 62},   // 1 + 1 + 3 x 20
        {10, "windowheight=\"100\"", 100},
        {10, "", 202},                     // no largest height: every item
        {3, "windowheight=\"100\" window=\"missing\"", 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attributes + " items " + std::to_string(row.items));
        AttachCombo(row.items, row.attributes);
        EXPECT_EQ(row.height, combo_->DropHeight());
    }

    // The pop-up really opens at that height below the combo box, as wide as it.
    AttachCombo(3);
    RECT popupRect = {};
    LONG exStyle = 0;
    int id = 0;
    wchar_t cls[64] = {};
    EXPECT_TRUE(DropDownAnd([&](HWND popup) {
        ::GetWindowRect(popup, &popupRect);
        exStyle = ::GetWindowLongW(popup, GWL_EXSTYLE);
        id = ::GetDlgCtrlID(popup);
        ::GetClassNameW(popup, cls, 64);
        combo_->SetDropClosed(TRUE);
    }));
    EXPECT_EQ(DU_COMBO_POPUP_ID, id);
    EXPECT_STREQ(DU_COMBO_POPUP_CLASS, cls);
    POINT corner = {10, 34};
    ::ClientToScreen(hwnd_, &corner);
    EXPECT_EQ(corner.x, popupRect.left);
    EXPECT_EQ(corner.y, popupRect.top);
    EXPECT_EQ(150, popupRect.right - popupRect.left);
    EXPECT_EQ(62, popupRect.bottom - popupRect.top);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_EQ(nullptr, combo_->GetDropWindow());
    EXPECT_FALSE(combo_->IsDropClosed());
    EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMAL), combo_->GetState() & 0xFF);
}

TEST_F(ComboBoxTest, PickingAnItemClosesTheListAndNotifies)
{
    AttachCombo(3);
    int listItems = 0;
    EXPECT_TRUE(DropDownAnd([&](HWND popup) {
        auto* list = static_cast<duListBox*>(GetPluginByName(popup, L"droplist"));
        listItems = list ? list->GetItemCount() : -1;
        SendMouse(popup, WM_MOUSEMOVE, 30, 1 + 20 + 10);  // the second row
        SendMouse(popup, WM_LBUTTONDOWN, 30, 1 + 20 + 10, MK_LBUTTON);
    }));
    EXPECT_EQ(3, listItems);
    EXPECT_EQ(hwnd_, ::GetFocus());  // the click in the pop-up left the keyboard where it was
    EXPECT_EQ(1, combo_->GetCurSel());
    EXPECT_STREQ(L"item1", combo_->GetText());
    EXPECT_EQ((Strings{L"N16 combo 1,0"}), Notifications(DUM_COMBOSELCHANGE));
    EXPECT_FALSE(::IsWindow(combo_->GetDropWindow()));
}

TEST_F(ComboBoxTest, KeysPickOrCloseInThePopUp)
{
    AttachCombo(3);
    EXPECT_TRUE(DropDownAnd([&](HWND) {
        // Keys pressed in the combo box's window go to the pop-up's list.
        ::PostMessageW(hwnd_, WM_KEYDOWN, VK_DOWN, 1);
        ::PostMessageW(hwnd_, WM_KEYDOWN, VK_DOWN, 1);
        ::PostMessageW(hwnd_, WM_KEYDOWN, VK_RETURN, 1);
    }));
    EXPECT_EQ(1, combo_->GetCurSel());
    EXPECT_EQ((Strings{L"N16 combo 1,0"}), Notifications(DUM_COMBOSELCHANGE));

    g_events.clear();
    EXPECT_TRUE(DropDownAnd([&](HWND) { ::PostMessageW(hwnd_, WM_KEYDOWN, VK_ESCAPE, 1); }));
    EXPECT_EQ(1, combo_->GetCurSel());
    EXPECT_TRUE(Notifications(DUM_COMBOSELCHANGE).empty());
}

TEST_F(ComboBoxTest, ClickOutsideOrLosingActivationClosesWithoutAPick)
{
    // A click on the list's scroll bar keeps it down; the next one outside closes it.
    AttachCombo(10);
    bool downAfterBarClick = false;
    EXPECT_TRUE(DropDownAnd([&](HWND popup) {
        const POINT bar = {150 - 1 - 8, 50};  // the bar is the list's last 16 px
        SendMouse(popup, WM_MOUSEMOVE, bar.x, bar.y);
        SendMouse(popup, WM_LBUTTONDOWN, bar.x, bar.y, MK_LBUTTON);
        SendMouse(popup, WM_LBUTTONUP, bar.x, bar.y);
        downAfterBarClick = !combo_->IsDropClosed();
        ::PostMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 100));
    }));
    EXPECT_TRUE(downAfterBarClick);

    AttachCombo(3);
    // A click in the combo box's window outside the pop-up.
    EXPECT_TRUE(DropDownAnd([&](HWND) {
        ::PostMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 100));
        ::PostMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(250, 100));
    }));
    EXPECT_EQ(-1, combo_->GetCurSel());
    EXPECT_TRUE(Notifications(DUM_COMBOSELCHANGE).empty());

    // Another window becomes active.
    HWND other = CreateHostWindow();
    windows_.push_back(other);
    ::ShowWindow(other, SW_HIDE);
    EXPECT_TRUE(DropDownAnd([&](HWND) {
        ::ShowWindow(other, SW_SHOW);
        ::SetActiveWindow(other);
    }));
    EXPECT_EQ(-1, combo_->GetCurSel());
    EXPECT_EQ(nullptr, combo_->GetDropWindow());
}

TEST_F(ComboBoxTest, ReadOnlyComboDropsDownFromItsTextToo)
{
    AttachCombo(2, "windowheight=\"100\" readonly=\"true\"");
    bool opened = false;
    EXPECT_TRUE(DropDownAnd(
        [&](HWND) {
            opened = true;
            combo_->SetDropClosed(TRUE);
        },
        POINT{30, 20}));  // inside the text area
    EXPECT_TRUE(opened);
    EXPECT_FALSE(host_->Caret().Exists());  // no caret for a read-only combo box
}

}  // namespace
