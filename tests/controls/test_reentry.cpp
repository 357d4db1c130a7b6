// Handlers that destroy what is notifying them: for every control and every notification it sends,
// a handler deletes the sender, then its parent, then its whole window, with the call made inside
// routing and from program code. The executable runs on the poisoning heap, so a touch of a freed
// control reads poison (and crashes) or writes into it (and the sweep after each case fails).
#include "controls_fixture.h"
#include "widgets/du_button.h"
#include "widgets/du_check_box.h"
#include "text_entry/du_combo_box.h"
#include "text_entry/du_edit.h"
#include "resources/du_font.h"
#include "indicators/du_gif_ctrl.h"
#include "views/du_header_ctrl.h"
#include "lists/du_im_panel_node.h"
#include "lists/du_list_box.h"
#include "views/du_list_ctrl.h"
#include "menus/du_menu.h"
#include "window/du_menu_class.h"
#include "window/du_notify.h"
#include "pages/du_outlook_bar.h"
#include "pages/du_page.h"
#include "window/du_plugin_registry.h"
#include "resources/du_res_manager.h"
#include "widgets/du_radio.h"
#include "hosted/du_remote_ctrl.h"
#include "window/du_routing.h"
#include "scrolling/du_scroll.h"
#include "scrolling/du_scroll_container.h"
#include "indicators/du_slider.h"
#include "text_entry/du_spin.h"
#include "indicators/du_splitter.h"
#include "widgets/du_tab_button.h"
#include "views/du_tree_ctrl.h"
#include "views/du_tree_list_ctrl.h"
#include "window/du_window_host.h"
#include "rich_text/du_xml_static.h"
#include "poisoning_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs every row of a table of notification cases against handlers that destroy what notified
// them, and checks the poisoning heap itself. For each case, Attach builds a fresh 300×200 window
// from the row's body, the row's prepare step runs, and then the g_onNotify hook is armed. The
// trigger then runs, either while a duRoutingScope is alive or as a plain call. The hook acts on
// the first matching notification only: it deletes the sender or its parent, or destroys the
// window. Afterwards the survivors' messages are pumped, the host's timers must all belong to live
// controls, and poisoning_heap::Verify must report no write into a freed block.
enum class Victim { Sender, Parent, Window };
// Routing runs the trigger while a duRoutingScope object is alive; Program runs the same trigger
// with no scope.
enum class Caller { Routing, Program };

// Appended after the test window in every skin, so OpenMenu and the combo box's drop-down can find
// their templates whatever the row's body is. The menu holds three 20 px items, a, b and c.
const char kMenuTemplates[] =
    "<duwindow name=\"menu_window\" width=\"100\" height=\"60\">"
    "<menu name=\"m\" left=\"0\" top=\"0\" right=\"0\" bottom=\"0\" horzanchor=\"2\" vertanchor=\"2\">"
    "<menuitem name=\"a\" left=\"0\" right=\"0\" horzanchor=\"2\" height=\"20\" style=\"part\"/>"
    "<menuitem name=\"b\" left=\"0\" right=\"0\" horzanchor=\"2\" height=\"20\" style=\"part\"/>"
    "<menuitem name=\"c\" left=\"0\" right=\"0\" horzanchor=\"2\" height=\"20\" style=\"part\"/>"
    "</menu></duwindow>"
    // The combo box's pop-up: a list box with 20 px rows 1 px inside it.
    "<duwindow name=\"drop\" width=\"100\" height=\"100\">"
    "<listbox name=\"droplist\" itemstyle=\"part\" itemheight=\"20\" left=\"1\" top=\"1\" right=\"1\" "
    "bottom=\"1\" horzanchor=\"2\" vertanchor=\"2\"/></duwindow>";

// Declared ahead so that Step can take a ReentryTest& before the class is defined. PointHandler
// selects one of duPlugin's mouse handlers, so one helper can serve down, right-down, hover and
// double click.
class ReentryTest;
using PointHandler = void (STDMETHODCALLTYPE duPlugin::*)(POINT);
using Step = std::function<void(ReentryTest&)>;

// One case of the table. Each row runs once for every victim and caller pair.
struct Row {
    // Shown in the SCOPED_TRACE of every run of this row.
    const char* label;
    std::string body;      // placed inside the layout "holder" that fills the window
    const wchar_t* sender;  // the notifying control, or null: whichever control sends the code first
    // The notification the hook waits for. Any other code, and any repeat of this one, is ignored.
    UINT code;
    Step prepare;  // before the handler is armed
    Step trigger;  // makes the sender notify
};

// Exposes the fixture's window, host and input helpers to free functions and lambdas that only
// hold a ReentryTest&, and rebuilds the window for each case.
class ReentryTest : public ControlsTest {
public:
    // The static_cast is unchecked, so T must be the named control's real type.
    template <typename T>
    T* Get(const wchar_t* name)
    {
        return static_cast<T*>(Find(hwnd_, name));
    }
    // Searches another top-level window, such as a menu window found by its class name.
    template <typename T>
    T* Get(HWND hwnd, const wchar_t* name)
    {
        return static_cast<T*>(Find(hwnd, name));
    }
    // Sends a mouse message through the window at client coordinates. keys carries the MK_ flags
    // that a button-down message needs.
    void Send(UINT message, int x, int y, WPARAM keys = 0) { Mouse(message, x, y, keys); }
    void Press(int x, int y) { ControlsTest::Click(x, y); }
    HWND Window() const { return hwnd_; }
    duWindowHost* Host() const { return host_; }
    // Creates the menu "m" from the "menu_window" template, owned by the test window, at 400,300.
    // The handle is kept so that Attach and TearDown can destroy it. A null result is returned
    // without being kept.
    HWND OpenMenu()
    {
        duMenuCreateInfo info = {hwnd_, manager_, {}, L"m", nullptr, nullptr};
        wcsncpy(info.window, L"menu_window", 255);
        HWND created = duCreateMenuWindow(info, 400, 300);
        if (created)
            menus_.push_back(created);
        return created;
    }

