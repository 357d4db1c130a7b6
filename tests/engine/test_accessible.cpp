// Skin windows as assistive technology and the keyboard see them: the IAccessible tree of the
// product's update window and of the example skin read through oleacc, default actions against
// mouse clicks, win events, objects of deleted controls, Tab order, keys and the focus rectangle.
#include "com_ptr.h"
#include "du_accessible.h"
#include "du_check_box.h"
#include "du_keyboard.h"
#include "du_radio.h"
#include "du_services.h"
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

constexpr DWORD kPumpLimitMs = 3000;

VARIANT Self()
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

std::wstring TakeBstr(BSTR text)
{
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

Seen Read(IAccessible* object, int depth)
{
    Seen seen;
    seen.depth = depth;
    BSTR name = nullptr;
    EXPECT_EQ(S_OK, object->get_accName(Self(), &name));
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

// Depth first, children through AccessibleChildren as screen readers walk them.
void Walk(IAccessible* object, int depth, std::vector<Seen>* out)
{
    out->push_back(Read(object, depth));
    LONG count = 0;
    ASSERT_EQ(S_OK, object->get_accChildCount(&count));
    std::vector<VARIANT> children(static_cast<size_t>(count));
    LONG obtained = 0;
    if (count) {
        ASSERT_EQ(S_OK, AccessibleChildren(object, 0, count, children.data(), &obtained));
    }
    ASSERT_EQ(count, obtained);
    for (VARIANT& child : children) {
        ASSERT_EQ(VT_DISPATCH, child.vt);
        ComPtr<IAccessible> sub;
        child.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(sub.put()));
        ::VariantClear(&child);
        ASSERT_TRUE(sub);
        Walk(sub.get(), depth + 1, out);
    }
}

ComPtr<IAccessible> ClientObject(HWND hwnd)
{
    ComPtr<IAccessible> object;
    EXPECT_EQ(S_OK, AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                               reinterpret_cast<void**>(object.put())));
    return object;
}

// The object of a named control, found by walking the tree by names.
ComPtr<IAccessible> FindObject(IAccessible* object, const std::wstring& name)
{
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
        if (event.find(L" " + name + L" ") != std::wstring::npos)
            found.push_back(event);
    }
    return found;
}

const LONG kInteresting = STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_FOCUSABLE |
                          STATE_SYSTEM_CHECKED | STATE_SYSTEM_READONLY | STATE_SYSTEM_SELECTED;

class AccessibleTest : public SkinWindowTest {
protected:
    void SetUp() override
    {
        SkinWindowTest::SetUp();
        ::SetCursorPos(1200, 1000);
    }
    void LoadProduct()
    {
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
        HWND hwnd = Attach(name);
        PumpMessages();
        g_events.clear();
        return hwnd;
    }
    // Walks the tree and checks every object against the control of that accessible name.
    void ExpectTree(HWND hwnd, const std::vector<const wchar_t*>& controls, const std::vector<Seen>& expected)
    {
        ComPtr<IAccessible> client = ClientObject(hwnd);
        ASSERT_TRUE(client);
        std::vector<Seen> seen;
        Walk(client.get(), 0, &seen);
        ASSERT_EQ(expected.size(), seen.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(std::string(expected[i].name.begin(), expected[i].name.end()));
            EXPECT_EQ(expected[i].name, seen[i].name);
            EXPECT_EQ(expected[i].role, seen[i].role);
            EXPECT_EQ(expected[i].state, seen[i].state & kInteresting);
            EXPECT_EQ(expected[i].depth, seen[i].depth);
            duPlugin* control = Find(hwnd, controls[i]);
            ASSERT_NE(nullptr, control);
            const RECT screen = ScreenRect(control);
            EXPECT_TRUE(::EqualRect(&seen[i].location, &screen));
        }
    }
    static void KeyDown(HWND hwnd, UINT key, bool shift = false)
    {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(keys);
        ::SendMessageW(hwnd, WM_KEYDOWN, key, 1);
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
    }
};

