// Input routing and control services on a real window: hot control changes, clicks and focus,
// disabled controls, capture, keys and wheel, timers, message hooks, show/hide, delete and clone,
// tooltips, and notification handlers that delete controls or destroy the window.
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "window/du_routing.h"
#include "window/du_services.h"
#include "window/du_window.h"
#include "pump_until.h"
#include "skin_window_fixture.h"

#include <commctrl.h>
#include <gtest/gtest.h>

namespace {

// p holds a and b; the window's own background is right of p and below it.
const char kTemplate[] =
    "<duwindow name=\"win\" width=\"200\" height=\"100\" x=\"0\" y=\"0\">"
    "<testctl name=\"p\" left=\"0\" top=\"0\" width=\"160\" height=\"60\">"
    "  <testctl name=\"a\" left=\"10\" top=\"10\" width=\"50\" height=\"30\"/>"
    "  <testctl name=\"b\" left=\"100\" top=\"10\" width=\"50\" height=\"30\"/>"
    "</testctl>"
    "</duwindow>";

// Each test starts from the same window: SetUp loads the template, attaches window "win", looks up
// its four controls and pumps the queue, so the events logged while the window is created are
// handled before g_events is emptied.
class RoutingTest : public SkinWindowTest {
protected:
    void SetUp() override
    {
        SkinWindowTest::SetUp();
        LoadSkin("", kTemplate);
        hwnd_ = Attach(L"win");
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test body
        // runs with a null window.
        ASSERT_NE(nullptr, hwnd_);
        host_ = duGetWindowHost(hwnd_);
        a_ = Find(hwnd_, L"a");
        b_ = Find(hwnd_, L"b");
        p_ = Find(hwnd_, L"p");
        root_ = Find(hwnd_, L"win");
        PumpMessages();
        // Cleared last, after the pump, so every expected sequence below starts with the test's
        // own input.
        g_events.clear();
    }
    void Mouse(UINT message, int x, int y, WPARAM keys = 0) { SendMouse(hwnd_, message, x, y, keys); }
    void Click(int x, int y)
    {
        // Only the down message carries MK_LBUTTON, because the button is already up when
        // WM_LBUTTONUP arrives.
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y);
    }

    HWND hwnd_ = nullptr;
    // The pointers below belong to the engine; once a control is deleted or the window destroyed,
    // the tests here only pass them to IsValidPlugin or compare them.
    duWindowHost* host_ = nullptr;
    duPlugin* a_ = nullptr;
    duPlugin* b_ = nullptr;
    duPlugin* p_ = nullptr;
    duPlugin* root_ = nullptr;
};

TEST_F(RoutingTest, MovingBetweenControlsLeavesTheOldOneBeforeEnteringTheNew)
{
    // p sits at the window's origin and a spans x 10..60, y 10..40 inside it, so (20,20) and
    // (25,21) hit a, while (120,20) hits b, which spans x 100..150.
    Mouse(WM_MOUSEMOVE, 20, 20);
    Mouse(WM_MOUSEMOVE, 25, 21);
    Mouse(WM_MOUSEMOVE, 120, 20);
    // Only the first move into a control brings its in and N3 entries; the second move inside a
    // logs just a move. All of a's leave entries come before any entry for b, and a's leave
    // carries the new point.
    const std::vector<std::wstring> order = {L"in a 20,20",   L"N3 a 20,20",    L"move a 20,20",
                                             L"move a 25,21", L"leave a 120,20", L"N4 a 0,0",
                                             L"in b 120,20",  L"N3 b 120,20",   L"move b 120,20"};
    EXPECT_EQ(order, g_events);
    EXPECT_EQ(b_, host_->Input().Hot());

    // Leaving the window: the hot control leaves at the last known point; the root becomes hot.
    g_events.clear();
    ::SendMessageW(hwnd_, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"leave b 120,20", L"N4 b 0,0"}), g_events);
    EXPECT_EQ(root_, host_->Input().Hot());
}

