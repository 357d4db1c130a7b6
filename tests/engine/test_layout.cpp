// Layout containers on real windows: every arrangement type against a table of expected child
// rectangles, the grid, rearranging when children are shown, hidden or re-placed, and always-hot
// tracking of the mouse.
#include "widgets/du_grid_layout.h"
#include "widgets/du_layout.h"
#include "window/du_routing.h"
#include "window/du_services.h"
#include "skin_window_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds one testctl element of the given size. extra is pasted verbatim inside the tag, so it
// must be complete attribute text such as left="4" or visible="false".
std::string Child(const char* name, int width, int height, const std::string& extra = "")
{
    return "<testctl name=\"" + std::string(name) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" " + extra + "/>";
}

std::string Window(const std::string& body)
{
    // The window is 300 by 200 at the origin, and the resize test starts from that width. It is
    // layered, and the show-and-hide test expects an unpainted point of it to read back as 0.
    return "<duwindow name=\"win\" width=\"300\" height=\"200\" x=\"0\" y=\"0\" layered=\"true\">" + body +
           "</duwindow>";
}

// Pairs a control name, as Find takes it, with the rectangle GetRect must report for it.
struct ExpectedRect {
    const wchar_t* name;
    RECT rect;
};

// Prints a rectangle as "left,top-right,bottom", so a failed EXPECT_EQ shows both rectangles whole
// instead of one field at a time.
std::string Describe(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class LayoutTest : public SkinWindowTest {
protected:
    // Each call loads a fresh skin whose style "lay" fills blue in the normal state and red in the
    // over state. The pixel checks below tell the layout's state from these two colours.
    HWND AttachBody(const std::string& body)
    {
        LoadSkin("<dsstyle><style name=\"lay\">"
                 "<rect state=\"normal\" fillcolor=\"RGB(0,0,160)\" fill=\"true\"/>"
                 "<rect state=\"over\" fillcolor=\"RGB(160,0,0)\" fill=\"true\"/>"
                 "</style></dsstyle>",
                 Window(body));
        return Attach(L"win");
    }
    // An ASSERT here returns only from this helper. A missing control ends the check of that
    // table, but the calling test goes on with its next case.
    void ExpectRects(HWND hwnd, const std::vector<ExpectedRect>& expected, const char* label)
    {
        for (const ExpectedRect& e : expected) {
            duPlugin* plugin = Find(hwnd, e.name);
            ASSERT_NE(nullptr, plugin) << label;
            RECT rect;
            plugin->GetRect(&rect);
            EXPECT_EQ(Describe(e.rect), Describe(rect)) << label << " " << static_cast<char>(e.name[0]);
        }
    }
};

// In the first case the layout starts at x 100, so a runs from 100 + startx 5 = 105 to 125, b
// starts xspace 3 later at 128 and ends at 158, and c runs from 161 to 201. A hidden child is
// skipped and keeps its anchored place: b sits at the layout's left, 100, and c follows a at 128.
// Type 2 works inward from the right edge: b ends at 200 - 5 = 195, and a ends 3 before b, at 172.
TEST_F(LayoutTest, ArrangementsPlaceTheVisibleChildren)
{
    // Types 3 and 4 keep each child's horizontal anchor. In type 3, a sits at 10 + its own left 4
    // = 14, and rows start at 20 + starty 2 = 22 with yspace 1 between them. Type 4 stacks upward
    // from the bottom edge 100.
    const struct {
        // Types 5 and 6 ignore the children's own size along the shared axis. With three children,
        // 100 splits into 34, 33 and 33. With startx 4 and xspace 2, the remaining 94 splits into
        // two 47s, so no margin is kept at the far edge.
        const char* label;
        // In type 7, c would end at 130, past the width of 100, so it wraps to a row at the
        // tallest child's 15 plus yspace 2 = 17. Children wider than the layout each take their
        // own row at 0, 12 and 24.
        std::string body;
        // For type 9 the child stays on its anchors: left -20 counts from the layout's right edge
        // 110, giving 90, and its top is 10 + 3; startx has no effect.
        std::vector<ExpectedRect> expected;
    } cases[] = {
        {"type 1 from startx with xspace gaps",
         "<layout name=\"l\" type=\"1\" startx=\"5\" xspace=\"3\" left=\"100\" top=\"0\" width=\"200\" height=\"50\">" +
             Child("a", 20, 10) + Child("b", 30, 10) + Child("c", 40, 10) + "</layout>",
         {{L"a", {105, 0, 125, 10}}, {L"b", {128, 0, 158, 10}}, {L"c", {161, 0, 201, 10}}}},
        {"type 1 skips an invisible child",
         "<layout name=\"l\" type=\"1\" startx=\"5\" xspace=\"3\" left=\"100\" top=\"0\" width=\"200\" height=\"50\">" +
             Child("a", 20, 10) + Child("b", 30, 10, "visible=\"false\"") + Child("c", 40, 10) + "</layout>",
         {{L"a", {105, 0, 125, 10}}, {L"b", {100, 0, 130, 10}}, {L"c", {128, 0, 168, 10}}}},
        {"type 2 from the right edge, last child first",
         "<layout name=\"l\" type=\"2\" startx=\"5\" xspace=\"3\" left=\"0\" top=\"0\" width=\"200\" height=\"50\">" +
             Child("a", 20, 10) + Child("b", 20, 10) + "</layout>",
         {{L"a", {152, 0, 172, 10}}, {L"b", {175, 0, 195, 10}}}},
        {"type 3 from starty with yspace gaps",
         "<layout name=\"l\" type=\"3\" starty=\"2\" yspace=\"1\" left=\"10\" top=\"20\" width=\"100\" "
         "height=\"100\">" +
             Child("a", 20, 10, "left=\"4\"") + Child("b", 20, 20) + "</layout>",
         {{L"a", {14, 22, 34, 32}}, {L"b", {10, 33, 30, 53}}}},
        {"type 4 from the bottom edge",
         "<layout name=\"l\" type=\"4\" left=\"0\" top=\"0\" width=\"100\" height=\"100\">" + Child("a", 20, 10) +
             Child("b", 20, 20) + "</layout>",
         {{L"a", {0, 70, 20, 80}}, {L"b", {0, 80, 20, 100}}}},
        {"type 5 shares the width, the remainder to the first children",
         "<layout name=\"l\" type=\"5\" left=\"0\" top=\"0\" width=\"100\" height=\"50\">" + Child("a", 1, 10) +
             Child("b", 1, 10) + Child("c", 1, 10) + "</layout>",
         {{L"a", {0, 0, 34, 10}}, {L"b", {34, 0, 67, 10}}, {L"c", {67, 0, 100, 10}}}},
        {"type 5 with startx and xspace",
         "<layout name=\"l\" type=\"5\" startx=\"4\" xspace=\"2\" left=\"0\" top=\"0\" width=\"100\" height=\"50\">" +
             Child("a", 1, 10) + Child("b", 1, 10) + "</layout>",
         {{L"a", {4, 0, 51, 10}}, {L"b", {53, 0, 100, 10}}}},
        {"type 6 shares the height",
         "<layout name=\"l\" type=\"6\" left=\"0\" top=\"0\" width=\"50\" height=\"100\">" + Child("a", 10, 1) +
             Child("b", 10, 1) + Child("c", 10, 1) + "</layout>",
         {{L"a", {0, 0, 10, 34}}, {L"b", {0, 34, 10, 67}}, {L"c", {0, 67, 10, 100}}}},
        {"type 6 without a visible child changes nothing",
         "<layout name=\"l\" type=\"6\" left=\"0\" top=\"0\" width=\"50\" height=\"100\">" +
             Child("a", 10, 5, "left=\"3\" top=\"7\" visible=\"false\"") + "</layout>",
         {{L"a", {3, 7, 13, 12}}}},
        {"type 7 wraps to a new row below the tallest child",
         "<layout name=\"l\" type=\"7\" xspace=\"5\" yspace=\"2\" left=\"0\" top=\"0\" width=\"100\" height=\"100\">" +
             Child("a", 40, 10) + Child("b", 40, 15) + Child("c", 40, 10) + "</layout>",
         {{L"a", {0, 0, 40, 10}}, {L"b", {45, 0, 85, 15}}, {L"c", {0, 17, 40, 27}}}},
        {"type 7 children wider than the layout each take a row",
         "<layout name=\"l\" type=\"7\" xspace=\"5\" yspace=\"2\" left=\"0\" top=\"0\" width=\"100\" height=\"100\">" +
             Child("a", 120, 10) + Child("b", 120, 10) + Child("c", 120, 10) + "</layout>",
         {{L"a", {0, 0, 120, 10}}, {L"b", {0, 12, 120, 22}}, {L"c", {0, 24, 120, 34}}}},
        {"an unknown type leaves the children to their anchors",
         "<layout name=\"l\" type=\"9\" startx=\"5\" left=\"10\" top=\"10\" width=\"100\" height=\"100\">" +
             Child("a", 20, 10, "left=\"-20\" top=\"3\"") + "</layout>",
         {{L"a", {90, 13, 110, 23}}}},
        {"grid: spare cells make double cells on rows of their own; hidden children count",
         "<gridlayout name=\"g\" grid=\"true\" maxcount=\"7\" itemwidth=\"40\" itemheight=\"20\" startx=\"2\" "
         "starty=\"1\" xspace=\"5\" yspace=\"3\" left=\"0\" top=\"0\" width=\"100\" height=\"100\">" +
             Child("a", 40, 20) + Child("b", 40, 20) + Child("c", 40, 20) + Child("d", 40, 20) +
             Child("e", 40, 20, "visible=\"false\"") + "</gridlayout>",
         {{L"a", {2, 1, 87, 21}}, {L"b", {2, 24, 87, 44}}, {L"c", {2, 47, 42, 67}}, {L"d", {47, 47, 87, 67}},
          {L"e", {2, 70, 42, 90}}}},
        {"grid: six cells and four children",
         "<gridlayout name=\"g\" grid=\"true\" maxcount=\"6\" itemwidth=\"40\" itemheight=\"20\" startx=\"2\" "
         "starty=\"1\" xspace=\"5\" yspace=\"3\" left=\"0\" top=\"0\" width=\"100\" height=\"100\">" +
             Child("a", 40, 20) + Child("b", 40, 20) + Child("c", 40, 20) + Child("d", 40, 20) + "</gridlayout>",
         {{L"a", {2, 1, 87, 21}}, {L"b", {2, 24, 87, 44}}, {L"c", {2, 47, 42, 67}}, {L"d", {47, 47, 87, 67}}}},
        {"grid with more children than cells is not arranged",
         "<gridlayout name=\"g\" grid=\"true\" maxcount=\"1\" itemwidth=\"40\" itemheight=\"20\" startx=\"2\" "
         "left=\"0\" top=\"0\" width=\"100\" height=\"100\">" +
             Child("a", 40, 20, "left=\"9\"") + Child("b", 40, 20, "left=\"9\"") + "</gridlayout>",
         {{L"a", {9, 0, 49, 20}}, {L"b", {9, 0, 49, 20}}}},
        {"grid without grid=true is left alone",
         "<gridlayout name=\"g\" maxcount=\"6\" itemwidth=\"40\" itemheight=\"20\" startx=\"2\" left=\"0\" top=\"0\" "
         "width=\"100\" height=\"100\">" +
             Child("a", 40, 20, "left=\"9\"") + "</gridlayout>",
         {{L"a", {9, 0, 49, 20}}}},
    };
    // The grid cases give two 40-wide columns at x 2 and 47 (2 + 40 + 5) and rows every 23 from y
    // 1. With seven cells for five children, or six for four, a and b span both columns (2 to 87),
    // and the hidden e still takes a cell. More children than cells, or no grid="true", leaves the
    // anchored left 9.
    for (const auto& c : cases) {
        HWND hwnd = AttachBody(c.body);
        ASSERT_NE(nullptr, hwnd) << c.label;
        ExpectRects(hwnd, c.expected, c.label);
    }
}

TEST_F(LayoutTest, ResizeRearrangesAgainstTheNewRectangle)
{
    // A stretching layout of equal widths follows the window's width.
    HWND hwnd = AttachBody("<layout name=\"l\" type=\"5\" left=\"0\" right=\"0\" horzanchor=\"2\" top=\"0\" "
                           "height=\"20\">" +
                           Child("a", 1, 10) + Child("b", 1, 10) + "</layout>");
    ASSERT_NE(nullptr, hwnd);
    // At 300 wide each of the two shares is 150. At 201 the odd pixel goes to a (101), and b gets
    // 100.
    ExpectRects(hwnd, {{L"a", {0, 0, 150, 10}}, {L"b", {150, 0, 300, 10}}}, "300 wide");
    ::SetWindowPos(hwnd, nullptr, 0, 0, 201, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ExpectRects(hwnd, {{L"a", {0, 0, 101, 10}}, {L"b", {101, 0, 201, 10}}}, "201 wide");

    // The setters only store; Arrange applies them without moving the layout.
    auto* layout = static_cast<duLayout*>(Find(hwnd, L"l"));
    layout->SetLayoutType(DU_LAYOUT_LEFT_TO_RIGHT);
    layout->SetStartX(7);
    layout->SetXSpace(1);
    ExpectRects(hwnd, {{L"a", {0, 0, 101, 10}}}, "stored only");
    layout->Arrange();
    // a starts at startx 7 and keeps its 101 width, ending at 108. b starts 1 later at 109 and
    // keeps 100, ending at 209, which is past the layout's right edge of 201.
    ExpectRects(hwnd, {{L"a", {7, 0, 108, 10}}, {L"b", {109, 0, 209, 10}}}, "arranged");
}

TEST_F(LayoutTest, ShowingHidingAndReplacingChildrenRearranges)
{
    const std::string green = "color=\"RGB(0,160,0)\" fill=\"true\"";
    // a runs from 10 to 30 and b from 32 to 62 with xspace 2, so hiding b moves c straight to 32.
    HWND hwnd = AttachBody("<layout name=\"l\" type=\"1\" xspace=\"2\" left=\"10\" top=\"0\" width=\"200\" "
                           "height=\"50\" style=\"lay\">" +
                           Child("a", 20, 10, green) + Child("b", 30, 10, green) + Child("c", 40, 10, green) +
                           "</layout>");
    ASSERT_NE(nullptr, hwnd);
    duPlugin* a = Find(hwnd, L"a");
    duPlugin* b = Find(hwnd, L"b");
    ShowPlugin(b, FALSE);
    ExpectRects(hwnd, {{L"c", {32, 0, 72, 10}}}, "b hidden");
    ShowPlugin(b, TRUE);
    ExpectRects(hwnd, {{L"b", {32, 0, 62, 10}}, {L"c", {64, 0, 104, 10}}}, "b shown");

    // A re-placed child moves its followers and the layout repaints: (61, 5) was b, now a gap.
    EXPECT_EQ(Opaque(RGB(0, 160, 0)), BackPixel(hwnd, 61, 5));
    a->SetPosWidth(50);
    ResizePlugin(a);
    // Growing a from 20 to 50 shifts b and c by 30 each.
    ExpectRects(hwnd, {{L"a", {10, 0, 60, 10}}, {L"b", {62, 0, 92, 10}}, {L"c", {94, 0, 134, 10}}}, "a wider");
    EXPECT_EQ(Opaque(RGB(0, 0, 160)), BackPixel(hwnd, 61, 5));

    // Controls hidden with their layout are neither painted nor hit.
    duPlugin* layout = Find(hwnd, L"l");
    ShowPlugin(layout, FALSE);
    // Redraw of the live layout returns 1 even while hidden. (200, 20) lies inside the layout but
    // beyond every child.
    EXPECT_EQ(1, Redraw(layout, FALSE));
    EXPECT_EQ(0u, BackPixel(hwnd, 200, 20));
    EXPECT_EQ(Find(hwnd, L"win"), duHitTest(duGetWindowHost(hwnd), POINT{15, 5}));
    ShowPlugin(layout, TRUE);
    EXPECT_EQ(1, Redraw(layout, FALSE));
    EXPECT_EQ(Opaque(RGB(0, 0, 160)), BackPixel(hwnd, 200, 20));
    EXPECT_EQ(a, duHitTest(duGetWindowHost(hwnd), POINT{15, 5}));
}

// The layout spans 10 to 110 by 10 to 60, and child a spans 15 to 55 by 15 to 35. (100, 55) is a
// layout point outside the child, so it shows the state colour.
TEST_F(LayoutTest, AlwaysHotLayoutFollowsTheMouseOverItsChildren)
{
    HWND hwnd = AttachBody("<layout name=\"l\" alwayshot=\"true\" left=\"10\" top=\"10\" width=\"100\" "
                           "height=\"50\" style=\"lay\">" +
                           Child("a", 40, 20, "left=\"5\" top=\"5\"") + "</layout>");
    ASSERT_NE(nullptr, hwnd);
    auto* layout = static_cast<duLayout*>(Find(hwnd, L"l"));
    duWindowHost* host = duGetWindowHost(hwnd);
    // With alwayshot the layout is registered as a hook in the host's registries, and the steps
    // show it stays in the over state while the mouse is on its child.
    EXPECT_TRUE(host->Registries().IsHook(layout));
    const struct {
        int x, y;
        UINT state;
        uint32_t pixel;  // a point of the layout outside its child
    } steps[] = {
        {200, 150, DU_STATE_NORMAL, Opaque(RGB(0, 0, 160))},
        {20, 20, DU_STATE_OVER, Opaque(RGB(160, 0, 0))},  // onto the child
        {80, 50, DU_STATE_OVER, Opaque(RGB(160, 0, 0))},  // the layout itself
        {200, 150, DU_STATE_NORMAL, Opaque(RGB(0, 0, 160))},
    };
    for (const auto& step : steps) {
        ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(step.x, step.y));
        EXPECT_EQ(step.state, layout->GetState()) << step.x << "," << step.y;
        EXPECT_EQ(step.pixel, BackPixel(hwnd, 100, 55)) << step.x << "," << step.y;
    }
    // Clearing the flag removes the hook, and a move onto the child then leaves the layout normal.
    // Setting the flag twice in a row still leaves the layout registered.
    layout->SetAlwaysHot(FALSE);
    EXPECT_FALSE(host->Registries().IsHook(layout));
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMAL), layout->GetState());
    layout->SetAlwaysHot(TRUE);
    layout->SetAlwaysHot(TRUE);
    EXPECT_TRUE(host->Registries().IsHook(layout));
}

}  // namespace
