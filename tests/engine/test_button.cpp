// The button family and the label on real windows: slot order, the click sequence, press, leave
// and return, double click, grey disabled look and icons, fades tick by tick, auto size, check
// boxes, radio groups, tab buttons with pages and the host's veto, tooltips of buttons and statics.
#include "widgets/du_button.h"
#include "widgets/du_check_box.h"
#include "window/du_control_factory.h"
#include "widgets/du_grid_layout.h"
#include "widgets/du_layout.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "widgets/du_radio.h"
#include "window/du_services.h"
#include "widgets/du_static.h"
#include "resources/du_style_group.h"
#include "widgets/du_tab_button.h"
#include "engine_test_support.h"
#include "skin_window_fixture.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// duImageRect turns a skin's icon position and size into a rectangle inside the control. A
// coordinate of -1 is placed by the given alignment, and any other coordinate is used as it
// stands, with the width and height added. For example, -1 with Center in the 100 x 40 control
// gives left (100 - 16) / 2 = 42 and top (40 - 16) / 2 = 12. With Far it gives left 100 - 16 = 84.
TEST(ImageRectTest, IconsArePlacedInsideTheButton)
{
    const RECT control = {0, 0, 100, 40};
    const LONG L = DU_COORD_LIMIT;
    const struct {
        int x, y, width, height;
        duImageAlign minusOne;
        RECT expected;
    } cases[] = {
        {-1, -1, 16, 16, duImageAlign::Center, {42, 12, 58, 28}},
        {-1, 5, 16, 16, duImageAlign::Far, {84, 5, 100, 21}},
        {3, 4, 16, 16, duImageAlign::Far, {3, 4, 19, 20}},
        // Skin values at the 32-bit limits saturate instead of wrapping round.
        {INT_MAX, 0, INT_MAX, 10, duImageAlign::Center, {L, 0, L, 10}},
        {-1, 0, INT_MIN, 10, duImageAlign::Far, {L, 0, 100, 10}},
    };
    // Each case must come out as the exact rectangle. The message prints the inputs and the
    // result, so a failing row is easy to find.
    for (const auto& c : cases) {
        RECT r = duImageRect(c.x, c.y, c.width, c.height, control, c.minusOne);
        EXPECT_TRUE(EqualRect(&c.expected, &r)) << c.x << "," << c.y << " " << c.width << "x" << c.height << " -> "
                                                << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

// Calls a virtual method by its index in the object's table of function pointers rather than by
// name. The slot test uses it to pin the position of each operation, so a reordering of the
// declarations shows up as a failure.
template <typename R, typename... Args>
R CallSlot(void* object, int slot, Args... args)
{
    using Method = R(STDMETHODCALLTYPE*)(void*, Args...);
    // The first pointer-sized field of the object is taken as its function table, and the slot
    // indexes into that table. The object is then passed as the first argument, as
    // STDMETHODCALLTYPE methods expect.
    Method method = (*reinterpret_cast<Method**>(object))[slot];
    return method(object, args...);
}

// One fill colour per state (focus looks normal); "label" measures and draws text from the left
// edge, "inset" from 40 pixels in.
const char kTheme[] =
    "<dsstyle>"
    "<style name=\"btn\">"
    "<rect state=\"normal\" fillcolor=\"RGB(200,0,0)\" fill=\"true\"/>"
    "<rect state=\"focus\" fillcolor=\"RGB(200,0,0)\" fill=\"true\"/>"
    "<rect state=\"over\" fillcolor=\"RGB(0,200,0)\" fill=\"true\"/>"
    "<rect state=\"press\" fillcolor=\"RGB(0,0,200)\" fill=\"true\"/>"
    "<rect state=\"disable\" fillcolor=\"RGB(200,100,0)\" fill=\"true\"/>"
    "<rect state=\"checked\" fillcolor=\"RGB(200,200,0)\" fill=\"true\"/>"
    "<rect state=\"checkedover\" fillcolor=\"RGB(0,200,200)\" fill=\"true\"/>"
    "<rect state=\"checkedpress\" fillcolor=\"RGB(200,0,200)\" fill=\"true\"/>"
    "</style>"
    "<style name=\"label\"><text state=\"all\" textcolor=\"RGB(0,0,0)\"/></style>"
    "<style name=\"inset\"><text left=\"40\" state=\"all\" textcolor=\"RGB(0,0,0)\"/></style>"
    "</dsstyle>";

// Fill colours of the theme as read back from the window's pixels: opaque alpha in the top byte,
// then red, green and blue. kNormal is RGB(200,0,0), kOver is RGB(0,200,0) and kPress is
// RGB(0,0,200).
const uint32_t kNormal = 0xFFC80000;
const uint32_t kOver = 0xFF00C800;
const uint32_t kPress = 0xFF0000C8;

// Fixture that loads the theme, attaches a skinned window and drives it with synthetic mouse
// messages. Tests check the recorded notifications and the painted pixels.
class ButtonTest : public SkinWindowTest {
protected:
    // A layered 300 x 200 window at (0, 0) holding the controls; the image "pic" (4 x 4, pixels
    // telling their position) is there for icons.
    HWND AttachBody(const std::string& body)
    {
        // The controls of each test are wrapped in the same window element, so every test shares
        // its size and position.
        LoadSkin(kTheme, "<duwindow name=\"win\" width=\"300\" height=\"200\" x=\"0\" y=\"0\" layered=\"true\">" +
                             body + "</duwindow>");
        AddPositionImage(manager_->GetResManager(), L"pic", 4, 4);
        ::SetCursorPos(1200, 1000);  // away from the window until a test moves it
        hwnd_ = Attach(L"win");
        host_ = duGetWindowHost(hwnd_);
        // The first paint and any setup messages are processed here. Clearing the events after
        // that means each test sees only the notifications its own input causes.
        PumpMessages();
        g_events.clear();
        return hwnd_;
    }
    void Mouse(UINT message, int x, int y, WPARAM keys = 0) { SendMouse(hwnd_, message, x, y, keys); }
    // Moves the mouse before pressing, as a real mouse would, so the control is already in its
    // over state when the press arrives.
    void Click(int x, int y)
    {
        Mouse(WM_MOUSEMOVE, x, y);
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y);
    }
    // Keeps the recorded events whose text starts with "N", the notification code and a space.
    // This matches only that code, not codes that merely begin with the same digits.
    std::vector<std::wstring> Notifications(UINT code)
    {
        return EventsWith(L"N" + std::to_wstring(code) + L" ");
    }
    // Counts the tools registered with the host's tooltip window. The tests expect 1 while a tip
    // is live and 0 once the mouse has left.
    LRESULT ToolCount() { return ::SendMessageW(host_->GetTooltipWindow(), TTM_GETTOOLCOUNT, 0, 0); }
    duStyleGroup* Style(const wchar_t* name)
    {
        return static_cast<duStyleGroup*>(manager_->GetResManager()->GetResObj(name, DU_RES_STYLEGROUP));
    }

    HWND hwnd_ = nullptr;
    duWindowHost* host_ = nullptr;
};

using Strings = std::vector<std::wstring>;

// ---- Slots ----

TEST_F(ButtonTest, AddedOperationsKeepTheirSlots)
{
    // Controls are made from their tag names through the factory, as a skin would make them, and
    // are held by an owning pointer until the test ends.
    auto make = [](const wchar_t* tag) { return duObjectPtr<duPlugin>(duCreateControl(tag)); };
    auto button = make(L"button");
    auto* b = static_cast<duButton*>(button.get());
    b->SetIcon(L"icon");
    b->SetTooltip(L"tip");
    b->SetFadeOutSpeed(77);
    b->SetStatusIcon(L"badge");
    b->SetGrayDisable(TRUE);
    EXPECT_STREQ(L"duButton", b->GetClass());
    // Each getter result must match what the method at that slot returns. For duButton these are
    // slot 112 (icon), 118 (fade-out speed, set to 77), 120 (tooltip), 130 (status icon) and 132
    // (grey-disable flag).
    EXPECT_EQ(b->GetIcon(), CallSlot<LPCWSTR>(b, 112));
    EXPECT_EQ(77, CallSlot<int>(b, 118));
    EXPECT_EQ(b->GetTooltip(), CallSlot<LPCWSTR>(b, 120));
    EXPECT_EQ(b->GetStatusIcon(), CallSlot<LPCWSTR>(b, 130));
    EXPECT_EQ(TRUE, CallSlot<BOOL>(b, 132));

    auto check = make(L"checkbox");
    auto* c = static_cast<duCheckBox*>(check.get());
    c->SetChecked(TRUE);
    c->SetTooltip(L"tip");
    c->SetFadeInSpeed(55);
    EXPECT_STREQ(L"duCheckBox", c->GetClass());
    // On the check box, slot 98 returns the checked flag. Setting it checked also puts the control
    // in the checked state.
    EXPECT_EQ(TRUE, CallSlot<BOOL>(c, 98));
    EXPECT_EQ(static_cast<UINT>(DU_STATE_CHECKED), c->GetState());
    // Slot 118 returns 55, the fade-in speed just set, for the check box and for the tab button
    // alike.
    EXPECT_EQ(55, CallSlot<int>(c, 118));
    EXPECT_EQ(c->GetTooltip(), CallSlot<LPCWSTR>(c, 122));

    auto radio = make(L"radio");
    auto* r = static_cast<duRadio*>(radio.get());
    r->SetIcon(L"icon");
    r->SetTooltip(L"tip");
    EXPECT_STREQ(L"duRadio", r->GetClass());
    EXPECT_EQ(r->GetIcon(), CallSlot<LPCWSTR>(r, 109));
    EXPECT_EQ(r->GetTooltip(), CallSlot<LPCWSTR>(r, 111));

    auto tab = make(L"TabButton");
    auto* t = static_cast<duTabButton*>(tab.get());
    t->SetFadeInSpeed(55);
    t->SetTabPage(L"page");
    EXPECT_STREQ(L"duTabButton", t->GetClass());
    EXPECT_EQ(55, CallSlot<int>(t, 118));
    EXPECT_EQ(t->GetTabPage(), CallSlot<LPCWSTR>(t, 124));

    auto label = make(L"static");
    static_cast<duStatic*>(label.get())->SetShowTooltip(TRUE);
    EXPECT_STREQ(L"duStatic", label->GetClass());
    // For the static, slot 98 returns the show-tooltip flag.
    EXPECT_EQ(TRUE, CallSlot<BOOL>(label.get(), 98));

    auto layout = make(L"layout");
    auto* l = static_cast<duLayout*>(layout.get());
    l->SetYSpace(6);
    l->SetAlwaysHot(TRUE);
    EXPECT_STREQ(L"duLayout", l->GetClass());
    // Layout slots 106 and 109 return the vertical spacing and the always-hot flag. The grid
    // layout's slot 111 returns its item height.
    EXPECT_EQ(6, CallSlot<int>(l, 106));
    EXPECT_EQ(TRUE, CallSlot<BOOL>(l, 109));

    auto grid = make(L"gridlayout");
    EXPECT_STREQ(L"duGridLayout", grid->GetClass());
    static_cast<duGridLayout*>(grid.get())->SetItemHeight(9);
    EXPECT_EQ(9, CallSlot<int>(grid.get(), 111));
}

// ---- duButton ----

const char kButtons[] =
    "<button name=\"b\" style=\"btn\" left=\"10\" top=\"10\" width=\"40\" height=\"20\"/>"
    "<button name=\"gray\" style=\"btn\" graydisable=\"true\" icon=\"pic\" iconx=\"-1\" icony=\"-1\" iconwidth=\"4\" "
    "iconheight=\"4\" status_icon=\"pic\" status_iconx=\"-1\" status_icony=\"-1\" status_iconwidth=\"4\" "
    "status_iconheight=\"4\" left=\"10\" top=\"40\" width=\"20\" height=\"20\"/>"
    "<button name=\"plain\" style=\"btn\" icon=\"pic\" iconx=\"2\" icony=\"3\" iconwidth=\"4\" iconheight=\"4\" "
    "left=\"40\" top=\"40\" width=\"20\" height=\"20\"/>"
    "<button name=\"tip\" style=\"btn\" tooltip=\"close\" left=\"70\" top=\"40\" width=\"20\" height=\"20\"/>";

// A full press and release on "b" gives a fixed order of four notifications. The click is sent
// only after the face has been repainted in its over colour.
TEST_F(ButtonTest, ClickNotifiesAfterTheOverRepaintBetweenPressAndRelease)
{
    ASSERT_NE(nullptr, AttachBody(kButtons));
    duPlugin* b = Find(hwnd_, L"b");
    // The point (12, 12) lies inside "b", which covers (10, 10) to (50, 30), so it reads the
    // button's face.
    EXPECT_EQ(kNormal, BackPixel(hwnd_, 12, 12));
    uint32_t atClick = 0;
    // The callback samples the face at the moment the click notification arrives. This is how the
    // test proves the repaint came first.
    g_onNotify = [&](duPlugin*, UINT code) -> LRESULT {
        if (code == DUM_BTNCLICK)
            atClick = BackPixel(hwnd_, 12, 12);
        return 0;
    };
    Mouse(WM_MOUSEMOVE, 20, 20);
    EXPECT_EQ(kOver, BackPixel(hwnd_, 12, 12));
    g_events.clear();
    Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    EXPECT_EQ(kPress, BackPixel(hwnd_, 12, 12));
    Mouse(WM_LBUTTONUP, 20, 20);
    // The first and last notifications carry the mouse position 20,20 and the two in the middle
    // carry 0,0.
    EXPECT_EQ((Strings{L"N5 b 20,20", L"N12 b 0,0", L"N13 b 0,0", L"N6 b 20,20"}), EventsWith(L"N"));
    EXPECT_EQ(kOver, atClick);
    // After the release the mouse is still over the button, so it rests in the over state rather
    // than normal.
    EXPECT_EQ(static_cast<UINT>(DU_STATE_OVER), b->GetState());

    // Press, leave, come back, release: the state went back to normal in between, no click.
    g_events.clear();
    Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 150, 150);
    // Leaving while pressed repaints the face in its normal colour at once.
    EXPECT_EQ(kNormal, BackPixel(hwnd_, 12, 12));
    Mouse(WM_MOUSEMOVE, 20, 20);
    Mouse(WM_LBUTTONUP, 20, 20);
    // Coming back and releasing does not make a click, but the release itself is still reported
    // once.
    EXPECT_TRUE(Notifications(DUM_BTNCLICK).empty());
    EXPECT_EQ(1u, Notifications(DUM_MOUSELUP).size());

    // A double click arrives instead of the second press: its own notification, no click.
    g_events.clear();
    // The double-click message stands in for a second press. It yields its own notification, then
    // the release notifications, and no click.
    Mouse(WM_LBUTTONDBLCLK, 20, 20, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 20, 20);
    EXPECT_EQ((Strings{L"N14 b 0,0", L"N10 b 20,20", L"N6 b 20,20"}), EventsWith(L"N"));
}

