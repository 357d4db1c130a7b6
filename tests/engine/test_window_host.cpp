// The window host on real windows: border hit test, position, size limits, z-order painting and
// hit order, control repaint, layered transparency, caption drag, region, activation, teardown,
// attach failures, and the product's own templates painted from the embedded skin.
#include "window/du_control_factory.h"
#include "resources/du_image.h"
#include "window/du_plugin_registry.h"
#include "resources/du_res_manager.h"
#include "window/du_routing.h"
#include "window/du_services.h"
#include "window/du_window.h"
#include "window/du_presenter.h"
#include "engine_test_support.h"
#include "skin_archive.h"
#include "skin_window_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using WindowHostTest = SkinWindowTest;

// Zeroed first, so a failed query leaves an empty rectangle; the tests use only its width and
// height.
RECT WorkArea()
{
    RECT area = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// A point within border pixels of one edge gives that edge, and within border of two edges a
// corner. With width 200 and border 4 the right zone starts at 196, so x 195 is client; the left
// zone ends before 4, so (4, 4) is client and (3, 3) a corner. A border of 0 gives HTCLIENT
// everywhere.
TEST(BorderHitTest, TableForBorderFourIn200By100)
{
    const struct {
        int x, y, border, code;
    } cases[] = {
        {2, 2, 4, HTTOPLEFT},       {198, 2, 4, HTTOPRIGHT},   {2, 97, 4, HTBOTTOMLEFT}, {198, 97, 4, HTBOTTOMRIGHT},
        {100, 2, 4, HTTOP},         {2, 50, 4, HTLEFT},        {197, 50, 4, HTRIGHT},    {100, 97, 4, HTBOTTOM},
        {100, 50, 4, HTCLIENT},     {4, 4, 4, HTCLIENT},       {195, 50, 4, HTCLIENT},   {3, 3, 4, HTTOPLEFT},
        {2, 2, 0, HTCLIENT},        {0, 0, 0, HTCLIENT},       {199, 99, 0, HTCLIENT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, duBorderHitCode(c.x, c.y, 200, 100, c.border)) << c.x << "," << c.y << " b" << c.border;
}

TEST_F(WindowHostTest, HitTestMessageUsesTheBorderAndRemembersTheCode)
{
    LoadSkin("", "<duwindow name=\"win\" width=\"200\" height=\"100\" x=\"20\" y=\"30\" bordersize=\"4\"/>"
                 "<duwindow name=\"plain\" width=\"200\" height=\"100\" x=\"20\" y=\"30\"/>");
    HWND hwnd = Attach(L"win");
    ASSERT_NE(nullptr, hwnd);
    auto* root = static_cast<duWindow*>(Find(hwnd, L"win"));
    // WM_NCHITTEST carries screen coordinates. The window sits at (20, 30), so (22, 32) is (2, 2)
    // in the window and (22, 80) is (2, 50).
    EXPECT_EQ(HTTOPLEFT, ::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(22, 32)));
    EXPECT_EQ(HTTOPLEFT, root->GetLastHitTest());
    EXPECT_EQ(HTLEFT, ::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(22, 80)));
    EXPECT_EQ(HTLEFT, root->GetLastHitTest());
    EXPECT_EQ(HTCLIENT, ::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(120, 80)));
    HWND plain = Attach(L"plain");
    // Without bordersize the same point is client.
    EXPECT_EQ(HTCLIENT, ::SendMessageW(plain, WM_NCHITTEST, 0, MAKELPARAM(22, 32)));
}

TEST_F(WindowHostTest, MinusOneCentresOnTheWorkArea)
{
    LoadSkin("", "<duwindow name=\"centred\" width=\"198\" height=\"80\" x=\"-1\" y=\"-1\"/>"
                 "<duwindow name=\"placed\" width=\"120\" height=\"60\" x=\"30\" y=\"-1\"/>"
                 "<duwindow name=\"unsized\" width=\"0\" height=\"80\" x=\"-1\" y=\"-1\"/>");
    // The centre comes from the work area's width and height alone: a 198-wide window in a
    // 1920-wide area goes to (1920 - 198) / 2 = 861.
    const RECT area = WorkArea();
    const struct {
        const wchar_t* name;
        RECT expected;
    } cases[] = {
        {L"centred", {(area.right - area.left - 198) / 2, (area.bottom - area.top - 80) / 2, 0, 0}},
        {L"placed", {30, (area.bottom - area.top - 60) / 2, 0, 0}},
        {L"unsized", {0, 0, 0, 0}},  // not moved: the host window stays where it was created
    };
    // The third size is what the unsized window keeps from creation, since -1 moves nothing when
    // width is 0.
    const SIZE sizes[] = {{198, 80}, {120, 60}, {200, 100}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        HWND hwnd = Attach(cases[i].name);
        ASSERT_NE(nullptr, hwnd);
        RECT window;
        ::GetWindowRect(hwnd, &window);
        EXPECT_EQ(cases[i].expected.left, window.left) << cases[i].name;
        EXPECT_EQ(cases[i].expected.top, window.top) << cases[i].name;
        EXPECT_EQ(sizes[i].cx, window.right - window.left) << cases[i].name;
        EXPECT_EQ(sizes[i].cy, window.bottom - window.top) << cases[i].name;
        // Only the sized windows are checked for layout, with the root's right edge equal to the
        // window width.
        if (i < 2) {
            RECT root;
            Find(hwnd, cases[i].name)->GetRect(&root);
            EXPECT_EQ(sizes[i].cx, root.right) << cases[i].name;  // laid out from WM_WINDOWPOSCHANGED
        }
    }
}