TEST_F(AccessibleTest, UpdateWindowReadsAsNamedRolesStatesAndScreenLocations)
{
    LoadProduct();
    HWND hwnd = Open(L"update_window");
    ASSERT_NE(nullptr, hwnd);
    Find(hwnd, L"download_static")->SetText(L"澜羽更新正在下载...42%");
    ASSERT_EQ(1, duSetAccessibleRole(Find(hwnd, L"download_static"), ROLE_SYSTEM_PROGRESSBAR));
    const LONG button = STATE_SYSTEM_FOCUSABLE, text = STATE_SYSTEM_READONLY;
    // The install layout is hidden: neither it nor its children are in the tree.
    ExpectTree(hwnd,
               {L"update_window", L"download_layout", L"download_static", L"error_layout", L"redownload_btn",
                L"download_error", L"close_btn"},
               {{L"澜羽-更新", ROLE_SYSTEM_WINDOW, 0, {}, 0},
                {L"download_layout", ROLE_SYSTEM_GROUPING, 0, {}, 1},
                {L"澜羽更新正在下载...42%", ROLE_SYSTEM_PROGRESSBAR, text, {}, 2},
                {L"error_layout", ROLE_SYSTEM_GROUPING, 0, {}, 1},
                {L"重新下载", ROLE_SYSTEM_PUSHBUTTON, button, {}, 2},
                {L"下载失败！", ROLE_SYSTEM_STATICTEXT, text, {}, 2},
                {L"close_btn", ROLE_SYSTEM_PUSHBUTTON, button, {}, 1}});

    ComPtr<IAccessible> client = ClientObject(hwnd);
    ComPtr<IAccessible> progress = FindObject(client.get(), L"澜羽更新正在下载...42%");
    ASSERT_TRUE(progress);
    BSTR value = nullptr;
    EXPECT_EQ(S_OK, progress->get_accValue(Self(), &value));
    EXPECT_EQ(L"42%", TakeBstr(value));
    ComPtr<IAccessible> retry = FindObject(client.get(), L"重新下载");
    BSTR action = nullptr;
    EXPECT_EQ(S_OK, retry->get_accDefaultAction(Self(), &action));
    EXPECT_EQ(L"press", TakeBstr(action));

    // Hit testing finds the deepest control under a screen point; navigation walks siblings.
    const RECT retryRect = ScreenRect(Find(hwnd, L"redownload_btn"));
    VARIANT hit;
    ASSERT_EQ(S_OK, client->accHitTest(retryRect.left + 2, retryRect.top + 2, &hit));
    ASSERT_EQ(VT_DISPATCH, hit.vt);
    ComPtr<IAccessible> hitObject;
    hit.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(hitObject.put()));
    ::VariantClear(&hit);
    EXPECT_EQ(L"重新下载", Read(hitObject.get(), 0).name);
    ASSERT_EQ(S_FALSE, client->accHitTest(retryRect.left - 300, retryRect.top, &hit));  // outside
    EXPECT_EQ(VT_EMPTY, hit.vt);
    VARIANT next;
    ASSERT_EQ(S_OK, hitObject->accNavigate(NAVDIR_NEXT, Self(), &next));
    ASSERT_EQ(VT_DISPATCH, next.vt);
    ComPtr<IAccessible> nextObject;
    next.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(nextObject.put()));
    ::VariantClear(&next);
    EXPECT_EQ(L"下载失败！", Read(nextObject.get(), 0).name);
    EXPECT_EQ(S_FALSE, nextObject->accNavigate(NAVDIR_NEXT, Self(), &next));
    ASSERT_EQ(S_OK, client->accNavigate(NAVDIR_LASTCHILD, Self(), &next));
    nextObject.reset();
    next.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(nextObject.put()));
    ::VariantClear(&next);
    EXPECT_EQ(L"close_btn", Read(nextObject.get(), 0).name);
}