    // Destroys the previous case's menus and window first. A Window victim may already have
    // destroyed them, hence the IsWindow checks. It then loads a skin that wraps the row's body in
    // the holder layout, registers the font f13, moves the real cursor far outside the window at
    // 0,0, and attaches the new window.
    void Attach(const std::string& body)
    {
        for (HWND menu : menus_) {
            if (::IsWindow(menu))
                ::DestroyWindow(menu);
        }
        menus_.clear();
        if (hwnd_ && ::IsWindow(hwnd_))
            ::DestroyWindow(hwnd_);
        // Lets the destruction messages of the old window finish before the skin is replaced.
        PumpMessages();
        LoadSkin(kControlsTheme, "<duwindow name=\"win\" width=\"300\" height=\"200\" x=\"0\" y=\"0\" layered=\"true\">"
                                 "<layout name=\"holder\" left=\"0\" top=\"0\" width=\"300\" height=\"200\">" +
                                     body + "</layout></duwindow>" + kMenuTemplates);
        // The rich static's runs need a font to have a size.
        auto* font = static_cast<duFont*>(manager_->GetResManager()->CreateResObj(L"f13", DU_RES_FONT));
        font->SetHeight(13);
        font->SetWeight(400);
        font->SetFontFace(L"Tahoma");
        font->CreateFont();
        manager_->GetResManager()->AddResObj(font);
        ::SetCursorPos(1200, 1000);
        // The host is looked up from the new window; Run refuses to go on without one.
        hwnd_ = ControlsTest::Attach(L"win");
        host_ = duGetWindowHost(hwnd_);
        PumpMessages();
        // Events from building and the first layout are dropped, so the case starts with an empty
        // record.
        g_events.clear();
    }

    // Runs one case; the failures name the row, the victim and the caller.
    void Run(const Row& row, Victim victim, Caller caller)
    {
        Attach(row.body);
        // A fatal failure only returns from Run; the table loop checks HasFatalFailure to stop.
        ASSERT_NE(nullptr, host_);
        if (row.prepare)
            row.prepare(*this);
        // Guards the hook so it acts only once, even if deleting the victim makes further
        // notifications of the same code.
        bool fired = false;
        // Record what the hook destroyed, for the checks after the trigger.
        HWND victimWindow = nullptr;
        duPlugin* victimControl = nullptr;
        // The lambda captures Run's locals by reference, and it is cleared before Run returns.
        g_onNotify = [&](duPlugin* plugin, UINT code) -> LRESULT {
            // IsValidPlugin skips notifications whose plugin has already been deleted.
            if (fired || code != row.code || !IsValidPlugin(plugin))
                return 0;
            // A null sender in the row accepts the first control of any name.
            if (row.sender && std::wcscmp(plugin->GetName(), row.sender) != 0)
                return 0;
            fired = true;
            duPlugin* parent = plugin->GetParent();
            // The root cannot be deleted alone: its deletion is the window's.
            if (victim == Victim::Window || (victim == Victim::Parent && !parent->GetParent())) {
                // This is the sender's own window, which for menu rows is the menu window rather
                // than the test window.
                victimWindow = plugin->GetHwnd();
                ::DestroyWindow(victimWindow);
                return 0;
            }
            // Parent is deleted only when it has a parent of its own, so the window's root is
            // never deleted alone.
            victimControl = victim == Victim::Sender ? plugin : parent;
            DeletePlugin(victimControl);
            return 0;
        };
        // The scope covers the whole trigger, including every notification sent during it.
        if (caller == Caller::Routing) {
            duRoutingScope scope;
            row.trigger(*this);
        } else {
            row.trigger(*this);
        }
        // Cleared before the pump, so later notifications and the next case's Attach reach no
        // hook.
        g_onNotify = nullptr;
        EXPECT_TRUE(fired) << "the trigger sent no such notification";
        // Each is checked only when the hook set it; a missing notification has already failed
        // above.
        if (victimControl) {
            EXPECT_FALSE(IsValidPlugin(victimControl));
        }
        if (victimWindow) {
            EXPECT_FALSE(::IsWindow(victimWindow));
        }
        // Whatever is left keeps running: timers and posted messages of the survivors.
        PumpMessages(30);
        // Skipped when the window is gone, since its host's registries are then not read.
        if (host_ && ::IsWindow(hwnd_)) {
            // Each timer entry's second member is a control that must still exist.
            for (const auto& timer : host_->Registries().Timers())
                EXPECT_TRUE(IsValidPlugin(timer.second)) << "a timer of a deleted control runs";
        }
        // Verify counts the writes into freed blocks found since its last call, so each case
        // starts from zero.
        EXPECT_EQ(0u, poisoning_heap::Verify()) << "a freed block was written";
    }
    // Menus are destroyed before the fixture's own teardown, which handles only the main window.
    void TearDown() override
    {
        for (HWND menu : menus_) {
            if (::IsWindow(menu))
                ::DestroyWindow(menu);
        }
        ControlsTest::TearDown();
    }

private:
    // Menu windows from OpenMenu. The hook may already have destroyed some of them.
    std::vector<HWND> menus_;
};

