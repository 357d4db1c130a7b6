// The menu family on real windows: menu windows attaching their template and notifying their owner,
// items stacking, the click that closes the chain deepest first, item painting, and the menu bar
// switching between native pop-ups while one is open (each pop-up loop ended from a timer).
#include "controls_fixture.h"
#include "menus/du_menu.h"
#include "menus/du_menu_bar.h"
#include "window/du_notify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

// Two menu windows: "menu_window" holds menu m with item a, a plain testctl separator, a hidden
// item and item c, which opens menu "sub" in "sub_window"; a's declared top of 50 does not hold,
// since the tests below expect the items stacked from 0.
const char kMenuTemplates[] =
    "<duwindow name=\"menu_window\" width=\"100\" height=\"80\">"
    "<menu name=\"m\" left=\"0\" top=\"0\" right=\"0\" bottom=\"0\" horzanchor=\"2\" vertanchor=\"2\">"
    "<menuitem name=\"a\" left=\"0\" right=\"0\" horzanchor=\"2\" top=\"50\" height=\"20\" style=\"part\" "
    "icon=\"ico\" iconx=\"2\" icony=\"4\" iconwidth=\"8\" iconheight=\"8\"/>"
    "<testctl name=\"sep\" left=\"0\" width=\"100\" height=\"1\"/>"
    "<menuitem name=\"hidden\" visible=\"false\" left=\"0\" width=\"100\" height=\"30\"/>"
    "<menuitem name=\"c\" left=\"0\" right=\"0\" horzanchor=\"2\" height=\"20\" style=\"part\" childmenu=\"sub\" "
    "window=\"sub_window\" arrow=\"arrow\" arrowright=\"4\"/>"
    "</menu></duwindow>"
    "<duwindow name=\"sub_window\" width=\"80\" height=\"20\">"
    "<menu name=\"sub\" left=\"0\" top=\"0\" right=\"0\" bottom=\"0\" horzanchor=\"2\" vertanchor=\"2\">"
    "<menuitem name=\"x\" left=\"0\" right=\"0\" horzanchor=\"2\" height=\"20\" style=\"part\"/>"
    "</menu></duwindow>";

// Records the order in which windows of a set receive WM_DESTROY.
std::vector<HWND> g_watched;
// Filled in the order WM_DESTROY reaches the windows in g_watched, so a test can check which
// window of a chain closed first.
std::vector<HWND> g_destroyed;
// Each pop-up menu handle in the order the system initialises it; PopupTimer ends the loop once
// two are here.
std::vector<HMENU> g_popups;

// A thread-local WH_CALLWNDPROC hook sees each sent message before the window procedure does, and
// always hands it on with CallNextHookEx.
LRESULT CALLBACK WatchHook(int code, WPARAM wParam, LPARAM lParam)
{
    // The structure is read only after the code is checked as HC_ACTION, because && stops at the
    // first false test.
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_DESTROY &&
        std::find(g_watched.begin(), g_watched.end(), message->hwnd) != g_watched.end())
        g_destroyed.push_back(message->hwnd);
    // For WM_INITMENUPOPUP the wParam is the handle of the pop-up about to open.
    if (code == HC_ACTION && message->message == WM_INITMENUPOPUP)
        g_popups.push_back(reinterpret_cast<HMENU>(message->wParam));
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Installs the message hook per test and clears the three global records, so no test sees
// another's windows or pop-ups.
class MenuTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        g_watched.clear();
        g_destroyed.clear();
        g_popups.clear();
        // Installed after the base setup; if it fails hook_ stays null and TearDown skips the
        // unhook.
        hook_ = ::SetWindowsHookExW(WH_CALLWNDPROC, WatchHook, nullptr, ::GetCurrentThreadId());
    }
    void TearDown() override
    {
        // Unhooking before the base teardown means windows it destroys are no longer recorded.
        if (hook_)
            ::UnhookWindowsHookEx(hook_);
        ControlsTest::TearDown();
    }
    // The owner window "win" with the body, plus the menu templates.
    void AttachOwner(const std::string& body = "")
    {
        // One skin holds the owner window, layered, and the menu templates that OpenMenu creates
        // windows from.
        LoadSkin(kControlsTheme, "<duwindow name=\"win\" width=\"300\" height=\"200\" x=\"0\" y=\"0\" layered=\"true\">" +
                                     body + "</duwindow>" + kMenuTemplates);
        // "ico" (8 x 8) and "arrow" (12 x 6) are the images item a and item c name; their pixels
        // come from PositionPixel, which the painting test compares against.
        AddPositionImage(manager_->GetResManager(), L"ico", 8, 8);
        AddPositionImage(manager_->GetResManager(), L"arrow", 12, 6);
        ::SetCursorPos(1200, 1000);
        hwnd_ = Attach(L"win");
        host_ = duGetWindowHost(hwnd_);
        // Messages from attaching are pumped before g_events is cleared, so tests see only their
        // own events.
        PumpMessages();
        g_events.clear();
    }
    // Adds each created window to windows_; child menus opened later are added by the tests
    // themselves.
    HWND OpenMenu(const wchar_t* window = L"menu_window", const wchar_t* menu = L"m")
    {
        // The window name is filled in on the next line, at most 255 characters.
        duMenuCreateInfo info = {hwnd_, manager_, {}, menu, nullptr, nullptr};
        wcsncpy(info.window, window, 255);
        HWND created = duCreateMenuWindow(info, 400, 300);
        if (created)
            windows_.push_back(created);
        return created;
    }
    HHOOK hook_ = nullptr;
};