TEST_F(ButtonTest, DisabledButtonPaintsGreyWithGreyIconsAndIgnoresClicks)
{
    ASSERT_NE(nullptr, AttachBody(kButtons));
    // True for an opaque pixel whose red, green and blue bytes are equal.
    auto isGray = [](uint32_t p) {
        return (p >> 24) == 0xFF && ((p >> 16) & 0xFF) == ((p >> 8) & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF);
    };
    // The colour of pixel (0, 0) of "pic", which sits at the top-left corner of each icon placed
    // below.
    const uint32_t icon = PositionPixel(0, 0);
    const struct {
        int x, y;
        uint32_t enabled;
    } pixels[] = {
        {11, 41, kNormal},               // "gray": the face
        {18, 48, icon},                  // its icon, centred
        {26, 56, icon},                  // its status icon, in the far corner
        {42, 43, icon},                  // "plain": the icon at (2, 3)
        {41, 41, kNormal},               // its face
    };
    for (const auto& p : pixels)
        EXPECT_EQ(p.enabled, BackPixel(hwnd_, p.x, p.y)) << p.x << "," << p.y;

    for (const wchar_t* name : {L"gray", L"plain"}) {
        Find(hwnd_, name)->SetDisable(TRUE);
        // Redrawing after the flag change makes the pixels read below show the disabled look.
        Redraw(Find(hwnd_, name), TRUE);
    }
    // The grey face is the disable fill RGB(200,100,0) passed through duGrayColor and made opaque.
    const uint32_t grayFace = Opaque(duGrayColor(RGB(200, 100, 0)));
    EXPECT_EQ(grayFace, BackPixel(hwnd_, 11, 41));
    EXPECT_TRUE(isGray(BackPixel(hwnd_, 18, 48)));
    EXPECT_TRUE(isGray(BackPixel(hwnd_, 26, 56)));
    // The icon is not only grey but also different from its coloured pixel.
    EXPECT_NE(BackPixel(hwnd_, 18, 48), icon);
    // Without graydisable: the disable items in colour and the icon as it is.
    EXPECT_EQ(Opaque(RGB(200, 100, 0)), BackPixel(hwnd_, 41, 41));
    EXPECT_EQ(icon, BackPixel(hwnd_, 42, 43));

    // A click and a double click on the disabled "gray" button must produce no notification naming
    // it, and its face must stay grey.
    Click(15, 45);
    Mouse(WM_LBUTTONDBLCLK, 15, 45, MK_LBUTTON);
    for (const std::wstring& event : EventsWith(L"N"))
        EXPECT_EQ(std::wstring::npos, event.find(L" gray ")) << event;
    EXPECT_EQ(grayFace, BackPixel(hwnd_, 11, 41));
}

