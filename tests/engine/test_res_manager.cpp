// The resource manager: its table operations, cloning, theme loading with the first-definition
// rule and its trace, and the font fallback.
#include "paint/du_surface.h"
#include "resources/du_cursor.h"
#include "window/du_engine.h"
#include "resources/du_font.h"
#include "resources/du_image_style.h"
#include "resources/du_line_style.h"
#include "resources/du_rect_style.h"
#include "resources/du_rgn.h"
#include "resources/du_style_group.h"
#include "resources/du_text_style.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <climits>

namespace {

// Each test gets a fresh manager, whose file requests are served by TestSkinFiles from whatever
// files the test adds.
class ResManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        InitDirectUI();
        manager_.reset(new duResManager);
        manager_->SetSkinFiles(&files_);
    }
    void TearDown() override
    {
        manager_.reset();
        UninitDirectUI();
    }
    // Creates a resource and registers it. The expectation checks that registration succeeded, and
    // from then on the manager's tables hold the resource.
    duResBase* Add(LPCWSTR name, int type)
    {
        duResBase* resource = manager_->CreateResObj(name, type);
        EXPECT_EQ(1, manager_->AddResObj(resource));
        return resource;
    }

    TestSkinFiles files_;
    duObjectPtr<duResManager> manager_;
};

TEST_F(ResManagerTest, TablesAreKeptPerTypeInNameOrder)
{
    // A null name is refused before any object is made.
    EXPECT_EQ(nullptr, manager_->CreateResObj(nullptr, DU_RES_FONT));
    // 0, 6 and -1 lie outside the type range that the loop near the end of this file walks, from
    // DU_RES_IMAGE to DU_RES_STYLEGROUP.
    for (int type : {0, 6, -1})
        EXPECT_EQ(nullptr, manager_->CreateResObj(L"x", type)) << type;

    duResBase* font = Add(L"b", DU_RES_FONT);
    Add(L"a", DU_RES_FONT);
    Add(L"B", DU_RES_FONT);
    duResBase* image = Add(L"b", DU_RES_IMAGE);  // the same name in another type is another resource
    EXPECT_EQ(font->GetOwner(), manager_.get());
    EXPECT_STREQ(L"b", font->GetName());

    EXPECT_EQ(font, manager_->GetResObj(L"b", DU_RES_FONT));
    EXPECT_EQ(image, manager_->GetResObj(L"b", DU_RES_IMAGE));
    EXPECT_EQ(nullptr, manager_->GetResObj(L"b", DU_RES_CURSOR));
    EXPECT_EQ(nullptr, manager_->GetResObj(nullptr, DU_RES_FONT));
    // Type 9 is not a resource table, so lookup misses instead of failing.
    EXPECT_EQ(nullptr, manager_->GetResObj(L"b", 9));

    EXPECT_EQ(3, manager_->GetResObjCount(DU_RES_FONT));
    EXPECT_EQ(0, manager_->GetResObjCount(9));
    // 'B' is 0x42, 'a' is 0x61 and 'b' is 0x62, so the uppercase name sorts first.
    const LPCWSTR order[] = {L"B", L"a", L"b"};  // by character value
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(order[i], manager_->GetResObjByIndex(i, DU_RES_FONT)->GetName());
    EXPECT_EQ(nullptr, manager_->GetResObjByIndex(3, DU_RES_FONT));
    // Indexes are checked at both ends: 3 is one past the last entry and -1 is below the first.
    EXPECT_EQ(nullptr, manager_->GetResObjByIndex(-1, DU_RES_FONT));
}