TEST_F(RoutingTest, ClicksNotifyAndMoveTheFocusButNotToTheBackground)
{
    Mouse(WM_MOUSEMOVE, 20, 20);
    g_events.clear();
    Click(20, 20);
    // Every client mouse message reaches the hot control's OnMouseMove before its own handling.
    const std::vector<std::wstring> first = {L"move a 20,20", L"ldown a 20,20", L"N5 a 20,20",  L"N12 a 0,0",
                                             L"setfocus a",   L"redraw a",      L"move a 20,20", L"lup a 20,20",
                                             L"N6 a 20,20"};
    // The hot control's move comes first, then the press and the focus change from nothing to a.
    // The release gets its own move before it.
    EXPECT_EQ(first, g_events);
    EXPECT_EQ(a_, host_->Input().Focus());
    EXPECT_TRUE(a_->IsFocus());

    Mouse(WM_MOUSEMOVE, 120, 20);
    g_events.clear();
    // Moving the focus from a to b logs a's killfocus and redraw before b's setfocus, all after
    // b's press notification.
    Mouse(WM_LBUTTONDOWN, 120, 20, MK_LBUTTON);
    const std::vector<std::wstring> second = {L"move b 120,20", L"ldown b 120,20", L"N5 b 120,20",
                                              L"N11 a 0,0",     L"killfocus a",    L"redraw a",
                                              L"N12 b 0,0",     L"setfocus b",     L"redraw b"};
    EXPECT_EQ(second, g_events);
    EXPECT_FALSE(a_->IsFocus());

    // The window background: the root is hot, the focus stays.
    Mouse(WM_MOUSEMOVE, 180, 80);
    // (180,80) lies outside p (x 0..160, y 0..60), so the hit test finds only the root.
    EXPECT_EQ(root_, host_->Input().Hot());
    Click(180, 80);
    // Clicking the background leaves the focus on b.
    EXPECT_EQ(b_, host_->Input().Focus());

    // Keys and the wheel go to the focus control (the wheel's point is in screen coordinates and
    // moves the hot control like any mouse message).
    g_events.clear();
    ::SendMessageW(hwnd_, WM_KEYDOWN, VK_RETURN, MAKELPARAM(1, 0x1C));
    ::SendMessageW(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(25, 25));
    // The key goes to the focus b even though the root is hot. The wheel first moves hot from the
    // root to a, yet its delta of -120 is delivered to the focus b, not to the hot a.
    const std::vector<std::wstring> keys = {L"keydown b 13,1", L"N4 win 0,0",   L"in a 25,25",
                                            L"N3 a 25,25",     L"move a 25,25", L"wheel b 0,-120"};
    EXPECT_EQ(keys, g_events);

    // Right button and double click.
    Mouse(WM_MOUSEMOVE, 20, 20);
    g_events.clear();
    Mouse(WM_RBUTTONDOWN, 20, 20, MK_RBUTTON);
    Mouse(WM_RBUTTONUP, 20, 20);
    Mouse(WM_LBUTTONDBLCLK, 20, 20, MK_LBUTTON);
    // The N11 b and N12 a entries between the right-button notifications show that a right press
    // also moves the focus, here from b to a.
    EXPECT_EQ((std::vector<std::wstring>{L"N7 a 20,20", L"N11 b 0,0", L"N12 a 0,0", L"N8 a 20,20", L"N10 a 20,20"}),
              EventsWith(L"N"));
    EXPECT_EQ((std::vector<std::wstring>{L"rdown a 20,20", L"rup a 20,20", L"dbclick a 20,20"}),
              [] {
                  // Collecting by prefix, in this order, leaves out the move and redraw entries
                  // that are interleaved with the handler calls.
                  std::vector<std::wstring> handlers;
                  for (const wchar_t* prefix : {L"rdown", L"rup", L"dbclick"})
                      for (const std::wstring& e : EventsWith(prefix))
                          handlers.push_back(e);
                  return handlers;
              }());
}