TEST_F(ButtonTest, TooltipShowsWhileTheMouseIsOver)
{
    ASSERT_NE(nullptr, AttachBody(kButtons));
    // (20, 20) is over "b", which has no tooltip text, so no tool is added.
    Mouse(WM_MOUSEMOVE, 20, 20);  // a button without tooltip
    EXPECT_EQ(0, ToolCount());
    // (75, 45) lies inside "tip" at (70, 40), so its tooltip is registered while the mouse stays
    // there.
    Mouse(WM_MOUSEMOVE, 75, 45);
    EXPECT_EQ(1, ToolCount());
    Mouse(WM_MOUSEMOVE, 150, 150);
    EXPECT_EQ(0, ToolCount());
}

// The fade state of any of the three fading classes.
const duFade& FadeOf(duPlugin* plugin)
{
    // The class name is compared without regard to case. Any class other than the check box and
    // the tab button is treated as a duButton.
    if (duEqualsNoCase(plugin->GetClass(), L"duCheckBox"))
        return static_cast<duCheckBox*>(plugin)->GetFadeState();
    if (duEqualsNoCase(plugin->GetClass(), L"duTabButton"))
        return static_cast<duTabButton*>(plugin)->GetFadeState();
    return static_cast<duButton*>(plugin)->GetFadeState();
}