TEST_F(ResManagerTest, DuplicateNamesAreRefusedWithATrace)
{
    duResBase* first = Add(L"corner", DU_RES_RGN);
    TraceCapture trace;
    // The rejected duplicate is never in a table, so the duObjectPtr here is what destroys it.
    duObjectPtr<duResBase> second(manager_->CreateResObj(L"corner", DU_RES_RGN));
    EXPECT_EQ(0, manager_->AddResObj(second.get()));
    // A null resource is refused without adding a trace line; the capture holds only the corner
    // line.
    EXPECT_EQ(0, manager_->AddResObj(nullptr));
    EXPECT_EQ(first, manager_->GetResObj(L"corner", DU_RES_RGN));
    EXPECT_EQ(std::vector<std::wstring>{L"AddResObj [corner] failed\n"}, trace.lines());

    // Renamed behind the table's back (a script can), it is still the table's: adding it again
    // under its new name would destroy it twice with the manager.
    first->SetName(L"renamed");
    EXPECT_EQ(0, manager_->AddResObj(first));
    // The new name finds nothing in the table and the region count stays at 1, so the one object
    // is destroyed only once.
    EXPECT_EQ(nullptr, manager_->GetResObj(L"renamed", DU_RES_RGN));
    EXPECT_EQ(1, manager_->GetResObjCount(DU_RES_RGN));
}

TEST_F(ResManagerTest, RenameRemoveAndDelete)
{
    duResBase* one = Add(L"one", DU_RES_STYLEGROUP);
    duResBase* two = Add(L"two", DU_RES_STYLEGROUP);

    const struct {
        LPCWSTR from;
        LPCWSTR to;
    } refused[] = {{L"one", L"two"}, {L"missing", L"three"}, {nullptr, L"three"}, {L"one", nullptr}};
    for (const auto& r : refused)
        EXPECT_EQ(0, manager_->RenameResObj(r.from, DU_RES_STYLEGROUP, r.to));
    EXPECT_EQ(one, manager_->GetResObj(L"one", DU_RES_STYLEGROUP));
    EXPECT_EQ(two, manager_->GetResObj(L"two", DU_RES_STYLEGROUP));
    // The name exists only in the style-group table, so renaming it under the font type finds
    // nothing.
    EXPECT_EQ(0, manager_->RenameResObj(L"one", DU_RES_FONT, L"three"));  // wrong type

    EXPECT_EQ(1, manager_->RenameResObj(L"one", DU_RES_STYLEGROUP, L"three"));
    EXPECT_EQ(nullptr, manager_->GetResObj(L"one", DU_RES_STYLEGROUP));
    EXPECT_EQ(one, manager_->GetResObj(L"three", DU_RES_STYLEGROUP));
    EXPECT_STREQ(L"three", one->GetName());

    // Remove unlinks without destroying, so a second remove of the same name returns 0.
    EXPECT_EQ(1, manager_->RemoveResObj(L"three", DU_RES_STYLEGROUP));
    EXPECT_EQ(0, manager_->RemoveResObj(L"three", DU_RES_STYLEGROUP));
    EXPECT_EQ(nullptr, manager_->GetResObj(L"three", DU_RES_STYLEGROUP));
    one->Destroy();  // removed: the caller owns it

    // Delete both unlinks and destroys, so the second call finds nothing and the table ends empty.
    EXPECT_EQ(1, manager_->DeleteResObj(two->GetName(), DU_RES_STYLEGROUP));
    EXPECT_EQ(0, manager_->DeleteResObj(L"two", DU_RES_STYLEGROUP));
    EXPECT_EQ(0, manager_->GetResObjCount(DU_RES_STYLEGROUP));
}

