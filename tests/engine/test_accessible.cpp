// Skin windows as assistive technology and the keyboard see them: the IAccessible tree of the
// product's update window in its three views and of the example skin read through oleacc, names
// from the skin, layouts left out, page tab lists, default actions against mouse clicks, win
// events, objects of deleted controls, Tab order, keys and the focus rectangle.
#include "accessible_reader.h"
#include "com_ptr.h"
#include "window/du_accessible.h"
#include "widgets/du_check_box.h"
#include "window/du_keyboard.h"
#include "widgets/du_radio.h"
#include "widgets/du_tab_button.h"
#include "window/du_services.h"
#include "pump_until.h"
#include "skin_archive.h"
#include "skin_window_fixture.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

// Upper bound for each PumpUntil wait on posted work and win events.
constexpr DWORD kPumpLimitMs = 3000;

// A VT_I4 CHILDID_SELF, which asks about the object itself rather than one of its simple children.
VARIANT Self()
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

std::wstring TakeBstr(BSTR text)
{
    // Takes ownership: the BSTR is freed here, and a null one reads as empty text.
    std::wstring value = text ? text : L"";
    ::SysFreeString(text);
    return value;
}

// One object as a screen reader reads it.
struct Seen {
    std::wstring name;
    LONG role = 0;
    LONG state = 0;
    RECT location = {};
    int depth = 0;
};

// Reads the name, role, state and location of the object itself and expects each call to succeed.
// Role and state are taken as VT_I4 values, and the location's width and height are turned into
// right and bottom edges.
Seen Read(IAccessible* object, int depth)
{
    Seen seen;
    seen.depth = depth;
    BSTR name = nullptr;
    EXPECT_TRUE(SUCCEEDED(object->get_accName(Self(), &name)));  // S_FALSE: no name
    seen.name = TakeBstr(name);
    VARIANT v;
    EXPECT_EQ(S_OK, object->get_accRole(Self(), &v));
    seen.role = v.lVal;
    EXPECT_EQ(S_OK, object->get_accState(Self(), &v));
    seen.state = v.lVal;
    LONG x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(S_OK, object->accLocation(&x, &y, &w, &h, Self()));
    seen.location = RECT{x, y, x + w, y + h};
    return seen;
}

// Children are numbered from 1. A simple child answers no dispatch; such a child, a failure, or a
// dispatch without IAccessible all give an empty pointer.
ComPtr<IAccessible> ChildObject(IAccessible* parent, LONG index)
{
    VARIANT child;
    child.vt = VT_I4;
    child.lVal = index;
    ComPtr<IDispatch> dispatch;
    if (FAILED(parent->get_accChild(child, dispatch.put())) || !dispatch)
        return ComPtr<IAccessible>();
    ComPtr<IAccessible> object;
    dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(object.put()));
    return object;
}

ComPtr<IAccessible> ClientObject(HWND hwnd)
{
    ComPtr<IAccessible> object;
    // The OBJID_CLIENT object, asked for through oleacc as a reader would; every tree walk here
    // starts from it.
    EXPECT_EQ(S_OK, AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                               reinterpret_cast<void**>(object.put())));
    return object;
}

// The object of a named control, found by walking the tree by names.
ComPtr<IAccessible> FindObject(IAccessible* object, const std::wstring& name)
{
    // Depth first, parent before children, and the first match wins; simple children are skipped,
    // so only full objects are found.
    BSTR text = nullptr;
    object->get_accName(Self(), &text);
    if (TakeBstr(text) == name)
        return ComPtr<IAccessible>::Copy(object);
    LONG count = 0;
    object->get_accChildCount(&count);
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IAccessible> child = ChildObject(object, i);
        if (!child)
            continue;
        if (ComPtr<IAccessible> found = FindObject(child.get(), name))
            return found;
    }
    return ComPtr<IAccessible>();
}

