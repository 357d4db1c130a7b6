// The scroll family on real windows: thumb geometry, arrow repeat by its timer, a thumb drag with
// capture released outside, the wheel, the scroll view's both-bars rule and document drawing, and
// the scroll container moving its view child.
#include "controls_fixture.h"
#include "window/du_control_factory.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "scrolling/du_scroll.h"
#include "scrolling/du_scroll_container.h"
#include "scrolling/du_scroll_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Logs its scroll calls as "v<code>,<pos>" / "h<code>,<pos>".
class ScrollOwner : public duPlugin {
    DU_OBJECT_CLASS(ScrollOwner)

public:
    // Each call is logged with its axis letter, so OwnerCalls can pick out the vertical ones.
    void STDMETHODCALLTYPE OnVScroll(int code, int pos) override { Log(L"v", code, pos); }
    void STDMETHODCALLTYPE OnHScroll(int code, int pos) override { Log(L"h", code, pos); }
    // The overrides are empty: the owner only receives scroll calls and has no properties or
    // drawing of its own.
    void STDMETHODCALLTYPE RegisterControlProperty() override {}
    void STDMETHODCALLTYPE OnCreate() override {}
    void STDMETHODCALLTYPE DrawObject(HDC) override {}

protected:
    // The protected destructor means instances cannot be deleted directly from outside the class
    // or its subclasses.
    ~ScrollOwner() = default;

private:
    static void Log(const wchar_t* axis, int code, int pos)
    {
        g_events.push_back(axis + std::to_wstring(code) + L"," + std::to_wstring(pos));
    }
};

// A document view that logs the document points its handlers receive ("ldown 40,24").
class RecordingView : public duScrollView {
    DU_OBJECT_CLASS(RecordingView)

public:
    // Every handler logs its event name with the point it was given, so tests can check the
    // coordinate conversion.
    void STDMETHODCALLTYPE OnViewMouseLDown(POINT pt) override { Log(L"ldown", pt); }
    void STDMETHODCALLTYPE OnViewMouseLUp(POINT pt) override { Log(L"lup", pt); }
    void STDMETHODCALLTYPE OnViewMouseRDown(POINT pt) override { Log(L"rdown", pt); }
    void STDMETHODCALLTYPE OnViewMouseRUp(POINT pt) override { Log(L"rup", pt); }
    void STDMETHODCALLTYPE OnViewMouseDbClick(POINT pt) override { Log(L"dbclick", pt); }
    void STDMETHODCALLTYPE OnViewMouseHover(POINT pt) override { Log(L"hover", pt); }

protected:
    ~RecordingView() = default;

private:
    static void Log(const wchar_t* what, POINT pt)
    {
        g_events.push_back(std::wstring(what) + L" " + std::to_wstring(pt.x) + L"," + std::to_wstring(pt.y));
    }
};

using Strings = std::vector<std::wstring>;

class ScrollTest : public ControlsTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, then the two test classes are registered under the element
        // names the markup uses.
        ControlsTest::SetUp();
        duRegisterControl(L"scrollowner", []() -> duPlugin* { return new ScrollOwner; });
        duRegisterControl(L"recordingview", []() -> duPlugin* { return new RecordingView; });
    }
    // A 16 x 120 vertical bar filling its owner at (0, 0): track 100 px between 10 px arrows.
    duScroll* AttachOwnedBar(const std::string& attributes)
    {
        // With 10 px arrows on a 120 px bar, the up arrow covers 0 to 10, the down arrow 110 to
        // 120, and the track the 100 px between them.
        AttachBody("<scrollowner name=\"owner\" left=\"0\" top=\"0\" width=\"16\" height=\"120\">"
                   "<scrollbar name=\"bar\" left=\"0\" top=\"0\" width=\"16\" height=\"120\" arrowheight=\"10\" "
                   "style=\"part\" thumbstyle=\"part\" upstyle=\"part\" downstyle=\"part\" " +
                   attributes + "/></scrollowner>");
        return Control<duScroll>(L"bar");
    }
    // These are the entries EventsWith selects for the prefix v, which are the owner's vertical
    // scroll calls.
    Strings OwnerCalls() { return EventsWith(L"v"); }
};

