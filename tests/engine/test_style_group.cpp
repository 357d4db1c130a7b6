// Style groups: which items a state draws, the partial and grey draws, the item list, text
// extents, and the rectangle and line items drawn through GDI+.
#include "window/du_engine.h"
#include "paint/du_gdiplus.h"
#include "resources/du_image_style.h"
#include "resources/du_line_style.h"
#include "resources/du_rect_style.h"
#include "resources/du_image.h"
#include "resources/du_style_group.h"
#include "paint/du_surface.h"
#include "resources/du_text_style.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <climits>
#include <memory>
#include <string>

namespace {

// Fixture for the style-group tests. SetUp starts the engine before it creates the resource
// manager, and TearDown releases the manager before it shuts the engine down. Groups and images
// are created through that manager, so each test uses it between these two calls.
class StyleGroupTest : public testing::Test {
protected:
    void SetUp() override
    {
        InitDirectUI();
        manager_.reset(new duResManager);
    }
    void TearDown() override
    {
        manager_.reset();
        UninitDirectUI();
    }
    // Wraps the given item tags in a style element and loads them into a new group. The document
    // is handed to ParseXml and stays alive until LoadFromXml returns. groups_ then holds the
    // group for the rest of the test, so callers can use the raw pointer they get back.
    duStyleGroup* Group(const std::string& items)
    {
        TiXmlDocument document;
        auto* group = static_cast<duStyleGroup*>(manager_->CreateResObj(L"group", DU_RES_STYLEGROUP));
        group->LoadFromXml(ParseXml(document, "<style>" + items + "</style>"));
        groups_.emplace_back(group);
        return group;
    }
    // Makes a 1x1 image whose only pixel is the given value and registers it under the given name.
    // An image item's picfile attribute can then find it by that name.
    void AddSolidImage(LPCWSTR name, uint32_t pixel)
    {
        auto* image = static_cast<duImage*>(manager_->CreateResObj(name, DU_RES_IMAGE));
        image->CreateImage(1, 1);
        image->GetBits()[0] = pixel;
        manager_->AddResObj(image);
    }