// Maps both corners at once from the control's window client coordinates to the screen, the space
// accLocation reports in.
RECT ScreenRect(duPlugin* plugin)
{
    RECT rect;
    plugin->GetRect(&rect);
    ::MapWindowPoints(plugin->GetHwnd(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The notifications of one control, in order.
std::vector<std::wstring> NotificationsOf(const std::wstring& name)
{
    std::vector<std::wstring> found;
    for (const std::wstring& event : EventsWith(L"N")) {
        // Logged notifications put the name between spaces, as in N13 a 0,0, so matching with the
        // spaces keeps a from matching ab.
        if (event.find(L" " + name + L" ") != std::wstring::npos)
            found.push_back(event);
    }
    return found;
}

struct WinEvent {
    DWORD event;
    HWND hwnd;
    LONG object;
    LONG child;
};
// Filled by an out-of-context hook, whose callback runs on this thread only while it pumps
// messages, so tests pump before reading the list.
std::vector<WinEvent> g_winEvents;

void CALLBACK RecordWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD)
{
    g_winEvents.push_back({event, hwnd, object, child});
}

// A mouse click at the control's centre, through the input routing.
void ClickCentre(HWND hwnd, duPlugin* plugin)
{
    RECT rect;
    plugin->GetRect(&rect);
    // Integer centre: a 20-pixel-wide control at left 40 gets x 50. The move comes first so that
    // the control sees the mouse enter before the press.
    const int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
    SendMouse(hwnd, WM_MOUSEMOVE, x, y);
    SendMouse(hwnd, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    SendMouse(hwnd, WM_LBUTTONUP, x, y);
}

class AccessibleTest : public SkinWindowTest {
protected:
    void SetUp() override
    {
        // The real cursor is parked far from the host windows at the screen origin, so it sends
        // them no moves of its own.
        SkinWindowTest::SetUp();
        ::SetCursorPos(1200, 1000);
    }
    void LoadProduct()
    {
        // The product's embedded skin archive; the fixture releases manager_ in TearDown.
        manager_ = LoadSkinFromMemory(kSkinArchive, static_cast<int>(kSkinArchiveSize));
        ASSERT_NE(nullptr, manager_);
    }
    void LoadExample()
    {
        manager_ = LoadSkinFromFolder(QUARROW_SOURCE_DIR L"/examples/backup_settings");
        ASSERT_NE(nullptr, manager_);
    }
    HWND Open(const wchar_t* name)
    {
        // The messages of attaching are handled first and their events dropped, so a test sees
        // only what it does itself; a failed attach still returns null.
        HWND hwnd = Attach(name);
        PumpMessages();
        g_events.clear();
        return hwnd;
    }
    // The reader's view of the window, one line per object (accessible_reader.h).
    static std::vector<std::wstring> Tree(HWND hwnd)
    {
        ComPtr<IAccessible> client = ClientObject(hwnd);
        return client ? ReadAccessibleTree(client.get()) : std::vector<std::wstring>();
    }
    // Each object found by its accessible name sits on its control's screen rectangle.
    void ExpectLocations(HWND hwnd, const std::vector<std::pair<const wchar_t*, const wchar_t*>>& objects)
    {
        // Each pair is an accessible name, then a skin name; a failing ASSERT here ends only this
        // helper, and the test goes on.
        ComPtr<IAccessible> client = ClientObject(hwnd);
        for (const auto& object : objects) {
            ComPtr<IAccessible> found = FindObject(client.get(), object.first);
            ASSERT_TRUE(found) << std::string(object.second, object.second + wcslen(object.second));
            const RECT seen = Read(found.get(), 0).location, screen = ScreenRect(Find(hwnd, object.second));
            EXPECT_TRUE(::EqualRect(&seen, &screen));
        }
    }
    static void KeyDown(HWND hwnd, UINT key, bool shift = false)
    {
        // Shift is set in this thread's keyboard state for the synchronous send and cleared after
        // it, so a later key is not read as shifted; the lParam of 1 is a repeat count of one.
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(keys);
        ::SendMessageW(hwnd, WM_KEYDOWN, key, 1);
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
    }
};

// The pop-up's views as the update window makes them: layouts only arrange, so the reader hears
// the window's controls by what they say, never by their skin names.
TEST_F(AccessibleTest, UpdateWindowReadsItsThreeViewsByWhatTheyShow)
{
    LoadProduct();
    HWND hwnd = Open(L"update_window");
    ASSERT_NE(nullptr, hwnd);
    // With the progress bar role, the percentage text is read with a value as well as a name.
    ASSERT_EQ(1, duSetAccessibleRole(Find(hwnd, L"download_static"), ROLE_SYSTEM_PROGRESSBAR));
    const struct {
        const char* view;
        const wchar_t* shown;  // the one layout shown
        std::vector<std::wstring> tree;
    } views[] = {
        {"downloading", L"download_layout",
         {L"window \"澜羽-更新\"", L"  progress bar \"澜羽更新正在下载...42%\" = \"42%\" [readonly]",
          L"  push button \"关闭\" [focusable]"}},
        {"failed", L"error_layout",
         {L"window \"澜羽-更新\"", L"  push button \"重新下载\" [focusable]", L"  static text \"下载失败！\" [readonly]",
          L"  push button \"关闭\" [focusable]"}},
        {"downloaded", L"install_layout",
         {L"window \"澜羽-更新\"", L"  push button \"立即安装\" [focusable]",
          L"  static text \"更新下载完成，下次启动时安装\" [readonly]", L"  push button \"关闭\" [focusable]"}},
    };
    // Set once before the views, so the downloading view reads the percentage as both name and
    // value.
    Find(hwnd, L"download_static")->SetText(L"澜羽更新正在下载...42%");
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        // Exactly one layout is shown in each view and the others are hidden, so only its controls
        // and the close button reach the tree.
        for (const wchar_t* layout : {L"download_layout", L"error_layout", L"install_layout"})
            ShowPlugin(Find(hwnd, layout), std::wstring(layout) == v.shown);
        EXPECT_EQ(v.tree, Tree(hwnd));
    }
    // The failed and downloading views are shown together so that the controls of both can be
    // located and navigated.
    ShowPlugin(Find(hwnd, L"install_layout"), FALSE);
    ShowPlugin(Find(hwnd, L"error_layout"), TRUE);
    ShowPlugin(Find(hwnd, L"download_layout"), TRUE);
    ExpectLocations(hwnd, {{L"澜羽-更新", L"update_window"},
                           {L"澜羽更新正在下载...42%", L"download_static"},
                           {L"重新下载", L"redownload_btn"},
                           {L"关闭", L"close_btn"}});

    ComPtr<IAccessible> client = ClientObject(hwnd);
    ComPtr<IAccessible> retry = FindObject(client.get(), L"重新下载");
    BSTR action = nullptr;
    EXPECT_EQ(S_OK, retry->get_accDefaultAction(Self(), &action));
    EXPECT_EQ(L"press", TakeBstr(action));

    // Hit testing finds the deepest control under a screen point; navigation walks siblings.
    const RECT retryRect = ScreenRect(Find(hwnd, L"redownload_btn"));
    VARIANT hit;
    // Two pixels inside the retry button's top-left corner.
    ASSERT_EQ(S_OK, client->accHitTest(retryRect.left + 2, retryRect.top + 2, &hit));
    ASSERT_EQ(VT_DISPATCH, hit.vt);
    ComPtr<IAccessible> hitObject;
    hit.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(hitObject.put()));
    ::VariantClear(&hit);
    EXPECT_EQ(L"重新下载", Read(hitObject.get(), 0).name);
    // 300 pixels left of the button lies outside the window, so nothing is hit and the result
    // stays empty.
    ASSERT_EQ(S_FALSE, client->accHitTest(retryRect.left - 300, retryRect.top, &hit));  // outside
    EXPECT_EQ(VT_EMPTY, hit.vt);
    VARIANT next;
    ASSERT_EQ(S_OK, hitObject->accNavigate(NAVDIR_NEXT, Self(), &next));
    ASSERT_EQ(VT_DISPATCH, next.vt);
    ComPtr<IAccessible> nextObject;
    next.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(nextObject.put()));
    ::VariantClear(&next);
    EXPECT_EQ(L"下载失败！", Read(nextObject.get(), 0).name);
    // Its layout only arranges: the close button, a child of the window, comes next.
    ASSERT_EQ(S_OK, nextObject->accNavigate(NAVDIR_NEXT, Self(), &next));
    ASSERT_EQ(VT_DISPATCH, next.vt);
    nextObject.reset();
    next.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(nextObject.put()));
    ::VariantClear(&next);
    EXPECT_EQ(L"关闭", Read(nextObject.get(), 0).name);
    // Nothing follows the close button.
    EXPECT_EQ(S_FALSE, nextObject->accNavigate(NAVDIR_NEXT, Self(), &next));
    // The window's last child is the same close button, reached from the other end.
    ASSERT_EQ(S_OK, client->accNavigate(NAVDIR_LASTCHILD, Self(), &next));
    nextObject.reset();
    next.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(nextObject.put()));
    ::VariantClear(&next);
    EXPECT_EQ(L"关闭", Read(nextObject.get(), 0).name);
    // The parent of a control in a layout left out of the tree is the window.
    IDispatch* parent = nullptr;
    // hitObject is still the retry button.
    ASSERT_EQ(S_OK, hitObject->get_accParent(&parent));
    ComPtr<IAccessible> parentObject;
    parent->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(parentObject.put()));
    parent->Release();
    EXPECT_EQ(L"澜羽-更新", Read(parentObject.get(), 0).name);
}