struct ThumbCase {
    const char* attributes;
    bool vert;
    LONG thumbFirst;  // along the bar's axis; 0, 0 for no thumb
    LONG thumbSecond;
};

TEST_F(ScrollTest, ThumbFollowsRangePageAndPositionWithItsMinimumLength)
{
    // Example: maxpos 200, page 50 and pos 75 give a thumb of 100 * 50 / 200 = 25 px. Positions
    // run 0 to 150 over 75 px of travel, so pos 75 sits 37 px down: 47 to 72.
    const ThumbCase cases[] = {
        {"maxpos=\"100\" page=\"100\"", true, 0, 0},                       // page = range: no thumb
        {"maxpos=\"100\" page=\"150\" pos=\"20\"", true, 0, 0},            // page > range
        {"maxpos=\"0\" page=\"0\"", true, 0, 0},                           // nothing to scroll
        {"maxpos=\"1000\" page=\"10\"", true, 10, 20},                     // 1 px thumb grows to 10
        {"maxpos=\"1000\" page=\"10\" minthumbsize=\"0\"", true, 10, 20},  // 0 means 10
        {"maxpos=\"200\" page=\"50\" pos=\"75\"", true, 47, 72},           // 25 px thumb halfway
        {"maxpos=\"200\" page=\"50\" minthumbsize=\"40\"", true, 10, 50},
        {"maxpos=\"1000\" page=\"10\" pos=\"990\"", true, 100, 110},       // ends at the down arrow
        {"maxpos=\"200\" page=\"50\" pos=\"150\" vert=\"false\"", false, 85, 110},
        {"maxpos=\"-5\" page=\"-10\" pos=\"-3\"", true, 0, 0},             // negative: 0
        {"maxpos=\"200\" page=\"50\" arrowheight=\"80\"", true, 30, 40},   // arrows overlap: no track
    };
    std::string body;
    // Each case gets its own bar b<i>, placed at x 0 or 150 in turn. A 10 px arrowheight is added
    // unless the case sets its own.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string size = cases[i].vert ? "width=\"16\" height=\"120\"" : "width=\"120\" height=\"16\"";
        body += "<scrollbar name=\"b" + std::to_string(i) + "\" left=\"" + std::to_string(i % 2 * 150) + "\" top=\"" +
                std::to_string(i / 2 * 2) + "\" " + size +
                (std::strstr(cases[i].attributes, "arrowheight") ? " " : " arrowheight=\"10\" ") + cases[i].attributes + "/>";
    }
    // All bars go into one body, so a single attach serves every case.
    AttachBody(body);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].attributes);
        auto* bar = Control<duScroll>((L"b" + std::to_wstring(i)).c_str());
        ASSERT_NE(nullptr, bar);
        const RECT thumb = bar->GetPartRect(DU_SCROLL_PART_THUMB);
        // The thumb is compared along the bar's own axis: top and bottom when vertical, left and
        // right when horizontal.
        EXPECT_EQ(cases[i].thumbFirst, cases[i].vert ? thumb.top : thumb.left);
        EXPECT_EQ(cases[i].thumbSecond, cases[i].vert ? thumb.bottom : thumb.right);
        // With no thumb, both the thumb and the page-up track part are empty.
        if (cases[i].thumbSecond == 0) {
            EXPECT_TRUE(::IsRectEmpty(&thumb));
            const RECT pageUp = bar->GetPartRect(DU_SCROLL_PART_PAGEUP);
            EXPECT_TRUE(::IsRectEmpty(&pageUp));
        }
        // Negative maxpos and pos from the attributes read back as at least 0.
        EXPECT_GE(bar->GetMaxPos(), 0);
        EXPECT_GE(bar->GetPos(), 0);
    }
    // Arrows stay with no thumb; track parts lie between arrow and thumb.
    auto* full = Control<duScroll>(L"b0");
    EXPECT_EQ(10, full->GetPartRect(DU_SCROLL_PART_UP).bottom);
    EXPECT_EQ(110, full->GetPartRect(DU_SCROLL_PART_DOWN).top);
    auto* half = Control<duScroll>(L"b5");
    // On b5 the page-up part runs from the up arrow to the thumb's top, and page-down runs from
    // the thumb's bottom to the down arrow.
    EXPECT_EQ(10, half->GetPartRect(DU_SCROLL_PART_PAGEUP).top);
    EXPECT_EQ(47, half->GetPartRect(DU_SCROLL_PART_PAGEUP).bottom);
    EXPECT_EQ(72, half->GetPartRect(DU_SCROLL_PART_PAGEDOWN).top);
    EXPECT_EQ(110, half->GetPartRect(DU_SCROLL_PART_PAGEDOWN).bottom);
}