TEST_F(AccessibleTest, ExampleSkinReadsWithCheckedStates)
{
    LoadExample();
    HWND hwnd = Open(L"backup_window");
    ASSERT_NE(nullptr, hwnd);
    Find(hwnd, L"cancel_btn")->SetDisable(TRUE);
    const LONG f = STATE_SYSTEM_FOCUSABLE, c = STATE_SYSTEM_CHECKED, r = STATE_SYSTEM_READONLY;
    ExpectTree(hwnd,
               {L"backup_window", L"close_btn", L"folders_label", L"folders_layout", L"documents_check",
                L"pictures_check", L"music_check", L"schedule_label", L"schedule_layout", L"daily_radio",
                L"weekly_radio", L"buttons_layout", L"cancel_btn", L"backup_btn"},
               {{L"Backup settings", ROLE_SYSTEM_WINDOW, 0, {}, 0},
                {L"close_btn", ROLE_SYSTEM_PUSHBUTTON, f, {}, 1},
                {L"Folders to back up", ROLE_SYSTEM_STATICTEXT, r, {}, 1},
                {L"folders_layout", ROLE_SYSTEM_GROUPING, 0, {}, 1},
                {L"Documents", ROLE_SYSTEM_CHECKBUTTON, f | c, {}, 2},
                {L"Pictures", ROLE_SYSTEM_CHECKBUTTON, f | c, {}, 2},
                {L"Music", ROLE_SYSTEM_CHECKBUTTON, f, {}, 2},
                {L"Repeat", ROLE_SYSTEM_STATICTEXT, r, {}, 1},
                {L"schedule_layout", ROLE_SYSTEM_GROUPING, 0, {}, 1},
                {L"Every day", ROLE_SYSTEM_RADIOBUTTON, f | c, {}, 2},
                {L"Every week", ROLE_SYSTEM_RADIOBUTTON, f, {}, 2},
                {L"buttons_layout", ROLE_SYSTEM_GROUPING, 0, {}, 1},
                {L"Cancel", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_UNAVAILABLE, {}, 2},
                {L"Back up now", ROLE_SYSTEM_PUSHBUTTON, f, {}, 2}});
}

TEST_F(AccessibleTest, DefaultActionGivesTheNotificationsOfAClick)
{
    LoadProduct();
    for (const wchar_t* name : {L"redownload_btn", L"install_btn"}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        // The install view or the failed view, whose texts overlap.
        const BOOL install = std::wstring(name) == L"install_btn";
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
        SendMouse(clicked, WM_MOUSEMOVE, 1, 1);
        const std::vector<std::wstring> byMouse = NotificationsOf(name);
        ASSERT_EQ(1, std::count(byMouse.begin(), byMouse.end(), L"N13 " + std::wstring(name) + L" 0,0"));
        ::DestroyWindow(clicked);

        HWND pressed = open();
        ComPtr<IAccessible> button = FindObject(ClientObject(pressed).get(), Find(pressed, name)->GetText());
        ASSERT_TRUE(button);
        EXPECT_EQ(S_OK, button->accDoDefaultAction(Self()));
        EXPECT_TRUE(NotificationsOf(name).empty());  // posted: the caller does not wait for the click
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
    ComPtr<IAccessible> layout = FindObject(client.get(), L"error_layout");
    ASSERT_TRUE(retry && layout);
    DeletePlugin(Find(hwnd, L"error_layout"));

    BSTR text = nullptr;
    VARIANT v;
    LONG x, y, w, h, count;
    for (IAccessible* gone : {retry.get(), layout.get()}) {
        EXPECT_EQ(RPC_E_DISCONNECTED, gone->get_accName(Self(), &text));
        EXPECT_EQ(nullptr, text);
        EXPECT_EQ(RPC_E_DISCONNECTED, gone->get_accRole(Self(), &v));
        EXPECT_EQ(RPC_E_DISCONNECTED, gone->accLocation(&x, &y, &w, &h, Self()));
        EXPECT_EQ(RPC_E_DISCONNECTED, gone->get_accChildCount(&count));
        EXPECT_EQ(RPC_E_DISCONNECTED, gone->accDoDefaultAction(Self()));
    }
    ASSERT_EQ(S_OK, client->get_accChildCount(&count));
    EXPECT_EQ(2, count);  // download_layout and close_btn

    ::DestroyWindow(hwnd);
    EXPECT_EQ(RPC_E_DISCONNECTED, client->get_accName(Self(), &text));
    EXPECT_EQ(RPC_E_DISCONNECTED, client->accHitTest(0, 0, &v));
}

// ---- Win events ----

struct WinEvent {
    DWORD event;
    HWND hwnd;
    LONG object;
    LONG child;
};
std::vector<WinEvent> g_winEvents;

void CALLBACK RecordWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD)
{
    g_winEvents.push_back({event, hwnd, object, child});
}