TEST_F(WindowHostTest, TrackSizesComeFromTheWindowCappedByTheWorkArea)
{
    LoadSkin("", "<duwindow name=\"limits\" width=\"200\" height=\"100\" minwidth=\"50\" minheight=\"40\" "
                 "maxwidth=\"9999\" maxheight=\"300\"/>"
                 "<duwindow name=\"none\" width=\"200\" height=\"100\"/>");
    // maxwidth 9999 is capped to the work area's width, and maxheight 300 to the smaller of 300
    // and the area's height; the minimums pass unchanged.
    const RECT area = WorkArea();
    const struct {
        const wchar_t* name;
        POINT minTrack, maxTrack;
    } cases[] = {
        {L"limits", {50, 40}, {area.right - area.left, std::min<LONG>(300, area.bottom - area.top)}},
        {L"none", {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        HWND hwnd = Attach(c.name);
        // Zeroed, so the zeros expected for the window without limits show that the host left the
        // checked fields alone.
        MINMAXINFO info = {};
        ::SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(c.minTrack.x, info.ptMinTrackSize.x) << c.name;
        EXPECT_EQ(c.minTrack.y, info.ptMinTrackSize.y) << c.name;
        EXPECT_EQ(c.maxTrack.x, info.ptMaxTrackSize.x) << c.name;
        EXPECT_EQ(c.maxTrack.y, info.ptMaxTrackSize.y) << c.name;
        EXPECT_EQ(c.maxTrack.x, info.ptMaxSize.x) << c.name;
    }
}

// low spans x 10-60 and high x 40-90, both at y 10-40, overlapping on 40-60. spill sits at
// box-relative (30, 10), which is absolute x 130-160 and y 60-70, but box ends at x 140.
const char kOverlapTemplate[] =
    "<duwindow name=\"win\" width=\"200\" height=\"100\" x=\"0\" y=\"0\" layered=\"true\">"
    "<testctl name=\"low\" zorder=\"1\" left=\"10\" top=\"10\" width=\"50\" height=\"30\" color=\"RGB(255,0,0)\" fill=\"true\"/>"
    "<testctl name=\"high\" zorder=\"2\" left=\"40\" top=\"10\" width=\"50\" height=\"30\" color=\"RGB(0,0,255)\" fill=\"true\"/>"
    "<testctl name=\"box\" zorder=\"1\" left=\"100\" top=\"50\" width=\"40\" height=\"40\">"
    "  <testctl name=\"spill\" left=\"30\" top=\"10\" width=\"30\" height=\"10\" color=\"RGB(0,255,0)\" fill=\"true\"/>"
    "</testctl>"
    "</duwindow>";

TEST_F(WindowHostTest, LayeredWindowPaintsByZorderAndIsTransparentElsewhere)
{
    LoadSkin("", kOverlapTemplate);
    HWND hwnd = Attach(L"win");
    ASSERT_NE(nullptr, hwnd);
    EXPECT_TRUE(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    duWindowHost* host = duGetWindowHost(hwnd);
    // Attach paints once into the back buffer, so pixels can be read without a paint message.
    ASSERT_NE(nullptr, host->GetBackBuffer().bits());  // painted at attach
    const struct {
        int x, y;
        uint32_t pixel;
    } pixels[] = {
        {20, 20, Opaque(RGB(255, 0, 0))},  {50, 20, Opaque(RGB(0, 0, 255))},  // zorder 2 on top
        {85, 39, Opaque(RGB(0, 0, 255))},  {9, 9, 0},  {150, 20, 0},  {199, 99, 0},
        {135, 65, Opaque(RGB(0, 255, 0))}, {140, 65, 0},  // the child is cut at its parent's edge
    };
    // Outside every control the layered window's pixels are 0, fully transparent. (85, 39) is in
    // the last row of high and inside its columns.
    for (const auto& p : pixels)
        EXPECT_EQ(p.pixel, BackPixel(hwnd, p.x, p.y)) << p.x << "," << p.y;

    // Hit order follows the painting: the higher layer first.
    EXPECT_EQ(Find(hwnd, L"high"), duHitTest(host, POINT{50, 20}));
    EXPECT_EQ(Find(hwnd, L"low"), duHitTest(host, POINT{20, 20}));
    EXPECT_EQ(Find(hwnd, L"spill"), duHitTest(host, POINT{135, 65}));
    // (150, 65) lies in spill's rectangle but past box, so the clipped part takes no hit.
    EXPECT_EQ(Find(hwnd, L"win"), duHitTest(host, POINT{150, 65}));  // beyond the parent: the window
}

TEST_F(WindowHostTest, RedrawRepaintsOnlyTheControlsRectangleWithWhatLiesAbove)
{
    LoadSkin("", kOverlapTemplate);
    HWND hwnd = Attach(L"win");
    auto* low = static_cast<TestControl*>(Find(hwnd, L"low"));
    auto* high = static_cast<TestControl*>(Find(hwnd, L"high"));
    // The colours are set directly, so the buffer shows exactly which areas the next repaint
    // covers.
    high->color = RGB(0, 128, 0);  // changed without a repaint: only a full paint would show it
    low->color = RGB(255, 255, 0);
    g_events.clear();
    // Redraw repaints low's rectangle, x 10-60 by y 10-40, together with whatever lies above it
    // there, yet only low receives the redraw event.
    EXPECT_EQ(1, Redraw(low, TRUE));
    EXPECT_EQ(std::vector<std::wstring>{L"redraw low"}, g_events);
    EXPECT_EQ(Opaque(RGB(255, 255, 0)), BackPixel(hwnd, 20, 20));
    // (50, 20) is in low's rectangle under high, so high's new green appears; (80, 20) is outside
    // that rectangle and keeps the old blue.
    EXPECT_EQ(Opaque(RGB(0, 128, 0)), BackPixel(hwnd, 50, 20));  // above, inside the rectangle
    EXPECT_EQ(Opaque(RGB(0, 0, 255)), BackPixel(hwnd, 80, 20));  // outside it: untouched

    // Hidden: its area is cleared to transparent.
    low->SetVisible(FALSE);
    EXPECT_EQ(1, Redraw(low, FALSE));
    // With nothing else painted below, the area goes back to transparent.
    EXPECT_EQ(0u, BackPixel(hwnd, 20, 20));
    // A control entirely outside its parent has nothing to repaint.
    duPlugin* spill = Find(hwnd, L"spill");
    // Box-relative left 100 puts spill at absolute x 200 onward, wholly past box's right edge at
    // 140. ResizePlugin applies the position before the redraw.
    spill->SetPosLeft(100);
    ResizePlugin(spill);
    EXPECT_EQ(0, Redraw(spill, FALSE));
}

// Painting follows the z-order layers, not the order of the control tree: a clone goes first among
// its parent's children but last into its layer, so it is painted over its older siblings. A
// hidden parent's subtree is not painted, whatever its children's own visibility.
TEST_F(WindowHostTest, PaintingFollowsTheLayersNotTheTreeOrder)
{
    LoadSkin("", "<duwindow name=\"win\" width=\"120\" height=\"60\" x=\"0\" y=\"0\" layered=\"true\">"
                 "<testctl name=\"box\" zorder=\"1\" left=\"0\" top=\"0\" width=\"120\" height=\"60\">"
                 "  <testctl name=\"old\" zorder=\"1\" left=\"10\" top=\"10\" width=\"40\" height=\"40\" "
                 "color=\"RGB(255,0,0)\" fill=\"true\"/>"
                 "</testctl>"
                 "<testctl name=\"templ\" zorder=\"1\" visible=\"false\" left=\"10\" top=\"10\" width=\"40\" "
                 "height=\"40\" color=\"RGB(0,0,255)\" fill=\"true\"/>"
                 "<testctl name=\"hidden\" zorder=\"3\" visible=\"false\" left=\"60\" top=\"0\" width=\"60\" "
                 "height=\"60\"><testctl name=\"inner\" zorder=\"3\" left=\"0\" top=\"0\" width=\"60\" "
                 "height=\"60\" color=\"RGB(0,255,0)\" fill=\"true\"/></testctl>"
                 "</duwindow>");
    HWND hwnd = Attach(L"win");
    ASSERT_NE(nullptr, hwnd);
    duWindowHost* host = duGetWindowHost(hwnd);
    duPlugin* box = Find(hwnd, L"box");
    // templ is copied under box into layer 1, and the check below shows the copy becomes box's
    // first child.
    duPlugin* copy = ClonePlugin(Find(hwnd, L"templ"), box, host, 1);
    ASSERT_NE(nullptr, copy);
    ASSERT_EQ(copy, box->GetFirstChild());  // first in the tree
    // The template is hidden, so the clone is shown explicitly and resized before the full paint.
    copy->SetVisible(TRUE);
    ResizePlugin(copy);
    ScopedWindowDC dc(hwnd);
    host->FullPaint(dc.get());
    EXPECT_EQ(Opaque(RGB(0, 0, 255)), BackPixel(hwnd, 30, 30));  // the clone, last in its layer, on top
    // hidden's child inner is visible and in layer 3, yet nothing is painted there.
    EXPECT_EQ(0u, BackPixel(hwnd, 90, 30));                         // the hidden parent's child
    // A repaint of the older sibling keeps the clone over it.
    EXPECT_EQ(1, Redraw(Find(hwnd, L"old"), FALSE));
    EXPECT_EQ(Opaque(RGB(0, 0, 255)), BackPixel(hwnd, 30, 30));
    // And the clone's own repaint leaves it there too, over what lies below.
    EXPECT_EQ(1, Redraw(copy, FALSE));
    EXPECT_EQ(Opaque(RGB(0, 0, 255)), BackPixel(hwnd, 30, 30));
    copy->SetVisible(FALSE);
    EXPECT_EQ(1, Redraw(copy, FALSE));
    // Once the clone is hidden, its repaint uncovers the red of old again.
    EXPECT_EQ(Opaque(RGB(255, 0, 0)), BackPixel(hwnd, 30, 30));
}

// The paint walks only the children that are shown: whatever order siblings are hidden, shown and
// deleted in, each is painted exactly while it is shown; and a parent whose links were rewired by
// the raw link setters is painted by its links.
TEST_F(WindowHostTest, SiblingsArePaintedExactlyWhileShown)
{
    std::string row;
    // Six 10-pixel squares in a row, c0 at x 0, c1 at x 10 and so on, with the odd ones starting
    // hidden.
    for (int i = 0; i < 6; ++i)
        row += "<testctl name=\"c" + std::to_string(i) + "\" left=\"" + std::to_string(i * 10) +
               "\" top=\"0\" width=\"10\" height=\"10\" color=\"RGB(255,0,0)\" fill=\"true\"" +
               (i % 2 ? " visible=\"false\"" : "") + "/>";
    LoadSkin("", "<duwindow name=\"win\" width=\"60\" height=\"10\" x=\"0\" y=\"0\" layered=\"true\">"
                 "<testctl name=\"row\" left=\"0\" top=\"0\" width=\"60\" height=\"10\">" + row +
                 "</testctl></duwindow>");
    HWND hwnd = Attach(L"win");
    ASSERT_NE(nullptr, hwnd);
    duWindowHost* host = duGetWindowHost(hwnd);
    bool shown[6] = {true, false, true, false, true, false};
    auto child = [&](int i) { return Find(hwnd, (L"c" + std::to_wstring(i)).c_str()); };
    // Each check repaints everything, then reads the centre pixel of each square, (i*10 + 5, 5),
    // which is red while that square is shown and transparent otherwise.
    auto expectShown = [&](const char* after) {
        ScopedWindowDC dc(hwnd);
        host->FullPaint(dc.get());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(shown[i] ? Opaque(RGB(255, 0, 0)) : 0u, BackPixel(hwnd, i * 10 + 5, 5)) << after << ": c" << i;
    };
    expectShown("loading");
    const struct {
        int child;
        const char* what;  // show, hide, delete
    } steps[] = {{1, "show"}, {0, "hide"}, {5, "show"}, {2, "delete"}, {3, "show"}, {0, "show"},
                 {4, "hide"}, {5, "delete"}, {1, "hide"}, {4, "show"}, {1, "show"}};
    // Deletions of c2 and c5 between shows and hides change the sibling links the paint walks.
    for (const auto& step : steps) {
        const std::string what = step.what;
        if (what == "delete")
            DeletePlugin(child(step.child));
        else
            ShowPlugin(child(step.child), what == "show");
        // Hiding and deleting both leave the square unpainted.
        shown[step.child] = what == "show";
        expectShown((what + " c" + std::to_string(step.child)).c_str());
    }
    // Rewired by hand: only c3 stays linked under the row.
    duPlugin* parent = Find(hwnd, L"row");
    duPlugin* kept = child(3);
    // After these four setters c3 is the row's only linked child, and the other remaining children
    // drop out of the paint.
    parent->SetFirstChild(kept);
    parent->SetLastChild(kept);
    kept->SetPreSibling(nullptr);
    kept->SetNextSibling(nullptr);
    for (bool& each : shown)
        each = false;
    shown[3] = true;
    expectShown("rewired");
}

TEST_F(WindowHostTest, PlainWindowPaintsThroughWmPaintAndRepaintsOnScreen)
{
    LoadSkin("", "<duwindow name=\"win\" width=\"120\" height=\"60\" x=\"0\" y=\"0\">"
                 "<testctl name=\"a\" left=\"10\" top=\"10\" width=\"20\" height=\"20\" color=\"RGB(200,0,0)\" fill=\"true\"/>"
                 "</duwindow>");
    HWND hwnd = Attach(L"win");
    EXPECT_FALSE(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    // The class style must carry all three flags: full redraw on horizontal and vertical resizes,
    // and double-click messages.
    EXPECT_EQ(static_cast<LONG>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS),
              static_cast<LONG>(::GetClassLongW(hwnd, GCL_STYLE) & (CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS)));
    ::InvalidateRect(hwnd, nullptr, TRUE);
    ::UpdateWindow(hwnd);
    // After UpdateWindow the back buffer holds the picture WM_PAINT made.
    EXPECT_EQ(Opaque(RGB(200, 0, 0)), BackPixel(hwnd, 15, 15));
    EXPECT_EQ(0u, BackPixel(hwnd, 50, 15));
    // Answering 1 tells Windows the background is handled, so the system does not erase over the
    // picture.
    EXPECT_EQ(1, ::SendMessageW(hwnd, WM_ERASEBKGND, 0, 0));

    auto* a = static_cast<TestControl*>(Find(hwnd, L"a"));
    a->color = RGB(0, 0, 200);
    // On a plain window Redraw reaches the screen, where GetPixel reads a COLORREF rather than the
    // buffer's opaque form.
    EXPECT_EQ(1, Redraw(a, FALSE));
    {
        ScopedWindowDC dc(hwnd);
        EXPECT_EQ(RGB(0, 0, 200), ::GetPixel(dc.get(), 15, 15));
    }

    // Hidden, it is not painted at each change; the change shows once the window does.
    ::ShowWindow(hwnd, SW_HIDE);
    a->color = RGB(0, 160, 0);
    // While the window is hidden the call still reports success; the new colour shows once the
    // window is shown and updated.
    EXPECT_EQ(1, Redraw(a, FALSE));
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(hwnd);
    ScopedWindowDC dc(hwnd);
    EXPECT_EQ(RGB(0, 160, 0), ::GetPixel(dc.get(), 15, 15));
}

TEST_F(WindowHostTest, DestroyingTheWindowReleasesEveryControl)
{
    LoadSkin("", kOverlapTemplate);
    HWND hwnd = Attach(L"win");
    duWindowHost* host = duGetWindowHost(hwnd);
    // Five controls: the window root, low, high, box and spill.
    const std::vector<duPlugin*> plugins = host->GetZorderList()->TopDownOrder();
    ASSERT_EQ(5u, plugins.size());
    // The registry may hold other windows' controls, so the check compares against this count.
    const size_t live = duPluginRegistry::Instance()->size();
    ::DestroyWindow(hwnd);
    for (duPlugin* plugin : plugins)
        EXPECT_FALSE(IsValidPlugin(plugin));
    EXPECT_EQ(live - plugins.size(), duPluginRegistry::Instance()->size());
    EXPECT_EQ(nullptr, GetPluginByName(hwnd, L"low"));
    // The property tying the window to its root is removed as well.
    EXPECT_EQ(nullptr, ::GetPropW(hwnd, L"SYSPLUGIN"));
    EXPECT_EQ(0, manager_->GetWindowCount());
}

TEST_F(WindowHostTest, CaptionDragStartsTheMoveLoopOnlyInsideTheCaption)
{
    LoadSkin("", "<duwindow name=\"drag\" width=\"200\" height=\"100\" x=\"0\" y=\"0\" captionheight=\"30\">"
                 "<testctl name=\"a\" left=\"150\" top=\"0\" width=\"50\" height=\"20\"/></duwindow>"
                 "<duwindow name=\"still\" width=\"200\" height=\"100\" x=\"0\" y=\"0\"/>"
                 "<duwindow name=\"edge\" width=\"200\" height=\"100\" x=\"0\" y=\"0\" captionheight=\"30\""
                 " bordersize=\"2147483647\" captionleft=\"-2147483648\"/>");
    HWND hwnd = Attach(L"drag");
    const struct {
        int x, y;
        bool moves;
    } cases[] = {{100, 10, true}, {100, 40, false}, {160, 10, false}};  // below the caption; on a child
    // Each case moves to one point, presses there and releases there. A press at y 10 starts the
    // move loop. At y 40 the press is below the 30-pixel caption, and at (160, 10) it falls on
    // control a, which covers x 150-200 and y 0-20.
    for (const auto& c : cases) {
        g_sysCommands.clear();
        ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
        ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
        const std::vector<WPARAM> expected = c.moves ? std::vector<WPARAM>{SC_MOVE + 9} : std::vector<WPARAM>{};
        EXPECT_EQ(expected, g_sysCommands) << c.x << "," << c.y;
    }
    // Without captionheight there is no caption, so no press starts a move.
    HWND still = Attach(L"still");
    g_sysCommands.clear();
    ::SendMessageW(still, WM_MOUSEMOVE, 0, MAKELPARAM(100, 10));
    ::SendMessageW(still, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 10));
    EXPECT_TRUE(g_sysCommands.empty());
    // Border and caption values at the 32-bit limits: the caption covers the whole window.
    HWND edge = Attach(L"edge");
    ::SendMessageW(edge, WM_MOUSEMOVE, 0, MAKELPARAM(100, 10));
    ::SendMessageW(edge, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 10));
    ::SendMessageW(edge, WM_LBUTTONUP, 0, MAKELPARAM(100, 10));
    EXPECT_EQ(std::vector<WPARAM>{SC_MOVE + 9}, g_sysCommands);
}

TEST_F(WindowHostTest, PlainWindowGetsTheRegionOfItsResource)
{
    LoadSkin("<dsrgn><rgn name=\"round\" type=\"roundrect\" roundx=\"15\" roundy=\"15\"/></dsrgn>",
             "<duwindow name=\"round\" width=\"120\" height=\"60\" rgn=\"round\"/>"
             "<duwindow name=\"square\" width=\"120\" height=\"60\" rgn=\"missing\"/>");
    HWND round = Attach(L"round");
    HWND square = Attach(L"square");
    // GetWindowRgn copies into an existing region, so an empty one is made first; ScopedRegion
    // frees it.
    ScopedRegion region(::CreateRectRgn(0, 0, 0, 0));
    // The rounded rectangle yields a complex region, 120 by 60 with corners cut by the 15-pixel
    // rounding.
    EXPECT_EQ(COMPLEXREGION, ::GetWindowRgn(round, region.get()));
    EXPECT_FALSE(::PtInRegion(region.get(), 0, 0));  // the corner is cut
    EXPECT_TRUE(::PtInRegion(region.get(), 60, 30));
    // An unknown region name leaves the window without a region, which GetWindowRgn reports as
    // ERROR.
    EXPECT_EQ(ERROR, ::GetWindowRgn(square, region.get()));
}

TEST_F(WindowHostTest, ActivationSwitchesTheRootBetweenStateFamilies)
{
    LoadSkin("", "<duwindow name=\"win\" width=\"100\" height=\"50\"/>");
    HWND hwnd = Attach(L"win");
    duPlugin* root = Find(hwnd, L"win");
    ::SendMessageW(hwnd, WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(static_cast<UINT>(DU_STATE_CHECKEDALL), root->GetState());
    ::SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
    EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMALALL), root->GetState());
    // The window asks for every key, so dialog navigation keys reach it too.
    EXPECT_EQ(DLGC_WANTALLKEYS, ::SendMessageW(hwnd, WM_GETDLGCODE, 0, 0));
}

