// The indicator family on real windows: progress bars by position and borders, slider clicks and
// drags snapped to whole positions, splitter limits and the panes' layout after a drag, pie slices,
// LED digit cells and the clock on request, GIF frames timed by their own delays, and the
// animation worker started, advancing and joined.
#include "controls_fixture.h"
#include "indicators/du_animation.h"
#include "indicators/du_gif_ctrl.h"
#include "resources/du_image.h"
#include "indicators/du_led_timer.h"
#include "window/du_notify.h"
#include "indicators/du_pie.h"
#include "indicators/du_progress.h"
#include "indicators/du_slider.h"
#include "indicators/du_splitter.h"
#include "pump_until.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

// Base for the indicator tests; Pixel samples the fixture window's back buffer at window
// coordinates, so each expectation reads what the last paint left there.
class IndicatorsTest : public ControlsTest {
protected:
    uint32_t Pixel(int x, int y) { return BackPixel(hwnd_, x, y); }
};

// Compares all four edges through EqualRect, so an inverted rectangle such as {80, 0, 50, 20}
// matches only itself.
bool operator==(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

::testing::AssertionResult SameRect(const RECT& expected, const RECT& actual)
{
    // Returns an AssertionResult instead of a bool, so a failing EXPECT_TRUE prints both
    // rectangles edge by edge.
    if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.left << "," << actual.top << "," << actual.right << ","
                                         << actual.bottom << ") want (" << expected.left << "," << expected.top
                                         << "," << expected.right << "," << expected.bottom << ")";
}

// The bar is 100 x 20, so one percent is one pixel before borders. With borders 10 and 10 the
// inner width is 80 and 50 % gives 40 px, from 10 to 50. With borders 10 and 30 the inner width is
// 60 and 100 % ends at 70. The 1e30 case is clamped to the full inner rectangle {2, 4, 97, 15},
// and 0.1 % still yields a one-pixel bar.
TEST_F(IndicatorsTest, ProgressBarFollowsPositionWithinBordersClamped)
{
    // NaN is expected to behave like a negative position: BarRect returns the empty RECT{}.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float pos;
        int left, right, top, bottom;  // borders
        RECT bar;
    } cases[] = {
        {100.5f, 0, 0, 0, 0, {0, 0, 100, 20}},  // past the end: the whole inner rectangle
        {1e30f, 2, 3, 4, 5, {2, 4, 97, 15}},
        {-1.0f, 0, 0, 0, 0, {}},                 // below 0: no bar
        {nan, 0, 0, 0, 0, {}},
        {0.0f, 0, 0, 0, 0, {0, 0, 0, 20}},       // empty: nothing painted
        {0.1f, 0, 0, 0, 0, {0, 0, 1, 20}},       // any progress shows a pixel
        {50.0f, 10, 10, 2, 2, {10, 2, 50, 18}},
        {100.0f, 10, 30, 0, 0, {10, 0, 70, 20}},
        {50.0f, 80, 80, 0, 0, {80, 0, 50, 20}},  // borders wider than the bar: an empty rectangle
    };
    // The `part` style paints the bar; the checks below expect kNormalPixel inside it.
    AttachBody("<progress name=\"bar\" left=\"0\" top=\"0\" width=\"100\" height=\"20\" progressstyle=\"part\"/>");
    auto* bar = Control<duProgress>(L"bar");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        // Every case sets the position and all four borders, so no value carries over from the
        // previous case.
        bar->SetPosF(c.pos);
        bar->SetLeftBorder(c.left);
        bar->SetRightBorder(c.right);
        bar->SetTopBorder(c.top);
        bar->SetBottomBorder(c.bottom);
        EXPECT_TRUE(SameRect(c.bar, bar->BarRect()));
        Redraw(bar, TRUE);
        // Only a rectangle with positive width counts as painted; the zero-width {0, 0, 0, 20} and
        // the inverted {80, 0, 50, 20} both do not.
        const bool painted = c.bar.right > c.bar.left;
        // One row below the bar's top-left corner must carry the bar colour when painted;
        // otherwise that point must read 0.
        EXPECT_EQ(painted ? kNormalPixel : 0u, Pixel(c.bar.left, c.bar.top + 1));
        // The right edge is exclusive, so the pixel at bar.right must already be 0; when nothing
        // is painted the probe moves to x 1.
        EXPECT_EQ(0u, Pixel(painted ? c.bar.right : 1, 10));
    }
    // GetPos truncates the float towards zero without clamping to 0..100. So 99.9 gives 99, -7.9
    // gives -7 and NaN gives 0, while ±1e20 stop at ±2147483520, the largest float magnitude below
    // 2^31.
    const struct {
        float pos;
        int whole;
    } truncations[] = {{99.9f, 99}, {-0.5f, 0}, {-7.9f, -7}, {nan, 0}, {1e20f, 2147483520}, {-1e20f, -2147483520}};
    for (const auto& t : truncations) {
        bar->SetPosF(t.pos);
        EXPECT_EQ(t.whole, bar->GetPos()) << t.pos;
    }
    // Whole positions round-trip exactly: SetPos(42) reads back as 42.0f.
    bar->SetPos(42);
    EXPECT_EQ(42.0f, bar->GetPosF());
}