// On each tick the new state's alpha rises by the fade-in speed up to 255 and the old state's
// alpha falls by the fade-out speed down to 0. The fade ends only when both are done. In the first
// case, 40 per tick reaches 255 on tick 7, while 255 - 30 per tick reaches 0 on tick 9.
TEST_F(ButtonTest, FadeStepsItsAlphasEveryTickUntilBothAreDone)
{
    const struct {
        const char* control;
        std::vector<std::pair<int, int>> ticks;  // (new state's alpha, old state's alpha) after each
    } cases[] = {
        {"<button name=\"f\" style=\"btn\" fade=\"true\" fadeinspeed=\"40\" fadeoutspeed=\"30\"",
         {{40, 225}, {80, 195}, {120, 165}, {160, 135}, {200, 105}, {240, 75}, {255, 45}, {255, 15}, {255, 0}}},
        // Speeds of 0 are the defaults; the old state starts from the control's alpha.
        {"<button name=\"f\" style=\"btn\" fade=\"true\" fadeinspeed=\"100\" fadeoutspeed=\"0\" alpha=\"128\"",
         {{100, 98}, {200, 68}, {255, 38}, {255, 8}, {255, 0}}},
        {"<checkbox name=\"f\" style=\"btn\" fade=\"true\" fadeinspeed=\"120\" fadeoutspeed=\"200\"",
         {{120, 55}, {240, 0}, {255, 0}}},
        {"<tabbutton name=\"f\" style=\"btn\" fade=\"true\" fadeinspeed=\"255\" fadeoutspeed=\"255\"", {{255, 0}}},
    };
    for (const auto& c : cases) {
        // The skin and the window are built afresh for every case, so fades and timers from one
        // case do not carry into the next.
        ASSERT_NE(nullptr, AttachBody(std::string(c.control) + " left=\"10\" top=\"10\" width=\"40\" height=\"20\"/>"));
        duPlugin* f = Find(hwnd_, L"f");
        const duFade& fade = FadeOf(f);
        Mouse(WM_MOUSEMOVE, 20, 20);
        // With both speeds at 255, one tick finishes the fade. If that tick has already run, only
        // the final alphas can be checked.
        if (!fade.fading) {  // a fade of one tick may be over already (see below)
            EXPECT_EQ(c.ticks.back(), std::make_pair(fade.inAlpha, fade.outAlpha)) << c.control;
            continue;
        }
        EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMAL), fade.oldState);
        EXPECT_EQ(static_cast<UINT>(DU_STATE_OVER), fade.newState);
        // The fade timer is registered with the host while the fade runs.
        EXPECT_TRUE(host_->Registries().HasTimer(fade.timerId));
        // The test sends the ticks itself: on a busy machine the window's own timer would add
        // ticks between them whenever something takes the window's messages.
        ::KillTimer(hwnd_, fade.timerId);
        MSG pending;
        // Drains WM_TIMER messages already posted to the window, so the only ticks delivered are
        // the ones sent below.
        while (::PeekMessageW(&pending, hwnd_, WM_TIMER, WM_TIMER, PM_REMOVE))
            continue;  // ticks already queued are dropped, not delivered
        // A tick may already have come while the mouse message was handled (the fade timer is short):
        // the steps go on from where the fade stands.
        size_t done = 0;
        const auto now = std::make_pair(fade.inAlpha, fade.outAlpha);
        for (size_t i = 0; i < c.ticks.size(); ++i)
            if (c.ticks[i] == now)
                done = i + 1;
        for (size_t i = done; i < c.ticks.size(); ++i) {
            EXPECT_TRUE(fade.fading) << c.control << " tick " << i + 1;
            ::SendMessageW(hwnd_, WM_TIMER, fade.timerId, 0);
            EXPECT_EQ(c.ticks[i], std::make_pair(fade.inAlpha, fade.outAlpha)) << c.control << " tick " << i + 1;
            // Checked only when the first tick is sent by the test. The old state, red, must
            // outweigh the new one, green, at the sampled pixel.
            if (i == 0 && fade.outAlpha > fade.inAlpha) {  // the old state shows through more
                EXPECT_GT((BackPixel(hwnd_, 12, 12) >> 16) & 0xFF, (BackPixel(hwnd_, 12, 12) >> 8) & 0xFF);
            }
        }
        // When the fade ends its timer is removed, and the face is left fully in the over colour.
        EXPECT_FALSE(fade.fading) << c.control;
        EXPECT_FALSE(host_->Registries().HasTimer(fade.timerId));
        EXPECT_EQ(kOver, BackPixel(hwnd_, 12, 12));
    }
}