TEST_F(RoutingTest, DisabledControlBecomesHotButGetsNothing)
{
    a_->SetDisable(TRUE);
    Mouse(WM_MOUSEMOVE, 20, 20);
    // A disabled control is still hit-tested, so it becomes hot.
    EXPECT_EQ(a_, host_->Input().Hot());
    Click(20, 20);
    ::SendMessageW(hwnd_, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_TRUE(EventsWith(L"N").empty());
    for (const std::wstring& event : g_events)
        EXPECT_EQ(std::wstring::npos, event.find(L" a")) << event;
    EXPECT_NE(a_, host_->Input().Focus());
    // Its timers still tick.
    const UINT id = duTakeTimerId();
    ASSERT_EQ(1, SetPluginTimer(a_, id, 10));
    ::SendMessageW(hwnd_, WM_TIMER, id, 0);
    // WM_TIMER is sent directly rather than waited for, so the tick must be the last logged event;
    // disabling blocks input but not timers.
    EXPECT_EQ(L"timer a " + std::to_wstring(id), g_events.back());
    KillPluginTimer(a_, id);
}

TEST_F(RoutingTest, CaptureRoutesTheMouseToItsControlWithoutHitTesting)
{
    Mouse(WM_MOUSEMOVE, 20, 20);
    // SetPluginCapture returns the control that held capture before (nullptr here) and also takes
    // the system capture for the window.
    EXPECT_EQ(nullptr, SetPluginCapture(a_));
    EXPECT_EQ(hwnd_, ::GetCapture());
    // The capture control can be asked for through any control of the window, here b.
    EXPECT_EQ(a_, GetCapturePlugin(b_));
    g_events.clear();
    Mouse(WM_MOUSEMOVE, 120, 20);
    Mouse(WM_LBUTTONDOWN, 120, 20, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 120, 20);
    ::SendMessageW(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(5, 5));
    ::SendMessageW(hwnd_, WM_MOUSEHOVER, 0, MAKELPARAM(120, 20));
    // Every message lands on a although the point is over b. The wheel adds no entry because it
    // goes to the focus, and no control has the focus here.
    const std::vector<std::wstring> expected = {L"move a 120,20", L"ldown a 120,20",  L"N5 a 120,20",
                                                L"lup a 120,20",  L"N6 a 120,20",     L"hover a 120,20",
                                                L"N9 a 120,20"};
    EXPECT_EQ(expected, g_events);
    EXPECT_EQ(a_, host_->Input().Hot());       // no hit test while captured
    EXPECT_EQ(nullptr, host_->Input().Focus());  // and no focus change

    g_events.clear();
    ::SendMessageW(hwnd_, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"leave a 120,20", L"N4 a 0,0"}), g_events);
    // Unlike the uncaptured case, leaving the window makes a leave but keeps it hot instead of
    // passing hot to the root.
    EXPECT_EQ(a_, host_->Input().Hot());

    g_events.clear();
    // Moving capture from a to b tells a who took it. Releasing it tells b, with "-" for no new
    // owner, and the window loses the system capture as well.
    EXPECT_EQ(a_, SetPluginCapture(b_));
    EXPECT_EQ(1, ReleasePluginCapture(b_));
    EXPECT_EQ((std::vector<std::wstring>{L"capturechanged a b", L"capturechanged b -"}), g_events);
    EXPECT_EQ(nullptr, GetCapturePlugin(a_));
    EXPECT_NE(hwnd_, ::GetCapture());
}

TEST_F(RoutingTest, TimersAreOwnedPerWindowAndDieWithTheirControl)
{
    const UINT id = duTakeTimerId();
    const UINT other = duTakeTimerId();
    EXPECT_EQ(1, SetPluginTimer(a_, id, 10));
    EXPECT_EQ(0, SetPluginTimer(b_, id, 10));  // the id is taken in this window
    EXPECT_EQ(1, SetPluginTimer(b_, other, 10));
    // Wait up to 5000 ms until both controls have ticked at least once.
    EXPECT_TRUE(PumpUntil([] { return !EventsWith(L"timer a").empty() && !EventsWith(L"timer b").empty(); }, 5000));
    EXPECT_EQ(1, KillPluginTimer(a_, id));
    // A second kill finds nothing and returns 0.
    EXPECT_EQ(0, KillPluginTimer(a_, id));

    DeletePlugin(b_);
    EXPECT_FALSE(host_->Registries().HasTimer(other));  // killed with its control
    // A control made now may well get b's address: b's timer must not reach it.
    ASSERT_NE(nullptr, ClonePlugin(a_, p_, host_, 2));
    // A probe with b's interval, set after b's end: by its second tick b's timer would have come too.
    const UINT probe = duTakeTimerId();
    EXPECT_EQ(1, SetPluginTimer(a_, probe, 10));
    g_events.clear();
    const std::wstring probeTick = L"timer a " + std::to_wstring(probe);
    EXPECT_TRUE(PumpUntil([&] { return EventsWith(probeTick).size() >= 2; }, 5000));
    // Every timer entry since the clear must be the probe's; a tick from b's old id routed to the
    // clone would show up here.
    for (const std::wstring& tick : EventsWith(L"timer"))
        EXPECT_EQ(probeTick, tick);
    KillPluginTimer(a_, probe);
}