TEST_F(ResManagerTest, ClonesCopyEveryField)
{
    TiXmlDocument document;
    // One item of each kind: image, text, rect and line. Every field is set to a distinct value,
    // so a field that is not copied, or is copied into the wrong slot, shows up.
    TiXmlElement* style = ParseXml(document,
        "<style name='s'>"
        "<image left='1' top='2' right='3' bottom='4' width='5' height='6' state='over' picfile='logo'"
        " paintmode='tile' left_part='7' top_part='8' right_part='9' bottom_part='10' selectleft='11'"
        " selecttop='12' selectwidth='13' selectheight='14'/>"
        "<text state='press' font='content' halign='center' valign='bottom' textcolor='RGB(1,2,3)'"
        " bsingleline='false'/>"
        "<rect fillcolor='RGB(4,5,6)' bordercolor='RGB(7,8,9)' fill='true' border='true' bordertype='dot'"
        " borderwidth='3'/>"
        "<line color='RGB(9,9,9)' linewidth='2' linetype='dash' startpoint='(1,2)' endpoint='(-3,-4)'/>"
        "</style>");
    duObjectPtr<duStyleGroup> group(static_cast<duStyleGroup*>(manager_->CreateResObj(L"s", DU_RES_STYLEGROUP)));
    group->LoadFromXml(style);
    ASSERT_EQ(4, group->GetCount());

    // An empty or null name is refused, and so is a null style.
    EXPECT_EQ(nullptr, manager_->CloneStyleGroup(group.get(), L""));
    EXPECT_EQ(nullptr, manager_->CloneStyleGroup(group.get(), nullptr));
    EXPECT_EQ(nullptr, manager_->CloneStyle(nullptr));
    // The clone is not in any table, so its duObjectPtr is the only owner.
    duObjectPtr<duStyleGroup> copy(manager_->CloneStyleGroup(group.get(), L"copy"));
    ASSERT_TRUE(copy);
    EXPECT_STREQ(L"copy", copy->GetName());
    EXPECT_EQ(nullptr, manager_->GetResObj(L"copy", DU_RES_STYLEGROUP));  // not registered
    ASSERT_EQ(4, copy->GetCount());

    auto* image = static_cast<duImageStyle*>(copy->GetStyle(0));
    EXPECT_NE(group->GetStyle(0), image);
    EXPECT_EQ(manager_.get(), image->GetOwner());
    // The values 1 to 14 are all different, so two fields swapped in the copy would fail this
    // check.
    const int expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const int actual[] = {image->GetLeft(),       image->GetTop(),         image->GetRight(),
                          image->GetBottom(),     image->GetWidth(),       image->GetHeight(),
                          image->GetLeftPart(),   image->GetTopPart(),     image->GetRightPart(),
                          image->GetBottomPart(), image->GetSelectLeft(),  image->GetSelectTop(),
                          image->GetSelectWidth(), image->GetSelectHeight()};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(expected[i], actual[i]) << i;
    EXPECT_EQ(DU_STATE_OVER, image->GetState());
    EXPECT_STREQ(L"logo", image->GetPicFile());
    EXPECT_STREQ(L"tile", image->GetPaintMode());

    auto* text = static_cast<duTextStyle*>(copy->GetStyle(1));
    EXPECT_EQ(DU_STATE_PRESS, text->GetState());
    EXPECT_STREQ(L"content", text->GetFont());
    EXPECT_STREQ(L"center", text->GetHAlign());
    EXPECT_STREQ(L"bottom", text->GetVAlign());
    EXPECT_EQ(RGB(1, 2, 3), text->GetTextColor());
    EXPECT_EQ(FALSE, text->GetSingleLine());

    auto* rect = static_cast<duRectStyle*>(copy->GetStyle(2));
    EXPECT_EQ(RGB(4, 5, 6), rect->GetFillColor());
    EXPECT_EQ(RGB(7, 8, 9), rect->GetBorderColor());
    EXPECT_TRUE(rect->GetFill());
    EXPECT_TRUE(rect->GetBorder());
    EXPECT_STREQ(L"dot", rect->GetBorderType());
    EXPECT_EQ(3, rect->GetBorderWidth());

    auto* line = static_cast<duLineStyle*>(copy->GetStyle(3));
    POINT start, end;
    line->GetStartPoint(&start);
    line->GetEndPoint(&end);
    EXPECT_EQ(RGB(9, 9, 9), line->GetColor());
    EXPECT_EQ(2, line->GetLineWidth());
    EXPECT_STREQ(L"dash", line->GetLineType());
    // The start and end points keep their signs, including the negative end point parsed from
    // "(-3,-4)".
    EXPECT_EQ(1, start.x);
    EXPECT_EQ(2, start.y);
    EXPECT_EQ(-3, end.x);
    EXPECT_EQ(-4, end.y);
}