TEST_F(AccessibleTest, ExampleSkinReadsWithCheckedStatesAndLabelledGroups)
{
    LoadExample();
    HWND hwnd = Open(L"backup_window");
    ASSERT_NE(nullptr, hwnd);
    // Disabled, the cancel button reads unavailable and loses focusable.
    Find(hwnd, L"cancel_btn")->SetDisable(TRUE);
    // The check boxes and radios are grouped under the labels the skin names them by; the row of
    // buttons only arranges.
    EXPECT_EQ((std::vector<std::wstring>{
                  L"window \"Backup settings\"",
                  L"  push button \"Close\" [focusable]",
                  L"  static text \"Folders to back up\" [readonly]",
                  L"  grouping \"Folders to back up\"",
                  L"    check button \"Documents\" [focusable checked]",
                  L"    check button \"Pictures\" [focusable checked]",
                  L"    check button \"Music\" [focusable]",
                  L"  static text \"Repeat\" [readonly]",
                  L"  grouping \"Repeat\"",
                  L"    radio button \"Every day\" [focusable checked]",
                  L"    radio button \"Every week\" [focusable]",
                  L"  push button \"Cancel\" [unavailable]",
                  L"  push button \"Back up now\" [focusable]",
              }),
              Tree(hwnd));
    // A sample of the tree, including the label's static text and a check box inside its grouping,
    // must sit on the controls' screen rectangles.
    ExpectLocations(hwnd, {{L"Close", L"close_btn"}, {L"Folders to back up", L"folders_label"},
                           {L"Documents", L"documents_check"}, {L"Back up now", L"backup_btn"}});
}

