// The hosted family on real windows: a native child window following its control (also inside a
// hidden layout), the remote frame's bars and offsets, and the ActiveX player with a stand-in
// control registered in this process under the player's ProgID (its load, calls and events), and
// without anything registered.
#include "controls_fixture.h"
#include "hosted/du_flash.h"
#include "hosted/du_flash_container.h"
#include "hosted/du_hwnd_obj.h"
#include "window/du_notify.h"
#include "hosted/du_remote_ctrl.h"
#include "scrolling/du_scroll.h"
#include "stand_in_player.h"

#include <gtest/gtest.h>

#include <ocidl.h>
#include <oleidl.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

// Creates the child without WS_VISIBLE, so it starts hidden; the test below expects it to show
// only once it is attached to a visible control.
HWND CreateChild(HWND parent)
{
    return ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, ::GetModuleHandleW(nullptr),
                             nullptr);
}

// GetWindowRect gives screen coordinates; mapping its two corners as two points turns them into
// the parent's client coordinates, which is where the controls place their windows.
RECT WindowRectIn(HWND child, HWND parent)
{
    RECT rect = {};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class HostedTest : public ControlsTest {};

TEST_F(HostedTest, HostedWindowFollowsItsControlAndStaysHiddenInsideAHiddenLayout)
{
    // The inner control sits at 10,10 inside a hidden layout at 150,0, so once shown its window
    // should cover 160,10 to 210,30.
    AttachBody("<hwndobj name=\"obj\" left=\"20\" top=\"30\" width=\"100\" height=\"40\"/>"
               "<layout name=\"box\" visible=\"false\" left=\"150\" top=\"0\" width=\"100\" height=\"100\">"
               "<hwndobj name=\"inner\" left=\"10\" top=\"10\" width=\"50\" height=\"20\"/></layout>");
    auto* obj = Control<duHwndObj>(L"obj");
    auto* inner = Control<duHwndObj>(L"inner");
    HWND child = CreateChild(hwnd_);
    HWND innerChild = CreateChild(hwnd_);
    // A null handle and a value that is no window are both refused with 0; only a real window is
    // taken.
    EXPECT_EQ(0, obj->AttachHwnd(nullptr));
    EXPECT_EQ(0, obj->AttachHwnd(reinterpret_cast<HWND>(0x4321)));
    ASSERT_EQ(1, obj->AttachHwnd(child));
    ASSERT_EQ(1, inner->AttachHwnd(innerChild));

    // The control's left and top, then left plus width 100 and top plus height 40.
    const RECT placed = {20, 30, 120, 70};
    RECT actual = WindowRectIn(child, hwnd_);
    EXPECT_TRUE(::EqualRect(&placed, &actual));
    EXPECT_TRUE(::IsWindowVisible(child));
    // The hidden layout keeps its hosted window hidden even though the window was attached.
    EXPECT_FALSE(::IsWindowVisible(innerChild));
    ShowPlugin(Find(hwnd_, L"box"), TRUE);
    EXPECT_TRUE(::IsWindowVisible(innerChild));
    const RECT innerPlaced = {160, 10, 210, 30};
    actual = WindowRectIn(innerChild, hwnd_);
    EXPECT_TRUE(::EqualRect(&innerPlaced, &actual));

    // A new position reaches the window only when Resize runs.
    obj->SetPosLeft(40);
    obj->Resize(nullptr);
    EXPECT_EQ(40, WindowRectIn(child, hwnd_).left);

    // Disabling and focus reach the hosted window; a window disabled from outside reads disabled.
    obj->SetDisable(TRUE);
    EXPECT_FALSE(::IsWindowEnabled(child));
    EXPECT_TRUE(obj->IsDisable());
    obj->SetDisable(FALSE);
    EXPECT_FALSE(obj->IsDisable());
    ::EnableWindow(child, FALSE);
    EXPECT_TRUE(obj->IsDisable());
    ::EnableWindow(child, TRUE);
    obj->SetFocus(TRUE);
    EXPECT_EQ(child, ::GetFocus());
    EXPECT_TRUE(obj->IsFocus());
    obj->SetFocus(FALSE);
    // Dropping focus hands it back to the host window rather than leaving it nowhere.
    EXPECT_EQ(hwnd_, ::GetFocus());
    EXPECT_FALSE(obj->IsFocus());

    // Detaching returns the handle and leaves the window alive; afterwards moves of the control no
    // longer reach it, so it stays at 40.
    EXPECT_EQ(child, obj->DetachHwnd());
    EXPECT_EQ(nullptr, obj->GetHostedHwnd());
    EXPECT_TRUE(::IsWindow(child));
    obj->SetPosLeft(60);
    obj->Resize(nullptr);
    EXPECT_EQ(40, WindowRectIn(child, hwnd_).left);
}

TEST_F(HostedTest, RemoteFrameKeepsItsBarsOnTheRemoteSizeAndReportsOffsets)
{
    // The screen is 100 x 80, so those are the pages the bars get; the remote frame covers screen
    // and bars together.
    AttachBody("<hwndobj name=\"screen\" left=\"0\" top=\"0\" width=\"100\" height=\"80\"/>"
               "<scrollbar name=\"h\" vert=\"false\" left=\"0\" top=\"80\" width=\"100\" height=\"10\"/>"
               "<scrollbar name=\"v\" left=\"100\" top=\"0\" width=\"10\" height=\"80\"/>"
               "<remotectrl name=\"remote\" left=\"0\" top=\"0\" width=\"110\" height=\"90\" hwndobj=\"screen\" "
               "horzscrollbar=\"h\" vertscrollbar=\"v\"/>");
    Control<duHwndObj>(L"screen")->AttachHwnd(CreateChild(hwnd_));
    auto* remote = Control<duRemoteCtrl>(L"remote");
    auto* h = Control<duScroll>(L"h");
    auto* v = Control<duScroll>(L"v");
    // Clears what attaching sent, so only the notifications below are counted.
    g_events.clear();

    // Each bar's maximum is the remote size and its page the screen size; this call sends offset
    // 0,0.
    remote->SetRemoteSize(300, 200);
    EXPECT_EQ(300, h->GetMaxPos());
    EXPECT_EQ(100, h->GetPage());
    EXPECT_EQ(200, v->GetMaxPos());
    EXPECT_EQ(80, v->GetPage());
    h->SetPos(150);
    remote->OnHScroll(DU_SCROLL_THUMB, 150);
    // The same thumb position twice sends one notification, 150,0, not two.
    remote->OnHScroll(DU_SCROLL_THUMB, 150);  // unchanged: nothing sent
    v->SetPos(90);
    remote->OnVScroll(DU_SCROLL_THUMB, 90);
    // The new ends are 120 - 100 = 20 and 150 - 80 = 70, so the offsets drop from 150,90 to 20,70.
    remote->SetRemoteSize(120, 150);  // both positions come down to the new ends
    // A negative width is clamped to 0, which sends 0,70 with the height's offset unchanged.
    remote->SetRemoteSize(-5, 300);
    EXPECT_EQ(0, remote->GetRemoteWidth());
    EXPECT_EQ(0, h->GetMaxPos());
    EXPECT_EQ(0, h->GetPos());
    // Neither call adds a notification; code 0 still sets the Y offset back to 0.
    remote->OnVScroll(0, 55);  // code 0 resets silently
    remote->OnVScroll(9, 55);  // no such code
    EXPECT_EQ(0, remote->GetOffsetY());
    EXPECT_EQ((Strings{L"N52 remote 0,0", L"N52 remote 150,0", L"N52 remote 150,90", L"N52 remote 20,70",
                       L"N52 remote 0,70"}),
              Notifications(DUM_REMOTECTRL));
}

TEST(FlashArguments, EachArgumentBecomesTextInTheOrderPassed)
{
    VARIANT arguments[5];
    for (VARIANT& argument : arguments)
        ::VariantInit(&argument);
    // Passed right to left: the last element is the first argument.
    arguments[4].vt = VT_BSTR;
    arguments[4].bstrVal = ::SysAllocString(L"name=\"playerReady\"");
    arguments[3].vt = VT_EMPTY;
    arguments[2].vt = VT_NULL;
    arguments[1].vt = VT_I4;
    arguments[1].lVal = 42;
    arguments[0].vt = VT_UNKNOWN;
    arguments[0].punkVal = nullptr;
    // Five positional arguments and no named ones.
    DISPPARAMS params = {arguments, nullptr, 5, 0};
    // The string is wrapped in one more pair of quotes around its own, empty and null get markers,
    // and the unknown pointer shows its variant type, VT_UNKNOWN.
    EXPECT_EQ(L"\"name=\"playerReady\"\"<EMPTY><NULL>42<Unknown:13>", duFlashArgumentsText(&params));
    ::VariantClear(&arguments[4]);
}

// ---- The player: a stand-in control registered under the player's ProgID ----

const char kFlashBody[] = "<flash name=\"movie\" left=\"10\" top=\"20\" width=\"160\" height=\"90\" url=\"player.swf\"/>";

class FlashTest : public ControlsTest {
protected:
    // COM is initialized before the base setup so it is ready for any control the test attaches.
    void SetUp() override
    {
        ::CoInitialize(nullptr);
        ControlsTest::SetUp();
        g_playerCalls.clear();
        g_player = nullptr;
    }
    void TearDown() override
    {
        // The base teardown runs before the class is revoked and COM is uninitialized, so anything
        // it releases goes while both still exist.
        ControlsTest::TearDown();
        Unregister();
        ::CoUninitialize();
    }
    // The ProgID in the prefix's class registry and the class object in this process.
    void Register()
    {
        // A GUID in braces takes 38 characters plus the terminator, well within 64.
        wchar_t clsid[64] = {};
        ::StringFromGUID2(kStandInClsid, clsid, 64);
        // The ProgID's CLSID subkey is what CLSIDFromProgID reads to turn the name into the class
        // id.
        const std::wstring key = std::wstring(L"Software\\Classes\\") + duFlash::ProgId() + L"\\CLSID";
        // The size is in bytes and includes the terminating null.
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, REG_SZ, clsid,
                                                   static_cast<DWORD>((wcslen(clsid) + 1) * sizeof(wchar_t))));
        ASSERT_HRESULT_SUCCEEDED(::CoRegisterClassObject(kStandInClsid, &factory_, CLSCTX_INPROC_SERVER,
                                                         REGCLS_MULTIPLEUSE, &cookie_));
    }
    void Unregister()
    {
        // A zero cookie means nothing was registered, which lets TearDown call this in tests that
        // never called Register.
        if (cookie_)
            ::CoRevokeClassObject(cookie_);
        cookie_ = 0;
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(L"Software\\Classes\\") + duFlash::ProgId()).c_str());
    }

    // Registered by address, so it has to live as long as the fixture.
    StandInFactory factory_;
    DWORD cookie_ = 0;
};