TEST_F(ScrollTest, SettersAreSeenByTheNextPaintHitTestAndPartRead)
{
    // The setters leave the parts to be laid out when next read; each read must see them.
    duScroll* bar = AttachOwnedBar("maxpos=\"1000\" page=\"100\"");
    ASSERT_EQ(10, bar->GetPartRect(DU_SCROLL_PART_THUMB).top);
    bar->SetMaxPos(200);
    bar->SetPage(50);
    bar->SetPos(75);  // a 25 px thumb halfway: 47 to 72
    bar->SetPage(-1);  // ignored
    Mouse(WM_MOUSEMOVE, 8, 50);  // the hit test finds the thumb where it moved to
    EXPECT_EQ(DU_SCROLL_PART_THUMB, bar->GetHoverPart());
    EXPECT_EQ(kOverPixel, BackPixel(hwnd_, 8, 50));   // and the paint draws it there
    EXPECT_EQ(kNormalPixel, BackPixel(hwnd_, 8, 40));
    // At pos 0 the 25 px thumb runs from 10 to 35, so page-down starts at 35.
    bar->SetPos(0);
    EXPECT_EQ(10, bar->GetPartRect(DU_SCROLL_PART_THUMB).top);
    EXPECT_EQ(35, bar->GetPartRect(DU_SCROLL_PART_PAGEDOWN).top);
    bar->SetVert(FALSE);  // lying down, the 16 x 120 bar is 16 px long: arrows across its height
    EXPECT_EQ(10, bar->GetPartRect(DU_SCROLL_PART_UP).right);
    // The up arrow keeps its 10 px length along the now horizontal axis and spans the bar's full
    // 120 px height.
    EXPECT_EQ(120, bar->GetPartRect(DU_SCROLL_PART_UP).bottom);
}