// A theme in the shape of the product's skin, with a duplicate in every section.
const char kTheme[] =
    "<theme name='default'>"
    "  <dsrgn>"
    "    <rgn name='corner' type='roundrect' roundx='15' roundy='15'/>"
    "    <rgn name='corner' type='roundrect' roundx='5' roundy='5'/>"
    "  </dsrgn>"
    "  <dsstyle>"
    "    <style name='update_window_style'>"
    "      <image picfile='box_9' paintmode='stretchpartall' left_part='6' top_part='6' right_part='6'"
    "       bottom_part='6' selectwidth='21' selectheight='15' state='all'/>"
    "      <circle radius='4'/><!-- unknown item -->"
    "      <TEXT textcolor='RGB(14,151,230)' font='default' left='29' top='8' state='all'/>"
    "      <image picfile='logo' paintmode='normal' selectwidth='16' selectheight='16' left='8' top='8'"
    "       state='all'/>"
    "    </style>"
    "    <style name='update_window_style'/>"
    "  </dsstyle>"
    "  <dsimage>"
    "    <image name='logo' value='logo.png'/>"
    "    <image name='missing' value='images\\nothing.png'/>"
    "    <image name='logo' value='other.png'/>"
    "  </dsimage>"
    "  <dscursor>"
    "    <cursor name='hand' value='hand.cur'/>"
    "    <cursor name='hand' value='hand.cur'/>"
    "  </dscursor>"
    "  <dsfont>"
    "    <font name='default' height='13' weight='400' fontface='微软雅黑'/>"
    "    <font name='content' height='12' weight='700' italic='TRUE' underline='yes' fontface='微软雅黑'/>"
    "    <font name='bare'/>"
    "    <font name='default' height='99'/>"
    "  </dsfont>"
    "  <dsfont><font name='second_section'/></dsfont>"
    "</theme>";