TEST_F(FlashTest, WithoutTheControlRegisteredTheMovieStaysEmptyAndEveryCallIsQuiet)
{
    CLSID clsid;
    // The test only means something if nothing resolves the ProgID.
    ASSERT_TRUE(FAILED(::CLSIDFromProgID(duFlash::ProgId(), &clsid))) << "a player is registered in the prefix";
    AttachBody(kFlashBody);
    auto* movie = Control<duFlash>(L"movie");
    ASSERT_NE(nullptr, movie);
    EXPECT_EQ(nullptr, movie->GetFlashObject());
    EXPECT_EQ(nullptr, movie->GetContainerObject());
    EXPECT_EQ(nullptr, movie->GetHostedHwnd());
    // With no player loaded these calls must return without effect.
    movie->SetMediaFile(L"clip.flv");
    movie->SetMediaFile(nullptr);
    movie->PauseMedia();
    movie->StopMedia();
    movie->SetAllowFullScreen(TRUE);
    EXPECT_EQ(DU_FLASH_UNKNOWN, movie->GetPlayState());
    EXPECT_FALSE(movie->IsAllowFullScreen());
    EXPECT_STREQ(L"player.swf", movie->GetUrl());
    // A 2000-character URL is cut to the text capacity, one slot left for the terminator.
    const std::wstring longUrl(2000, L'u');
    movie->SetUrl(longUrl.c_str());
    EXPECT_EQ(DU_FLASH_TEXT_CAPACITY - 1, wcslen(movie->GetUrl()));
    movie->SetUrl(nullptr);
    EXPECT_STREQ(L"", movie->GetUrl());
}