TEST_F(ScrollTest, HeldArrowStepsAtOnceThenOnEveryTimerTickUntilRelease)
{
    duScroll* bar = AttachOwnedBar("maxpos=\"1000\" page=\"100\" step=\"5\"");
    // y 115 is inside the down arrow (110 to 120).
    Mouse(WM_MOUSEMOVE, 8, 115);
    EXPECT_EQ(DU_SCROLL_PART_DOWN, bar->GetHoverPart());
    EXPECT_EQ(static_cast<UINT>(DU_STATE_OVER), bar->GetPartState(DU_SCROLL_PART_DOWN));
    Mouse(WM_LBUTTONDOWN, 8, 115, MK_LBUTTON);
    EXPECT_EQ(static_cast<UINT>(DU_STATE_PRESS), bar->GetPartState(DU_SCROLL_PART_DOWN));
    EXPECT_TRUE(TimerRuns(bar->GetTimerId()));
    Tick(bar->GetTimerId());
    Tick(bar->GetTimerId());
    // The press steps at once (pos 5), and each tick adds the 5 px step again: 10, then 15.
    EXPECT_EQ((Strings{L"v2,5", L"v2,10", L"v2,15"}), OwnerCalls());
    Mouse(WM_LBUTTONUP, 8, 115);
    EXPECT_FALSE(TimerRuns(bar->GetTimerId()));
    // Release stops the timer, and the arrow goes back to over because the pointer is still on it.
    EXPECT_EQ(static_cast<UINT>(DU_STATE_OVER), bar->GetPartState(DU_SCROLL_PART_DOWN));

    // Up arrow stops at 0; track clicks move by pages; moving to another part ends the repeat.
    g_events.clear();
    Mouse(WM_MOUSEMOVE, 8, 5);
    Mouse(WM_LBUTTONDOWN, 8, 5, MK_LBUTTON);
    // Starting from 15, the press and three ticks give 10, 5, 0, and then 0 again: at the top, a
    // tick still logs a call, with pos 0.
    Tick(bar->GetTimerId());
    Tick(bar->GetTimerId());
    Tick(bar->GetTimerId());
    Mouse(WM_MOUSEMOVE, 8, 80);
    EXPECT_FALSE(TimerRuns(bar->GetTimerId()));
    Mouse(WM_LBUTTONUP, 8, 80);
    // With a 10 px thumb (100 * 100 / 1000) at 10 to 20, y 80 is page-down track, and the click
    // moves by the page of 100.
    Mouse(WM_LBUTTONDOWN, 8, 80, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 8, 80);
    EXPECT_EQ((Strings{L"v1,10", L"v1,5", L"v1,0", L"v1,0", L"v5,100"}), OwnerCalls());
}

TEST_F(ScrollTest, ReleaseEndsTheRepeatAndLiftsTheArrowAfterTheRangeShrankWhileHeld)
{
    duScroll* bar = AttachOwnedBar("maxpos=\"1000\" page=\"100\" step=\"5\"");
    Mouse(WM_MOUSEMOVE, 8, 115);
    Mouse(WM_LBUTTONDOWN, 8, 115, MK_LBUTTON);
    ASSERT_TRUE(TimerRuns(bar->GetTimerId()));
    bar->SetMaxPos(50);  // now shorter than the page: nothing left to scroll
    Mouse(WM_LBUTTONUP, 8, 115);
    EXPECT_FALSE(TimerRuns(bar->GetTimerId()));
    EXPECT_EQ(static_cast<UINT>(DU_STATE_OVER), bar->GetPartState(DU_SCROLL_PART_DOWN));
}

TEST_F(ScrollTest, ThumbDragHoldsCaptureAndEndsOnReleaseOutside)
{
    duScroll* bar = AttachOwnedBar("maxpos=\"1000\" page=\"100\"");
    // The thumb starts at 10 to 20, so the press at y 15 lands on it and starts a drag.
    ASSERT_EQ(10, bar->GetPartRect(DU_SCROLL_PART_THUMB).top);
    Mouse(WM_MOUSEMOVE, 8, 15);
    Mouse(WM_LBUTTONDOWN, 8, 15, MK_LBUTTON);
    EXPECT_TRUE(bar->IsDragging());
    EXPECT_EQ(bar, GetCapturePlugin(bar));
    Mouse(WM_MOUSEMOVE, 8, 60);     // 45 px of 90 px travel: half the range
    Mouse(WM_MOUSEMOVE, 100, 190);  // far outside: clamped to the end
    Mouse(WM_MOUSEMOVE, 8, 0);      // above the bar: back to 0
    // Positions run from 0 to maxpos minus page, 900, across 90 px of thumb travel.
    EXPECT_EQ((Strings{L"v3,450", L"v3,900", L"v3,0"}), OwnerCalls());
    // Releasing outside the bar still ends the drag, frees the capture, and leaves no hover part.
    Mouse(WM_LBUTTONUP, 250, 190);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(nullptr, GetCapturePlugin(bar));
    EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMAL), bar->GetPartState(DU_SCROLL_PART_THUMB));
    EXPECT_EQ(DU_SCROLL_PART_NONE, bar->GetHoverPart());

    // A range that stops needing a thumb during the drag still ends it and frees the capture.
    Mouse(WM_MOUSEMOVE, 8, 15);
    Mouse(WM_LBUTTONDOWN, 8, 15, MK_LBUTTON);
    ASSERT_TRUE(bar->IsDragging());
    // A page equal to maxpos leaves no thumb while the drag is still held.
    bar->SetPage(1000);
    Mouse(WM_LBUTTONUP, 250, 190);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(nullptr, GetCapturePlugin(bar));
}