// What names a control, in order: accname, the text of the control acclabel names, its own text,
// its tooltip; never its skin name. Layouts are objects only when named or showing a text.
TEST_F(AccessibleTest, NamesComeFromTheSkinAndLayoutsThatOnlyArrangeAreLeftOut)
{
    LoadSkin("",
             "<duwindow name='w' width='300' height='100'>"
             "<static name='label' text='Destination' left='0' top='0' width='60' height='20'/>"
             "<layout name='row' left='0' top='20' width='300' height='20'>"
             "<button name='by_accname' accname='Close' text='X' left='0' top='0' width='20' height='20'/>"
             "<button name='by_label' acclabel='label' left='20' top='0' width='20' height='20'/>"
             "<button name='by_text' text='Go' left='40' top='0' width='20' height='20'/>"
             "<button name='by_tooltip' tooltip='Settings' left='60' top='0' width='20' height='20'/>"
             "<button name='unnamed' left='80' top='0' width='20' height='20'/>"
             "<button name='missing_label' acclabel='nosuch' left='100' top='0' width='20' height='20'/>"
             "</layout>"
             "<layout name='named' accname='Options' left='0' top='40' width='300' height='20'>"
             "<layout name='inner' left='0' top='0' width='300' height='20'>"
             "<static name='deep' text='Deep' left='0' top='0' width='40' height='20'/>"
             "</layout></layout>"
             "<layout name='titled' text='Pane' left='0' top='60' width='300' height='20'/>"
             "</duwindow>");
    HWND hwnd = Open(L"w");
    // Names follow the order of precedence. accname wins over the text X. acclabel borrows the
    // label's text, then comes the control's own text, then its tooltip. unnamed, and the button
    // whose label names no control, are read without a name. row and inner are left out, while
    // named and titled become groupings.
    EXPECT_EQ((std::vector<std::wstring>{
                  L"window",
                  L"  static text \"Destination\" [readonly]",
                  L"  push button \"Close\" [focusable]",
                  L"  push button \"Destination\" [focusable]",
                  L"  push button \"Go\" [focusable]",
                  L"  push button \"Settings\" [focusable]",
                  L"  push button [focusable]",
                  L"  push button [focusable]",
                  L"  grouping \"Options\"",
                  L"    static text \"Deep\" [readonly]",
                  L"  grouping \"Pane\"",
              }),
              Tree(hwnd));
    // No name is S_FALSE with no text, as readers expect.
    ComPtr<IAccessible> client = ClientObject(hwnd);
    // Child 6 of the window, since the row layout is left out: the label, the four named buttons,
    // then unnamed.
    ComPtr<IAccessible> unnamed = ChildObject(client.get(), 6);
    ASSERT_TRUE(unnamed);
    // A non-null start value shows that the call itself sets the name to null.
    BSTR name = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(S_FALSE, unnamed->get_accName(Self(), &name));
    EXPECT_EQ(nullptr, name);
    // A label's new text renames what it labels.
    Find(hwnd, L"label")->SetText(L"Target");
    // Index 3 of the tree is by_label, now read with its label's new text.
    EXPECT_EQ(L"  push button \"Target\" [focusable]", Tree(hwnd)[3]);
}