// A DUM_MENUITEMINIT handler that deletes item a must not stop the later items from being
// initialised.
TEST_F(MenuTest, EveryItemIsInitialisedWhenAHandlerDeletesAnItem)
{
    AttachOwner();
    // Deletes item a during its own init notification; reset at the end so later tests run without
    // a handler.
    g_onNotify = [](duPlugin* plugin, UINT code) -> LRESULT {
        if (code == DUM_MENUITEMINIT && std::wcscmp(plugin->GetName(), L"a") == 0)
            DeletePlugin(plugin);
        return 0;
    };
    // Inside routing (a handler of the owner's own message) and from program code.
    for (bool routing : {true, false}) {
        g_events.clear();
        HWND menuWnd = nullptr;
        if (routing) {
            // The scope is alive while the menu opens, which stands for opening from inside
            // routing.
            duRoutingScope scope;
            menuWnd = OpenMenu();
        } else {
            menuWnd = OpenMenu();
        }
        ASSERT_NE(nullptr, menuWnd) << routing;
        // Item a is still reported though deleted in its handler, and the hidden item is notified
        // like the others.
        EXPECT_EQ((Strings{L"N51 m 0,0", L"N48 a 0,0", L"N48 hidden 0,0", L"N48 c 0,0"}), EventsWith(L"N")) << routing;
        EXPECT_EQ(nullptr, Find(menuWnd, L"a"));
        ::DestroyWindow(menuWnd);
    }
    g_onNotify = nullptr;
}