// The skin attributes are parsed at attach time: progresspos accepts a fraction, and a value that
// does not parse leaves the position at 0.
TEST_F(IndicatorsTest, ProgressReadsItsSkinValuesAndPaintsItsStyleInStateNormal)
{
    AttachBody("<progress name=\"bar\" left=\"0\" top=\"0\" width=\"200\" height=\"10\" progresspos=\"25.5\" "
               "leftborder=\"4\" progressstyle=\"part\" style=\"part\" disable=\"true\"/>"
               "<progress name=\"junk\" progresspos=\"lots\"/>");
    auto* bar = Control<duProgress>(L"bar");
    EXPECT_EQ(25.5f, bar->GetPosF());
    // The inner width is 200 - 4 = 196; the 49.98 px are truncated to 49, so the bar ends at 4 +
    // 49 = 53.
    EXPECT_TRUE(SameRect(RECT{4, 0, 53, 10}, bar->BarRect()));  // 196 * 25.5 / 100 = 49.98
    // x 100 lies beyond the bar's right edge at 53, so it samples the control's own `style`, not
    // the bar.
    EXPECT_EQ(kNormalPixel, Pixel(100, 5));  // the disabled control's own style, still normal
    EXPECT_EQ(0, Control<duProgress>(L"junk")->GetPos());
}

// Fixture for slider tests; the 200 px track with maxpos 10 makes each whole position 20 px, so
// offset = pos * 20.
class SliderTest : public IndicatorsTest {
protected:
    // A 200-pixel slider of maxpos 10 with a 10 x 10 thumb, horizontal or vertical, at (0, 0).
    duSlider* AttachSlider(bool vert, const std::string& more = "")
    {
        AttachBody(std::string("<slider name=\"s\" left=\"0\" top=\"0\" ") +
                   (vert ? "width=\"20\" height=\"200\" vert=\"true\"" : "width=\"200\" height=\"20\"") +
                   " maxpos=\"10\" thumbwidth=\"10\" thumbheight=\"10\" forestyle=\"part\" thumbstyle=\"part\" " +
                   more + "/><testctl name=\"away\" left=\"250\" top=\"150\" width=\"40\" height=\"40\"/>");
        // slider_ is read again after every attach, since each call builds a new body.
        slider_ = Control<duSlider>(L"s");
        return slider_;
    }
    duSlider* slider_ = nullptr;
};

// Clicks jump to the nearest whole position: x 37 is 1.85 positions, so pos 2 and offset 40; x 14
// is 0.7, so pos 1 and offset 20. The 10 px thumb is centred on the offset (35 for 40) but kept
// inside the track, so offset 0 gives 0 rather than -5 and offset 200 gives 190 rather than 195.
TEST_F(SliderTest, ClickJumpsTheThumbToTheNearestWholePosition)
{
    const struct {
        int along;
        int pos;
        float offset;
        LONG thumbLead;
    } cases[] = {
        {37, 2, 40.0f, 35}, {0, 0, 0.0f, 0}, {105, 5, 100.0f, 95}, {199, 10, 200.0f, 190}, {14, 1, 20.0f, 15},
    };
    // Both orientations use the same table: the click coordinate moves to y for the vertical
    // slider, and the cross coordinate stays 10, the middle of the 20 px track.
    for (bool vert : {false, true}) {
        AttachSlider(vert);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(vert) + " at " + std::to_string(c.along));
            // Clearing the recorded events leaves only this click's notification for the check
            // below.
            g_events.clear();
            Click(vert ? 10 : c.along, vert ? c.along : 10);
            EXPECT_EQ(c.pos, slider_->GetPos());
            EXPECT_EQ(c.offset, slider_->GetOffset());
            // One DUM_SLIDERCHANGED per click carries the new position; the second number is 10 in
            // every case, equal to maxpos.
            EXPECT_EQ((Strings{L"N32 s " + std::to_wstring(c.pos) + L",10"}), Notifications(DUM_SLIDERCHANGED));
            const RECT thumb = slider_->GetThumbRect();
            EXPECT_EQ(c.thumbLead, vert ? thumb.top : thumb.left);
            EXPECT_EQ(10, vert ? thumb.bottom - thumb.top : thumb.right - thumb.left);
            const RECT fore = slider_->GetForeRect();
            // The filled foreground runs from the track start to the unclamped offset, the thumb's
            // centre.
            EXPECT_EQ(static_cast<LONG>(c.offset), vert ? fore.bottom : fore.right);
            // (20 - 10) / 2 = 5 on the cross axis.
            EXPECT_EQ(5, vert ? thumb.left : thumb.top);  // centred across the track
        }
    }
}