TEST_F(RoutingTest, MessageHooksSeeEveryMessageUnlessDisabled)
{
    auto* hook = static_cast<TestControl*>(a_);
    EXPECT_EQ(1, RegisterMessageHook(hook));
    // Registering the same hook twice is refused with 0.
    EXPECT_EQ(0, RegisterMessageHook(hook));
    ::SendMessageW(hwnd_, WM_USER + 7, 0, 0);
    // A private message that no control handles still reaches the hook, exactly once.
    EXPECT_EQ(1, hook->wndMessages);
    ::SendMessageW(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(180, 80));  // (the system sends more on its own)
    EXPECT_GE(hook->wndMessages, 2);
    // Disabling the hook control stops its messages without unregistering it, so the unregister
    // below still returns 1 once.
    hook->SetDisable(TRUE);
    const int seen = hook->wndMessages;
    ::SendMessageW(hwnd_, WM_USER + 7, 0, 0);
    EXPECT_EQ(seen, hook->wndMessages);
    EXPECT_EQ(1, UnregisterMessageHook(hook));
    EXPECT_EQ(0, UnregisterMessageHook(hook));
}

TEST_F(RoutingTest, HidingTheHotControlMakesItLeave)
{
    Mouse(WM_MOUSEMOVE, 20, 20);
    Click(20, 20);  // a is hot and focused
    g_events.clear();
    ShowPlugin(a_, FALSE);
    // Hiding a reports to its parent p first, then a leaves and loses both hot and focus.
    const std::vector<std::wstring> expected = {L"childshow p a,0", L"N2 a 0,0", L"leave a 9,9", L"leave a 9,9"};
    EXPECT_EQ(expected, g_events);
    EXPECT_EQ(nullptr, host_->Input().Hot());
    EXPECT_EQ(nullptr, host_->Input().Focus());
    EXPECT_FALSE(a_->IsFocus());
    g_events.clear();
    ShowPlugin(a_, FALSE);  // already hidden: nothing
    EXPECT_TRUE(g_events.empty());
    // Hidden controls are not hit.
    EXPECT_EQ(p_, duHitTest(host_, POINT{20, 20}));
    ShowPlugin(a_, TRUE);
    EXPECT_EQ(a_, duHitTest(host_, POINT{20, 20}));

    // Hiding the parent hides the capture control with it.
    SetPluginCapture(b_);
    ShowPlugin(p_, FALSE);
    // b is inside p, so hiding p ends b's capture, both in the engine and in the system.
    EXPECT_EQ(nullptr, host_->Input().Capture());
    EXPECT_NE(hwnd_, ::GetCapture());
}

TEST_F(RoutingTest, DeleteRemovesTheSubtreeButNeverTheRoot)
{
    Mouse(WM_MOUSEMOVE, 20, 20);
    // Deleting the root is refused, so it stays valid.
    DeletePlugin(root_);
    EXPECT_TRUE(IsValidPlugin(root_));
    g_events.clear();
    DeletePlugin(p_);
    // The parent p is told of each child, a and then b, before p itself goes.
    EXPECT_EQ((std::vector<std::wstring>{L"childdelete p a", L"childdelete p b"}), g_events);
    for (duPlugin* plugin : {p_, a_, b_})
        EXPECT_FALSE(IsValidPlugin(plugin));
    EXPECT_EQ(nullptr, Find(hwnd_, L"a"));
    // The hot control a went with the subtree, so nothing is hot until the next move.
    EXPECT_EQ(nullptr, host_->Input().Hot());
    EXPECT_EQ(nullptr, root_->GetFirstChild());
    // Only the root is left in the z-order.
    EXPECT_EQ(1u, host_->GetZorderList()->TopDownOrder().size());
    Mouse(WM_MOUSEMOVE, 20, 20);
    EXPECT_EQ(root_, host_->Input().Hot());
}