TEST_F(MenuTest, MenuWindowAttachesStacksItemsAndNotifiesItsOwnerInOrder)
{
    AttachOwner();
    HWND menuWnd = OpenMenu();
    ASSERT_NE(nullptr, menuWnd);
    // The menu is notified first, then each item in template order.
    EXPECT_EQ((Strings{L"N51 m 0,0", L"N48 a 0,0", L"N48 hidden 0,0", L"N48 c 0,0"}), EventsWith(L"N"));

    auto* menu = static_cast<duMenu*>(Find(menuWnd, L"m"));
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(menuWnd, menu->GetMenuHwnd());
    EXPECT_EQ(hwnd_, menu->GetOwnerHwnd());
    EXPECT_EQ(nullptr, menu->GetParentMenu());
    // Heights 20, 1 and 20 stack at 0, 20 and 21; the hidden item takes no room.
    const struct {
        const wchar_t* name;
        LONG top;
        LONG bottom;
    } stacked[] = {{L"a", 0, 20}, {L"sep", 20, 21}, {L"c", 21, 41}};
    for (const auto& row : stacked) {
        RECT rect = {};
        Find(menuWnd, row.name)->GetRect(&rect);
        EXPECT_EQ(row.top, rect.top) << row.name;
        EXPECT_EQ(row.bottom, rect.bottom) << row.name;
    }
    // y 30 lies in c's 21-41; y 20 lies on the separator's single row, which is no item.
    EXPECT_EQ(Find(menuWnd, L"c"), menu->HitTestItem(POINT{50, 30}));
    EXPECT_EQ(nullptr, menu->HitTestItem(POINT{50, 20}));  // the separator is no item

    // Never activated: neither by the system's mouse activation nor by a click.
    EXPECT_EQ(MA_NOACTIVATE, ::SendMessageW(menuWnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(menuWnd),
                                            MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
    EXPECT_NE(menuWnd, ::GetActiveWindow());
}

// An unknown template yields no window; an unknown menu name yields a window whose menu is never
// bound.
TEST_F(MenuTest, MissingTemplateOrMenuLeavesNoMenuAndSendsNothing)
{
    AttachOwner();
    EXPECT_EQ(nullptr, OpenMenu(L"no_such_window", L"m"));
    HWND withoutMenu = OpenMenu(L"menu_window", L"no_such_menu");
    ASSERT_NE(nullptr, withoutMenu);
    EXPECT_TRUE(EventsWith(L"N").empty());
    // m is in the template but is not the menu the info names, so it has no menu window.
    EXPECT_EQ(nullptr, static_cast<duMenu*>(Find(withoutMenu, L"m"))->GetMenuHwnd());
}

TEST_F(MenuTest, ClickInChildMenuNotifiesOwnerAndClosesTheChainDeepestFirst)
{
    AttachOwner();
    HWND rootWnd = OpenMenu();
    auto* opener = static_cast<duMenuItem*>(Find(rootWnd, L"c"));
    // The child window was not made by OpenMenu, so the test records it for cleanup itself.
    duMenu* child = opener->OpenChildMenu();
    ASSERT_NE(nullptr, child);
    HWND childWnd = child->GetMenuHwnd();
    windows_.push_back(childWnd);
    EXPECT_EQ(child, opener->GetOpenChildMenu());
    EXPECT_EQ(child, static_cast<duMenu*>(Find(rootWnd, L"m"))->GetOpenChildMenu());
    EXPECT_EQ(Find(rootWnd, L"m"), child->GetParentMenu());
    // Watching starts after opening, so only the chain's own closing is recorded.
    g_watched = {rootWnd, childWnd};
    g_events.clear();

    // The item whose child menu is open ignores its click.
    SendMouse(rootWnd, WM_MOUSEMOVE, 50, 30);
    // A full press and release on c, whose child menu is open, must send no N49 event.
    SendMouse(rootWnd, WM_LBUTTONDOWN, 50, 30, MK_LBUTTON);
    SendMouse(rootWnd, WM_LBUTTONUP, 50, 30);
    EXPECT_TRUE(EventsWith(L"N49").empty());
    EXPECT_TRUE(::IsWindow(rootWnd) && ::IsWindow(childWnd));

    SendMouse(childWnd, WM_MOUSEMOVE, 10, 10);
    SendMouse(childWnd, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    SendMouse(childWnd, WM_LBUTTONUP, 10, 10);
    // Clicking x notifies the owner once, then closes the child window before the root.
    EXPECT_EQ((Strings{L"N49 x 0,0"}), EventsWith(L"N49"));
    EXPECT_EQ((std::vector<HWND>{childWnd, rootWnd}), g_destroyed);
}

TEST_F(MenuTest, PointerHighlightsTheItemUnderItAndRestingOpensOrClosesChildMenus)
{
    AttachOwner();
    HWND menuWnd = OpenMenu();
    auto* menu = static_cast<duMenu*>(Find(menuWnd, L"m"));
    auto* first = static_cast<duMenuItem*>(Find(menuWnd, L"a"));
    auto* opener = static_cast<duMenuItem*>(Find(menuWnd, L"c"));
    // Each step sends one message at x 50 and states the hot item and whether c's child menu is
    // open afterwards.
    const struct {
        UINT message;
        int y;
        duMenuItem* hot;  // the menu's hot item afterwards
        bool childOpen;
    } steps[] = {
        {WM_MOUSEMOVE, 10, first, false},
        {WM_MOUSEMOVE, 20, nullptr, false},  // the separator
        {WM_MOUSEMOVE, 30, opener, false},
        {WM_MOUSEHOVER, 30, opener, true},
        {WM_MOUSEHOVER, 30, opener, true},  // resting again keeps the same child menu
        {WM_MOUSEMOVE, 10, first, true},
        {WM_MOUSEHOVER, 10, first, false},
    };
    // Remembers the first child window, so a second hover must keep the same one open.
    HWND childWnd = nullptr;
    for (const auto& step : steps) {
        SendMouse(menuWnd, step.message, 50, step.y);
        EXPECT_EQ(step.hot, menu->GetHotItem()) << step.y;
        duMenu* child = opener->GetOpenChildMenu();
        EXPECT_EQ(step.childOpen, child != nullptr) << step.y;
        if (child) {
            EXPECT_TRUE(childWnd == nullptr || childWnd == child->GetMenuHwnd());
            childWnd = child->GetMenuHwnd();
            windows_.push_back(childWnd);
            EXPECT_EQ(static_cast<UINT>(DU_STATE_OVER), opener->PaintState());
        }
    }
    // Hovering on a closed the child menu and destroyed its window.
    EXPECT_FALSE(::IsWindow(childWnd));
    // A disabled item does not become hot even at y 12, inside its 0-20 row.
    first->SetDisable(TRUE);
    SendMouse(menuWnd, WM_MOUSEMOVE, 50, 12);
    EXPECT_EQ(nullptr, menu->GetHotItem());
}

TEST_F(MenuTest, ReleaseWithoutPressSendsNothingAndClosesNothing)
{
    AttachOwner();
    HWND menuWnd = OpenMenu();
    SendMouse(menuWnd, WM_MOUSEMOVE, 50, 10);
    SendMouse(menuWnd, WM_LBUTTONUP, 50, 10);
    EXPECT_TRUE(EventsWith(L"N49").empty());
    EXPECT_TRUE(::IsWindow(menuWnd));
}

// Item c has a child menu, so disabling it is refused while the plain item a takes the state.
TEST_F(MenuTest, ItemWithChildMenuRefusesToBeDisabled)
{
    AttachOwner();
    HWND menuWnd = OpenMenu();
    auto* plain = static_cast<duMenuItem*>(Find(menuWnd, L"a"));
    auto* parent = static_cast<duMenuItem*>(Find(menuWnd, L"c"));
    plain->SetDisable(TRUE);
    parent->SetDisable(TRUE);
    EXPECT_TRUE(plain->IsDisable());
    EXPECT_FALSE(parent->IsDisable());
    EXPECT_EQ(static_cast<UINT>(DU_STATE_DISABLE), plain->PaintState());
}

TEST_F(MenuTest, ItemPaintsIconGreyWhenDisabledAndArrowFrameByState)
{
    AttachOwner();
    HWND menuWnd = OpenMenu();
    auto* plain = static_cast<duMenuItem*>(Find(menuWnd, L"a"));
    auto* parent = static_cast<duMenuItem*>(Find(menuWnd, L"c"));
    // With iconx 2 and icony 4, icon pixel (3, 3) lands on client (5, 7).
    const uint32_t icon = PositionPixel(3, 3);  // icon pixel (3, 3) sits at (2 + 3, 4 + 3)
    EXPECT_EQ(icon, BackPixel(menuWnd, 5, 7));
    EXPECT_EQ(kNormalPixel, BackPixel(menuWnd, 50, 10));

    // A plain window keeps its back buffer from its last full paint.
    auto repaint = [menuWnd]() { ::RedrawWindow(menuWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); };
    // The pixel is read again after a full repaint, because a plain window keeps its last painted
    // back buffer.
    plain->SetDisable(TRUE);
    repaint();
    const uint32_t grey = BackPixel(menuWnd, 5, 7);
    // Equal red, green and blue channels show the disabled icon is drawn in grey.
    EXPECT_EQ((grey >> 16) & 0xFF, grey & 0xFF);
    EXPECT_EQ((grey >> 8) & 0xFF, grey & 0xFF);
    EXPECT_NE(icon, grey);

    // Arrow: 12 x 6 strip of two 6 px frames, 4 px from the right edge, centred in the 20 px row.
    const int arrowX = 100 - 4 - 6;
    // Row c starts at 21, so a 6 px frame centred in 20 px starts at 21 + 7 = 28; x is 100 - 4 - 6
    // = 90.
    const int arrowY = 21 + (20 - 6) / 2;
    // The normal state shows the strip's first frame; the over state shows the frame starting at x
    // 6.
    EXPECT_EQ(PositionPixel(0, 0), BackPixel(menuWnd, arrowX, arrowY));
    parent->SetState(DU_STATE_OVER);
    repaint();
    EXPECT_EQ(PositionPixel(6, 0), BackPixel(menuWnd, arrowX, arrowY));
    EXPECT_EQ(kOverPixel, BackPixel(menuWnd, 50, 22));
}

// ---- Menu bar ----

int g_ticks = 0;
// The timer callback gets no context of its own, so the bar and target point are globals.
duMenuBar* g_bar = nullptr;
POINT g_switchTo = {};
// The bar's hot item at each EndMenu call, seen from inside the pop-up loop.
std::vector<int> g_hotSeen;

// Runs inside the native pop-up loop: the first tick moves the real cursor over the next item;
// once the second pop-up opened, or after a bounded number of ticks, the loop is ended.
void CALLBACK PopupTimer(HWND, UINT, UINT_PTR, DWORD)
{
    // Thread timer ticks are dispatched by the native pop-up loop, so this runs while a pop-up is
    // open.
    ++g_ticks;
    if (g_ticks == 1)
        ::SetCursorPos(g_switchTo.x, g_switchTo.y);
    // After 100 ticks of 20 ms the loop ends even if no second pop-up opened, so the test cannot
    // hang.
    if (g_popups.size() >= 2 || g_ticks > 100) {
        g_hotSeen.push_back(g_bar->GetHotItem());
        ::EndMenu();
    }
}

TEST_F(MenuTest, MenuBarItemsFollowThePointerAndSwitchPopupsWhileOneIsOpen)
{
    AttachOwner("<menubar name=\"bar\" left=\"0\" top=\"0\" width=\"300\" height=\"20\" itemstyle=\"part\" "
                "itemfixwidth=\"40\"/>");
    auto* bar = static_cast<duMenuBar*>(Find(hwnd_, L"bar"));
    HMENU menu = ::CreateMenu();
    // Three pop-ups of one command each (ids 100 to 102) become the bar's items File, Edit and
    // Help.
    HMENU popups[3] = {::CreatePopupMenu(), ::CreatePopupMenu(), ::CreatePopupMenu()};
    const wchar_t* names[3] = {L"File", L"Edit", L"Help"};
    for (int i = 0; i < 3; ++i) {
        ::AppendMenuW(popups[i], MF_STRING, 100 + i, L"Command");
        ::AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popups[i]), names[i]);
    }
    bar->SetMenu(menu);
    ASSERT_EQ(3, bar->GetItemCount());
    EXPECT_STREQ(L"Edit", bar->GetItemText(1));

    // With a style that measures no text, every item is itemfixwidth wide.
    const struct {
        int x;
        int hot;
    } moves[] = {{10, 0}, {50, 1}, {119, 2}, {200, -1}};
    for (const auto& move : moves) {
        Mouse(WM_MOUSEMOVE, move.x, 10);
        EXPECT_EQ(move.hot, bar->GetHotItem()) << move.x;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(i == move.hot ? DU_STATE_OVER : DU_STATE_NORMAL, bar->GetItemState(i)) << move.x << " " << i;
    }

    // The pointer rests on File so the press below opens File's pop-up.
    Mouse(WM_MOUSEMOVE, 10, 10);
    g_ticks = 0;
    g_bar = bar;
    g_hotSeen.clear();
    // Client (60, 10) lies on Edit; it is turned into screen coordinates because SetCursorPos
    // takes those.
    g_switchTo = POINT{60, 10};
    ::ClientToScreen(hwnd_, &g_switchTo);
    // Started before the press, because the press does not return until the pop-up loop ends.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, PopupTimer);
    Mouse(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    ::KillTimer(nullptr, timer);

    // File's pop-up opened first, then moving onto Edit switched to Edit's, and Edit was hot when
    // the loop ended.
    EXPECT_EQ((std::vector<HMENU>{popups[0], popups[1]}), g_popups);
    EXPECT_EQ((std::vector<int>{1}), g_hotSeen);
    EXPECT_FALSE(bar->IsTracking());
    EXPECT_EQ(-1, bar->GetHotItem());

    // Replacing the menu destroys the previous one; a handle that is no menu changes no items.
    bar->SetMenu(::CreateMenu());
    EXPECT_FALSE(::IsMenu(menu));
    EXPECT_EQ(0, bar->GetItemCount());
    // 0x1234 is no menu handle, so the bar keeps its zero items.
    bar->SetMenu(reinterpret_cast<HMENU>(0x1234));
    EXPECT_EQ(0, bar->GetItemCount());
}

}  // namespace