// A run of tabs is one page tab list; choosing a tab reports the selection once, and every state
// change (the tab chosen, the tab left, a radio checked) once.
TEST_F(AccessibleTest, TabsSitInAPageTabListAndEachChangeIsReportedOnce)
{
    LoadSkin("",
             "<duwindow name='w' width='300' height='100'>"
             "<tabbutton name='t1' text='General' selected='true' left='0' top='0' width='50' height='20'/>"
             "<tabbutton name='t2' text='Network' left='60' top='0' width='50' height='20'/>"
             "<tabbutton name='t3' text='About' left='120' top='0' width='50' height='20'/>"
             "<static name='s' text='Proxy' left='0' top='30' width='50' height='20'/>"
             "<radio name='r1' text='Direct' checked='true' left='0' top='60' width='50' height='20'/>"
             "<radio name='r2' text='Manual' left='60' top='60' width='50' height='20'/>"
             "</duwindow>");
    HWND hwnd = Open(L"w");
    // The three tabs in a row become one unnamed page tab list; the static and the radios stay
    // children of the window.
    EXPECT_EQ((std::vector<std::wstring>{
                  L"window",
                  L"  page tab list",
                  L"    page tab \"General\" [focusable selectable selected]",
                  L"    page tab \"Network\" [focusable selectable]",
                  L"    page tab \"About\" [focusable selectable]",
                  L"  static text \"Proxy\" [readonly]",
                  L"  radio button \"Direct\" [focusable checked]",
                  L"  radio button \"Manual\" [focusable]",
              }),
              Tree(hwnd));
    // The list answers its selected tab; a tab's parent is the list.
    ComPtr<IAccessible> list = ChildObject(ClientObject(hwnd).get(), 1);
    ASSERT_TRUE(list);
    VARIANT selection;
    ASSERT_EQ(S_OK, list->get_accSelection(&selection));
    ASSERT_EQ(VT_DISPATCH, selection.vt);
    ComPtr<IAccessible> selected;
    selection.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(selected.put()));
    ::VariantClear(&selection);
    EXPECT_EQ(L"General", Read(selected.get(), 0).name);
    IDispatch* parent = nullptr;
    ASSERT_EQ(S_OK, selected->get_accParent(&parent));
    ComPtr<IAccessible> parentObject;
    parent->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(parentObject.put()));
    parent->Release();
    EXPECT_EQ(ROLE_SYSTEM_PAGETABLIST, Read(parentObject.get(), 0).role);

    // The range runs from selection to state change events, so the selection add, remove and
    // within events between them are caught too, for this process only.
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_SELECTION, EVENT_OBJECT_STATECHANGE, nullptr,
                                           &RecordWinEvent, ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(nullptr, hook);
    const struct {
        const char* click;
        const wchar_t* control;
        std::vector<std::pair<DWORD, const wchar_t*>> events;  // each once, in any order
    } clicks[] = {
        {"tab", L"t2", {{EVENT_OBJECT_STATECHANGE, L"t1"}, {EVENT_OBJECT_STATECHANGE, L"t2"},
                        {EVENT_OBJECT_SELECTION, L"t2"}}},
        {"radio", L"r2", {{EVENT_OBJECT_STATECHANGE, L"r1"}, {EVENT_OBJECT_STATECHANGE, L"r2"}}},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.click);
        // Events of earlier work are drained before the list is cleared.
        PumpMessages();
        g_winEvents.clear();
        ClickCentre(hwnd, Find(hwnd, c.control));
        // The child id the engine reports for the control of the last expected event. The test
        // waits for that one event, then 50 ms more, so that duplicates or late extras arrive
        // before counting.
        const LONG last = duAccessibleId(Find(hwnd, c.events.back().second));
        ASSERT_TRUE(PumpUntil([&] {
            return std::any_of(g_winEvents.begin(), g_winEvents.end(), [&](const WinEvent& e) {
                return e.event == c.events.back().first && e.child == last;
            });
        }, kPumpLimitMs));
        PumpMessages(50);
        std::vector<std::pair<DWORD, LONG>> seen;
        for (const WinEvent& e : g_winEvents) {
            // Only this window's state change and selection events are counted.
            if (e.hwnd == hwnd && (e.event == EVENT_OBJECT_STATECHANGE || e.event == EVENT_OBJECT_SELECTION))
                seen.emplace_back(e.event, e.child);
        }
        for (const auto& expected : c.events) {
            const std::pair<DWORD, LONG> event(expected.first, duAccessibleId(Find(hwnd, expected.second)));
            // Each expected event must appear exactly once, and the total must equal the expected
            // count, so no extra event slips in.
            EXPECT_EQ(1, std::count(seen.begin(), seen.end(), event))
                << expected.first << " " << std::string(expected.second, expected.second + 2);
        }
        EXPECT_EQ(c.events.size(), seen.size());
    }
    ::UnhookWinEvent(hook);
}