TEST_F(AccessibleTest, ChangesAreReportedAsWinEventsOfTheirControls)
{
    LoadExample();
    HWND hwnd = Open(L"backup_window");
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
        ASSERT_TRUE(PumpUntil(seen, kPumpLimitMs));
        // Each event names its control: the object it leads to is that control's.
        std::vector<std::wstring> named;
        for (const WinEvent& e : g_winEvents) {
            if (e.event != c.event || e.hwnd != hwnd)
                continue;
            EXPECT_EQ(OBJID_CLIENT, e.object);
            ComPtr<IAccessible> object;
            VARIANT child;
            ::VariantInit(&child);
            ASSERT_EQ(S_OK, AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(e.object), static_cast<DWORD>(e.child),
                                                      object.put(), &child));
            BSTR name = nullptr;
            ASSERT_EQ(S_OK, object->get_accName(child, &name));
            named.push_back(TakeBstr(name));
            ::VariantClear(&child);
        }
        EXPECT_EQ(1, std::count(named.begin(), named.end(), c.nameAfter));
    }
    // Hover and press states are no state change worth announcing.
    g_winEvents.clear();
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
    EXPECT_EQ(order, Names(duTabOrder(duGetWindowHost(hwnd))));
    duWindowHost* host = duGetWindowHost(hwnd);
    for (const std::wstring& name : order) {
        KeyDown(hwnd, VK_TAB);
        ASSERT_NE(nullptr, host->focusPlugin);
        EXPECT_EQ(name, host->focusPlugin->GetName());
    }
    KeyDown(hwnd, VK_TAB);  // wraps
    EXPECT_EQ(order.front(), host->focusPlugin->GetName());
    KeyDown(hwnd, VK_TAB, true);
    EXPECT_EQ(order.back(), host->focusPlugin->GetName());
    KeyDown(hwnd, VK_TAB, true);
    EXPECT_EQ(L"cancel_btn", std::wstring(host->focusPlugin->GetName()));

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
        SetFocusPlugin(host, Find(hwnd, k.control));
        g_events.clear();
        KeyDown(hwnd, k.key);
        const std::vector<std::wstring> seen = EventsWith(L"N");
        EXPECT_EQ(1, std::count(seen.begin(), seen.end(), k.notification)) << std::string(k.control, k.control + 3);
    }
    EXPECT_TRUE(static_cast<duCheckBox*>(Find(hwnd, L"music_check"))->IsChecked());
    EXPECT_TRUE(static_cast<duRadio*>(Find(hwnd, L"weekly_radio"))->IsChecked());
    EXPECT_FALSE(static_cast<duRadio*>(Find(hwnd, L"daily_radio"))->IsChecked());

    // The focus as a screen reader reads it, while the window has the keyboard focus.
    ::SetFocus(hwnd);
    ComPtr<IAccessible> client = ClientObject(hwnd);
    ComPtr<IAccessible> backup = FindObject(client.get(), L"Back up now");
    ComPtr<IAccessible> music = FindObject(client.get(), L"Music");
    ASSERT_TRUE(backup && music);
    EXPECT_TRUE(Read(backup.get(), 0).state & STATE_SYSTEM_FOCUSED);
    EXPECT_FALSE(Read(music.get(), 0).state & STATE_SYSTEM_FOCUSED);
    VARIANT focus;
    ASSERT_EQ(S_OK, client->get_accFocus(&focus));
    ASSERT_EQ(VT_DISPATCH, focus.vt);
    ComPtr<IAccessible> focused;
    focus.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(focused.put()));
    ::VariantClear(&focus);
    EXPECT_EQ(L"Back up now", Read(focused.get(), 0).name);

    // Hidden and disabled controls are skipped; an object kept of a hidden one reads invisible.
    ShowPlugin(Find(hwnd, L"folders_layout"), FALSE);
    EXPECT_TRUE(Read(music.get(), 0).state & STATE_SYSTEM_INVISIBLE);
    Find(hwnd, L"cancel_btn")->SetDisable(TRUE);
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
    const uint32_t blue = Opaque(RGB(0, 0, 255)), red = Opaque(RGB(255, 0, 0));
    KeyDown(hwnd, VK_TAB);
    EXPECT_EQ(red, BackPixel(hwnd, 10, 10));  // its own focus look, no dots
    EXPECT_EQ(red, BackPixel(hwnd, 11, 10));
    KeyDown(hwnd, VK_TAB);
    EXPECT_EQ(blue, BackPixel(hwnd, 10, 10));
    // Dots every other pixel along the edge, black or white by position so that one shows.
    EXPECT_EQ(0xFF000000u, BackPixel(hwnd, 60, 10));
    EXPECT_EQ(blue, BackPixel(hwnd, 61, 10));
    EXPECT_EQ(0xFFFFFFFFu, BackPixel(hwnd, 99, 10));
    EXPECT_EQ(0xFFFFFFFFu, BackPixel(hwnd, 60, 29));
    EXPECT_EQ(blue, BackPixel(hwnd, 80, 20));  // the inside is untouched
}

}  // namespace