TEST_F(WindowHostTest, LayeredCaretIsDrawnFromItsOwnBitmap)
{
    LoadSkin("", kOverlapTemplate);
    HWND hwnd = Attach(L"win");
    duWindowHost* host = duGetWindowHost(hwnd);
    // 0 means there is no caret to place.
    EXPECT_EQ(0, SetHostCaretPos(host, 5, 5));  // no caret yet
    ASSERT_EQ(1, CreateHostCaret(host, 12));
    EXPECT_EQ(1, SetHostCaretPos(host, 150, 20));
    EXPECT_TRUE(host->Caret().IsDrawn());
    // One blink step hides a drawn caret.
    duCaretBlink(host);
    EXPECT_FALSE(host->Caret().IsDrawn());
    // (150, 20) lies outside every control, so the buffer stays transparent there whatever the
    // caret does.
    EXPECT_EQ(0u, BackPixel(hwnd, 150, 20));  // the back buffer itself never holds the caret
    EXPECT_EQ(1, DestroyHostCaret(host));
}

// Records what the host presents, with the pixel at (50, 20) as each picture had it.
class RecordingPresenter : public duPresenter {
public:
    // Reads row 20, column 50 of the row-major buffer; the 200 by 100 window used here covers that
    // point.
    void Present(const duBackBuffer& buffer, const RECT& area) override
    {
        areas.push_back(area);
        pixels.push_back(buffer.bits()[20 * buffer.width() + 50]);
    }
    std::vector<RECT> areas;
    std::vector<uint32_t> pixels;
};