TEST_F(AccessibleTest, DefaultActionGivesTheNotificationsOfAClick)
{
    LoadProduct();
    for (const wchar_t* name : {L"redownload_btn", L"install_btn"}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        // The install view or the failed view, whose texts overlap.
        const BOOL install = std::wstring(name) == L"install_btn";
        // Open clears events once, then the layout changes notify too, so the events are cleared
        // again before the click.
        auto open = [&]() {
            HWND hwnd = Open(L"update_window");
            ShowPlugin(Find(hwnd, L"install_layout"), install);
            ShowPlugin(Find(hwnd, L"error_layout"), !install);
            g_events.clear();
            return hwnd;
        };
        // A mouse click at the centre, then the mouse leaves for the window's corner.
        HWND clicked = open();
        RECT rect;
        Find(clicked, name)->GetRect(&rect);
        const int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
        SendMouse(clicked, WM_MOUSEMOVE, x, y);
        SendMouse(clicked, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        SendMouse(clicked, WM_LBUTTONUP, x, y);
        // The mouse then moves away to (1, 1), so the notifications of leaving belong to what a
        // click gives.
        SendMouse(clicked, WM_MOUSEMOVE, 1, 1);
        const std::vector<std::wstring> byMouse = NotificationsOf(name);
        // Exactly one N13 notification with parameters 0,0 stands for the click.
        ASSERT_EQ(1, std::count(byMouse.begin(), byMouse.end(), L"N13 " + std::wstring(name) + L" 0,0"));
        ::DestroyWindow(clicked);

        HWND pressed = open();
        // Found by the button's own text, the name a reader hears.
        ComPtr<IAccessible> button = FindObject(ClientObject(pressed).get(), Find(pressed, name)->GetText());
        ASSERT_TRUE(button);
        EXPECT_EQ(S_OK, button->accDoDefaultAction(Self()));
        EXPECT_TRUE(NotificationsOf(name).empty());  // posted: the caller does not wait for the click
        // Waits until as many notifications arrived as the mouse produced, then requires the same
        // ones in the same order.
        EXPECT_TRUE(PumpUntil([&] { return NotificationsOf(name).size() >= byMouse.size(); }, kPumpLimitMs));
        EXPECT_EQ(byMouse, NotificationsOf(name));
    }
}

TEST_F(AccessibleTest, ObjectsOfDeletedControlsAndClosedWindowsAreCutOff)
{
    LoadProduct();
    HWND hwnd = Open(L"update_window");
    ComPtr<IAccessible> client = ClientObject(hwnd);
    ComPtr<IAccessible> retry = FindObject(client.get(), L"重新下载");
    ComPtr<IAccessible> failure = FindObject(client.get(), L"下载失败！");
    ASSERT_TRUE(retry && failure);
    // Deleting the layout deletes the retry button and the failure text inside it, while the
    // client object and the two objects taken earlier stay referenced here.
    DeletePlugin(Find(hwnd, L"error_layout"));

    BSTR text = nullptr;
    VARIANT v;
    LONG x, y, w, h, count;
    for (IAccessible* gone : {retry.get(), failure.get()}) {
        // Every call on an object whose control is gone answers RPC_E_DISCONNECTED, the default
        // action included, and the name stays null.
        EXPECT_EQ(RPC_E_DISCONNECTED, gone->get_accName(Self(), &text));
        EXPECT_EQ(nullptr, text);
        EXPECT_EQ(RPC_E_DISCONNECTED, gone->get_accRole(Self(), &v));
        EXPECT_EQ(RPC_E_DISCONNECTED, gone->accLocation(&x, &y, &w, &h, Self()));
        EXPECT_EQ(RPC_E_DISCONNECTED, gone->get_accChildCount(&count));
        EXPECT_EQ(RPC_E_DISCONNECTED, gone->accDoDefaultAction(Self()));
    }
    ASSERT_EQ(S_OK, client->get_accChildCount(&count));
    // Of the error layout's controls none remain; the hidden views' layouts add no objects.
    EXPECT_EQ(2, count);  // the percentage text and the close button

    ::DestroyWindow(hwnd);
    // Once the window is destroyed, the client object is cut off the same way.
    EXPECT_EQ(RPC_E_DISCONNECTED, client->get_accName(Self(), &text));
    EXPECT_EQ(RPC_E_DISCONNECTED, client->accHitTest(0, 0, &v));
}

TEST_F(AccessibleTest, ChangesAreReportedAsWinEventsOfTheirControls)
{
    LoadExample();
    HWND hwnd = Open(L"backup_window");
    // All event kinds of this process are recorded, so each case can check that its event names
    // its own control.
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &RecordWinEvent, ::GetCurrentProcessId(),
                                           0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(nullptr, hook);
    const struct {
        const char* change;
        const wchar_t* control;
        std::function<void(duPlugin*)> apply;
        DWORD event;
        std::wstring nameAfter;
    } cases[] = {
        {"hide", L"music_check", [](duPlugin* p) { ShowPlugin(p, FALSE); }, EVENT_OBJECT_HIDE, L"Music"},
        {"show", L"music_check", [](duPlugin* p) { ShowPlugin(p, TRUE); }, EVENT_OBJECT_SHOW, L"Music"},
        {"text", L"folders_label", [](duPlugin* p) { p->SetText(L"Folders"); }, EVENT_OBJECT_NAMECHANGE, L"Folders"},
        {"check", L"music_check", [](duPlugin* p) { static_cast<duCheckBox*>(p)->SetChecked(TRUE); },
         EVENT_OBJECT_STATECHANGE, L"Music"},
        // The radio that lost its check is reported too.
        {"radio", L"weekly_radio", [](duPlugin* p) { static_cast<duRadio*>(p)->SetCheck(TRUE); },
         EVENT_OBJECT_STATECHANGE, L"Every week"},
        {"focus", L"backup_btn",
         [](duPlugin* p) {
             ::SetFocus(p->GetHwnd());  // reported only while the window has the keyboard focus
             SetFocusPlugin(p->GetHost(), p);
         },
         EVENT_OBJECT_FOCUS, L"Back up now"},
        {"disable", L"backup_btn", [](duPlugin* p) { p->SetDisable(TRUE); }, EVENT_OBJECT_STATECHANGE, L"Back up now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Work of the previous case is pumped out before the list is cleared.
        PumpMessages();
        g_winEvents.clear();
        c.apply(Find(hwnd, c.control));
        auto seen = [&] {
            for (const WinEvent& e : g_winEvents) {
                if (e.event == c.event && e.hwnd == hwnd)
                    return true;
            }
            return false;
        };
        // Waits until at least one event of the expected kind for this window has arrived.
        ASSERT_TRUE(PumpUntil(seen, kPumpLimitMs));
        // Each event names its control: the object it leads to is that control's.
        std::vector<std::wstring> named;
        for (const WinEvent& e : g_winEvents) {
            if (e.event != c.event || e.hwnd != hwnd)
                continue;
            // Events are raised on the client object with the control's child id.
            EXPECT_EQ(OBJID_CLIENT, e.object);
            ComPtr<IAccessible> object;
            VARIANT child;
            ::VariantInit(&child);
            // Resolves each event through oleacc to an object and child whose name is then read,
            // as a reader does.
            ASSERT_EQ(S_OK, AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(e.object), static_cast<DWORD>(e.child),
                                                      object.put(), &child));
            BSTR name = nullptr;
            ASSERT_EQ(S_OK, object->get_accName(child, &name));
            named.push_back(TakeBstr(name));
            ::VariantClear(&child);
        }
        // The control's name appears exactly once among the objects those events lead to; in the
        // radio case the daily radio's event leads to a different name.
        EXPECT_EQ(1, std::count(named.begin(), named.end(), c.nameAfter));
    }
    // Hover and press states are no state change worth announcing.
    g_winEvents.clear();
    // A mouse move at client 40, 130; within the next 50 ms no state change may be raised.
    SendMouse(hwnd, WM_MOUSEMOVE, 40, 130);
    PumpMessages(50);
    for (const WinEvent& e : g_winEvents)
        EXPECT_NE(static_cast<DWORD>(EVENT_OBJECT_STATECHANGE), e.event);
    ::UnhookWinEvent(hook);
}

// ---- Keyboard ----

std::vector<std::wstring> Names(const std::vector<duPlugin*>& plugins)
{
    std::vector<std::wstring> names;
    for (duPlugin* plugin : plugins)
        names.push_back(plugin->GetName());
    return names;
}

TEST_F(AccessibleTest, TabVisitsFocusableControlsInSkinOrderAndKeysActivate)
{
    LoadExample();
    HWND hwnd = Open(L"backup_window");
    const std::vector<std::wstring> order = {L"close_btn",   L"documents_check", L"pictures_check",
                                             L"music_check", L"daily_radio",     L"weekly_radio",
                                             L"cancel_btn",  L"backup_btn"};
    // Focusable controls in the order the skin lists them; the static label and the groupings are
    // not among them.
    EXPECT_EQ(order, Names(duTabOrder(duGetWindowHost(hwnd))));
    duWindowHost* host = duGetWindowHost(hwnd);
    for (const std::wstring& name : order) {
        // Each Tab moves focus one step; starting with no focus, the first Tab lands on close_btn.
        KeyDown(hwnd, VK_TAB);
        ASSERT_NE(nullptr, host->Input().Focus());
        EXPECT_EQ(name, host->Input().Focus()->GetName());
    }
    KeyDown(hwnd, VK_TAB);  // wraps
    EXPECT_EQ(order.front(), host->Input().Focus()->GetName());
    // Shift+Tab from the first control goes to the last, and once more to the one before it.
    KeyDown(hwnd, VK_TAB, true);
    EXPECT_EQ(order.back(), host->Input().Focus()->GetName());
    KeyDown(hwnd, VK_TAB, true);
    EXPECT_EQ(L"cancel_btn", std::wstring(host->Input().Focus()->GetName()));

    // Space and Enter click the focused control as the mouse does.
    const struct {
        const wchar_t* control;
        UINT key;
        std::wstring notification;
    } keys[] = {
        {L"music_check", VK_SPACE, L"N15 music_check 1,0"},
        {L"weekly_radio", VK_RETURN, L"N27 weekly_radio 1,0"},
        {L"backup_btn", VK_RETURN, L"N13 backup_btn 0,0"},
    };
    for (const auto& k : keys) {
        // Focus is set directly so each key reaches the intended control: the check box toggles
        // on, the radio becomes checked and the button clicks.
        SetFocusPlugin(host, Find(hwnd, k.control));
        g_events.clear();
        KeyDown(hwnd, k.key);
        const std::vector<std::wstring> seen = EventsWith(L"N");
        EXPECT_EQ(1, std::count(seen.begin(), seen.end(), k.notification)) << std::string(k.control, k.control + 3);
    }
    // music_check was unchecked before Space; checking weekly_radio unchecked daily_radio.
    EXPECT_TRUE(static_cast<duCheckBox*>(Find(hwnd, L"music_check"))->IsChecked());
    EXPECT_TRUE(static_cast<duRadio*>(Find(hwnd, L"weekly_radio"))->IsChecked());
    EXPECT_FALSE(static_cast<duRadio*>(Find(hwnd, L"daily_radio"))->IsChecked());

    // The focus as a screen reader reads it, while the window has the keyboard focus.
    ::SetFocus(hwnd);
    ComPtr<IAccessible> client = ClientObject(hwnd);
    ComPtr<IAccessible> backup = FindObject(client.get(), L"Back up now");
    ComPtr<IAccessible> music = FindObject(client.get(), L"Music");
    ASSERT_TRUE(backup && music);
    // backup_btn still has the focus from the last key case.
    EXPECT_TRUE(Read(backup.get(), 0).state & STATE_SYSTEM_FOCUSED);
    EXPECT_FALSE(Read(music.get(), 0).state & STATE_SYSTEM_FOCUSED);
    VARIANT focus;
    // get_accFocus answers the focused control's object as a dispatch.
    ASSERT_EQ(S_OK, client->get_accFocus(&focus));
    ASSERT_EQ(VT_DISPATCH, focus.vt);
    ComPtr<IAccessible> focused;
    focus.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(focused.put()));
    ::VariantClear(&focus);
    EXPECT_EQ(L"Back up now", Read(focused.get(), 0).name);

    // Hidden and disabled controls are skipped; an object kept of a hidden one reads invisible.
    ShowPlugin(Find(hwnd, L"folders_layout"), FALSE);
    // Hiding folders_layout hides its three check boxes; the object kept of music_check now reads
    // invisible.
    EXPECT_TRUE(Read(music.get(), 0).state & STATE_SYSTEM_INVISIBLE);
    Find(hwnd, L"cancel_btn")->SetDisable(TRUE);
    // The hidden check boxes and the disabled cancel button drop out.
    EXPECT_EQ((std::vector<std::wstring>{L"close_btn", L"daily_radio", L"weekly_radio", L"backup_btn"}),
              Names(duTabOrder(host)));
}