TEST_F(SliderTest, DragOnTheThumbFollowsThePointerBeyondTheSliderUntilRelease)
{
    AttachSlider(false, "pos=\"5\"");
    EXPECT_TRUE(SameRect(RECT{95, 5, 105, 15}, slider_->GetThumbRect()));
    // The pointer first enters the thumb so that it reaches the OVER state before the press turns
    // it to PRESS.
    Mouse(WM_MOUSEMOVE, 100, 10);
    EXPECT_EQ(static_cast<UINT>(DU_STATE_OVER), slider_->GetThumbState());
    Mouse(WM_LBUTTONDOWN, 100, 10, MK_LBUTTON);
    EXPECT_TRUE(slider_->IsDragging());
    EXPECT_EQ(static_cast<UINT>(DU_STATE_PRESS), slider_->GetThumbState());
    EXPECT_EQ(kPressPixel, Pixel(100, 10));
    const struct {
        int x;
        int pos;
    } moves[] = {{130, 7}, {131, 7}, {290, 10}, {-40, 0}, {61, 3}};
    for (const auto& m : moves) {
        Mouse(WM_MOUSEMOVE, m.x, 180, MK_LBUTTON);  // below the slider: the capture keeps the drag
        EXPECT_EQ(m.pos, slider_->GetPos()) << m.x;
    }
    // One notification for the press and one for every move, also one that keeps the position.
    EXPECT_EQ((Strings{L"N32 s 5,10", L"N32 s 7,10", L"N32 s 7,10", L"N32 s 10,10", L"N32 s 0,10", L"N32 s 3,10"}),
              Notifications(DUM_SLIDERCHANGED));
    // The release at (61, 180) is outside the slider, yet it still ends the drag and returns the
    // thumb to normal.
    Mouse(WM_LBUTTONUP, 61, 180);
    EXPECT_FALSE(slider_->IsDragging());
    EXPECT_EQ(static_cast<UINT>(DU_STATE_NORMAL), slider_->GetThumbState());
    // Without the button held, a later move over the track no longer changes the position.
    Mouse(WM_MOUSEMOVE, 150, 10);
    EXPECT_EQ(3, slider_->GetPos());
}

// big: pos 50 exceeds maxpos 10 and is brought in to 10, offset 100 over its 100 px track, 10 px
// per position; SetPos outside 0..10 is refused and leaves 10 in place. neg: a negative maxpos is
// raised to 0 and its pos with it.
TEST_F(SliderTest, PositionsOutsideTheRangeAreRefusedOrBroughtIn)
{
    AttachBody("<slider name=\"big\" left=\"0\" top=\"0\" width=\"100\" height=\"20\" maxpos=\"10\" pos=\"50\"/>"
               "<slider name=\"neg\" left=\"0\" top=\"30\" width=\"100\" height=\"20\" maxpos=\"-4\" pos=\"-2\"/>");
    auto* big = Control<duSlider>(L"big");
    EXPECT_EQ(10, big->GetPos());
    EXPECT_EQ(100.0f, big->GetOffset());
    for (int refused : {11, -1}) {
        big->SetPos(refused);
        EXPECT_EQ(10, big->GetPos()) << refused;
    }
    big->SetPos(4);
    // 4 positions of 10 px each.
    EXPECT_EQ(40.0f, big->GetOffset());
    big->SetMaxPos(2);  // the position comes into the new range
    EXPECT_EQ(2, big->GetPos());
    auto* neg = Control<duSlider>(L"neg");
    EXPECT_EQ(0, neg->GetMaxPos());
    EXPECT_EQ(0, neg->GetPos());
    neg->SetPos(0);  // no range: ignored
    EXPECT_EQ(0.0f, neg->GetOffset());
}

