// The rich statics family on real windows: the link's states and click, the multi-line static's
// lines at line feeds and at its width with the height it reports, and the markup static's runs,
// breaks, wrapping, hot links and their notification, and what it keeps of markup it cannot take.
#include "controls_fixture.h"
#include "du_control_parts.h"
#include "resources/du_font.h"
#include "rich_text/du_link.h"
#include "window/du_notify.h"
#include "rich_text/du_static_ex.h"
#include "rich_text/du_xml_static.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

void AddFont(duResManager* resources, LPCWSTR name, int height)
{
    auto* font = static_cast<duFont*>(resources->CreateResObj(name, DU_RES_FONT));
    font->SetHeight(height);
    font->SetWeight(400);
    font->SetFontFace(L"Tahoma");
    font->CreateFont();
    resources->AddResObj(font);
}

// The size of a single line in the font resource, as the controls measure it.
SIZE Measured(duPlugin* plugin, LPCWSTR font, const std::wstring& text)
{
    // Selects the font that duFontOrDefault gives for this plugin and name into the screen DC, so
    // the size matches what the controls measure with that resource.
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(screen, duFontOrDefault(plugin, font));
    // Starting from a zero rectangle, DT_CALCRECT makes DrawTextW only compute the extent: right
    // becomes the text width and bottom the single line's height, and nothing is drawn.
    RECT rect = {0, 0, 0, 0};
    ::DrawTextW(screen, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_SINGLELINE);
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    // Since the rectangle started at (0, 0), right and bottom are the width and the height.
    return SIZE{rect.right, rect.bottom};
}

class RichStaticsTest : public ControlsTest {
protected:
    HWND AttachWithFonts(const std::string& body)
    {
        // The callback registers font f13 at 13 px with the resource manager, so font="f13" in
        // markup and the Measured calls resolve to the same font.
        return AttachBody(body, {}, [](duResManager* resources) { AddFont(resources, L"f13", 13); });
    }
};

TEST_F(RichStaticsTest, LinkLightsUpAndAClickStartingOnItSendsItsNotification)
{
    // The away control at (250, 150) gives the pointer a place off the link, so the link returns
    // to its normal state.
    AttachBody("<link name=\"lk\" style=\"part\" left=\"0\" top=\"0\" width=\"80\" height=\"20\"/>"
               "<testctl name=\"away\" left=\"250\" top=\"150\" width=\"40\" height=\"40\"/>");
    auto* link = Control<duLink>(L"lk");
    const struct {
        UINT message;
        int x;
        uint32_t pixel;
    } steps[] = {
        {WM_MOUSEMOVE, 10, kOverPixel}, {WM_LBUTTONDOWN, 10, kPressPixel}, {WM_LBUTTONUP, 10, kOverPixel},
        {WM_MOUSEMOVE, 260, kFocusPixel},  // normal again, shown with the focus the click gave
    };
    for (const auto& step : steps) {
        // The step at x 260 uses y 160 to land on the away control, and every other step stays
        // inside the link at y 10. Only the button-down message carries MK_LBUTTON.
        Mouse(step.message, step.x, step.x == 260 ? 160 : 10, step.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0);
        // (5, 5) lies inside the 80 x 20 link, so the background pixel shows the link's current
        // state.
        EXPECT_EQ(step.pixel, BackPixel(hwnd_, 5, 5)) << step.message;
    }
    // The press and release over the link yield exactly this one click notification, in the
    // fixture's text format.
    EXPECT_EQ((Strings{L"N33 lk 0,0"}), Notifications(DUM_LKCLICK));
    // Clearing the log makes the next check see only what the lone release produces.
    g_events.clear();
    Mouse(WM_MOUSEMOVE, 10, 10);
    Mouse(WM_LBUTTONUP, 10, 10);  // no press first: no click
    EXPECT_TRUE(Notifications(DUM_LKCLICK).empty());
    EXPECT_EQ(0, link->OpenUrl());  // no URL: nothing handed to the shell

    link->SetUrl(L"http://example.invalid/");
    // A null URL is ignored and the previous value stays.
    link->SetUrl(nullptr);
    EXPECT_STREQ(L"http://example.invalid/", link->GetUrl());
    link->SetUrl(std::wstring(2000, L'u').c_str());
    // A 2000-character URL is cut to the capacity minus one, which leaves room for the terminator.
    EXPECT_EQ(DU_URL_CAPACITY - 1, std::wcslen(link->GetUrl()));
    void* field = nullptr;
    size_t capacity = 0;
    // The property binding for url reports the field's capacity, and it is checked against the
    // same bound as the truncation above.
    ASSERT_TRUE(link->GetPropertyGroup()->FindBinding(L"url", nullptr, &field, &capacity));
    EXPECT_EQ(DU_URL_CAPACITY, capacity);
}