TEST_F(ButtonTest, FadeRunsOnItsTimerAndEndsAtARedraw)
{
    ASSERT_NE(nullptr, AttachBody("<button name=\"f\" style=\"btn\" fade=\"true\" left=\"10\" top=\"10\" "
                                  "width=\"40\" height=\"20\"/>"));
    auto* f = static_cast<duButton*>(Find(hwnd_, L"f"));
    // Neither speed appears in the skin, so the button reports the defaults of 40 and 30.
    EXPECT_EQ(40, f->GetFadeInSpeed());  // left out of the skin: the defaults
    EXPECT_EQ(30, f->GetFadeOutSpeed());
    const duFade& fade = f->GetFadeState();
    // Fade timer ids are kept at or above 3840.
    EXPECT_GE(fade.timerId, 3840u);
    Mouse(WM_MOUSEMOVE, 20, 20);
    // Lets the real timer drive the fade, waiting up to 100 pumps of 10 ms each before giving up.
    for (int i = 0; i < 100 && fade.fading; ++i)
        PumpMessages(10);
    EXPECT_FALSE(fade.fading);
    EXPECT_EQ(kOver, BackPixel(hwnd_, 12, 12));

    // Leaving fades from the state it had; a repaint with OnRedraw ends the fade at once.
    Mouse(WM_MOUSEMOVE, 150, 150);
    EXPECT_TRUE(fade.fading);
    EXPECT_EQ(static_cast<UINT>(DU_STATE_OVER), fade.oldState);
    EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMAL), fade.newState);
    // A repaint with the redraw flag set ends the running fade, removes its timer and paints the
    // final state directly.
    Redraw(f, TRUE);
    EXPECT_FALSE(fade.fading);
    EXPECT_FALSE(host_->Registries().HasTimer(fade.timerId));
    EXPECT_EQ(kNormal, BackPixel(hwnd_, 12, 12));
    // A stray tick of the id after the fade ended stops the timer again and paints nothing.
    SetPluginTimer(f, fade.timerId, 1000);
    ::SendMessageW(hwnd_, WM_TIMER, fade.timerId, 0);
    EXPECT_FALSE(host_->Registries().HasTimer(fade.timerId));
}