// Lays out, along the chosen axis, pane one at 0..100, the splitter bar at 100..106 and pane two
// placed by the caller; each control stretches across the other axis through the cross attributes,
// so only the along-axis edges change in a drag.
class SplitterTest : public IndicatorsTest {
protected:
    // Two panes either side of a 6-pixel bar at 100 across the 300 x 200 window (or down it).
    void AttachPanes(bool vert, const std::string& secondPlacement, const std::string& minimums)
    {
        const std::string lead = vert ? "top" : "left";
        const std::string trail = vert ? "bottom" : "right";
        const std::string size = vert ? "height" : "width";
        const std::string cross = vert ? "left=\"0\" right=\"0\" horzanchor=\"2\" " : "top=\"0\" bottom=\"0\" vertanchor=\"2\" ";
        AttachBody("<testctl name=\"one\" " + cross + lead + "=\"0\" " + size + "=\"100\"/>"
                   "<splitter name=\"bar\" " + cross + lead + "=\"100\" " + size + "=\"6\" style=\"part\" "
                   "firstpluginname=\"one\" secondpluginname=\"two\" " + minimums +
                   (vert ? " vert=\"true\"" : "") + "/>"
                   "<testctl name=\"two\" " + cross + secondPlacement + "/>");
        splitter_ = Control<duSplitter>(L"bar");
    }
    // The pane's leading and trailing edges along the splitter's axis.
    std::pair<LONG, LONG> Span(const wchar_t* name, bool vert)
    {
        RECT rect;
        Find(hwnd_, name)->GetRect(&rect);
        // Returns a pair so one EXPECT_EQ compares both edges and prints them on failure.
        return vert ? std::make_pair(rect.top, rect.bottom) : std::make_pair(rect.left, rect.right);
    }
    duSplitter* splitter_ = nullptr;
};

// The grab at 103 sits 3 px into the bar, so the bar's leading edge follows the pointer minus 3: a
// release at 153 puts it at 150. It is held between the first minimum and the window size minus
// the second minimum minus 6: 20 gives 17, raised to 40, and 290 gives 287, lowered to 300 - 50 -
// 6 = 244. With negative minimums read as 0, the limits are 0 and 294. After release pane one ends
// at the bar and pane two fills from the bar's end to the window edge, even when placed with a
// fixed width.
TEST_F(SplitterTest, DragStopsAtTheMinimumsAndLaysThePanesOutByTheirAnchors)
{
    const std::string usual = "firstminpixel=\"40\" secondminpixel=\"50\"";
    const std::string negative = "firstminpixel=\"-50\" secondminpixel=\"-9\"";  // taken as 0
    const struct {
        bool vert;
        const char* second;  // the second pane's placement along the axis
        // Bound by reference to usual and negative, which are declared above the table and outlive
        // it.
        const std::string& minimums;
        int to;               // where the pointer is released, from the grab at 103
        LONG ghost;           // the ghost bar's leading edge while there
        LONG firstEnd, barStart, secondStart, secondEnd;
    } cases[] = {
        {false, "left=\"106\" right=\"0\" horzanchor=\"2\"", usual, 20, 40, 40, 40, 46, 300},  // first minimum
        {false, "left=\"106\" right=\"0\" horzanchor=\"2\"", usual, 290, 244, 244, 244, 250, 300},  // second
        {false, "left=\"106\" right=\"0\" horzanchor=\"2\"", usual, 153, 150, 150, 150, 156, 300},
        {false, "left=\"106\" width=\"194\"", usual, 153, 150, 150, 150, 156, 300},  // a fixed-width second pane
        {false, "left=\"-194\" width=\"194\"", usual, 83, 80, 80, 80, 86, 300},     // placed from the right edge
        {false, "left=\"106\" right=\"0\" horzanchor=\"2\"", negative, 1, 0, 0, 0, 6, 300},
        {false, "left=\"106\" right=\"0\" horzanchor=\"2\"", negative, 299, 294, 294, 294, 300, 300},
        {true, "top=\"106\" bottom=\"0\" vertanchor=\"2\"", usual, 0, 40, 40, 40, 46, 200},
        {true, "top=\"106\" bottom=\"0\" vertanchor=\"2\"", usual, 190, 144, 144, 144, 150, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.second) + " to " + std::to_string(c.to));
        // Each case builds a fresh body, so splitter_ and the panes belong to this case only.
        AttachPanes(c.vert, c.second, c.minimums);
        // Maps a distance along the axis to a window point in the middle of the other axis: y 100
        // of the 200 px height, or x 150 of the 300 px width.
        auto at = [&](int along) { return c.vert ? POINT{150, along} : POINT{along, 100}; };
        // Hover first, then press; the rest of the case depends on the press starting a drag,
        // hence the ASSERT.
        Mouse(WM_MOUSEMOVE, at(103).x, at(103).y);
        Mouse(WM_LBUTTONDOWN, at(103).x, at(103).y, MK_LBUTTON);
        ASSERT_TRUE(splitter_->IsDragging());
        EXPECT_EQ(kPressPixel, Pixel(at(103).x, at(103).y));
        Mouse(WM_MOUSEMOVE, at(c.to).x, at(c.to).y, MK_LBUTTON);
        // While the button is held, the ghost bar is 6 px like the real bar and sits at the
        // clamped leading edge.
        const RECT ghost = splitter_->GetGhostRect();
        EXPECT_EQ(c.ghost, c.vert ? ghost.top : ghost.left);
        EXPECT_EQ(6, c.vert ? ghost.bottom - ghost.top : ghost.right - ghost.left);
        Mouse(WM_LBUTTONUP, at(c.to).x, at(c.to).y);
        EXPECT_FALSE(splitter_->IsDragging());
        const RECT after = splitter_->GetGhostRect();
        EXPECT_TRUE(::IsRectEmpty(&after));
        EXPECT_EQ(std::make_pair(0L, c.firstEnd), Span(L"one", c.vert));
        EXPECT_EQ(std::make_pair(c.barStart, c.barStart + 6), Span(L"bar", c.vert));
        EXPECT_EQ(std::make_pair(c.secondStart, c.secondEnd), Span(L"two", c.vert));
        // Exactly one DUM_SPLITTERMOVED per completed drag.
        EXPECT_EQ((Strings{L"N36 bar 0,0"}), Notifications(DUM_SPLITTERMOVED));
    }
}