TEST_F(ResManagerTest, ThemeLoadsSectionsInFixedOrderAndTheFirstDefinitionWins)
{
    // logo.png is 16 by 16 and other.png is 4 by 4. A width of 16 therefore shows that the first
    // definition of logo is the one kept.
    files_.Add(L"logo.png", EncodePng(std::vector<uint32_t>(16 * 16, 0xFF336699u), 16, 16));
    files_.Add(L"other.png", EncodePng(std::vector<uint32_t>(4 * 4, 0xFF000000u), 4, 4));
    TiXmlDocument document;
    TiXmlElement* theme = ParseXml(document, kTheme);
    ASSERT_NE(nullptr, theme);

    TraceCapture trace;
    // Missing files and duplicates each leave a trace, but the load as a whole still returns 1.
    EXPECT_EQ(1, manager_->LoadTheme(theme));
    // Fonts, cursors, images, styles, regions: the order of the duplicate traces shows it.
    const std::vector<std::wstring> expected = {
        L"AddResObj [default] failed\n",
        L"AddResObj [hand] failed\n",
        L"failed to loading image[images\\nothing.png]\n",
        L"AddResObj [logo] failed\n",
        L"AddResObj [update_window_style] failed\n",
        L"AddResObj [corner] failed\n",
    };
    EXPECT_EQ(expected, trace.lines());
    EXPECT_EQ(2, files_.handedOut);  // the two existing image files; the cursor file does not exist
    EXPECT_EQ(5, files_.released);   // every request is released, found or not

    EXPECT_EQ(3, manager_->GetResObjCount(DU_RES_FONT));
    // The second dsfont section is not read: three fonts from the first section are loaded and
    // second_section is not among them.
    EXPECT_EQ(nullptr, manager_->GetResObj(L"second_section", DU_RES_FONT));
    auto* font = static_cast<duFont*>(manager_->GetResObj(L"default", DU_RES_FONT));
    EXPECT_EQ(13, font->GetHeight());
    EXPECT_STREQ(L"微软雅黑", font->GetFontFace());
    auto* content = static_cast<duFont*>(manager_->GetResObj(L"content", DU_RES_FONT));
    EXPECT_EQ(TRUE, content->GetItalic());
    EXPECT_EQ(FALSE, content->GetUnderline());  // "yes" keeps the default
    auto* bare = static_cast<duFont*>(manager_->GetResObj(L"bare", DU_RES_FONT));
    // A font with no attributes keeps height and weight at 0 yet is still given a handle.
    EXPECT_EQ(0, bare->GetHeight());
    EXPECT_EQ(0, bare->GetWeight());
    EXPECT_NE(nullptr, bare->GetHFont());

    auto* logo = static_cast<duImage*>(manager_->GetResObj(L"logo", DU_RES_IMAGE));
    EXPECT_EQ(16, logo->GetWidth());
    EXPECT_STREQ(L"logo.png", logo->GetValue());
    auto* missing = static_cast<duImage*>(manager_->GetResObj(L"missing", DU_RES_IMAGE));
    ASSERT_NE(nullptr, missing);  // registered all the same, empty
    EXPECT_EQ(0, missing->GetWidth());
    EXPECT_EQ(0, missing->GetHeight());
    EXPECT_EQ(nullptr, missing->GetHBitmap());

    auto* cursor = static_cast<duCursor*>(manager_->GetResObj(L"hand", DU_RES_CURSOR));
    ASSERT_NE(nullptr, cursor);
    // The cursor is registered even though hand.cur is never served, and its handle stays null.
    EXPECT_EQ(nullptr, cursor->GetHCursor());

    auto* style = static_cast<duStyleGroup*>(manager_->GetResObj(L"update_window_style", DU_RES_STYLEGROUP));
    ASSERT_EQ(3, style->GetCount());  // the unknown item is skipped, the others keep their order
    EXPECT_EQ(DU_STYLE_IMAGE, style->GetStyle(0)->GetType());
    // The item tag TEXT in capitals is still read as a text item, unlike the section name test
    // further down.
    EXPECT_EQ(DU_STYLE_TEXT, style->GetStyle(1)->GetType());
    EXPECT_EQ(DU_STYLE_IMAGE, style->GetStyle(2)->GetType());
    EXPECT_EQ(manager_.get(), style->GetStyle(1)->GetOwner());

    auto* corner = static_cast<duRgn*>(manager_->GetResObj(L"corner", DU_RES_RGN));
    // 15 comes from the first corner definition; the second, with 5, is refused.
    EXPECT_EQ(15, corner->GetRoundX());
    EXPECT_EQ(1, manager_->GetResObjCount(DU_RES_RGN));

    // A null theme is the one input here that makes LoadTheme return 0.
    EXPECT_EQ(0, manager_->LoadTheme(nullptr));
}