// An autosize button in a horizontal layout takes the width of its text plus its fixleft and
// fixright margins, here 5 + 5 = 10. The width of 1 from the skin is ignored. A button without
// autosize keeps its width whatever the text.
TEST_F(ButtonTest, AutoSizeFollowsTheText)
{
    ASSERT_NE(nullptr,
              AttachBody("<layout name=\"row\" type=\"1\" left=\"0\" top=\"0\" width=\"300\" height=\"30\">"
                         "<button name=\"auto\" style=\"label\" autosize=\"true\" fixleft=\"5\" fixright=\"5\" "
                         "text=\"Hello\" width=\"1\" height=\"20\"/>"
                         "<testctl name=\"next\" width=\"10\" height=\"10\"/>"
                         "</layout>"
                         "<button name=\"fixed\" style=\"label\" text=\"Hello\" left=\"0\" top=\"50\" width=\"30\" "
                         "height=\"20\"/>"));
    auto width = [](duPlugin* p) {
        RECT r;
        p->GetRect(&r);
        return static_cast<int>(r.right - r.left);
    };
    // Measures the text with the "label" style in its normal state, as the button itself does when
    // sizing.
    auto textWidth = [this](const wchar_t* text) {
        SIZE size = {};
        Style(L"label")->GetTextExtent(DU_STATE_NORMAL, text, &size);
        return static_cast<int>(size.cx);
    };
    const wchar_t kLonger[] = L"Hello there, a longer text";
    // Without a positive width, or a longer text that measures wider, the comparisons below would
    // prove nothing.
    ASSERT_GT(textWidth(L"Hello"), 0);
    ASSERT_GT(textWidth(kLonger), textWidth(L"Hello"));
    duPlugin* button = Find(hwnd_, L"auto");
    duPlugin* next = Find(hwnd_, L"next");
    EXPECT_EQ(10 + textWidth(L"Hello"), width(button));
    // GetPosWidth changes together with the rectangle, so a later layout pass keeps the new width.
    EXPECT_EQ(10 + textWidth(L"Hello"), button->GetPosWidth());
    button->SetText(kLonger);
    EXPECT_STREQ(kLonger, button->GetText());
    EXPECT_EQ(10 + textWidth(kLonger), width(button));
    RECT rect;
    next->GetRect(&rect);
    // The button starts at 0 in the row, so the next child's left edge equals the button's new
    // width.
    EXPECT_EQ(10 + textWidth(kLonger), rect.left);  // the layout moved the next child along

    duPlugin* fixed = Find(hwnd_, L"fixed");
    fixed->SetText(kLonger);
    EXPECT_EQ(30, width(fixed));
}

// ---- duCheckBox ----

TEST_F(ButtonTest, CheckBoxTogglesOnPressAndReleaseOnly)
{
    // Two check boxes: "c" starts unchecked and "on" starts checked from the skin.
    ASSERT_NE(nullptr, AttachBody("<checkbox name=\"c\" style=\"btn\" left=\"10\" top=\"10\" width=\"40\" "
                                  "height=\"20\"/>"
                                  "<checkbox name=\"on\" style=\"btn\" checked=\"true\" left=\"10\" top=\"40\" "
                                  "width=\"40\" height=\"20\"/>"));
    auto* c = static_cast<duCheckBox*>(Find(hwnd_, L"c"));
    auto* on = static_cast<duCheckBox*>(Find(hwnd_, L"on"));
    EXPECT_TRUE(on->IsChecked());
    // The checked fill RGB(200,200,0) read back as an opaque pixel.
    EXPECT_EQ(0xFFC8C800u, BackPixel(hwnd_, 12, 42));  // painted checked
    Mouse(WM_MOUSEMOVE, 20, 45);
    // Hovering over a checked box gives the checked-over state, and leaving returns it to checked.
    EXPECT_EQ(static_cast<UINT>(DU_STATE_CHECKEDOVER), on->GetState());
    Mouse(WM_MOUSEMOVE, 150, 150);
    EXPECT_EQ(static_cast<UINT>(DU_STATE_CHECKED), on->GetState());

    Click(20, 20);
    EXPECT_TRUE(c->IsChecked());
    Click(20, 20);
    EXPECT_FALSE(c->IsChecked());
    // Each toggle sends one notification, and its first number follows the new check state: 1,
    // then 0.
    EXPECT_EQ((Strings{L"N15 c 1,0", L"N15 c 0,0"}), Notifications(DUM_CKCLICK));

    // Press, leave, return, release: no change, no notification.
    g_events.clear();
    Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 150, 150);
    Mouse(WM_MOUSEMOVE, 20, 20);
    Mouse(WM_LBUTTONUP, 20, 20);
    EXPECT_FALSE(c->IsChecked());
    EXPECT_TRUE(Notifications(DUM_CKCLICK).empty());

    // Setting the check from code sends no notification. The state also keeps the focus bit left
    // by the earlier clicks.
    c->SetChecked(TRUE);
    EXPECT_TRUE(c->IsChecked());
    EXPECT_EQ(static_cast<UINT>(DU_STATE_CHECKEDFOCUS), c->GetState());  // it has the focus
    EXPECT_TRUE(Notifications(DUM_CKCLICK).empty());
}

// ---- duRadio ----