TEST_F(RichStaticsTest, StaticExBreaksAtLineFeedsAndItsWidthAndReportsTheTextHeight)
{
    AttachWithFonts("<staticex name=\"st\" left=\"0\" top=\"0\" width=\"200\" height=\"100\" font=\"f13\" "
                    "linespace=\"3\"/>");
    auto* st = Control<duStaticEx>(L"st");
    // t is one line's height and wide is the width of W. The case heights are built from them,
    // with each further line adding t plus the 3 px line space.
    const int t = Measured(st, L"f13", L"a").cy;
    const int wide = Measured(st, L"f13", L"W").cx;
    const struct {
        std::wstring text;
        int width;
        Strings lines;
        int height;
    } cases[] = {
        {L"ab\ncd", 200, {L"ab\n", L"cd"}, 2 * t + 3},
        {L"ab\n", 200, {L"ab\n"}, 2 * t + 3},  // a closing line feed: one further line below
        {L"WWWWW", 3 * wide + 1, {L"WWW", L"WW"}, 2 * t + 3},
        {L"WW", wide - 1, {L"W", L"W"}, 3 * t + 6},  // wider than the control: alone on its line
        {L"", 200, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        // ResizePlugin after SetPosWidth makes the new width count before the text is laid out.
        st->SetPosWidth(c.width);
        ResizePlugin(st);
        st->SetText(c.text.c_str());
        // SetText leaves the line count at 0 until CalcLines builds the lines.
        EXPECT_EQ(0, st->GetLineCount());
        EXPECT_EQ(c.height, st->CalcLines());
        EXPECT_EQ(c.height, st->CalcLines());  // kept, not rebuilt
        ASSERT_EQ(static_cast<int>(c.lines.size()), st->GetLineCount());
        // Lines are numbered from 1, so index 0 and count + 1 both return nullptr.
        for (int n = 1; n <= st->GetLineCount(); ++n)
            EXPECT_EQ(c.lines[n - 1], st->GetLine(n)) << n;
        EXPECT_EQ(nullptr, st->GetLine(0));
        EXPECT_EQ(nullptr, st->GetLine(st->GetLineCount() + 1));
    }
    st->SetPosWidth(200);
    ResizePlugin(st);
    st->SetText(L"ab\ncd");
    st->CalcLines();
    SIZE size = {-1, -1};
    st->GetLineExtent(2, &size);
    EXPECT_EQ(Measured(st, L"f13", L"cd").cx, size.cx);
    EXPECT_EQ((3 + t) * 2, size.cy);
    size = SIZE{-1, -1};
    st->GetLineExtent(3, &size);
    EXPECT_EQ(-1, size.cx);  // no such line: untouched
    // With a font name that resolves to nothing, the extent comes back as 0, 0 rather than left
    // untouched as for a missing line.
    st->SetFont(L"nosuchfont");
    st->GetLineExtent(1, &size);
    EXPECT_EQ(0, size.cx);
    EXPECT_EQ(0, size.cy);
}

class XmlStaticTest : public RichStaticsTest {
protected:
    duXmlStatic* AttachMarkup(int width)
    {
        // The width varies per test, the height is fixed at 120, and the away control is again the
        // place to move the pointer off the static.
        AttachWithFonts("<xmlstatic name=\"xs\" style=\"part\" left=\"0\" top=\"0\" width=\"" + std::to_string(width) +
                        "\" height=\"120\"/><testctl name=\"away\" left=\"250\" top=\"150\" width=\"40\" height=\"40\"/>");
        xs_ = Control<duXmlStatic>(L"xs");
        return xs_;
    }
    // Each item is rendered as "kind:text", so whole item lists compare as strings.
    std::vector<std::wstring> ItemTexts()
    {
        std::vector<std::wstring> texts;
        for (const auto& item : xs_->Items())
            texts.push_back(std::to_wstring(item.kind) + L":" + item.text);
        return texts;
    }
    duXmlStatic* xs_ = nullptr;
};

TEST_F(XmlStaticTest, MarkupGivesRunsLinksAndBreaksAndBadMarkupKeepsTheContent)
{
    AttachMarkup(280);
    xs_->SetText(L"<text Font=\"f13\" Color=\"RGB(1,2,3)\" ParagraphSpace=\"4\">Hello <text href=\"go:a\" "
                 L"Color=\"RGB(0,0,255)\">link</text><BR/>next<Text>up</Text><text></text><!-- c --></text>");
    // The reader's default settings condense white space at the ends of text nodes.
    EXPECT_EQ((Strings{L"1:Hello", L"2:link", L"3:", L"1:next", L"2:up"}), ItemTexts());
    // Attributes on the root element become the control's root font, colour and paragraph space.
    EXPECT_STREQ(L"f13", xs_->GetRootFont());
    EXPECT_EQ(RGB(1, 2, 3), xs_->GetRootColor());
    EXPECT_EQ(4, xs_->GetParagraphSpace());
    EXPECT_EQ(RGB(0, 0, 255), xs_->Items()[1].color);
    EXPECT_EQ(L"go:a", xs_->Items()[1].href);
    EXPECT_EQ(RGB(255, 255, 255), xs_->Items()[4].color);  // no colour: white
    ASSERT_EQ(2u, xs_->Lines().size());
    EXPECT_EQ(3u, xs_->Lines()[0].segments.size());  // the run, the link, the break
    EXPECT_EQ(2u, xs_->Lines()[1].segments.size());

    // Each of these inputs leaves the previous five items in place, including the empty text and
    // plain words with no element.
    for (const wchar_t* bad : {L"<Text>capital root</Text>", L"<text>unclosed", L"", L"plain words"}) {
        xs_->SetText(bad);
        EXPECT_EQ(5u, xs_->Items().size()) << bad;
    }
}

TEST_F(XmlStaticTest, LongRunWrapsWithEveryFullLineAsWideAsFits)
{
    AttachMarkup(60);
    const std::wstring words = L"abcdefghijklmnopqrstuvwxyz";
    xs_->SetText((L"<text Font=\"f13\">" + words + L"</text>").c_str());
    // At least three lines are needed so that more than one full line is checked for being as wide
    // as fits.
    ASSERT_GE(xs_->Lines().size(), 3u);
    std::wstring joined;
    for (size_t l = 0; l < xs_->Lines().size(); ++l) {
        ASSERT_EQ(1u, xs_->Lines()[l].segments.size());
        const auto& segment = xs_->Lines()[l].segments[0];
        // A segment's start and count index into the run's own characters, so substr recovers the
        // piece laid on that line.
        const std::wstring piece = words.substr(segment.start, segment.count);
        joined += piece;
        EXPECT_LE(Measured(xs_, L"f13", piece).cx, 60) << l;
        if (l + 1 < xs_->Lines().size()) {  // one more character would not fit
            EXPECT_GT(Measured(xs_, L"f13", words.substr(segment.start, segment.count + 1)).cx, 60) << l;
        }
    }
    // The joined pieces equal the input, so wrapping neither drops nor repeats a character.
    EXPECT_EQ(words, joined);

    // A run whose first character does not fit at the current x leaves an empty segment there.
    const int before = Measured(xs_, L"f13", L"abcdefgh").cx;
    // The width is the width of "abcdefgh" plus the width of W minus one pixel, so the W run
    // cannot start on the first line.
    xs_->SetPosWidth(before + Measured(xs_, L"f13", L"W").cx - 1);
    ResizePlugin(xs_);
    xs_->SetText(L"<text Font=\"f13\">abcdefgh<text Font=\"f13\">W</text></text>");
    const auto& lines = xs_->Lines();
    ASSERT_EQ(2u, lines.size());
    ASSERT_EQ(2u, lines[0].segments.size());
    EXPECT_EQ(0, lines[0].segments[1].count);
    EXPECT_EQ(1, lines[1].segments[0].count);
    EXPECT_EQ(1, lines[1].segments[0].item);
}

TEST_F(XmlStaticTest, HoveringALinkMakesItHotAndAClickSendsItsHref)
{
    AttachMarkup(280);
    xs_->SetText(L"<text Font=\"f13\">Go <text Font=\"f13\" href=\"go:next\">there</text></text>");
    // SegmentBox takes a line and a segment index. The link box starts where the plain text ends
    // and shares its bottom.
    const RECT plain = xs_->SegmentBox(0, 0);
    const RECT linked = xs_->SegmentBox(0, 1);
    ASSERT_FALSE(::IsRectEmpty(&linked));
    EXPECT_EQ(plain.right, linked.left);
    EXPECT_EQ(plain.bottom, linked.bottom);

    // TraceCapture collects the trace output, so the IsHrefSegment lines below can be counted by
    // their exact text.
    TraceCapture trace;
    Mouse(WM_MOUSEMOVE, plain.left + 2, plain.top + 2);
    EXPECT_EQ(std::make_pair(0, 0), xs_->GetHotSegment());
    Mouse(WM_LBUTTONDOWN, plain.left + 2, plain.top + 2, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, plain.left + 2, plain.top + 2);
    // A press and release on plain text sends no href notification and traces one negative
    // IsHrefSegment check.
    EXPECT_TRUE(Notifications(DUM_XMLSTATICHREFCLICK).empty());
    EXPECT_EQ(1, trace.Count(L"IsHrefSegment false\n"));

    Mouse(WM_MOUSEMOVE, linked.left + 2, linked.top + 2);
    EXPECT_EQ(std::make_pair(0, 1), xs_->GetHotSegment());
    Mouse(WM_LBUTTONDOWN, linked.left + 2, linked.top + 2, MK_LBUTTON);
    // The href notification is already present after the button-down, before any release.
    EXPECT_EQ(1, trace.Count(L"IsHrefSegment true\n"));
    const Strings clicks = Notifications(DUM_XMLSTATICHREFCLICK);
    ASSERT_EQ(1u, clicks.size());
    // "N39 xs <href pointer>,0": the pointer names the href's text.
    const std::wstring pointer = clicks[0].substr(clicks[0].find(L' ', 4) + 1);
    // The search from index 4 skips the space at index 3 and finds the one after the control name.
    // wcstoll parses the decimal digits, stops at the comma, and the value is read back as the
    // href string's address.
    const auto* href = reinterpret_cast<const wchar_t*>(static_cast<INT_PTR>(std::wcstoll(pointer.c_str(), nullptr, 10)));
    EXPECT_STREQ(L"go:next", href);
    Mouse(WM_LBUTTONUP, linked.left + 2, linked.top + 2);

    Mouse(WM_MOUSEMOVE, 260, 160);
    // Moving onto the away control leaves no hot segment, which reads as (-1, -1).
    EXPECT_EQ(std::make_pair(-1, -1), xs_->GetHotSegment());
}

std::wstring Repeated(const wchar_t* piece, int times)
{
    std::wstring text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST_F(XmlStaticTest, MalformedOrDeepMarkupKeepsADefinedContentAndPaints)
{
    AttachMarkup(280);
    // Cases expecting kept are those whose markup is refused, so the content set just before each
    // case remains.
    const Strings kept = {L"1:kept"};
    const struct {
        const char* name;
        std::wstring markup;
        Strings items;
    } cases[] = {
        {"10000 nested", Repeated(L"<text>", 10000) + L"deep" + Repeated(L"</text>", 10000), kept},
        // Deep enough to overflow the stack of a reader that descends once per element.
        {"100000 nested", Repeated(L"<text>", 100000) + Repeated(L"</text>", 100000), kept},
        {"10000 unclosed", Repeated(L"<text>", 10000), kept},
        {"nested within bounds", L"<text>top" + Repeated(L"<text>", 200) + L"deep" + Repeated(L"</text>", 201), {L"1:top"}},
        {"500 breaks", L"<text>" + Repeated(L"<br/>", 500) + L"</text>", Strings(500, L"3:")},
        {"too many tags", L"<text>" + Repeated(L"<br/>", 1024) + L"</text>", kept},
        // Quoted closing tags do not hide how deep the elements go.
        {"quoted closes", Repeated(L"<text a=\"</text>\">", 2000), kept},
        {"unclosed", L"<text>open <text href=\"go:a\">inner", kept},
        {"href without value", L"<text>a<text href>b</text></text>", kept},
        {"empty href", L"<text>a<text href=\"\">b</text></text>", {L"1:a", L"2:b"}},
        {"stray close", L"</text></text>", kept},
        {"unterminated href", L"<text>a<text href=\"go:>b</text></text>", kept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting known content first makes a refused markup show up as kept rather than as
        // leftovers from the previous case.
        xs_->SetText(L"<text Font=\"f13\">kept</text>");
        xs_->SetText(c.markup.c_str());
        EXPECT_EQ(c.items, ItemTexts());
        Mouse(WM_MOUSEMOVE, 3, 3);  // hit testing and painting over whatever was laid out
        Mouse(WM_MOUSEMOVE, 260, 160);
        EXPECT_EQ(std::make_pair(-1, -1), xs_->GetHotSegment());
        // Redraw must return nonzero, and the bottom-right pixel of the 280 x 120 static must
        // paint in the normal state whatever was laid out.
        EXPECT_NE(0, Redraw(xs_, FALSE));
        EXPECT_EQ(kNormalPixel, BackPixel(hwnd_, 279, 119));
    }
}

}  // namespace