// The pane named in secondpluginname does not exist, so the press starts no drag, the bar keeps
// its left edge at 100 and no move is reported.
TEST_F(SplitterTest, SplitterWithoutBothPanesIgnoresTheMouse)
{
    AttachBody("<testctl name=\"one\" left=\"0\" top=\"0\" width=\"100\" height=\"200\"/>"
               "<splitter name=\"bar\" left=\"100\" top=\"0\" width=\"6\" height=\"200\" "
               "firstpluginname=\"one\" secondpluginname=\"nothere\"/>");
    auto* splitter = Control<duSplitter>(L"bar");
    Mouse(WM_MOUSEMOVE, 103, 50);
    Mouse(WM_LBUTTONDOWN, 103, 50, MK_LBUTTON);
    EXPECT_FALSE(splitter->IsDragging());
    Mouse(WM_MOUSEMOVE, 20, 50, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 20, 50);
    RECT rect;
    splitter->GetRect(&rect);
    EXPECT_EQ(100, rect.left);
    EXPECT_TRUE(Notifications(DUM_SPLITTERMOVED).empty());
}

// The 106 px disc is centred at (53, 53), and each probe sits about 31 px from the centre in one
// quarter. The slice starts at twelve o'clock: 25 % covers just the upper-right quarter and 75 %
// covers three quarters. A negative percent runs counter-clockwise into the upper-left quarter,
// and 150 % paints the same as 100 %. (1, 1) is about 73 px from the centre, beyond the 53 px
// radius.
TEST_F(IndicatorsTest, PieFillsTheSliceClockwiseFromTwelveOClock)
{
    const uint32_t part = Opaque(RGB(255, 0, 0));
    const uint32_t whole = Opaque(RGB(0, 0, 255));
    const struct {
        float percent;
        uint32_t upperRight, lowerRight, lowerLeft, upperLeft;
    } cases[] = {
        {25.0f, part, whole, whole, whole},  {75.0f, part, part, part, whole}, {100.0f, part, part, part, part},
        {0.0f, whole, whole, whole, whole},  {-25.0f, whole, whole, whole, part},  // counter-clockwise
        {150.0f, part, part, part, part},
    };
    AttachBody("<pie name=\"pie\" left=\"0\" top=\"0\" width=\"106\" height=\"106\" colorall=\"RGB(0,0,255)\"/>");
    auto* pie = Control<duPie>(L"pie");
    // Without a colorpercent attribute, the slice colour reads back as red.
    EXPECT_EQ(RGB(255, 0, 0), pie->GetColorPercent());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        pie->SetPercent(c.percent);
        Redraw(pie, TRUE);
        EXPECT_EQ(c.upperRight, Pixel(75, 30));
        EXPECT_EQ(c.lowerRight, Pixel(75, 75));
        EXPECT_EQ(c.lowerLeft, Pixel(30, 75));
        EXPECT_EQ(c.upperLeft, Pixel(30, 30));
        EXPECT_EQ(0u, Pixel(1, 1));  // outside the disc
    }
}