TEST_F(RoutingTest, CloneBuildsANamedCopyAsFirstChild)
{
    g_events.clear();
    // The copy's name is built from the source's name and the number, here a and 3.
    duPlugin* copy = ClonePlugin(a_, p_, host_, 3);
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ(L"a3", copy->GetName());
    EXPECT_EQ(copy, Find(hwnd_, L"a3"));
    EXPECT_EQ(copy, p_->GetFirstChild());
    // Inserted as p's first child, ahead of a.
    EXPECT_EQ(a_, copy->GetNextSibling());
    EXPECT_EQ(std::vector<std::wstring>{L"create a3"}, g_events);
    EXPECT_EQ(copy, duHitTest(host_, POINT{20, 20}));  // same place, inserted later: on top
    // Without a host no copy is made.
    EXPECT_EQ(nullptr, ClonePlugin(a_, p_, nullptr, 4));
}

TEST_F(RoutingTest, TooltipIsAddedAndRemoved)
{
    // The tooltip window (and the common controls) wait for the first tooltip.
    EXPECT_EQ(nullptr, host_->GetTooltipWindow());
    // Empty text creates no tooltip window.
    ShowTooltip(host_, L"");
    EXPECT_EQ(nullptr, host_->GetTooltipWindow());
    ShowTooltip(host_, L"tip text");
    ASSERT_NE(nullptr, host_->GetTooltipWindow());
    EXPECT_EQ(1, ::SendMessageW(host_->GetTooltipWindow(), TTM_GETTOOLCOUNT, 0, 0));
    HideTooltip(host_);
    // Hiding removes the tool but keeps the tooltip window.
    EXPECT_EQ(0, ::SendMessageW(host_->GetTooltipWindow(), TTM_GETTOOLCOUNT, 0, 0));
}

TEST_F(RoutingTest, DisabledInactiveWindowGetsNoEngineProcessing)
{
    // Enabled, the window asks for all keys.
    EXPECT_EQ(DLGC_WANTALLKEYS, ::SendMessageW(hwnd_, WM_GETDLGCODE, 0, 0));
    // The window must not be active, so the check below covers a window that is both disabled and
    // inactive.
    ASSERT_NE(hwnd_, ::GetActiveWindow());
    ::EnableWindow(hwnd_, FALSE);
    EXPECT_EQ(0, ::SendMessageW(hwnd_, WM_GETDLGCODE, 0, 0));
    ::EnableWindow(hwnd_, TRUE);
    // Destroying it while disabled still releases its controls.
    ::EnableWindow(hwnd_, FALSE);
    ::DestroyWindow(hwnd_);
    EXPECT_FALSE(IsValidPlugin(a_));
    // Destroying the only window leaves the manager with none.
    EXPECT_EQ(0, manager_->GetWindowCount());
}

// ---- Handlers that misbehave ----

TEST_F(RoutingTest, HandlerThatDeletesItsControlDuringRouting)
{
    // Deletes a from inside its own left-button-down notification.
    g_onNotify = [this](duPlugin* plugin, UINT code) -> LRESULT {
        if (code == DUM_MOUSELDOWN && plugin == a_)
            DeletePlugin(plugin);
        return 0;
    };
    Mouse(WM_MOUSEMOVE, 20, 20);
    Click(20, 20);
    EXPECT_FALSE(IsValidPlugin(a_));
    EXPECT_EQ(nullptr, host_->Input().Focus());  // the deleted control never got the focus
    // After the deletion a gets neither the release nor its notification.
    EXPECT_TRUE(EventsWith(L"N6 a").empty());
    EXPECT_TRUE(EventsWith(L"lup a").empty());
    EXPECT_FALSE(EventsWith(L"lup p").empty());  // the release hit the parent instead
    Mouse(WM_MOUSEMOVE, 120, 20);
    // Routing keeps working after the deletion: b becomes hot.
    EXPECT_EQ(b_, host_->Input().Hot());
}