TEST_F(WindowHostTest, PresenterTakesThePicturesInPlaceOfTheScreen)
{
    LoadSkin("", kOverlapTemplate);
    HWND hwnd = Attach(L"win");
    duWindowHost* host = duGetWindowHost(hwnd);
    RecordingPresenter presenter;
    host->SetPresenter(&presenter);
    // With a presenter set, a full paint hands the whole window to it and needs no device context.
    host->FullPaint(nullptr);
    EXPECT_EQ(1, Redraw(Find(hwnd, L"high"), TRUE));
    ASSERT_EQ(1, CreateHostCaret(host, 12));
    EXPECT_EQ(1, SetHostCaretPos(host, 150, 20));
    // While a presenter is set the caret is not drawn, and creating and placing it presents
    // nothing.
    EXPECT_FALSE(host->Caret().IsDrawn());  // the caret is not shown either
    host->SetPresenter(nullptr);

    // Exactly two pictures: the full paint and high's repaint.
    ASSERT_EQ(2u, presenter.areas.size());
    const RECT expected[] = {{0, 0, 200, 100}, {40, 10, 90, 40}};  // the window, then the control
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(::EqualRect(&expected[i], &presenter.areas[i])) << i;
        // (50, 20) is inside both areas and shows high's blue each time.
        EXPECT_EQ(Opaque(RGB(0, 0, 255)), presenter.pixels[i]) << i;
    }
    EXPECT_EQ(1, SetHostCaretPos(host, 150, 20));
    EXPECT_TRUE(host->Caret().IsDrawn());  // on screen again without a presenter
    EXPECT_EQ(1, DestroyHostCaret(host));
}