// The 120 px wide "digits" image holds twelve 10 px cells, and each character draws its cell into
// the next 10 px of the control. A pixel at x 3 of output cell i must therefore come from x cell *
// 10 + 3 of the image. From the cases, digits 1..9 take cells 0..8, 0 takes cell 9, ':' takes cell
// 10 and '-' takes cell 11.
TEST_F(IndicatorsTest, LedTimerDrawsEachCharacterFromItsCell)
{
    const struct {
        const char* text;
        std::vector<int> cells;
    } cases[] = {
        {"09:05:07", {9, 8, 10, 9, 4, 10, 9, 6}},
        {"1-2a", {0, 11, 1, 0}},  // "1" and unknown characters use cell 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text gets a fresh window with the image registered at 120 x 10, so no cells from an
        // earlier text remain.
        AttachBody(std::string("<ledtimer name=\"led\" left=\"0\" top=\"0\" width=\"200\" height=\"10\" "
                               "imagefont=\"digits\" text=\"") + c.text + "\"/>",
                   {{L"digits", 120, 10}});
        for (size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(c.cells[i] * 10 + 3, PixelX(Pixel(static_cast<int>(i) * 10 + 3, 4))) << i;
        // The first cell past the text stays unpainted.
        EXPECT_EQ(0u, Pixel(static_cast<int>(c.cells.size()) * 10 + 3, 4));
    }
    const struct {
        WORD hour, minute, second;
        const wchar_t* text;
    } times[] = {{9, 5, 7, L"09:05:07"}, {23, 59, 0, L"23:59:00"}, {0, 0, 0, L"00:00:00"}};
    for (const auto& t : times) {
        SYSTEMTIME time = {};
        time.wHour = t.hour;
        time.wMinute = t.minute;
        time.wSecond = t.second;
        // ClockText zero-pads hours, minutes and seconds to two digits each, keeping the 24-hour
        // value as given.
        EXPECT_EQ(t.text, duLEDTimer::ClockText(time));
    }
}

// Before StartClock no timer runs and a tick leaves the text as set. StartClock returns 1 and
// replaces the text with an eight-character HH:MM:SS reading. A tick refreshes it only while the
// control is shown, and StopClock ends the timer.
TEST_F(IndicatorsTest, LedTimerKeepsItsTextUntilTheClockIsAskedFor)
{
    AttachBody("<ledtimer name=\"led\" left=\"0\" top=\"0\" width=\"100\" height=\"10\" text=\"12-34\"/>");
    auto* led = Control<duLEDTimer>(L"led");
    EXPECT_FALSE(TimerRuns(led->GetTimerId()));
    Tick(led->GetTimerId());
    EXPECT_STREQ(L"12-34", led->GetText());
    led->SetText(L"5:6");
    EXPECT_STREQ(L"5:6", led->GetText());

    // ASSERT because the rest of the test needs the clock's timer.
    ASSERT_EQ(1, led->StartClock());
    EXPECT_TRUE(led->IsClockRunning());
    EXPECT_TRUE(TimerRuns(led->GetTimerId()));
    const std::wstring clock = led->GetText();
    ASSERT_EQ(8u, clock.size());
    EXPECT_EQ(L':', clock[2]);
    EXPECT_EQ(L':', clock[5]);
    led->SetText(L"x");
    // Hidden, so the tick's refresh is skipped and "x" survives.
    ShowPlugin(led, FALSE);
    Tick(led->GetTimerId());  // hidden: no refresh
    EXPECT_STREQ(L"x", led->GetText());
    ShowPlugin(led, TRUE);
    Tick(led->GetTimerId());
    EXPECT_EQ(8u, std::wstring(led->GetText()).size());
    led->StopClock();
    EXPECT_FALSE(TimerRuns(led->GetTimerId()));
}

// A 1 x 1 GIF whose frames each have their own colour and delay (hundredths of a second).
std::vector<BYTE> ColourFrames(const std::vector<std::pair<COLORREF, int>>& frames)
{
    // The header describes a 1 x 1 image; the loop appends one fixed block per frame in which only
    // the delay byte and the three colour bytes vary.
    std::vector<BYTE> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    for (const auto& frame : frames) {
        // The delay is stored in one byte, so each frame's delay must fit in 0..255 hundredths; 0
        // is used below for a frame without a delay.
        const BYTE bytes[] = {0x21, 0xF9, 4, 0, static_cast<BYTE>(frame.second), 0, 0, 0,  // graphic control
                              0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80,                           // 1 x 1, own colours
                              GetRValue(frame.first), GetGValue(frame.first), GetBValue(frame.first), 0, 0, 0,
                              2, 2, 0x44, 0x01, 0};  // one pixel of colour 0
        gif.insert(gif.end(), std::begin(bytes), std::end(bytes));
    }
    // Closes the stream after the last frame.
    gif.push_back(0x3B);
    return gif;
}

// Registers the loaded bytes as an image resource under `name`, so a gifctrl can refer to it by
// its gif attribute.
void AddGif(duResManager* resources, LPCWSTR name, const std::vector<BYTE>& bytes)
{
    auto* image = static_cast<duImage*>(resources->CreateResObj(name, DU_RES_IMAGE));
    image->LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()));
    resources->AddResObj(image);
}