TEST_F(ButtonTest, RadioChecksWithinItsGroupOnly)
{
    // "r1" and "r2" share group 1 and "r3" is alone in group 2. A non-radio sibling sits between
    // them in the same parent.
    ASSERT_NE(nullptr, AttachBody("<testctl name=\"box\" left=\"0\" top=\"0\" width=\"300\" height=\"100\">"
                                  "<radio name=\"r1\" style=\"btn\" groupid=\"1\" checked=\"true\" left=\"10\" "
                                  "top=\"10\" width=\"20\" height=\"20\"/>"
                                  "<radio name=\"r2\" style=\"btn\" groupid=\"1\" left=\"40\" top=\"10\" width=\"20\" "
                                  "height=\"20\"/>"
                                  "<testctl name=\"other\" left=\"70\" top=\"10\" width=\"20\" height=\"20\"/>"
                                  "<radio name=\"r3\" style=\"btn\" groupid=\"2\" checked=\"true\" left=\"100\" "
                                  "top=\"10\" width=\"20\" height=\"20\"/>"
                                  "</testctl>"));
    auto* r1 = static_cast<duRadio*>(Find(hwnd_, L"r1"));
    auto* r2 = static_cast<duRadio*>(Find(hwnd_, L"r2"));
    auto* r3 = static_cast<duRadio*>(Find(hwnd_, L"r3"));
    auto checked = [&] { return std::vector<bool>{!!r1->IsChecked(), !!r2->IsChecked(), !!r3->IsChecked()}; };
    EXPECT_EQ((std::vector<bool>{true, false, true}), checked());
    // "r1" starts checked, so its face shows the checked colour.
    EXPECT_EQ(0xFFC8C800u, BackPixel(hwnd_, 12, 12));

    // Clicking "r2" unchecks "r1" in the same group and leaves "r3" in group 2 as it was.
    Click(45, 15);
    EXPECT_EQ((std::vector<bool>{false, true, true}), checked());
    EXPECT_EQ((Strings{L"N27 r2 1,0"}), Notifications(DUM_RADIOCLICK));
    EXPECT_EQ(kNormal, BackPixel(hwnd_, 12, 12));  // the unchecked one was repainted

    // A click on the checked radio changes nothing.
    g_events.clear();
    Click(45, 15);
    EXPECT_EQ((std::vector<bool>{false, true, true}), checked());
    EXPECT_TRUE(Notifications(DUM_RADIOCLICK).empty());

    // Checking from code also clears the other radio of the group. Unchecking "r3" leaves group 2
    // with nothing checked.
    r1->SetCheck(TRUE);
    EXPECT_EQ((std::vector<bool>{true, false, true}), checked());
    r3->SetCheck(FALSE);
    EXPECT_EQ((std::vector<bool>{true, false, false}), checked());
}

// ---- duTabButton ----

const char kTabs[] =
    "<testctl name=\"row\" left=\"0\" top=\"0\" width=\"300\" height=\"30\">"
    "<tabbutton name=\"t1\" style=\"btn\" selected=\"true\" tabpage=\"p1\" left=\"0\" top=\"0\" width=\"50\" "
    "height=\"20\"/>"
    "<tabbutton name=\"t2\" style=\"btn\" tabpage=\"p2\" left=\"60\" top=\"0\" width=\"50\" height=\"20\"/>"
    "<tabbutton name=\"t3\" style=\"btn\" tabpage=\"missing\" left=\"120\" top=\"0\" width=\"50\" height=\"20\"/>"
    "</testctl>"
    "<testctl name=\"p1\" left=\"0\" top=\"40\" width=\"100\" height=\"50\"/>"
    "<testctl name=\"p2\" left=\"0\" top=\"40\" width=\"100\" height=\"50\"/>";

// Selecting a tab sends DUM_TBBSELECTED to the new tab and then to the one it replaces. The host
// can refuse by returning nonzero. On acceptance the old page is hidden before the new one is
// shown. "p1" and "p2" overlap, so only one is visible at a time.
TEST_F(ButtonTest, TabSelectionShowsItsPageUnlessTheHostRefuses)
{
    ASSERT_NE(nullptr, AttachBody(kTabs));
    auto* t1 = static_cast<duTabButton*>(Find(hwnd_, L"t1"));
    auto* t2 = static_cast<duTabButton*>(Find(hwnd_, L"t2"));
    auto* t3 = static_cast<duTabButton*>(Find(hwnd_, L"t3"));
    duPlugin* p1 = Find(hwnd_, L"p1");
    duPlugin* p2 = Find(hwnd_, L"p2");
    auto pages = [&] { return std::make_pair(!!p1->IsVisible(), !!p2->IsVisible()); };
    EXPECT_EQ(std::make_pair(true, false), pages());
    // The tab that starts selected is shown in the checked state.
    EXPECT_EQ(static_cast<UINT>(DU_STATE_CHECKED), t1->GetState());

    // The host returns 1 only for "t2"'s selection notification, which refuses the change.
    g_onNotify = [&](duPlugin* plugin, UINT code) -> LRESULT { return code == DUM_TBBSELECTED && plugin == t2; };
    Click(80, 10);
    EXPECT_EQ((Strings{L"N30 t2 1,0"}), Notifications(DUM_TBBSELECTED));
    EXPECT_FALSE(t2->IsSelected());
    EXPECT_EQ(std::make_pair(true, false), pages());
    // After the refusal "t2" looks hovered, not selected. The focus bit is masked off because the
    // click may have given it focus.
    EXPECT_EQ(static_cast<UINT>(DU_STATE_OVER), t2->GetState() & ~DU_STATE_FOCUS);

    g_onNotify = nullptr;
    g_events.clear();
    Click(80, 10);
    // "t2" is notified with 1 as it becomes selected, then "t1" with 0 as it loses the selection.
    EXPECT_EQ((Strings{L"N30 t2 1,0", L"N30 t1 0,0"}), Notifications(DUM_TBBSELECTED));
    EXPECT_EQ((Strings{L"N2 p1 0,0", L"N2 p2 1,0"}), Notifications(DUM_SHOWCONTROL));
    EXPECT_EQ(std::make_pair(false, true), pages());
    EXPECT_FALSE(t1->IsSelected());
    EXPECT_TRUE(t2->IsSelected());
    EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMAL), t1->GetState());
    EXPECT_EQ(static_cast<UINT>(DU_STATE_CHECKEDOVER), t2->GetState());
    // The whole window was invalidated: every tab repaints in its new state.
    PumpMessages(50);
    EXPECT_EQ(kNormal, BackPixel(hwnd_, 2, 2));
    // "t2" is painted in the checked-over fill RGB(0,200,200) because the mouse is still on it.
    EXPECT_EQ(0xFF00C8C8u, BackPixel(hwnd_, 62, 2));

    // The selected tab ignores clicks.
    g_events.clear();
    Click(80, 10);
    EXPECT_TRUE(Notifications(DUM_TBBSELECTED).empty());
    EXPECT_TRUE(t2->IsSelected());

    // A tab without page is selected all the same.
    Click(140, 10);
    EXPECT_TRUE(t3->IsSelected());
    EXPECT_FALSE(t2->IsSelected());
    EXPECT_EQ(std::make_pair(false, false), pages());

    // Select: no notification, no repaint.
    g_events.clear();
    // Selecting from code sends no DUM_TBBSELECTED, but the page is still shown.
    t1->Select();
    EXPECT_TRUE(t1->IsSelected());
    EXPECT_FALSE(t3->IsSelected());
    EXPECT_EQ(std::make_pair(true, false), pages());
    EXPECT_TRUE(Notifications(DUM_TBBSELECTED).empty());
    t1->Select();  // already selected: its page is not shown again
    // Over both calls a single DUM_SHOWCONTROL is recorded, for "p1" on the first call.
    EXPECT_EQ(1u, Notifications(DUM_SHOWCONTROL).size());
}