TEST_F(WindowHostTest, AttachingFailsWithoutTouchingTheWindowWhenTheRootIsNoWindow)
{
    LoadSkin("", "<duwindow name=\"win\" width=\"100\" height=\"50\"/>");
    // Registering duwindow to make a TestControl means the template's root is no window.
    duRegisterControl(L"duwindow", []() -> duPlugin* { return new TestControl; });
    HWND hwnd = CreateHostWindow();
    // Kept with the fixture's windows, alongside those Attach creates.
    windows_.push_back(hwnd);
    const LONG_PTR procedure = ::GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
    const size_t live = duPluginRegistry::Instance()->size();
    // Attach reports 0 and leaves the window procedure, the property, the registry size and the
    // manager's window count as they were.
    EXPECT_EQ(0, AttachSkinWindow(manager_, hwnd, L"win"));
    EXPECT_EQ(procedure, ::GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    EXPECT_EQ(nullptr, ::GetPropW(hwnd, L"SYSPLUGIN"));
    EXPECT_EQ(live, duPluginRegistry::Instance()->size());
    EXPECT_EQ(0, manager_->GetWindowCount());
    // With the window controls registered again, the same window attaches, so the failed attempt
    // left nothing in the way.
    duRegisterWindowControls();
    EXPECT_EQ(1, AttachSkinWindow(manager_, hwnd, L"win"));
}

// ---- The product's templates ----

class ProductWindowTest : public SkinWindowTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, then the embedded skin archive loads into manager_; the test
        // stops if it does not load.
        SkinWindowTest::SetUp();
        manager_ = LoadSkinFromMemory(kSkinArchive, static_cast<int>(kSkinArchiveSize));
        ASSERT_NE(nullptr, manager_);
    }
    duImage* Image(const wchar_t* name)
    {
        // The cast relies on DU_RES_IMAGE selecting an image resource.
        return static_cast<duImage*>(manager_->GetResManager()->GetResObj(name, DU_RES_IMAGE));
    }
    // Every opaque pixel of the image's selection at (sx, sy) sits unchanged at (x, y).
    void ExpectImageAt(HWND hwnd, const wchar_t* image, int sx, int sy, int width, int height, int x, int y)
    {
        // Only fully opaque source pixels (alpha 0xFF) are compared, since translucent ones blend
        // with what lies below. At least one must exist, so an all-transparent selection cannot
        // pass.
        duImage* source = Image(image);
        int opaque = 0;
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                // Source pixels are row-major, with the image's width as stride.
                uint32_t pixel = source->GetBits()[(sy + j) * source->GetWidth() + sx + i];
                if ((pixel >> 24) != 0xFF)
                    continue;
                ++opaque;
                EXPECT_EQ(pixel, BackPixel(hwnd, x + i, y + j)) << image << " " << i << "," << j;
            }
        }
        EXPECT_GT(opaque, 0) << image;
    }
};