// anim has three frames with delays of 10, 25 and 0 hundredths, "one" has a single frame, and
// "missing" names no resource.
TEST_F(IndicatorsTest, GifShowsEachFrameForItsOwnDelay)
{
    AttachBody("<gifctrl name=\"gif\" left=\"10\" top=\"10\" width=\"20\" height=\"20\" gif=\"anim\"/>"
               "<gifctrl name=\"still\" left=\"40\" top=\"10\" width=\"20\" height=\"20\" gif=\"one\"/>"
               "<gifctrl name=\"none\" left=\"70\" top=\"10\" width=\"20\" height=\"20\" gif=\"missing\"/>",
               {}, [](duResManager* resources) {
                   AddGif(resources, L"anim", ColourFrames({{RGB(255, 0, 0), 10}, {RGB(0, 255, 0), 25},
                                                            {RGB(0, 0, 255), 0}}));
                   AddGif(resources, L"one", ColourFrames({{RGB(255, 0, 0), 10}}));
               });
    auto* gif = Control<duGifCtrl>(L"gif");
    ASSERT_TRUE(TimerRuns(gif->GetTimerId()));
    // On a busy machine the real timer may have ticked while the window was made; start again
    // from the first frame (nothing pumps messages from here on, so only Tick advances it).
    gif->Stop();
    gif->Play();
    EXPECT_EQ(0, gif->GetCurrentFrame());
    // The 10 hundredths of frame 0 give a 100 ms period.
    EXPECT_EQ(100, gif->GetTimerPeriod());
    EXPECT_EQ(Opaque(RGB(255, 0, 0)), Pixel(10, 10));
    const struct {
        int frame;   // the next to be shown
        int period;  // of the frame painted; a frame without a delay waits the default
        COLORREF colour;
    } ticks[] = {{1, 100, RGB(255, 0, 0)}, {2, 250, RGB(0, 255, 0)}, {0, 100, RGB(0, 0, 255)}, {1, 100, RGB(255, 0, 0)}};
    for (const auto& t : ticks) {
        Tick(gif->GetTimerId());
        EXPECT_EQ(t.frame, gif->GetCurrentFrame());
        EXPECT_EQ(t.period, gif->GetTimerPeriod());
        EXPECT_EQ(Opaque(t.colour), Pixel(10, 10)) << t.frame;
    }
    // The 1 x 1 frame is drawn at (10, 10) without stretching to the 20 x 20 control, so (11, 11)
    // stays 0.
    EXPECT_EQ(0u, Pixel(11, 11));  // drawn at its natural size
    // Stop kills the timer and shows frame 0 again; a tick afterwards does not advance it.
    gif->Stop();
    EXPECT_FALSE(TimerRuns(gif->GetTimerId()));
    EXPECT_EQ(Opaque(RGB(255, 0, 0)), Pixel(10, 10));
    Tick(gif->GetTimerId());
    EXPECT_EQ(0, gif->GetCurrentFrame());
    gif->Play();
    EXPECT_TRUE(TimerRuns(gif->GetTimerId()));

    // A single-frame GIF and a missing one never start a timer, even on Play; the single frame is
    // still painted at (40, 10).
    for (const wchar_t* name : {L"still", L"none"}) {
        auto* other = Control<duGifCtrl>(name);
        EXPECT_FALSE(TimerRuns(other->GetTimerId())) << name;
        other->Play();
        EXPECT_FALSE(TimerRuns(other->GetTimerId())) << name;
    }
    EXPECT_EQ(Opaque(RGB(255, 0, 0)), Pixel(40, 10));

    // A click inside the animated control reports DUM_GIFCLICK once.
    Click(15, 15);
    EXPECT_EQ((Strings{L"N34 gif 0,0"}), Notifications(DUM_GIFCLICK));
}