TEST_F(AccessibleTest, TabIndexOrdersBeforeSkinOrderAndMinusOneLeavesOut)
{
    LoadSkin("",
             "<duwindow name='w' width='200' height='100'>"
             "<button name='a' left='0' top='0' width='10' height='10'/>"
             "<button name='b' tabindex='2' left='10' top='0' width='10' height='10'/>"
             "<button name='c' tabindex='-1' left='20' top='0' width='10' height='10'/>"
             "<button name='d' tabindex='1' left='30' top='0' width='10' height='10'/>"
             "<button name='e' left='40' top='0' width='10' height='10'/>"
             "<static name='f' text='label' left='50' top='0' width='10' height='10'/>"
             "</duwindow>");
    HWND hwnd = Open(L"w");
    // Positive tabindex values come first in rising order, d at 1 then b at 2. The rest follow in
    // skin order, a then e. c, with -1, and the static f are not in it.
    EXPECT_EQ((std::vector<std::wstring>{L"d", L"b", L"a", L"e"}), Names(duTabOrder(duGetWindowHost(hwnd))));
}

TEST_F(AccessibleTest, FocusRectangleOnlyWhereTheStyleShowsNoFocus)
{
    // The first button's style draws its focus state differently; the second's does not.
    LoadSkin("<dsstyle>"
             "<style name='lit'><rect state='normal' fillcolor='RGB(0,0,255)' fill='true'/>"
             "<rect state='focus' fillcolor='RGB(255,0,0)' fill='true'/></style>"
             "<style name='flat'><rect state='all' fillcolor='RGB(0,0,255)' fill='true'/></style>"
             "</dsstyle>",
             "<duwindow name='w' width='200' height='100' layered='true'>"
             "<button name='lit' style='lit' left='10' top='10' width='40' height='20'/>"
             "<button name='flat' style='flat' left='60' top='10' width='40' height='20'/>"
             "</duwindow>");
    HWND hwnd = Open(L"w");
    // Both colours as premultiplied opaque pixels, 0xFF0000FF and 0xFFFF0000.
    const uint32_t blue = Opaque(RGB(0, 0, 255)), red = Opaque(RGB(255, 0, 0));
    // The first Tab focuses lit.
    KeyDown(hwnd, VK_TAB);
    EXPECT_EQ(red, BackPixel(hwnd, 10, 10));  // its own focus look, no dots
    EXPECT_EQ(red, BackPixel(hwnd, 11, 10));
    // The second Tab moves focus to flat, so lit is back to its normal blue.
    KeyDown(hwnd, VK_TAB);
    EXPECT_EQ(blue, BackPixel(hwnd, 10, 10));
    // Dots every other pixel along the edge, black or white by position so that one shows.
    EXPECT_EQ(0xFF000000u, BackPixel(hwnd, 60, 10));
    // The pixel after a dot keeps the style's blue.
    EXPECT_EQ(blue, BackPixel(hwnd, 61, 10));
    // The far ends of the edges get dots too, here white.
    EXPECT_EQ(0xFFFFFFFFu, BackPixel(hwnd, 99, 10));
    EXPECT_EQ(0xFFFFFFFFu, BackPixel(hwnd, 60, 29));
    EXPECT_EQ(blue, BackPixel(hwnd, 80, 20));  // the inside is untouched
}

}  // namespace