// If the host deletes a tab, or destroys the window, inside a DUM_TBBSELECTED notification, the
// selection stops there. The deletion is also reported as an error.
TEST_F(ButtonTest, HostDeletingTheSelectedTabStopsTheSelection)
{
    ASSERT_NE(nullptr, AttachBody(kTabs));
    auto* t1 = static_cast<duTabButton*>(Find(hwnd_, L"t1"));
    auto* t2 = static_cast<duTabButton*>(Find(hwnd_, L"t2"));
    // Clicking "t2" notifies "t1" as the tab losing the selection, and the host deletes it at that
    // point.
    g_onNotify = [&](duPlugin* plugin, UINT code) -> LRESULT {
        if (code == DUM_TBBSELECTED && plugin == t1)
            DeletePlugin(t1);
        return 0;
    };
    TraceCapture trace;
    Click(80, 10);
    EXPECT_EQ(1, trace.Count(L"error: delete tabbutton in DUM_TBBSELECTED notify\n"));
    EXPECT_FALSE(IsValidPlugin(t1));
    // After the deletion, "t2" is not left selected and its page is not shown.
    EXPECT_FALSE(t2->IsSelected());
    EXPECT_FALSE(Find(hwnd_, L"p2")->IsVisible());

    // A host that destroys the window while a tab is being selected stops it too.
    g_onNotify = [&](duPlugin*, UINT code) -> LRESULT {
        if (code == DUM_TBBSELECTED)
            ::DestroyWindow(hwnd_);
        return 0;
    };
    // The window goes away during the notification for "t3". Its controls, "t2" among them, are no
    // longer valid plugins afterwards.
    Click(140, 10);
    EXPECT_FALSE(::IsWindow(hwnd_));
    EXPECT_FALSE(IsValidPlugin(t2));
}

// ---- duStatic ----

TEST_F(ButtonTest, StaticShowsItsTextAsTooltipWhenItDoesNotFit)
{
    const struct {
        const char* attributes;
        bool tooltip;
    } cases[] = {
        {"style=\"label\" text=\"ab\"", false},
        {"style=\"label\" text=\"a text far too long for a label of one hundred pixels\"", true},
        {"style=\"label\" text=\"ab\" showtooltip=\"true\"", true},
        {"style=\"label\" text=\"\" showtooltip=\"true\"", false},
        {"style=\"label\" text=\"\"", false},
        // The text is measured from the item's own corner: 40 pixels in, "ab" still fits.
        {"style=\"inset\" text=\"ab\"", false},
        {"style=\"inset\" text=\"abcdefghijklmnopqrstuvwxyz\"", true},
        {"style=\"btn\" text=\"a text far too long for a label of one hundred pixels\"", false},  // no text item
        {"text=\"a text far too long for a label of one hundred pixels\"", false},                 // no style
    };
    // Each case builds a fresh window, hovers the static and then moves away. A tip is counted
    // only while the mouse is over it.
    for (const auto& c : cases) {
        ASSERT_NE(nullptr, AttachBody(std::string("<static name=\"s\" left=\"10\" top=\"10\" width=\"100\" "
                                                  "height=\"20\" ") +
                                      c.attributes + "/>"));
        Mouse(WM_MOUSEMOVE, 20, 20);
        EXPECT_EQ(c.tooltip ? 1 : 0, ToolCount()) << c.attributes;
        Mouse(WM_MOUSEMOVE, 150, 150);
        EXPECT_EQ(0, ToolCount()) << c.attributes;
    }
}

}  // namespace