TEST_F(ProductWindowTest, UpdateWindowAttachesLayeredCentredAndPaintsItsSkin)
{
    HWND hwnd = Attach(L"update_window");
    ASSERT_NE(nullptr, hwnd);
    EXPECT_TRUE(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    RECT window;
    ::GetWindowRect(hwnd, &window);
    const RECT area = WorkArea();
    // The same centring as the template test: a 198-wide window placed from the work area's size.
    EXPECT_EQ((area.right - area.left - 198) / 2, window.left);
    EXPECT_EQ((area.bottom - area.top - 80) / 2, window.top);
    EXPECT_EQ(198, window.right - window.left);

    duPlugin* close = Find(hwnd, L"close_btn");
    ASSERT_NE(nullptr, close);
    RECT rect;
    close->GetRect(&rect);
    // A 20 by 11 rectangle ending at the window's right edge, x 198.
    const RECT expected = {178, 9, 198, 20};
    EXPECT_TRUE(::EqualRect(&expected, &rect));
    // The install layout exists but starts hidden.
    EXPECT_TRUE(Find(hwnd, L"install_layout") && !Find(hwnd, L"install_layout")->IsVisible());

    duImage* box = Image(L"box_9");
    // box_9's corner pixels land on the window's corners. Index 20 is the end of the first row of
    // a 21-wide image, and 14*21 + 20 is column 20 of row 14.
    EXPECT_EQ(box->GetBits()[0], BackPixel(hwnd, 0, 0));
    EXPECT_EQ(box->GetBits()[20], BackPixel(hwnd, 197, 0));
    EXPECT_EQ(box->GetBits()[14 * 21 + 20], BackPixel(hwnd, 197, 79));
    ExpectImageAt(hwnd, L"logo", 0, 0, 16, 16, 8, 8);
    // Only close_btn's first 11 by 11 block, its normal state, is expected at its rectangle.
    ExpectImageAt(hwnd, L"close_btn", 0, 0, 11, 11, 178, 9);  // the normal glyph
}

TEST_F(ProductWindowTest, TrayMenuAttachesPlainAndPaintsItsFrameAndItem)
{
    HWND hwnd = Attach(L"traymenu_window");
    ASSERT_NE(nullptr, hwnd);
    // The tray menu is a plain window, so it paints through WM_PAINT and must be invalidated and
    // updated first.
    EXPECT_FALSE(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    ::InvalidateRect(hwnd, nullptr, TRUE);
    ::UpdateWindow(hwnd);
    duPlugin* exit = Find(hwnd, L"exit_btn");
    ASSERT_NE(nullptr, exit);
    RECT rect;
    exit->GetRect(&rect);
    const RECT expected = {1, 1, 103, 30};
    EXPECT_TRUE(::EqualRect(&expected, &rect));
    // (0, 0) and (103, 30) lie on the grey border just outside exit_btn's rectangle.
    EXPECT_EQ(Opaque(RGB(195, 195, 195)), BackPixel(hwnd, 0, 0));  // the frame's border
    EXPECT_EQ(Opaque(RGB(195, 195, 195)), BackPixel(hwnd, 103, 30));
    // The item's normal background is clear, so the frame's white shows; its text starts at 27.
    int text = 0;
    // Every non-white pixel inside the button counts as text and must lie at x 27 or beyond; more
    // than 10 such pixels show that text was drawn.
    for (int y = 1; y < 30; ++y) {
        for (int x = 1; x < 103; ++x) {
            const uint32_t pixel = BackPixel(hwnd, x, y);
            if (pixel == Opaque(RGB(255, 255, 255)))
                continue;
            ++text;
            EXPECT_GE(x, 27) << x << "," << y;
        }
    }
    EXPECT_GT(text, 10);
}

}  // namespace