// Centre of the rect that GetRect reports, e.g. a rect of 10,10,60,40 gives 35,25.
POINT Middle(duPlugin* plugin)
{
    RECT rect = {};
    plugin->GetRect(&rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// A mouse handler sequence on a control: from program code these are plain calls.
void PressAndRelease(duPlugin* plugin)
{
    // The point is taken before any call, since the control may be deleted between calls.
    const POINT pt = Middle(plugin);
    // A move precedes the press, in the order real input would arrive.
    plugin->OnMouseMove(pt);
    plugin->OnMouseLDown(pt);
    if (IsValidPlugin(plugin))  // the press may have notified already
        plugin->OnMouseLUp(pt);
}

// Rows are 20 px in a list 100 px high, so five fit before the scroll bar is needed.
const char kListBox[] =
    "<listbox name=\"s\" left=\"0\" top=\"0\" width=\"200\" height=\"100\" itemstyle=\"part\" itemheight=\"20\" "
    "vertscrollbar=\"bar\"><scrollbar name=\"bar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" "
    "vertanchor=\"2\"/></listbox>";

// Three rows fill y 0 to 60; the point y 30 used by OnListRow lies in the second row's span of 20
// to 40.
void FillList(ReentryTest& t)
{
    auto* list = t.Get<duListBox>(L"s");
    for (int i = 0; i < 3; ++i)
        list->InsertItem(-1, L"item", nullptr);
}

// Moves to the point and then calls the chosen handler directly, bypassing the window.
Step OnListRow(PointHandler handler)
{
    return [handler](ReentryTest& t) {
        auto* list = t.Get<duListBox>(L"s");
        list->OnMouseMove(POINT{20, 30});
        (list->*handler)(POINT{20, 30});
    };
}

// Five 20 px children: g1 and g2 are group nodes at level 1, and r1 to r3 are test controls.
// Collapsing g1 hides its members r1 and r2.
const char kListBoxEx[] =
    "<listboxex name=\"s\" left=\"0\" top=\"0\" width=\"200\" height=\"100\" itemstyle=\"part\" "
    "vertscrollbar=\"xbar\"><scrollbar name=\"xbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" "
    "vertanchor=\"2\"/><impanelnode name=\"g1\" level=\"1\" height=\"20\"/><testctl name=\"r1\" height=\"20\"/>"
    "<testctl name=\"r2\" height=\"20\"/><impanelnode name=\"g2\" level=\"1\" height=\"20\"/>"
    "<testctl name=\"r3\" height=\"20\"/></listboxex>";

// Goes through the window rather than direct calls, so the host dispatches each message.
// MK_LBUTTON is set only on button-down.
Step ListBoxExMessages(std::vector<UINT> messages)
{
    return [messages](ReentryTest& t) {
        t.Send(WM_MOUSEMOVE, 50, 30);
        for (UINT message : messages)
            t.Send(message, 50, 30, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0);
    };
}

// Rows are 20 px high; btooltip enables the tree's tooltip.
const char kTree[] =
    "<treectrl name=\"s\" left=\"0\" top=\"0\" width=\"200\" height=\"100\" itemheight=\"20\" btooltip=\"true\"/>";

// "child" goes under "first", and "second" is another top-level item.
void FillTree(ReentryTest& t)
{
    auto* tree = t.Get<duTreeCtrl>(L"s");
    duTreeItem* first = tree->InsertItem(L"first", nullptr, nullptr, nullptr);
    tree->InsertItem(L"child", nullptr, first, nullptr);
    tree->InsertItem(L"second", nullptr, nullptr, nullptr);
}

// The point 60,10 lies in the first 20 px row.
Step OnTreeRow(PointHandler handler)
{
    return [handler](ReentryTest& t) {
        auto* tree = t.Get<duTreeCtrl>(L"s");
        tree->OnMouseMove(POINT{60, 10});
        (tree->*handler)(POINT{60, 10});
    };
}

// The check box spans x 2 to 12 and y 4 to 14, so the point 6,8 used by the check box row falls
// inside it.
const char kHeader[] =
    "<headerctrl name=\"s\" left=\"0\" top=\"0\" width=\"200\" height=\"20\" itemstyle=\"part\" sepwidth=\"4\" "
    "showcheckbox=\"true\" checkboxx=\"2\" checkboxy=\"4\" checkboxwidth=\"10\" checkboxheight=\"10\"/>";

// Columns A (60 px) and B (80 px) cover x 0 to 140, so the sort click at x 100 lands on B.
void AddColumns(ReentryTest& t)
{
    auto* header = t.Get<duHeaderCtrl>(L"s");
    header->InsertColumn(-1, L"A", FALSE, 60, nullptr);
    header->InsertColumn(-1, L"B", FALSE, 80, nullptr);
}

// Same sequence as PressAndRelease, but at a chosen point instead of the middle.
Step HeaderClick(POINT pt)
{
    return [pt](ReentryTest& t) {
        auto* header = t.Get<duHeaderCtrl>(L"s");
        header->OnMouseMove(pt);
        header->OnMouseLDown(pt);
        // The press may already have notified and deleted the header.
        if (IsValidPlugin(header))
            header->OnMouseLUp(pt);
    };
}

// The hidden layout trow is the template that InsertTreeItem names for each node.
const char kTreeList[] =
    "<treelistctrl name=\"tree\" left=\"0\" top=\"20\" width=\"200\" height=\"100\">"
    "</treelistctrl>"
    "<layout name=\"trow\" style=\"part\" type=\"1\" visible=\"false\" width=\"100\" height=\"20\">"
    "<treelistitem name=\"titem\" height=\"20\" indentwidth=\"10\" indentheight=\"10\" expandspace=\"12\" "
    "indentspace=\"2\" checkboxwidth=\"10\" checkboxheight=\"10\" checkboxspace=\"2\"/></layout>";

// The hidden row layout holds one test control per row. The row using this body sets no sender, so
// the first control to send DUM_SHOWCONTROL is the victim.
const char kListCtrl[] =
    "<listctrl name=\"list\" left=\"0\" top=\"20\" width=\"200\" height=\"100\"/>"
    "<layout name=\"row\" style=\"part\" type=\"1\" visible=\"false\" left=\"0\" top=\"0\" width=\"100\" "
    "height=\"20\"><testctl name=\"cell\" height=\"20\"/></layout>";

// p0 and p1 become band panes only when the prepare step inserts them.
const char kOutlook[] =
    "<outlookbar name=\"bar\" left=\"0\" top=\"0\" width=\"200\" height=\"150\" itemheight=\"20\">"
    "<testctl name=\"p0\" left=\"0\" width=\"10\" height=\"10\"/>"
    "<testctl name=\"p1\" left=\"0\" width=\"10\" height=\"10\"/></outlookbar>";

// t1 starts selected with page1 shown and page2 hidden. Pressing t2 makes both tabs send
// DUM_TBBSELECTED, which is why two rows use the same code with different senders.
const char kTabs[] =
    "<tabbutton name=\"t1\" left=\"0\" top=\"0\" width=\"40\" height=\"20\" tabpage=\"page1\" selected=\"true\"/>"
    "<tabbutton name=\"t2\" left=\"40\" top=\"0\" width=\"40\" height=\"20\" tabpage=\"page2\"/>"
    "<testctl name=\"page1\" left=\"0\" top=\"20\" width=\"80\" height=\"40\"/>"
    "<testctl name=\"page2\" left=\"0\" top=\"20\" width=\"80\" height=\"40\" visible=\"false\"/>";

// The 6 px splitter sits between one (x 0 to 100) and two (x 106 to 206).
const char kSplitter[] =
    "<testctl name=\"one\" left=\"0\" top=\"0\" width=\"100\" height=\"200\"/>"
    "<splitter name=\"s\" left=\"100\" top=\"0\" width=\"6\" height=\"200\" firstpluginname=\"one\" "
    "secondpluginname=\"two\"/>"
    "<testctl name=\"two\" left=\"106\" top=\"0\" width=\"100\" height=\"200\"/>";

// The scroll bars sit below and to the right of the 100×80 screen: h at y 80 to 90 and v at x 100
// to 110.
const char kRemote[] =
    "<hwndobj name=\"screen\" left=\"0\" top=\"0\" width=\"100\" height=\"80\"/>"
    "<remotectrl name=\"s\" left=\"0\" top=\"0\" width=\"110\" height=\"90\" hwndobj=\"screen\">"
    "<scrollbar name=\"h\" vert=\"false\" left=\"0\" top=\"80\" width=\"100\" height=\"10\"/>"
    "<scrollbar name=\"v\" left=\"100\" top=\"0\" width=\"10\" height=\"80\"/></remotectrl>";

// The combo box spans x 10 to 160 and y 10 to 34; rightborder 24 makes x 136 to 160 the arrow
// zone.
const char kDropCombo[] =
    "<combobox name=\"s\" style=\"part\" left=\"10\" top=\"10\" width=\"150\" height=\"24\" "
    "rightborder=\"24\" window=\"drop\" listbox=\"droplist\" windowheight=\"100\"/>";

// The drop-down's loop blocks the thread: a thread timer picks the second row once the pop-up is
// open, and ends the loop with a quit message if it is still running after 5 s.
duComboBox* g_dropCombo = nullptr;
// Set once a row has been picked, so later ticks do nothing more than count.
bool g_picked = false;
// Ticks since the timer was set; the 100th posts the quit.
int g_dropTicks = 0;

// A thread timer callback, so whatever message loop is running on the thread, including the
// drop-down's, delivers it.
void CALLBACK PickSecondRow(HWND, UINT, UINT_PTR, DWORD)
{
    if (++g_dropTicks == 100)
        ::PostQuitMessage(0);
    // GetDropWindow is read only while the combo box is still alive. It returns null until the
    // pop-up is open.
    HWND popup = !g_picked && IsValidPlugin(g_dropCombo) ? g_dropCombo->GetDropWindow() : nullptr;
    if (!popup)
        return;
    g_picked = true;
    // y 31 is the 1 px inset plus the first 20 px row plus half of the second row.
    SendMouse(popup, WM_MOUSEMOVE, 30, 1 + 20 + 10);
    SendMouse(popup, WM_LBUTTONDOWN, 30, 1 + 20 + 10, MK_LBUTTON);
}

// The second item, "two", is the one the timer picks.
void FillCombo(ReentryTest& t)
{
    for (const wchar_t* text : {L"one", L"two", L"three"})
        t.Get<duComboBox>(L"s")->AddItem(text, nullptr);
}

// The window is brought to the foreground and activated, and pending messages are pumped, before
// the globals are reset and the 50 ms timer starts.
void DropDownAndPick(ReentryTest& t)
{
    ::SetForegroundWindow(t.Window());
    ::SetActiveWindow(t.Window());
    PumpMessages();
    g_dropCombo = t.Get<duComboBox>(L"s");
    g_picked = false;
    g_dropTicks = 0;
    // A null window gives a thread timer whose identifier is the returned value.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, PickSecondRow);
    // Plain calls beside the text: outside routing the deletion happens while the loop runs.
    duComboBox* combo = g_dropCombo;
    // x 150 falls in the arrow zone from 136 to 160, and y 20 is inside the box's y 10 to 34.
    const POINT arrow = {150, 20};
    combo->OnMouseMove(arrow);
    combo->OnMouseLDown(arrow);  // returns when the list has closed
    ::KillTimer(nullptr, timer);
    g_dropCombo = nullptr;
    // Release is sent only if the handler left the combo box alive.
    if (IsValidPlugin(combo))
        combo->OnMouseLUp(arrow);
    MSG msg;
    // PM_REMOVE also takes the quit message out, so it cannot end a later message loop.
    EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the drop-down never closed";
}

// Both controls are 50 px squares. The point 30,30 lies in s (x and y 10 to 60), and other serves
// as the target that takes focus away.
const char kTestControl[] =
    "<testctl name=\"s\" left=\"10\" top=\"10\" width=\"50\" height=\"50\"/>"
    "<testctl name=\"other\" left=\"100\" top=\"10\" width=\"50\" height=\"50\"/>";

// The button flag is set only for a button-down message; any other message carries no flags.
Step Messages(std::vector<UINT> messages)
{
    return [messages](ReentryTest& t) {
        t.Send(WM_MOUSEMOVE, 30, 30);
        for (UINT message : messages)
            t.Send(message, 30, 30, message == WM_LBUTTONDOWN ? MK_LBUTTON : message == WM_RBUTTONDOWN ? MK_RBUTTON : 0);
    };
}

std::vector<Row> Rows()
{
    // Built fresh on each call. Menu rows have an empty body, so the window holds only the holder,
    // and their senders are the menu's own controls.
    return {
        // The engine's own notifications, for any control.
        {"mouse in", kTestControl, L"s", DUM_MOUSEIN, nullptr, [](ReentryTest& t) { duClickPlugin(t.Get<duPlugin>(L"s")); }},
        {"mouse down", kTestControl, L"s", DUM_MOUSELDOWN, nullptr,
         [](ReentryTest& t) { duClickPlugin(t.Get<duPlugin>(L"s")); }},
        {"mouse up", kTestControl, L"s", DUM_MOUSELUP, nullptr, [](ReentryTest& t) { duClickPlugin(t.Get<duPlugin>(L"s")); }},
        {"mouse leave", kTestControl, L"s", DUM_MOUSELEAVE, nullptr,
         [](ReentryTest& t) { duClickPlugin(t.Get<duPlugin>(L"s")); }},
        {"right down", kTestControl, L"s", DUM_MOUSERDOWN, nullptr, Messages({WM_RBUTTONDOWN, WM_RBUTTONUP})},
        {"right up", kTestControl, L"s", DUM_MOUSERUP, nullptr, Messages({WM_RBUTTONDOWN, WM_RBUTTONUP})},
        {"hover", kTestControl, L"s", DUM_MOUSEHOVER, nullptr, Messages({WM_MOUSEHOVER})},
        {"double click", kTestControl, L"s", DUM_MOUSEDBCLICK, nullptr, Messages({WM_LBUTTONDBLCLK})},
        {"set focus", kTestControl, L"s", DUM_SETFOCUS, nullptr,
         [](ReentryTest& t) { SetFocusPlugin(t.Host(), t.Get<duPlugin>(L"s")); }},
        {"kill focus", kTestControl, L"s", DUM_KILLFOCUS,
         [](ReentryTest& t) { SetFocusPlugin(t.Host(), t.Get<duPlugin>(L"s")); },
         [](ReentryTest& t) { SetFocusPlugin(t.Host(), t.Get<duPlugin>(L"other")); }},
        {"show", kTestControl, L"s", DUM_SHOWCONTROL, nullptr, [](ReentryTest& t) { ShowPlugin(t.Get<duPlugin>(L"s"), FALSE); }},
        // Buttons.
        {"button click", "<button name=\"s\" left=\"10\" top=\"10\" width=\"50\" height=\"30\"/>", L"s", DUM_BTNCLICK,
         nullptr, [](ReentryTest& t) { PressAndRelease(t.Get<duPlugin>(L"s")); }},
        {"button double click", "<button name=\"s\" left=\"10\" top=\"10\" width=\"50\" height=\"30\"/>", L"s",
         DUM_BTNDBCLICK, nullptr, [](ReentryTest& t) { t.Get<duPlugin>(L"s")->OnMouseDbClick(POINT{30, 20}); }},
        {"check box", "<checkbox name=\"s\" left=\"10\" top=\"10\" width=\"50\" height=\"30\"/>", L"s", DUM_CKCLICK,
         nullptr, [](ReentryTest& t) { PressAndRelease(t.Get<duPlugin>(L"s")); }},
        {"radio", "<radio name=\"s\" left=\"10\" top=\"10\" width=\"50\" height=\"30\"/>", L"s", DUM_RADIOCLICK, nullptr,
         [](ReentryTest& t) { PressAndRelease(t.Get<duPlugin>(L"s")); }},
        {"tab selected", kTabs, L"t2", DUM_TBBSELECTED, nullptr,
         [](ReentryTest& t) { PressAndRelease(t.Get<duPlugin>(L"t2")); }},
        {"tab deselected", kTabs, L"t1", DUM_TBBSELECTED, nullptr,
         [](ReentryTest& t) { PressAndRelease(t.Get<duPlugin>(L"t2")); }},
        {"tab page shown", kTabs, L"page2", DUM_SHOWCONTROL, nullptr,
         [](ReentryTest& t) { t.Get<duTabButton>(L"t2")->Select(); }},
        // The text-entry family.
        {"edit text", "<edit name=\"s\" left=\"10\" top=\"10\" width=\"200\" height=\"24\"/>", L"s", DUM_EDITCHANGE,
         nullptr, [](ReentryTest& t) { t.Get<duEdit>(L"s")->SetText(L"changed"); }},
        {"spin text", "<spin name=\"s\" left=\"10\" top=\"10\" width=\"100\" height=\"30\"/>", L"s", DUM_EDITCHANGE,
         nullptr, [](ReentryTest& t) { t.Get<duSpin>(L"s")->SetValue(5); }},
        {"spin value", "<spin name=\"s\" left=\"10\" top=\"10\" width=\"100\" height=\"30\"/>", L"s", DUM_SPINCHANGE,
         nullptr, [](ReentryTest& t) { t.Get<duSpin>(L"s")->SetValue(5); }},
        {"combo selection", "<combobox name=\"s\" left=\"10\" top=\"10\" width=\"150\" height=\"24\"/>", L"s",
         DUM_EDITCHANGE,
         [](ReentryTest& t) {
             // Items are added in prepare, before the hook is armed, so AddItem's own
             // notifications cannot fire it.
             t.Get<duComboBox>(L"s")->AddItem(L"one", nullptr);
             t.Get<duComboBox>(L"s")->AddItem(L"two", nullptr);
         },
         [](ReentryTest& t) { t.Get<duComboBox>(L"s")->SelectString(L"two"); }},
        {"combo reset", "<combobox name=\"s\" left=\"10\" top=\"10\" width=\"150\" height=\"24\" text=\"x\"/>", L"s",
         DUM_EDITCHANGE, nullptr, [](ReentryTest& t) { t.Get<duComboBox>(L"s")->ResetContent(); }},
        {"combo pick in the drop-down", kDropCombo, L"s", DUM_COMBOSELCHANGE, FillCombo, DropDownAndPick},
        // Lists.
        {"list selection", kListBox, L"s", DUM_LBSELCHANGED, FillList, OnListRow(&duPlugin::OnMouseLDown)},
        {"list right button", kListBox, L"s", DUM_LBRBUTTONDOWN, FillList, OnListRow(&duPlugin::OnMouseRDown)},
        {"list hover", kListBox, L"s", DUM_LBHOVER, FillList, OnListRow(&duPlugin::OnMouseHover)},
        {"list double click", kListBox, L"s", DUM_LBLBUTTONDBCLICK, FillList, OnListRow(&duPlugin::OnMouseDbClick)},
        {"list bar shown", kListBox, L"bar", DUM_SHOWCONTROL, nullptr,
         [](ReentryTest& t) {
             // Eight rows take 160 px, more than the list's 100 px, so the bar must be shown. The
             // loop stops as soon as the list is deleted.
             auto* list = t.Get<duListBox>(L"s");
             for (int i = 0; i < 8 && IsValidPlugin(list); ++i)
                 list->InsertItem(-1, L"item", nullptr);
         }},
        {"child list selection", kListBoxEx, L"s", DUM_LBEXSELCHANGED, nullptr,
         ListBoxExMessages({WM_LBUTTONDOWN, WM_LBUTTONUP})},
        {"child list double click", kListBoxEx, L"s", DUM_LBEXDBCLICK, nullptr, ListBoxExMessages({WM_LBUTTONDBLCLK})},
        {"child list hover", kListBoxEx, L"s", DUM_LBEXHOVER, nullptr, ListBoxExMessages({WM_MOUSEHOVER})},
        {"child list menu", kListBoxEx, L"s", DUM_LBEXCONTENTMENU, nullptr,
         ListBoxExMessages({WM_RBUTTONDOWN, WM_RBUTTONUP})},
        {"group expand", kListBoxEx, L"g1", DUM_IMPEXPAND, nullptr,
         [](ReentryTest& t) { t.Get<duIMPanelNode>(L"g1")->Expand(FALSE); }},
        {"group member hidden", kListBoxEx, L"r1", DUM_SHOWCONTROL, nullptr,
         [](ReentryTest& t) { t.Get<duIMPanelNode>(L"g1")->Expand(FALSE); }},
        {"group next member", kListBoxEx, L"r2", DUM_SHOWCONTROL, nullptr,
         [](ReentryTest& t) { t.Get<duIMPanelNode>(L"g1")->Expand(FALSE); }},
        {"list control row shown", kListCtrl, nullptr, DUM_SHOWCONTROL, nullptr,
         [](ReentryTest& t) {
             // The loop stops once the hook has deleted the list.
             auto* list = t.Get<duListCtrl>(L"list");
             for (int i = 0; i < 3 && IsValidPlugin(list); ++i)
                 list->InsertItem(-1, L"row");
         }},
        // Scrolling and values.
        {"vertical scroll", "<scrollbar name=\"s\" left=\"0\" top=\"0\" width=\"16\" height=\"120\" maxpos=\"1000\" "
                            "page=\"100\" step=\"5\"/>",
         L"s", DUM_VSCROLL, nullptr, [](ReentryTest& t) { t.Get<duPlugin>(L"s")->OnMouseWheel(0, -WHEEL_DELTA, 0, 0); }},
        {"horizontal scroll", "<scrollbar name=\"s\" vert=\"false\" left=\"0\" top=\"0\" width=\"120\" height=\"16\" "
                              "maxpos=\"1000\" page=\"100\" step=\"5\"/>",
         L"s", DUM_HSCROLL, nullptr, [](ReentryTest& t) { t.Get<duPlugin>(L"s")->OnMouseWheel(0, -WHEEL_DELTA, 0, 0); }},
        {"slider", "<slider name=\"s\" left=\"0\" top=\"0\" width=\"100\" height=\"20\" maxpos=\"10\"/>", L"s",
         DUM_SLIDERCHANGED, nullptr, [](ReentryTest& t) { t.Get<duPlugin>(L"s")->OnMouseLDown(POINT{60, 10}); }},
        {"splitter", kSplitter, L"s", DUM_SPLITTERMOVED, nullptr, [](ReentryTest& t) { t.Get<duSplitter>(L"s")->MoveHorz(10); }},
        {"scroll container size",
         "<scrollcontainer name=\"s\" left=\"0\" top=\"0\" width=\"100\" height=\"100\"/>", L"s",
         DUM_SCROLLCONTAINERSIZE, nullptr, [](ReentryTest& t) { ResizePlugin(t.Get<duPlugin>(L"s")); }},
        {"scroll container placed by its parent",
         "<scrollcontainer name=\"s\" left=\"0\" top=\"0\" width=\"100\" height=\"100\"/>"
         "<testctl name=\"after\" left=\"100\" top=\"0\" width=\"50\" height=\"50\"/>",
         L"s", DUM_SCROLLCONTAINERSIZE, nullptr, [](ReentryTest& t) { t.Get<duPlugin>(L"holder")->Resize(nullptr); }},
        {"remote frame", kRemote, L"s", DUM_REMOTECTRL, nullptr,
         [](ReentryTest& t) { t.Get<duRemoteCtrl>(L"s")->SetRemoteSize(500, 400); }},
        {"page", "<page name=\"s\" left=\"0\" top=\"0\" width=\"200\" height=\"20\" total=\"50\" page=\"10\"/>", L"s",
         DUM_PAGECHANGED, nullptr, [](ReentryTest& t) { t.Get<duPage>(L"s")->NextPage(TRUE); }},
        // Header, trees, rich text, pictures.
        {"header sort", kHeader, L"s", DUM_HEADERSORT, AddColumns, HeaderClick(POINT{100, 10})},
        {"header check box", kHeader, L"s", DUM_HEADERCKCLICK, AddColumns, HeaderClick(POINT{6, 8})},
        {"tree click", kTree, L"s", DUM_TREEITEMCLICK, FillTree, OnTreeRow(&duPlugin::OnMouseLDown)},
        {"tree right click", kTree, L"s", DUM_TREEITEMRBTNCLICK, FillTree, OnTreeRow(&duPlugin::OnMouseRDown)},
        {"tree double click", kTree, L"s", DUM_TREEITEMDBCLICK, FillTree, OnTreeRow(&duPlugin::OnMouseDbClick)},
        {"tree hover", kTree, L"s", DUM_TREEITEMHOVER, FillTree, OnTreeRow(&duPlugin::OnMouseHover)},
        {"tree list check", kTreeList, L"tree", DUM_TREELISTITEMCHECKED, nullptr,
         [](ReentryTest& t) {
             // A top-level node from the trow template, with one child under it, is then checked
             // by calling OnItemChecked directly.
             auto* tree = t.Get<duTreeListCtrl>(L"tree");
             duTreeListNode* node = tree->InsertTreeItem(nullptr, DU_TREELIST_LAST, L"trow");
             tree->InsertTreeItem(node, DU_TREELIST_LAST, L"trow");
             tree->OnItemChecked(node, DU_CHECK_CHECKED);
         }},
        {"rich text link", "<xmlstatic name=\"s\" left=\"0\" top=\"0\" width=\"280\" height=\"60\"/>", L"s",
         DUM_XMLSTATICHREFCLICK,
         [](ReentryTest& t) { t.Get<duPlugin>(L"s")->SetText(L"<text Font=\"f13\">Go <text Font=\"f13\" href=\"go:next\">there</text></text>"); },
         [](ReentryTest& t) {
             // The box of the second run, which is the link, is clicked 2 px inside its top-left
             // corner.
             const RECT link = t.Get<duXmlStatic>(L"s")->SegmentBox(0, 1);
             t.Send(WM_MOUSEMOVE, link.left + 2, link.top + 2);
             t.Send(WM_LBUTTONDOWN, link.left + 2, link.top + 2, MK_LBUTTON);
             t.Send(WM_LBUTTONUP, link.left + 2, link.top + 2);
         }},
        {"picture click", "<gifctrl name=\"s\" left=\"10\" top=\"10\" width=\"20\" height=\"20\"/>", L"s", DUM_GIFCLICK,
         nullptr, [](ReentryTest& t) { PressAndRelease(t.Get<duPlugin>(L"s")); }},
        {"link click", "<link name=\"s\" left=\"10\" top=\"10\" width=\"40\" height=\"20\"/>", L"s", DUM_LKCLICK, nullptr,
         [](ReentryTest& t) { PressAndRelease(t.Get<duPlugin>(L"s")); }},
        // Panes of the outlook bar.
        {"band pane shown", kOutlook, L"p1", DUM_SHOWCONTROL,
         [](ReentryTest& t) {
             // Band 0 is opened in prepare, so opening band 1 in the trigger shows p1 and hides
             // p0.
             auto* bar = t.Get<duOutlookBar>(L"bar");
             bar->InsertBand(0, L"zero", t.Get<duPlugin>(L"p0"));
             bar->InsertBand(1, L"one", t.Get<duPlugin>(L"p1"));
             bar->OpenBand(0);
         },
         [](ReentryTest& t) { t.Get<duOutlookBar>(L"bar")->OpenBand(1); }},
        {"band pane hidden", kOutlook, L"p0", DUM_SHOWCONTROL,
         [](ReentryTest& t) {
             auto* bar = t.Get<duOutlookBar>(L"bar");
             bar->InsertBand(0, L"zero", t.Get<duPlugin>(L"p0"));
             bar->InsertBand(1, L"one", t.Get<duPlugin>(L"p1"));
             bar->OpenBand(0);
         },
         [](ReentryTest& t) { t.Get<duOutlookBar>(L"bar")->OpenBand(1); }},
        // Menus: the notifications go to the owner window.
        {"menu init", "", L"m", DUM_MENUINIT, nullptr, [](ReentryTest& t) { t.OpenMenu(); }},
        {"first menu item init", "", L"a", DUM_MENUITEMINIT, nullptr, [](ReentryTest& t) { t.OpenMenu(); }},
        {"middle menu item init", "", L"b", DUM_MENUITEMINIT, nullptr, [](ReentryTest& t) { t.OpenMenu(); }},
        {"menu click", "", L"b", DUM_MENUCLICK, [](ReentryTest& t) { t.OpenMenu(); },
         [](ReentryTest& t) {
             // The menu window is found by its class, and item b is looked up inside that window.
             HWND menu = ::FindWindowW(L"dulibMenuClass", nullptr);
             PressAndRelease(t.Get<duPlugin>(menu, L"b"));
         }},
    };
}

// A separate name for the table test, sharing ReentryTest's setup.
class ReentryTable : public ReentryTest {};

// Each row runs six times, once for each of the three victims with each of the two callers, each
// on a freshly attached window.
TEST_F(ReentryTable, HandlersMayDestroyTheSenderItsParentOrTheWindow)
{
    const struct {
        Victim victim;
        const char* name;
    } victims[] = {{Victim::Sender, "sender"}, {Victim::Parent, "parent"}, {Victim::Window, "window"}};
    const struct {
        Caller caller;
        const char* name;
    } callers[] = {{Caller::Routing, "inside routing"}, {Caller::Program, "from program code"}};
    // Rows() returns a temporary vector, whose lifetime extends over the whole loop.
    for (const Row& row : Rows()) {
        for (const auto& victim : victims) {
            for (const auto& caller : callers) {
                SCOPED_TRACE(std::string(row.label) + ": deletes the " + victim.name + ", " + caller.name);
                Run(row, victim.victim, caller.caller);
                // An ASSERT inside Run ends only that call, so the loop stops here instead of
                // running further cases.
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// The heap this executable runs on shows what it is there for.
TEST(PoisoningHeap, AFreedBlockIsPoisonedKeptAndAWriteIntoItIsFoundOnce)
{
    // Every check below relies on the poisoning heap having replaced the allocator.
    ASSERT_TRUE(poisoning_heap::Active());
    // Counts are compared as differences, since earlier tests may already have retained blocks.
    const poisoning_heap::Stats before = poisoning_heap::GetStats();
    // Four ints make 16 bytes, so bytes 0 and 15 are the first and last bytes of the freed block.
    auto* block = new int[4]{1, 2, 3, 4};
    // Kept as a plain address, the way a stale pointer in a control would be.
    volatile uintptr_t stale = reinterpret_cast<uintptr_t>(block);
    delete[] block;
    auto* bytes = reinterpret_cast<volatile unsigned char*>(stale);
    EXPECT_EQ(poisoning_heap::kPoisonByte, bytes[0]);
    EXPECT_EQ(poisoning_heap::kPoisonByte, bytes[15]);
    // A new block of the same size must get another address, because freed blocks are retained.
    auto* again = new int[4];
    EXPECT_NE(stale, reinterpret_cast<uintptr_t>(again));  // never handed out again
    // This block is freed and retained too, which makes two retained blocks in the final count.
    delete[] again;
    EXPECT_EQ(0u, poisoning_heap::Verify());
    // Byte 6 lies inside the freed 16-byte block.
    bytes[6] = 0;  // a write after free
    EXPECT_EQ(1u, poisoning_heap::Verify());
    EXPECT_EQ(0u, poisoning_heap::Verify());  // reported once
    const poisoning_heap::Stats after = poisoning_heap::GetStats();
    EXPECT_EQ(before.writtenAfterFree + 1, after.writtenAfterFree);
    // Two blocks are retained: block and again.
    EXPECT_EQ(before.retainedBlocks + 2, after.retainedBlocks);
}

}  // namespace