TEST_F(RoutingTest, HandlerThatDeletesTheNextHotControlAndTheNewFocus)
{
    // Leaving a deletes b, which is about to become hot; focusing b deletes b.
    g_onNotify = [this](duPlugin* plugin, UINT code) -> LRESULT {
        // The IsValidPlugin guard makes b get deleted only once, not on every later leave of a.
        if (code == DUM_MOUSELEAVE && plugin == a_ && IsValidPlugin(b_))
            DeletePlugin(b_);
        return 0;
    };
    Mouse(WM_MOUSEMOVE, 20, 20);
    Mouse(WM_MOUSEMOVE, 120, 20);
    EXPECT_FALSE(IsValidPlugin(b_));
    // b never becomes hot, because it is gone before it could be entered.
    EXPECT_TRUE(EventsWith(L"in b").empty());
    Mouse(WM_MOUSEMOVE, 120, 20);
    // Only p is left at b's former point.
    EXPECT_EQ(p_, host_->Input().Hot());

    g_onNotify = [this](duPlugin* plugin, UINT code) -> LRESULT {
        // Deletes a while it is receiving the focus.
        if (code == DUM_SETFOCUS && plugin == a_)
            DeletePlugin(plugin);
        return 0;
    };
    Mouse(WM_MOUSEMOVE, 20, 20);
    Click(20, 20);
    EXPECT_FALSE(IsValidPlugin(a_));
    // With a gone, the focus falls to the root.
    EXPECT_EQ(root_, host_->Input().Focus());
}

TEST_F(RoutingTest, HandlerThatDestroysTheWindowStopsTheRouting)
{
    // Each pass destroys the window from a different notification.
    for (UINT code : {static_cast<UINT>(DUM_MOUSEIN), static_cast<UINT>(DUM_MOUSELDOWN),
                      static_cast<UINT>(DUM_SETFOCUS), static_cast<UINT>(DUM_MOUSELEAVE)}) {
        // SetUp runs again on each pass, building a new window and new control pointers.
        SetUp();
        g_onNotify = [this, code](duPlugin*, UINT notified) -> LRESULT {
            if (notified == code)
                ::DestroyWindow(hwnd_);
            return 0;
        };
        Mouse(WM_MOUSEMOVE, 20, 20);
        // Later input is sent only while the window still exists.
        if (::IsWindow(hwnd_))
            Click(20, 20);
        if (::IsWindow(hwnd_))
            Mouse(WM_MOUSEMOVE, 120, 20);
        EXPECT_FALSE(::IsWindow(hwnd_)) << code;
        // Whatever step destroyed the window, its controls and its root are released.
        EXPECT_FALSE(IsValidPlugin(a_)) << code;
        EXPECT_FALSE(IsValidPlugin(root_)) << code;
        g_onNotify = nullptr;
    }
}

TEST_F(RoutingTest, RealMouseInputReachesTheControl)
{
    ::SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PumpMessages(50);
    g_events.clear();
    POINT target = {30, 25};
    ::ClientToScreen(hwnd_, &target);
    // Absolute mouse coordinates span 0..65535 over the primary screen. On a 1920-pixel-wide
    // screen cx is 1919, so a screen x of 30 becomes 30*65535/1919 = 1024.
    const int cx = ::GetSystemMetrics(SM_CXSCREEN) - 1;
    const int cy = ::GetSystemMetrics(SM_CYSCREEN) - 1;
    INPUT inputs[3] = {};
    for (INPUT& input : inputs)
        input.type = INPUT_MOUSE;
    inputs[0].mi.dx = target.x * 65535 / cx;
    inputs[0].mi.dy = target.y * 65535 / cy;
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // The press and the release carry no coordinates, so they act at the position set by the first
    // input.
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // SendInput returns how many inputs it injected; fewer than 3 means the input was blocked.
    ASSERT_EQ(3u, ::SendInput(3, inputs, sizeof(INPUT)));
    // Real input arrives asynchronously, so the queue is pumped in 20 ms steps, up to 50 times,
    // until the release notification appears.
    for (int i = 0; i < 50 && EventsWith(L"N6").empty(); ++i)
        PumpMessages(20);
    EXPECT_FALSE(EventsWith(L"N3 a").empty());
    EXPECT_FALSE(EventsWith(L"N5 a").empty());
    EXPECT_FALSE(EventsWith(L"N6 a").empty());
}

}  // namespace