TEST_F(ScrollTest, WheelMovesByStepTimesNotchesAndNotifiesTheHost)
{
    duScroll* bar = AttachOwnedBar("maxpos=\"1000\" page=\"100\" step=\"5\"");
    // The wheel goes to the focused plugin, so focus is put on the bar.
    SetFocusPlugin(host_, bar);
    Wheel(-360);
    Wheel(120);
    Wheel(0);  // a zero delta counts as downwards and moves nothing
    // -360 is three notches down: 3 * 5 = 15. +120 is one notch up, to 10. The zero delta still
    // logs a call, at 10.
    EXPECT_EQ((Strings{L"v7,15", L"v6,10", L"v7,10"}), OwnerCalls());
    // Each owner call is also sent to the host as a vertical scroll notification with the same
    // code and position.
    EXPECT_EQ((Strings{L"N28 bar 7,15", L"N28 bar 6,10", L"N28 bar 7,10"}), Notifications(DUM_VSCROLL));

    // With the whole range visible nothing moves.
    g_events.clear();
    // With a page equal to maxpos, neither the wheel nor the down arrow produces a call, and the
    // position stays at 10.
    bar->SetPage(1000);
    Wheel(-120);
    Mouse(WM_MOUSEMOVE, 8, 115);
    Mouse(WM_LBUTTONDOWN, 8, 115, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 8, 115);
    EXPECT_TRUE(OwnerCalls().empty());
    EXPECT_EQ(10, bar->GetPos());
}

struct BothBarsCase {
    int docWidth;
    int docHeight;
    bool vert;
    bool horz;
    int vertPage;  // checked when shown
    int horzPage;
};

TEST_F(ScrollTest, ScrollViewShowsABarWhereContentExceedsTheSpaceTheOtherBarLeaves)
{
    // The view is 200 x 150; each bar is 16 px thick.
    const BothBarsCase cases[] = {
        {150, 100, false, false, 0, 0}, {200, 150, false, false, 0, 0}, {400, 100, false, true, 0, 200},
        {100, 400, true, false, 150, 0}, {190, 400, true, true, 134, 184}, {400, 140, true, true, 134, 184},
        {400, 400, true, true, 134, 184},
    };
    for (const BothBarsCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.docWidth) + "x" + std::to_string(c.docHeight));
        // The document image doc takes each case's size. The view sits at (50, 40), so its
        // top-left pixel shows document point (0, 0).
        AttachBody("<scrollview name=\"view\" left=\"50\" top=\"40\" width=\"200\" height=\"150\" image=\"doc\" "
                   "vertscrollbar=\"vbar\" horzscrollbar=\"hbar\">"
                   "<scrollbar name=\"vbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" vertanchor=\"2\"/>"
                   "<scrollbar name=\"hbar\" vert=\"false\" top=\"-16\" height=\"16\" left=\"0\" right=\"0\" "
                   "horzanchor=\"2\"/></scrollview>",
                   {{L"doc", c.docWidth, c.docHeight}});
        auto* view = Control<duScrollView>(L"view");
        auto* vbar = Control<duScroll>(L"vbar");
        auto* hbar = Control<duScroll>(L"hbar");
        // Comparing with != FALSE turns the BOOL into a bool for the comparison.
        EXPECT_EQ(c.vert, vbar->IsVisible() != FALSE);
        EXPECT_EQ(c.horz, hbar->IsVisible() != FALSE);
        if (c.vert) {
            // When shown, a bar's maximum is the document extent and its page is the space left.
            // Example 190 x 400: the vertical bar leaves 184 px of width, less than 190, so the
            // horizontal bar shows too and the height left is 134.
            EXPECT_EQ(c.docHeight, vbar->GetMaxPos());
            EXPECT_EQ(c.vertPage, vbar->GetPage());
        }
        if (c.horz) {
            EXPECT_EQ(c.docWidth, hbar->GetMaxPos());
            EXPECT_EQ(c.horzPage, hbar->GetPage());
        }
        EXPECT_EQ(0, view->GetXOffset());
        EXPECT_EQ(0, view->GetYOffset());
        // Document point (0, 0) at the view's own top-left corner.
        EXPECT_EQ(PositionPixel(0, 0), BackPixel(hwnd_, 50, 40));
    }
}