    duObjectPtr<duResManager> manager_;
    // Owns every group made by Group(), so pointers returned to the tests stay valid until the
    // fixture ends.
    std::vector<duObjectPtr<duStyleGroup>> groups_;
};

TEST_F(StyleGroupTest, StateSelectsTheItemsThatShareABit)
{
    // Item i paints pixel i of a strip with its own image.
    const char* states[] = {"normal",  "over",       "press",   "focus",          "disable",
                            "all",     "normalall", "checked", "checkedover",    "checkedall"};
    std::string items;
    // Gives each item i its own colour, 0xFF000000 | (i + 1), and its own column x = i. Each pixel
    // can then be traced back to exactly one item.
    for (int i = 0; i < 10; ++i) {
        wchar_t name[8];
        swprintf(name, 8, L"i%d", i);
        AddSolidImage(name, 0xFF000000u | static_cast<uint32_t>(i + 1));
        items += "<image picfile='i" + std::to_string(i) + "' paintmode='stretch' left='" + std::to_string(i) +
                 "' width='1' state='" + states[i] + "'/>";
    }
    duStyleGroup* group = Group(items);
    ASSERT_EQ(10, group->GetCount());

    const struct {
        UINT state;
        const char* drawn;  // one character per item
    } cases[] = {
        {DU_STATE_NORMAL, "x....xx..."},
        {DU_STATE_OVER, ".x...xx..."},
        {DU_STATE_PRESS, "..x..xx..."},
        {DU_STATE_FOCUS, "...x.xx..."},
        {DU_STATE_DISABLE, "....xxx..."},  // nothing of the normal/over/press/focus items
        {DU_STATE_CHECKED, ".....x.x.x"},  // "all" includes checked, "normalall" does not
        {DU_STATE_CHECKEDOVER, ".....x..xx"},
        {DU_STATE_CHECKEDDISABLE, ".....x...x"},
        {DU_STATE_NORMALALL, "xxxxxxx..."},  // an active window's root
        {DU_STATE_CHECKEDALL, ".....x.xxx"},  // an inactive window's root
        {0x200, ".........."},
    };
    // The control is 10 pixels wide and 1 high, so column i of the surface can only be painted by
    // item i.
    const RECT control = {0, 0, 10, 1};
    for (const auto& c : cases) {
        duSurface surface(10, 1);
        // Each state gets a fresh surface, so pixels from an earlier case never carry over.
        group->Draw(surface.dc(), &control, c.state, nullptr, 255);
        GdiFlush();
        std::string drawn;
        for (int i = 0; i < 10; ++i) {
            // An untouched pixel reads 0 ('.'). Item i's own colour gives 'x'. Any other value
            // gives '?', which marks a wrong or blended draw.
            uint32_t pixel = surface.at(i, 0);
            drawn += pixel == 0 ? '.' : (pixel == (0xFF000000u | static_cast<uint32_t>(i + 1)) ? 'x' : '?');
        }
        EXPECT_EQ(c.drawn, drawn) << "state " << c.state;
    }
}

TEST_F(StyleGroupTest, BackAndTextPassesAndGreyDrawing)
{
    AddSolidImage(L"blue", 0xFF0000FFu);
    // The image covers columns 0 to 3 and the text starts at column 4. This lets the check tell
    // the background pass from the text pass by where the pixels change.
    duStyleGroup* group = Group("<image picfile='blue' paintmode='stretch' width='4' state='all'/>"
                                "<text textcolor='RGB(255,0,0)' left='4' state='all'/>");
    const RECT control = {0, 0, 40, 20};
    using DrawPass = decltype(&duStyleGroup::Draw);
    // Runs one draw method on a white 40x20 surface. It reports whether pixel (1,1) inside the
    // image changed, whether anything in columns 4 to 39 changed, and the raw value of pixel
    // (1,1).
    auto paint = [&](DrawPass draw, bool* image, bool* text, uint32_t* imagePixel) {
        duSurface surface(40, 20);
        surface.Fill(0xFFFFFFFFu);
        (group->*draw)(surface.dc(), &control, DU_STATE_NORMAL, L"Hi", 255);
        GdiFlush();
        *imagePixel = surface.at(1, 1);
        *image = *imagePixel != 0xFFFFFFFFu;
        *text = false;
        for (int y = 0; y < 20; ++y) {
            for (int x = 4; x < 40; ++x)
                *text = *text || surface.at(x, y) != 0xFFFFFFFFu;
        }
    };
    bool image, text;
    uint32_t pixel;
    paint(&duStyleGroup::Draw, &image, &text, &pixel);
    EXPECT_TRUE(image);
    EXPECT_TRUE(text);
    paint(&duStyleGroup::DrawBack, &image, &text, &pixel);
    EXPECT_TRUE(image);
    EXPECT_FALSE(text);
    paint(&duStyleGroup::DrawText, &image, &text, &pixel);
    EXPECT_FALSE(image);
    EXPECT_TRUE(text);

    paint(&duStyleGroup::DrawGray, &image, &text, &pixel);
    // Blue 255 weighted by 117 and shifted right by 10 gives 29835 >> 10 = 29. The expected grey
    // pixel is therefore 0xFF1D1D1D.
    uint32_t gray = (255 * 117) >> 10;
    EXPECT_EQ(0xFF000000u | gray << 16 | gray << 8 | gray, pixel);
    EXPECT_TRUE(text);
    // The grey image was registered only for the draw; every replaced value is back.
    EXPECT_EQ(1, manager_->GetResObjCount(DU_RES_IMAGE));
    EXPECT_STREQ(L"blue", static_cast<duImageStyle*>(group->GetStyle(0))->GetPicFile());
    EXPECT_EQ(RGB(255, 0, 0), static_cast<duTextStyle*>(group->GetStyle(1))->GetTextColor());
}

// The grey copy of an image is kept between grey draws and made again when the image's pixels are
// replaced or recoloured: each grey draw shows the image as it is then.
TEST_F(StyleGroupTest, GreyImageFollowsTheImagesPixels)
{
    AddSolidImage(L"pic", 0xFF0000FFu);
    auto* image = static_cast<duImage*>(manager_->GetResObj(L"pic", DU_RES_IMAGE));
    duStyleGroup* group = Group("<image picfile='pic' paintmode='stretch' state='all'/>");
    const RECT control = {0, 0, 4, 4};
    // Draws the group in grey and samples the centre pixel (2,2). The 1x1 image is stretched over
    // the whole 4x4 control, so every pixel carries the same value.
    auto grey = [&] {
        duSurface surface(4, 4);
        group->DrawGray(surface.dc(), &control, DU_STATE_NORMAL, nullptr, 255);
        GdiFlush();
        return surface.at(2, 2);
    };
    // The three weights add up to 1024, so the shift by 10 keeps g in the range 0 to 255. For
    // example, pure red gives (255 * 306) >> 10 = 76.
    auto expected = [](uint32_t red, uint32_t green, uint32_t blue) {
        const uint32_t g = (red * 306 + green * 601 + blue * 117) >> 10;
        return 0xFF000000u | g << 16 | g << 8 | g;
    };
    EXPECT_EQ(expected(0, 0, 255), grey());
    EXPECT_EQ(expected(0, 0, 255), grey());  // the kept copy
    image->CreateImage(1, 1);  // the pixels replaced
    image->GetBits()[0] = 0xFFFF0000u;
    EXPECT_EQ(expected(255, 0, 0), grey());
    ASSERT_EQ(1, image->PrepareHLS());
    ASSERT_EQ(1, image->AdjustHLS(0, 0, 100));  // recoloured: lighter
    // Reads back the colour AdjustHLS produced, so the expected grey follows the adjusted pixel
    // rather than a value fixed in advance.
    const uint32_t light = image->GetBits()[0];
    EXPECT_EQ(expected((light >> 16) & 0xFF, (light >> 8) & 0xFF, light & 0xFF), grey());
    EXPECT_NE(expected(255, 0, 0), grey());
    EXPECT_EQ(1, manager_->GetResObjCount(DU_RES_IMAGE));
}

TEST_F(StyleGroupTest, GreyRectanglesAndLinesRestoreTheirColours)
{
    duStyleGroup* group = Group("<rect fillcolor='RGB(255,0,0)' bordercolor='RGB(0,0,255)' fill='true'"
                                " border='true' borderwidth='1'/>"
                                "<line color='RGB(0,255,0)' linewidth='1' startpoint='(0,5)' endpoint='(-1,5)'/>");
    const RECT control = {0, 0, 20, 10};
    duSurface surface(20, 10);
    surface.Fill(0xFF000000u);
    group->DrawGray(surface.dc(), &control, DU_STATE_NORMAL, nullptr, 255);
    GdiFlush();
    // A pixel counts as grey when its blue, green and red bytes are equal. Pixel (10,2) lies
    // inside the rectangle, and pixel (10,5) lies on the line.
    auto isGrey = [](uint32_t p) { return (p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF); };
    EXPECT_TRUE(isGrey(surface.at(10, 2))) << std::hex << surface.at(10, 2);
    // Requires a non-zero grey, so an unpainted black pixel cannot pass as grey.
    EXPECT_NE(0u, surface.at(10, 2) & 0xFF);
    EXPECT_TRUE(isGrey(surface.at(10, 5))) << std::hex << surface.at(10, 5);
    auto* rect = static_cast<duRectStyle*>(group->GetStyle(0));
    EXPECT_EQ(RGB(255, 0, 0), rect->GetFillColor());
    EXPECT_EQ(RGB(0, 0, 255), rect->GetBorderColor());
    EXPECT_EQ(RGB(0, 255, 0), static_cast<duLineStyle*>(group->GetStyle(1))->GetColor());
}

TEST_F(StyleGroupTest, ItemListOperations)
{
    // Tag names match regardless of case, and the circle tag yields no item, so only four are
    // kept.
    duStyleGroup* group = Group("<image/><TEXT/><Rect/><line/><circle/>");
    ASSERT_EQ(4, group->GetCount());
    auto types = [&] {
        std::string text;
        for (int i = 0; i < group->GetCount(); ++i)
            text += static_cast<char>('0' + group->GetStyle(i)->GetType());
        return text;
    };
    // Types 1 to 4 come out in tag order: image, text, rect, line.
    EXPECT_EQ("1234", types());
    // Moving the first item up, moving the last item down, or naming an index outside 0 to 3
    // returns 0 and leaves the order as it was.
    EXPECT_EQ(0, group->MoveUp(0));
    EXPECT_EQ(0, group->MoveDown(3));
    EXPECT_EQ(0, group->MoveUp(4));
    EXPECT_EQ(0, group->MoveDown(-1));
    EXPECT_EQ("1234", types());
    // MoveUp(1) swaps items 0 and 1, so "1234" becomes "2134". MoveDown(2) then swaps items 2 and
    // 3, giving "2143".
    EXPECT_EQ(1, group->MoveUp(1));
    EXPECT_EQ("2134", types());
    EXPECT_EQ(1, group->MoveDown(2));
    EXPECT_EQ("2143", types());
    EXPECT_EQ(0, group->DeleteStyle(4));
    EXPECT_EQ(0, group->DeleteStyle(-1));
    // Deleting index 0 drops the leading '2'. Index 3 is then past the end, so GetStyle returns
    // null.
    EXPECT_EQ(1, group->DeleteStyle(0));
    EXPECT_EQ("143", types());
    EXPECT_EQ(nullptr, group->GetStyle(3));
    EXPECT_EQ(nullptr, group->GetStyle(-1));
    EXPECT_EQ(0, group->AddStyle(nullptr));
    // AddStyle appends at the end: "143" becomes "1432". A null style is refused with 0.
    EXPECT_EQ(1, group->AddStyle(manager_->CreateStyle(DU_STYLE_TEXT)));
    EXPECT_EQ("1432", types());
    // Only type codes 1 to 4 create a style. Both 0 and 5 return null.
    EXPECT_EQ(nullptr, manager_->CreateStyle(5));
    EXPECT_EQ(nullptr, manager_->CreateStyle(0));
}

TEST_F(StyleGroupTest, TextExtentComesFromTheFirstMatchingTextItem)
{
    TiXmlDocument document;
    // Loads two fonts that differ only in height (10 versus 30), so the measured height shows
    // which item answered.
    manager_->LoadTheme(ParseXml(document,
                                 "<theme><dsfont><font name='small' height='10' weight='400'/>"
                                 "<font name='big' height='30' weight='400'/></dsfont></theme>"));
    duStyleGroup* group = Group("<text font='small' state='over'/><text font='big' state='normal'/>"
                                "<text font='small' state='normal'/>");
    // none starts at {5,5}, so the later check can prove that a state with no matching item resets
    // the size to zero.
    SIZE normal = {}, over = {}, none = {5, 5};
    // For the normal state, the big-font item comes before the small normal item and answers
    // first. The first item is for over only and is skipped.
    group->GetTextExtent(DU_STATE_NORMAL, L"下载", &normal);
    group->GetTextExtent(DU_STATE_OVER, L"下载", &over);
    group->GetTextExtent(DU_STATE_PRESS, L"下载", &none);
    EXPECT_GT(normal.cy, over.cy);  // the big font answers for normal
    EXPECT_GT(over.cy, 0);
    EXPECT_EQ(0, none.cx);
    EXPECT_EQ(0, none.cy);
    SIZE untouched = {5, 5};
    // Null text leaves the size untouched. A null size pointer must simply return.
    group->GetTextExtent(DU_STATE_NORMAL, nullptr, &untouched);
    EXPECT_EQ(5, untouched.cx);
    group->GetTextExtent(DU_STATE_NORMAL, L"x", nullptr);
}

TEST_F(StyleGroupTest, RectangleFillsThenDrawsItsBorder)
{
    // Pixel (12,7) lies inside the control, pixel (2,7) is on its left edge, and pixel (25,7) lies
    // past its right edge at 22.
    const RECT control = {2, 2, 22, 12};  // 20 x 10
    struct Case {
        const char* xml;
        uint32_t inside, edge;  // pixel (12, 7) and pixel (2, 7): colour bits only
    };
    const Case cases[] = {
        {"<rect fillcolor='RGB(255,0,0)' fill='true'/>", 0xFF0000, 0xFF0000},
        {"<rect fillcolor='RGB(255,0,0)' bfill='true' fill='false' border='true'/>", 0x000000, 0xFFFFFF},
        {"<rect fillcolor='RGB(255,0,0)' bordercolor='RGB(0,0,255)' bfill='true' bborder='true'/>", 0xFF0000,
         0x0000FF},
        {"<rect/>", 0x000000, 0x000000},
    };
    for (const Case& c : cases) {
        duStyleGroup* group = Group(c.xml);
        duSurface surface(30, 20);
        surface.Fill(0xFF000000u);
        group->Draw(surface.dc(), &control, DU_STATE_NORMAL, nullptr, 255);
        GdiFlush();
        EXPECT_EQ(c.inside, surface.at(12, 7) & 0xFFFFFF) << c.xml;
        EXPECT_EQ(c.edge, surface.at(2, 7) & 0xFFFFFF) << c.xml;
        EXPECT_EQ(0u, surface.at(25, 7) & 0xFFFFFF) << c.xml;  // outside
    }

    // Defaults differ by origin. A rect loaded from XML has white colours and width 0, while one
    // made by CreateStyle has border colour 0 and width 1.
    auto* defaults = static_cast<duRectStyle*>(Group("<rect/>")->GetStyle(0));
    EXPECT_EQ(RGB(255, 255, 255), defaults->GetFillColor());
    EXPECT_EQ(RGB(255, 255, 255), defaults->GetBorderColor());
    EXPECT_EQ(0, defaults->GetBorderWidth());
    EXPECT_STREQ(L"solid", defaults->GetBorderType());
    duObjectPtr<duStyleBase> created(manager_->CreateStyle(DU_STYLE_RECT));
    EXPECT_EQ(0u, static_cast<duRectStyle*>(created.get())->GetBorderColor());
    EXPECT_EQ(1, static_cast<duRectStyle*>(created.get())->GetBorderWidth());

    const struct {
        LPCWSTR name;
        int dash;
    } dashes[] = {{L"solid", 0}, {L"DASH", 1}, {L"dot", 2}, {L"dashdot", 3}, {L"dashnotdot", 4}, {L"wavy", 0}};
    for (const auto& d : dashes)
        EXPECT_EQ(d.dash, duDashStyle(d.name)) << d.name;
}

TEST_F(StyleGroupTest, ClippedBordersKeepTheVisiblePixels)
{
    // A border cut to the clip box leaves the same pixels inside it as when drawn whole.
    const RECT control = {3, 2, 97, 58};
    auto rect = [](const char* type, int width) {
        return std::string("<rect bordercolor='RGB(255,255,255)' border='true' bordertype='") + type +
               "' borderwidth='" + std::to_string(width) + "'/>";
    };
    const struct {
        std::string xml;
        RECT clip;
    } cases[] = {
        {rect("dash", 1), {20, 0, 80, 60}},        // top and bottom sides cut at both ends
        {rect("dashdot", 2), {0, 15, 100, 45}},    // left and right sides cut
        {rect("dot", 1), {30, 0, 100, 60}},        // right corners inside, left side outside
        {rect("dashnotdot", 3), {0, 0, 100, 30}},  // bottom side outside
        {rect("solid", 2), {40, 20, 60, 40}},      // nothing of the border inside
    };
    for (const auto& c : cases) {
        duStyleGroup* group = Group(c.xml);
        // The same group is drawn twice: once unclipped, and once with the clip box applied. Only
        // the pixels inside the clip box are compared.
        duSurface whole(100, 60), cut(100, 60);
        whole.Fill(0xFF000000u);
        cut.Fill(0xFF000000u);
        group->Draw(whole.dc(), &control, DU_STATE_NORMAL, nullptr, 255);
        IntersectClipRect(cut.dc(), c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
        group->Draw(cut.dc(), &control, DU_STATE_NORMAL, nullptr, 255);
        GdiFlush();
        int differing = 0;
        for (int y = c.clip.top; y < c.clip.bottom; ++y) {
            for (int x = c.clip.left; x < c.clip.right; ++x)
                differing += whole.at(x, y) != cut.at(x, y);
        }
        EXPECT_EQ(0, differing) << c.xml;
    }
}

// Opaque fills and one-pixel solid frames of whole pixels cover exactly the rectangle's pixels and
// its edge pixels, through the clip and the viewport origin; a translucent fill blends.
TEST_F(StyleGroupTest, OpaqueFillsAndThinFramesCoverExactlyTheirPixels)
{
    // Each colour is distinct from the others, so every pixel shows which of background, fill or
    // frame reached it.
    const uint32_t kBack = 0xFF102030u, kFill = 0xFFFF0000u, kFrame = 0xFF0000FFu;
    const struct {
        const char* xml;
        RECT clip;      // in surface pixels
        POINT origin;   // viewport origin
    } cases[] = {
        {"<rect fillcolor='RGB(255,0,0)' fill='true'/>", {0, 0, 40, 30}, {0, 0}},
        {"<rect bordercolor='RGB(0,0,255)' border='true' borderwidth='1'/>", {0, 0, 40, 30}, {0, 0}},
        {"<rect fillcolor='RGB(255,0,0)' bordercolor='RGB(0,0,255)' fill='true' border='true' borderwidth='1'/>",
         {6, 4, 20, 30}, {2, 1}},
        {"<rect left='2' top='3' width='1' height='1' fillcolor='RGB(255,0,0)' fill='true' border='true' "
         "bordercolor='RGB(0,0,255)' borderwidth='1'/>", {0, 0, 40, 30}, {0, 0}},
    };
    const RECT control = {4, 3, 24, 17};
    for (const auto& c : cases) {
        duStyleGroup* group = Group(c.xml);
        auto* item = static_cast<duRectStyle*>(group->GetStyle(0));
        duSurface surface(40, 30);
        surface.Fill(kBack);
        // The clip is set before the viewport origin moves, so its coordinates are still surface
        // pixels.
        IntersectClipRect(surface.dc(), c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
        SetViewportOrgEx(surface.dc(), c.origin.x, c.origin.y, nullptr);
        group->Draw(surface.dc(), &control, DU_STATE_NORMAL, nullptr, 255);
        GdiFlush();
        // The expected rectangle is the item's placed rectangle, shifted by the viewport origin
        // into surface pixels.
        RECT r = item->Place(control);
        OffsetRect(&r, c.origin.x, c.origin.y);
        int wrong = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const POINT p = {x, y};
                const bool inside = PtInRect(&r, p) != FALSE;
                const bool edge = inside && (x == r.left || y == r.top || x == r.right - 1 || y == r.bottom - 1);
                uint32_t expected = kBack;
                if (PtInRect(&c.clip, p)) {
                    // The frame only shows when the rectangle is at least 2 pixels wide and high.
                    // The 1x1 case (left 2, top 3) fails this test and shows its fill colour
                    // instead.
                    if (edge && item->GetBorder() && r.right - r.left >= 2 && r.bottom - r.top >= 2)
                        expected = kFrame;
                    else if (inside && item->GetFill())
                        expected = kFill;
                }
                wrong += surface.at(x, y) != expected;
            }
        }
        EXPECT_EQ(0, wrong) << c.xml;
    }
    // Half the alpha: a blend of the colour over the background, not a copy.
    duSurface surface(8, 8);
    surface.Fill(0xFF000000u);
    Group("<rect fillcolor='RGB(255,255,255)' fill='true'/>")->Draw(surface.dc(), &control, DU_STATE_NORMAL, nullptr,
                                                                     128);
    GdiFlush();
    const uint32_t blended = surface.at(5, 5);
    EXPECT_EQ(0xFFu, blended >> 24);
    // White drawn at alpha 128 over black should land near 0x80. The test accepts 0x71 to 0x8F, to
    // allow for rounding in the blend.
    EXPECT_GT(blended & 0xFF, 0x70u);
    EXPECT_LT(blended & 0xFF, 0x90u);
}

// Borders and lines wider than any window are drawn as the widest pen: the system's widening of a
// pen a million pixels wide never ends. A negative width read as unsigned is such a width too.
TEST_F(StyleGroupTest, AbsurdPenWidthsDrawAsTheWidestPen)
{
    const RECT control = {3, 2, 97, 58};
    // Draws a white border of the given width and type on a black 100x60 surface. The surface is
    // returned by pointer, so two results can be held and compared.
    auto paint = [&](const std::string& width, const char* type) {
        duStyleGroup* group = Group("<rect bordercolor='RGB(255,255,255)' border='true' bordertype='" +
                                    std::string(type) + "' borderwidth='" + width + "'/>");
        auto surface = std::make_unique<duSurface>(100, 60);
        surface->Fill(0xFF000000u);
        group->Draw(surface->dc(), &control, DU_STATE_NORMAL, nullptr, 255);
        GdiFlush();
        return surface;
    };
    for (const char* type : {"solid", "dash"}) {
        // Width 4096 is the reference. Both 16777216 and -1 must produce the same pixels as this
        // reference.
        const auto widest = paint("4096", type);
        for (const char* width : {"16777216", "-1"}) {
            const auto absurd = paint(width, type);
            int differing = 0;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 100; ++x)
                    differing += widest->at(x, y) != absurd->at(x, y);
            EXPECT_EQ(0, differing) << type << " " << width;
        }
    }
    duSurface surface(20, 10);
    // Only needs to return: a one-billion-pixel line width must finish drawing.
    duDrawLine(surface.dc(), 0, 5, 19, 5, 0xFFFFFFFFu, 1e9f, 1);
}