// Images are decoded when first used: loading keeps only the files' bytes. A file that does not
// decode is reported once, at its first use, and the image stays empty and draws nothing.
TEST_F(ResManagerTest, ImagesDecodeOnFirstUseAndABrokenOneStaysEmpty)
{
    // Half of a valid PNG's bytes, so the header is present but the data is cut short.
    std::vector<BYTE> cut = EncodePng(std::vector<uint32_t>(8 * 8, 0xFF336699u), 8, 8);
    cut.resize(cut.size() / 2);
    files_.Add(L"good.png", EncodePng(std::vector<uint32_t>(6 * 4, 0xFF336699u), 6, 4));
    files_.Add(L"broken.png", cut);
    // Seven bytes that are not PNG data at all.
    files_.Add(L"noise.png", std::vector<BYTE>{'n', 'o', 't', ' ', 'p', 'n', 'g'});
    TiXmlDocument document;
    TraceCapture trace;
    ASSERT_EQ(1, manager_->LoadTheme(ParseXml(document, "<theme><dsimage><image name='good' value='good.png'/>"
                                                        "<image name='broken' value='broken.png'/>"
                                                        "<image name='noise' value='noise.png'/></dsimage>"
                                                        "<dsstyle><style name='s'><image picfile='broken' "
                                                        "paintmode='stretch'/></style></dsstyle></theme>")));
    EXPECT_TRUE(trace.lines().empty());  // nothing decoded yet, so nothing failed yet
    auto* good = static_cast<duImage*>(manager_->GetResObj(L"good", DU_RES_IMAGE));
    EXPECT_EQ(6, good->GetWidth());
    EXPECT_EQ(4, good->GetHeight());
    // The decoded pixel comes back exactly as encoded, with opaque alpha.
    EXPECT_EQ(0xFF336699u, good->GetBits()[0]);

    // Drawing asks for the picture first: the broken one draws nothing.
    duSurface surface(10, 10);
    surface.Fill(0xFF000000u);
    const RECT rect = {0, 0, 10, 10};
    static_cast<duStyleGroup*>(manager_->GetResObj(L"s", DU_RES_STYLEGROUP))->Draw(surface.dc(), &rect, 1, nullptr, 255);
    GdiFlush();
    // The centre pixel is still the black fill, so the broken image painted nothing.
    EXPECT_EQ(0xFF000000u, surface.at(5, 5));
    // noise is never drawn, yet reading its width is enough to trigger its failed decode. That is
    // why its trace comes after broken's. Reading broken again adds no second line.
    for (LPCWSTR name : {L"broken", L"noise"}) {
        auto* image = static_cast<duImage*>(manager_->GetResObj(name, DU_RES_IMAGE));
        EXPECT_EQ(0, image->GetWidth()) << name;
        EXPECT_EQ(nullptr, image->GetHBitmap()) << name;
        EXPECT_EQ(0, image->GetFrameCount()) << name;
    }
    const std::vector<std::wstring> expected = {L"failed to loading image[broken.png]\n",
                                                L"failed to loading image[noise.png]\n"};
    EXPECT_EQ(expected, trace.lines());  // once each
}

TEST_F(ResManagerTest, ThemeWithoutSectionsLoadsNothing)
{
    TiXmlDocument document;
    // Section names are matched by case, so DSFONT is skipped. The load still returns 1 with every
    // table empty.
    EXPECT_EQ(1, manager_->LoadTheme(ParseXml(document, "<theme><DSFONT><font name='x'/></DSFONT></theme>")));
    for (int type = DU_RES_IMAGE; type <= DU_RES_STYLEGROUP; ++type)
        EXPECT_EQ(0, manager_->GetResObjCount(type));
}

// A skin's absurd heights are made at the cap (the rasteriser would cache glyphs of hundreds of
// MiB); INT_MIN cannot overflow when negated.
TEST_F(ResManagerTest, FontHeightsAreKeptWithinTheCap)
{
    const struct {
        int height;
        LONG made;
    } cases[] = {{13, -13}, {-20, 20}, {kMaxFontHeight, -kMaxFontHeight}, {4000, -kMaxFontHeight},
                 {INT_MAX, -kMaxFontHeight}, {INT_MIN, kMaxFontHeight}};
    for (const auto& c : cases) {
        duObjectPtr<duFont> font(static_cast<duFont*>(manager_->CreateResObj(L"f", DU_RES_FONT)));
        font->SetHeight(c.height);
        // CreateFont succeeds even at the extremes, because the clamped height is what GDI
        // receives.
        ASSERT_EQ(1, font->CreateFont());
        LOGFONTW logFont = {};
        ASSERT_TRUE(GetObjectW(font->GetHFont(), sizeof(logFont), &logFont));
        EXPECT_EQ(c.made, logFont.lfHeight) << c.height;
        EXPECT_EQ(c.height, font->GetHeight());  // the skin's value is kept as written
    }
}