TEST_F(ScrollTest, ScrollViewDrawsTheDocumentAtItsOffsetsInsideItsArea)
{
    AttachBody("<scrollview name=\"view\" left=\"50\" top=\"40\" width=\"100\" height=\"100\" image=\"doc\" "
               "vertscrollbar=\"vbar\" horzscrollbar=\"hbar\">"
               "<scrollbar name=\"vbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" vertanchor=\"2\" step=\"7\"/>"
               "<scrollbar name=\"hbar\" vert=\"false\" top=\"-16\" height=\"16\" left=\"0\" right=\"0\" "
               "horzanchor=\"2\"/></scrollview>",
               {{L"doc", 200, 200}});
    auto* view = Control<duScrollView>(L"view");
    auto* vbar = Control<duScroll>(L"vbar");
    SetFocusPlugin(host_, view);
    // -240 is two notches at the vertical bar's step of 7, so the position becomes 14.
    Wheel(-240);  // the view passes the wheel to its vertical bar
    EXPECT_EQ(14, vbar->GetPos());
    EXPECT_EQ(14, view->GetYOffset());
    // The pixel at the view's corner equals PositionPixel for document point (0, 14).
    EXPECT_EQ(PositionPixel(0, 14), BackPixel(hwnd_, 50, 40));
    // 83 px right and down from the corner, still inside the 84 px left beside each bar, shows
    // document point (83, 97).
    EXPECT_EQ(PositionPixel(83, 14 + 83), BackPixel(hwnd_, 50 + 83, 40 + 83));
    view->OnHScroll(DU_SCROLL_THUMB, 30);
    // A thumb call on the horizontal axis moves the drawn document 30 px, and the vertical offset
    // of 14 stays.
    EXPECT_EQ(PositionPixel(30, 14), BackPixel(hwnd_, 50, 40));
    // A code outside 0-7 changes nothing; 0 resets without repainting.
    view->OnVScroll(9, 50);
    EXPECT_EQ(14, view->GetYOffset());
    view->OnVScroll(DU_SCROLL_RESET, 50);
    EXPECT_EQ(0, view->GetYOffset());
}