TEST_F(StyleGroupTest, LineEndsCountFromTheFarEdgesWhenNegative)
{
    TiXmlDocument document;
    auto* line = static_cast<duLineStyle*>(manager_->CreateStyle(DU_STYLE_LINE));
    duObjectPtr<duStyleBase> owner(line);
    // No colour, width or type is given, so the next three checks read the XML defaults.
    line->LoadFromXml(ParseXml(document, "<line left='2' startpoint='(-1,0)' endpoint='(3,-2)'/>"));
    EXPECT_EQ(RGB(255, 255, 255), line->GetColor());
    EXPECT_EQ(0, line->GetLineWidth());
    EXPECT_STREQ(L"solid", line->GetLineType());
    POINT start, end;
    // With left='2' the mapping rectangle starts at x = 12. A start of (-1,0) maps to (110 - 1,
    // 20). An end of (3,-2) maps to (12 + 3, 60 - 2) = (15, 58).
    line->MapPoints(RECT{10, 20, 110, 60}, &start, &end);
    EXPECT_EQ(109, start.x);  // R.right - 1
    EXPECT_EQ(20, start.y);
    EXPECT_EQ(15, end.x);  // R.left = 12, + 3
    EXPECT_EQ(58, end.y);
    // Points at the 32-bit limits saturate instead of wrapping round.
    const POINT extreme = {INT_MAX, INT_MIN};
    // INT_MAX and INT_MIN would overflow when added to the rectangle's offsets. They come back
    // clamped to plus or minus DU_COORD_LIMIT.
    line->SetStartPoint(&extreme);
    line->MapPoints(RECT{10, 20, 110, 60}, &start, &end);
    EXPECT_EQ(DU_COORD_LIMIT, start.x);
    EXPECT_EQ(-DU_COORD_LIMIT, start.y);

    // A null line type resets the type to "solid", and a null start point resets the start to 0.
    line->SetLineType(nullptr);
    EXPECT_STREQ(L"solid", line->GetLineType());
    line->SetStartPoint(nullptr);
    line->GetStartPoint(&start);
    EXPECT_EQ(0, start.x);

    // A horizontal line drawn for real.
    POINT from = {0, 4}, to = {-1, 4};
    line->SetLeft(0);
    line->SetStartPoint(&from);
    line->SetEndPoint(&to);
    line->SetColor(RGB(0, 255, 0));
    line->SetLineWidth(1);
    duSurface surface(20, 10);
    surface.Fill(0xFF000000u);
    const RECT control = {0, 0, 20, 10};
    line->Draw(surface.dc(), &control, nullptr, 255);
    GdiFlush();
    int green = 0;
    // Rows 3 to 5 are scanned, so a line drawn slightly off row 4 still counts. At least 15 of its
    // 20 columns must be green.
    for (int y = 3; y <= 5; ++y) {
        for (int x = 0; x < 20; ++x)
            green += (surface.at(x, y) & 0x00FF00) != 0;
    }
    EXPECT_GE(green, 15);
    EXPECT_EQ(0u, surface.at(10, 0) & 0xFFFFFF);
}

}  // namespace