TEST_F(ResManagerTest, FontsAreMadeWithTheFixedArguments)
{
    TiXmlDocument document;
    duObjectPtr<duFont> font(static_cast<duFont*>(manager_->CreateResObj(L"f", DU_RES_FONT)));
    // This font parser takes 'true' and 'True' as set and 'FALSE' as clear, while 'yes' in kTheme
    // left underline at its default.
    font->LoadFromXml(ParseXml(document,
                               "<font height='13' weight='700' italic='true' underline='True' strikeout='FALSE'"
                               " fontface='微软雅黑'/>"));
    LOGFONTW logFont = {};
    ASSERT_TRUE(GetObjectW(font->GetHFont(), sizeof(logFont), &logFont));
    // The skin's height of 13 is passed as -13, and the width of 0 leaves GDI to choose it.
    EXPECT_EQ(-13, logFont.lfHeight);
    EXPECT_EQ(0, logFont.lfWidth);
    EXPECT_EQ(700, logFont.lfWeight);
    EXPECT_EQ(1, logFont.lfItalic);
    EXPECT_EQ(1, logFont.lfUnderline);
    EXPECT_EQ(0, logFont.lfStrikeOut);
    EXPECT_EQ(GB2312_CHARSET, logFont.lfCharSet);
    EXPECT_EQ(OUT_STRING_PRECIS, logFont.lfOutPrecision);
    EXPECT_EQ(CLIP_CHARACTER_PRECIS, logFont.lfClipPrecision);
    EXPECT_EQ(DEFAULT_QUALITY, logFont.lfQuality);
    EXPECT_EQ(34, logFont.lfPitchAndFamily);
    EXPECT_STREQ(L"微软雅黑", logFont.lfFaceName);

    // The face maps to an installed font in the test prefix: text measures like a CJK face.
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font->GetHFont());
    wchar_t face[LF_FACESIZE] = {};
    // GetTextFaceW reports the face GDI actually picked for the selected font. A non-empty name
    // means some installed face was matched.
    GetTextFaceW(screen, LF_FACESIZE, face);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    EXPECT_STRNE(L"", face);
}

TEST_F(ResManagerTest, FontFallbackMakesBoldFontsRegularWithoutThePreferredFace)
{
    TiXmlDocument document;
    manager_->LoadTheme(ParseXml(document, kTheme));
    auto* regular = static_cast<duFont*>(manager_->GetResObj(L"default", DU_RES_FONT));
    auto* bold = static_cast<duFont*>(manager_->GetResObj(L"content", DU_RES_FONT));
    HFONT regularHandle = regular->GetHFont();

    // With true the fallback leaves fonts alone, and the bold font stays at 700.
    manager_->ApplyFontFallback(true);
    EXPECT_EQ(700, bold->GetWeight());

    // With false every 700 font becomes 400 and gets a new handle, while fonts already at 400 keep
    // theirs.
    manager_->ApplyFontFallback(false);
    EXPECT_EQ(400, bold->GetWeight());
    LOGFONTW logFont = {};
    ASSERT_TRUE(GetObjectW(bold->GetHFont(), sizeof(logFont), &logFont));
    EXPECT_EQ(400, logFont.lfWeight);  // made again
    EXPECT_EQ(regularHandle, regular->GetHFont());  // a 400 font is not remade
    // bare, loaded with weight 0, also reads 400 after the fallback.
    EXPECT_EQ(400, static_cast<duFont*>(manager_->GetResObj(L"bare", DU_RES_FONT))->GetWeight());
}

TEST_F(ResManagerTest, ThePreferredFaceIsFoundAmongTheInstalledFaces)
{
    // The test prefix maps the face to an installed CJK font, so the fallback leaves fonts alone.
    EXPECT_TRUE(duIsPreferredFaceInstalled());
    TiXmlDocument document;
    manager_->LoadTheme(ParseXml(document, kTheme));
    // Called without an argument, the fallback finds the face installed here, so the bold font
    // keeps 700.
    manager_->ApplyFontFallback();
    EXPECT_EQ(700, static_cast<duFont*>(manager_->GetResObj(L"content", DU_RES_FONT))->GetWeight());
}

}  // namespace