// The control registers itself as a hook on the host. FrameInterval is time over frames in whole
// milliseconds: 1000 / 4 = 250 and 100 / 3 = 33. 8 / 4 = 2 is raised to DU_ANIMATION_MIN_INTERVAL,
// and 0 frames gives 0.
TEST_F(IndicatorsTest, AnimationWorkerAdvancesFramesAndIsJoinedOnStop)
{
    AttachBody("<animation name=\"anim\" left=\"0\" top=\"0\" width=\"10\" height=\"10\" animation=\"strip\" "
               "frame=\"4\"/>"
               "<animation name=\"idle\" left=\"20\" top=\"0\" width=\"10\" height=\"10\" animation=\"strip\"/>"
               "<animation name=\"blind\" left=\"40\" top=\"0\" width=\"10\" height=\"10\" frame=\"4\"/>",
               {{L"strip", 40, 10}});
    auto* anim = Control<duAnimation>(L"anim");
    EXPECT_TRUE(host_->Registries().IsHook(anim));
    EXPECT_EQ(250, anim->FrameInterval());  // time 1000 over 4 frames
    const struct {
        int frames, time, interval;
    } intervals[] = {{4, 1000, 250}, {3, 100, 33}, {4, 8, DU_ANIMATION_MIN_INTERVAL}, {0, 1000, 0}};
    for (const auto& i : intervals) {
        anim->SetFrameCount(i.frames);
        anim->SetTime(i.time);
        EXPECT_EQ(i.interval, anim->FrameInterval()) << i.frames << "/" << i.time;
    }

    // Nothing to play: no frames, no image.
    for (const wchar_t* name : {L"idle", L"blind"}) {
        auto* other = Control<duAnimation>(name);
        other->Play();
        EXPECT_FALSE(other->IsPlaying()) << name;
    }

    // 40 ms over 4 frames is a 10 ms interval, so the worker reaches frame 2 well inside the 3 s
    // limits.
    anim->SetFrameCount(4);
    anim->SetTime(40);
    anim->Play();
    ASSERT_TRUE(anim->IsPlaying());
    // The posted messages repaint the control with the frame the worker reached.
    EXPECT_TRUE(PumpUntil([&] { return anim->GetCurrentFrame() == 2; }, 3000));
    // Frame 0 draws column 3 of the strip, so any other column means a later frame has been
    // painted.
    EXPECT_TRUE(PumpUntil([&] { return PixelX(Pixel(3, 3)) != 3; }, 3000));
    // Stop must join the worker within DU_ANIMATION_JOIN_LIMIT ms and rewind to frame 0; pumping
    // lets the pending repaint show column 3 again.
    const DWORD before = ::GetTickCount();
    anim->Stop();
    EXPECT_LT(::GetTickCount() - before, DU_ANIMATION_JOIN_LIMIT);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(0, anim->GetCurrentFrame());
    PumpMessages(50);
    EXPECT_EQ(3, PixelX(Pixel(3, 3)));  // frame 0 again

    // Playing twice replaces the worker; destroying the window joins the running one.
    anim->Play();
    anim->Play();
    EXPECT_TRUE(anim->IsPlaying());
    // DestroyWindow with a worker still running must join it; the pump afterwards handles messages
    // left in the queue.
    EXPECT_TRUE(::DestroyWindow(hwnd_));
    PumpMessages(50);
}

// duAnimationStopEventMaker is a replaceable factory. Returning null makes Play fail, and
// WorkerRecords must count the same afterwards, so the failed start leaves no record behind.
TEST_F(IndicatorsTest, AnimationWithoutItsEventFreesTheRecordAndPlaysLater)
{
    AttachBody("<animation name=\"anim\" left=\"0\" top=\"0\" width=\"10\" height=\"10\" animation=\"strip\" "
               "frame=\"4\" time=\"40\"/>",
               {{L"strip", 40, 10}});
    auto* anim = Control<duAnimation>(L"anim");
    const int records = duAnimation::WorkerRecords();
    // Restore's destructor puts the real maker back even if an ASSERT below returns early, so
    // later tests get working stop events.
    struct Restore {
        ~Restore() { duAnimationStopEventMaker = duCreateAnimationStopEvent; }
    } restore;
    duAnimationStopEventMaker = []() -> HANDLE { return nullptr; };
    anim->Play();
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(records, duAnimation::WorkerRecords()) << "the record without its event keeps itself";

    // With the real maker back, the same control plays, and stopping it returns WorkerRecords to
    // the starting count.
    duAnimationStopEventMaker = duCreateAnimationStopEvent;
    anim->Play();
    ASSERT_TRUE(anim->IsPlaying());
    EXPECT_TRUE(PumpUntil([&] { return anim->GetCurrentFrame() == 2; }, 3000));
    anim->Stop();
    EXPECT_EQ(records, duAnimation::WorkerRecords());
}

}  // namespace