TEST_F(FlashTest, StandInControlIsLoadedDrivenAndReportsReadyThroughItsEvents)
{
    // The control is loaded when the body is attached, so the class must already be registered.
    Register();
    AttachBody(kFlashBody);
    auto* movie = Control<duFlash>(L"movie");
    ASSERT_NE(nullptr, g_player);
    ASSERT_NE(nullptr, movie->GetFlashObject());
    EXPECT_EQ(g_player->window(), movie->GetHostedHwnd());
    const RECT placed = {10, 20, 170, 110};
    const RECT actual = WindowRectIn(g_player->window(), hwnd_);
    EXPECT_TRUE(::EqualRect(&placed, &actual));
    // The window places its controls once more after they are created: the control's rectangles follow.
    EXPECT_EQ((Strings{L"site", L"verb -1 site", L"advise", L"Movie=player.swf", L"AllowFullScreen=true",
                       L"rects 10,20,170,110"}),
              g_playerCalls);
    EXPECT_TRUE(movie->IsAllowFullScreen());

    // A later Resize sends only the new rectangles, not the whole load sequence again.
    g_playerCalls.clear();
    movie->Resize(nullptr);
    EXPECT_EQ((Strings{L"rects 10,20,170,110"}), g_playerCalls);

    // Before the movie is ready the file is only kept.
    g_playerCalls.clear();
    // Passing null afterwards does not drop the kept file: it is still the one loaded once the
    // player becomes ready.
    movie->SetMediaFile(L"clip.flv");
    movie->SetMediaFile(nullptr);
    EXPECT_TRUE(g_playerCalls.empty());
    // Only the playerReady call counts as ready; other names are ignored.
    g_player->Fire(L"<invoke name=\"other\"/>");
    EXPECT_FALSE(movie->IsPlayerReady());
    g_player->Fire(L"<invoke name=\"playerReady\" returntype=\"xml\"/>");
    EXPECT_TRUE(movie->IsPlayerReady());
    const std::wstring getState = L"<invoke name=\"jwGetState\" returntype=\"xml\"></invoke>";
    const std::wstring play =
        L"<invoke name=\"jwPlay\" returntype=\"xml\"><arguments><Boolean>true</Boolean></arguments></invoke>";
    const std::wstring pause = L"<invoke name=\"jwPause\" returntype=\"xml\"><arguments></arguments></invoke>";
    // Becoming ready sends a load for the kept file.
    EXPECT_EQ((Strings{L"<invoke name=\"jwLoad\" returntype=\"xml\"><arguments><string>clip.flv</string></arguments>"
                       L"</invoke>"}),
              g_playerCalls);

    // Each state answer is given to jwGetState: playing media gets a query and then play unless
    // the state is playing or unanswered, and pause is sent only in the playing state. Lowercase
    // "playing" is still recognized, while STOPPED maps to unknown yet still plays.
    const struct {
        const wchar_t* answer;
        int state;
        Strings playCalls;
        Strings pauseCalls;
    } states[] = {
        {L"<string>IDLE</string>", DU_FLASH_IDLE, {getState, play}, {getState}},
        {L"<string>playing</string>", DU_FLASH_PLAYING, {getState}, {getState, pause}},
        {L"<string>BUFFERING</string>", DU_FLASH_BUFFERING, {getState, play}, {getState}},
        {L"<string>PAUSED</string>", DU_FLASH_PAUSED, {getState, play}, {getState}},
        {L"<string>STOPPED</string>", DU_FLASH_UNKNOWN, {getState, play}, {getState}},
        {L"", DU_FLASH_UNKNOWN, {getState}, {getState}},  // no answer: nothing is played
    };
    for (const auto& row : states) {
        g_playerStateAnswer = row.answer;
        EXPECT_EQ(row.state, movie->GetPlayState()) << row.answer;
        g_playerCalls.clear();
        // Once ready, a null file asks for the state and may play, but loads nothing.
        movie->SetMediaFile(nullptr);
        EXPECT_EQ(row.playCalls, g_playerCalls) << row.answer;
        g_playerCalls.clear();
        movie->PauseMedia();
        EXPECT_EQ(row.pauseCalls, g_playerCalls) << row.answer;
    }
    g_playerCalls.clear();
    // Stop is sent directly, without asking for the state first.
    movie->StopMedia();
    movie->SetAllowFullScreen(FALSE);
    EXPECT_FALSE(movie->IsAllowFullScreen());
    EXPECT_EQ((Strings{L"<invoke name=\"jwStop\" returntype=\"xml\"><arguments></arguments></invoke>",
                       L"AllowFullScreen=false"}),
              g_playerCalls);

    g_playerCalls.clear();
    ::DestroyWindow(hwnd_);
    PumpMessages();
    EXPECT_EQ((Strings{L"unadvise 7", L"close " + std::to_wstring(OLECLOSE_SAVEIFDIRTY)}), g_playerCalls);
}

}  // namespace