TEST_F(ScrollTest, ScrollViewHandsMouseInputOnInDocumentCoordinates)
{
    AttachBody("<recordingview name=\"view\" left=\"50\" top=\"40\" width=\"100\" height=\"100\" image=\"doc\" "
               "vertscrollbar=\"vbar\" horzscrollbar=\"hbar\">"
               "<scrollbar name=\"vbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" vertanchor=\"2\"/>"
               "<scrollbar name=\"hbar\" vert=\"false\" top=\"-16\" height=\"16\" left=\"0\" right=\"0\" "
               "horzanchor=\"2\"/></recordingview>",
               {{L"doc", 300, 300}});
    auto* view = Control<duScrollView>(L"view");
    // After these calls the offsets are 30 horizontal and 14 vertical.
    view->OnVScroll(DU_SCROLL_THUMB, 14);
    view->OnHScroll(DU_SCROLL_THUMB, 30);
    g_events.clear();
    const UINT messages[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_LBUTTONDBLCLK};
    for (UINT message : messages)
        Mouse(message, 60, 50);
    // Window point (60, 50) is (10, 10) from the view's corner at (50, 40). Adding the offsets
    // (30, 14) gives document point (40, 24).
    const Strings expected = {L"ldown 40,24", L"lup 40,24", L"rdown 40,24", L"rup 40,24", L"dbclick 40,24"};
    Strings seen;
    for (const std::wstring& event : g_events) {
        // Only entries starting with a lowercase letter are kept, which are the view's own logged
        // events.
        if (event[0] >= L'a' && event[0] <= L'z')
            seen.push_back(event);
    }
    EXPECT_EQ(expected, seen);
}

TEST_F(ScrollTest, ScrollContainerMovesItsViewChildAndTakesTheWheelAfterAClickInside)
{
    // The 80 x 300 content is taller than the 100 px box but fits its width beside the 16 px bar,
    // so only the vertical bar should show.
    AttachBody("<scrollcontainer name=\"box\" left=\"0\" top=\"0\" width=\"100\" height=\"100\" view=\"content\" "
               "vertscrollbar=\"vbar\" horzscrollbar=\"hbar\">"
               "<testctl name=\"content\" left=\"30\" top=\"30\" width=\"80\" height=\"300\"/>"
               "<scrollbar name=\"vbar\" left=\"-16\" width=\"16\" top=\"0\" bottom=\"0\" vertanchor=\"2\" step=\"20\"/>"
               "<scrollbar name=\"hbar\" vert=\"false\" top=\"-16\" height=\"16\" left=\"0\" right=\"0\" "
               "horzanchor=\"2\"/></scrollcontainer>"
               "<testctl name=\"outside\" left=\"150\" top=\"0\" width=\"50\" height=\"50\"/>");
    auto* box = Control<duScrollContainer>(L"box");
    auto* content = Find(hwnd_, L"content");
    auto* vbar = Control<duScroll>(L"vbar");
    RECT rect;
    content->GetRect(&rect);
    EXPECT_EQ(0, rect.top);  // placed at the container's corner at creation
    EXPECT_TRUE(vbar->IsVisible());
    EXPECT_FALSE(Control<duScroll>(L"hbar")->IsVisible());
    EXPECT_EQ(300, vbar->GetMaxPos());

    // Before any click inside the box, the wheel does not scroll it.
    Wheel(-120);  // no click inside yet
    EXPECT_EQ(0, vbar->GetPos());
    // (40, 40) is on the content inside the box, and the click makes the box take the wheel.
    Click(40, 40);
    EXPECT_TRUE(box->IsWheelActive());
    Wheel(-240);
    // -240 is two notches at step 20, so the position becomes 40 and the content moves up by the
    // same 40 px.
    EXPECT_EQ(40, vbar->GetPos());
    content->GetRect(&rect);
    EXPECT_EQ(-40, rect.top);
    // x 90 falls on the vertical bar (84 to 100), and a click there turns the box's wheel handling
    // off. The click at (170, 20) on the outside control also leaves it off.
    Click(90, 40);  // on the bar
    EXPECT_FALSE(box->IsWheelActive());
    Click(170, 20);
    EXPECT_FALSE(box->IsWheelActive());

    ::SetWindowPos(hwnd_, nullptr, 0, 0, 320, 220, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Resizing the host window and pumping its messages must make the container send its size
    // notification.
    PumpMessages();
    EXPECT_FALSE(Notifications(DUM_SCROLLCONTAINERSIZE).empty());
}

}  // namespace
