// Text items and the alpha-keeping text routine: drawn text shows on opaque backgrounds, leaves
// transparent ones transparent, sits where the alignment puts it and touches nothing else.
#include "paint/du_draw_text.h"
#include "window/du_engine.h"
#include "resources/du_font.h"
#include "resources/du_style_group.h"
#include "paint/du_surface.h"
#include "resources/du_text_style.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstring>

namespace {

// The background that the tests fill most surfaces with. It is fully opaque and light grey, so
// dark or coloured text stands out against it.
const uint32_t kOpaque = 0xFFF0F0F0u;

class TextTest : public testing::Test {
protected:
    // Loads a single 13-pixel font named 'default'. Items and Font() look this font up by name.
    void SetUp() override
    {
        InitDirectUI();
        manager_.reset(new duResManager);
        TiXmlDocument document;
        manager_->LoadTheme(ParseXml(document,
                                     "<theme><dsfont><font name='default' height='13' weight='400'"
                                     " fontface='微软雅黑'/></dsfont></theme>"));
    }
    void TearDown() override
    {
        manager_.reset();
        UninitDirectUI();
    }
    // Builds a text item from the given attributes. items_ keeps it owned until the fixture ends.
    duTextStyle* Item(const std::string& attributes)
    {
        TiXmlDocument document;
        auto* item = static_cast<duTextStyle*>(manager_->CreateStyle(DU_STYLE_TEXT));
        item->LoadFromXml(ParseXml(document, "<text " + attributes + "/>"));
        items_.emplace_back(item);
        return item;
    }
    // Returns the handle of the theme's 'default' font, so direct calls use the same font as the
    // items.
    HFONT Font() { return static_cast<duFont*>(manager_->GetResObj(L"default", DU_RES_FONT))->GetHFont(); }

    duObjectPtr<duResManager> manager_;
    std::vector<duObjectPtr<duTextStyle>> items_;
};

// Bounding box of the pixels that differ from `background`; empty when none does.
RECT Changed(const duSurface& surface, uint32_t background)
{
    // The box starts inverted, with left at the full width and right at 0. If no pixel differs it
    // stays empty, and IsRectEmpty reports true.
    RECT box = {surface.width(), surface.height(), 0, 0};
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            if (surface.at(x, y) != background) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
    }
    return box;
}

bool Contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST_F(TextTest, AlignmentPlacesTheTextBoxAndNothingOutsideChanges)
{
    const RECT control = {10, 10, 190, 70};
    SIZE extent = {};
    Item("font='default'")->GetTextExtent(L"澜羽-更新", &extent);
    ASSERT_GT(extent.cx, 20);
    ASSERT_GT(extent.cy, 8);
    // Every expected box below is built from this measured width w and height h.
    const int w = extent.cx, h = extent.cy;

    const struct {
        const char* attributes;
        RECT box;
    } cases[] = {
        {"halign='left' valign='top'", {10, 10, 10 + w, 10 + h}},
        {"", {10, 10, 10 + w, 10 + h}},  // left and top when missing
        {"halign='Center' valign='CENTER'", {10 + (180 - w) / 2, 10 + (60 - h) / 2, 10 + (180 - w) / 2 + w,
                                             10 + (60 - h) / 2 + h}},
        {"halign='right' valign='bottom'", {190 - w, 70 - h, 190, 70}},
        {"halign='middle' valign='top' left='29' top='8'", {39, 18, 39 + w, 18 + h}},  // unknown words: left/top
    };
    for (const auto& c : cases) {
        duTextStyle* item = Item(std::string("font='default' textcolor='RGB(14,151,230)' ") + c.attributes);
        duSurface surface(200, 80);
        surface.Fill(kOpaque);
        // duTextBox must return exactly the aligned box. The drawn pixels must then fall inside
        // it.
        RECT box = duTextBox(surface.dc(), L"澜羽-更新", -1, Font(), item->Place(control), item->AlignFlags());
        EXPECT_TRUE(EqualRect(&c.box, &box)) << c.attributes << ": " << box.left << "," << box.top << ","
                                             << box.right << "," << box.bottom;
        item->Draw(surface.dc(), &control, L"澜羽-更新", 255);
        GdiFlush();
        RECT changed = Changed(surface, kOpaque);
        EXPECT_FALSE(IsRectEmpty(&changed)) << c.attributes;
        EXPECT_TRUE(Contains(c.box, changed)) << c.attributes << ": changed " << changed.left << "," << changed.top
                                              << "," << changed.right << "," << changed.bottom;
        bool textColour = false;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 200; ++x) {
                // Every pixel must keep alpha 0xFF, and at least one must equal the text colour
                // exactly. 0x0E97E6 is RGB(14,151,230) written as red, green, blue bytes.
                EXPECT_EQ(0xFFu, surface.at(x, y) >> 24);
                textColour = textColour || (surface.at(x, y) & 0xFFFFFF) == 0x0E97E6;
            }
        }
        EXPECT_TRUE(textColour) << c.attributes;  // some pixels carry the full text colour
    }
}

// Text boxes are measured once and kept: the same text measures anew for another font (even one
// made under a freed font's handle), another wrap width or another length.
TEST_F(TextTest, KeptMeasuresFollowTheFontTheWidthAndTheText)
{
    duSurface surface(300, 100);
    const RECT rect = {0, 0, 300, 100};
    // Returns only the box's size, so boxes measured at different positions can be compared.
    auto box = [&](HFONT font, LPCWSTR text, int length, const RECT& r, UINT flags) {
        RECT b = duTextBox(surface.dc(), text, length, font, r, flags);
        return SIZE{b.right - b.left, b.bottom - b.top};
    };
    HFONT small = CreateFontW(-10, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    const SIZE first = box(small, L"archive update", -1, rect, DT_SINGLELINE);
    EXPECT_EQ(first.cx, box(small, L"archive update", -1, rect, DT_SINGLELINE).cx);
    // The large font is made after the small one is freed, so it may receive the same handle
    // value. A kept measure must not be reused for it.
    DeleteObject(small);
    HFONT large = CreateFontW(-24, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    EXPECT_GT(box(large, L"archive update", -1, rect, DT_SINGLELINE).cx, first.cx);
    // A length of 7 measures only "archive", which is narrower than the full text.
    EXPECT_LT(box(large, L"archive update", 7, rect, DT_SINGLELINE).cx, box(large, L"archive update", -1, rect, DT_SINGLELINE).cx);
    const RECT narrow = {0, 0, 60, 100};
    // Flag 0 allows wrapping. In a 60-pixel width the text takes more lines, so its box is taller.
    EXPECT_GT(box(large, L"archive update", -1, narrow, 0).cy, box(large, L"archive update", -1, rect, 0).cy);
    DeleteObject(large);
}

// A plain single line is measured without DrawTextW (a scroll measures every row it uncovers): its
// box must be the one DrawTextW measures, for any font, alignment and length.
TEST_F(TextTest, PlainLinesMeasureAsDrawTextMeasures)
{
    HFONT italic = CreateFontW(-24, 0, 0, 0, 700, TRUE, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    const struct {
        const wchar_t* text;
        int length;
        HFONT font;
        UINT flags;
    } cases[] = {
        {L"Row 12345", -1, Font(), DT_SINGLELINE | DT_VCENTER},
        {L"澜羽更新正在下载", -1, Font(), DT_SINGLELINE},
        {L"fff jjj", -1, italic, DT_SINGLELINE | DT_CENTER},  // ink past the advance widths
        {L"archive update", 7, italic, DT_SINGLELINE | DT_RIGHT},
        {L" ", -1, italic, DT_SINGLELINE},
    };
    duSurface surface(300, 100);
    const RECT rect = {0, 0, 600, 100};
    for (const auto& c : cases) {
        const RECT box = duTextBox(surface.dc(), c.text, c.length, c.font, rect, c.flags);
        RECT measured = {0, 0, 0, 0};
        HGDIOBJ previous = SelectObject(surface.dc(), c.font);
        // The measuring rectangle starts empty at (0,0), so its right and bottom edges give the
        // text's width and height directly.
        DrawTextW(surface.dc(), c.text, c.length, &measured, DT_CALCRECT | DT_SINGLELINE);
        SelectObject(surface.dc(), previous);
        EXPECT_EQ(measured.right - measured.left, box.right - box.left) << c.flags;
        EXPECT_EQ(measured.bottom - measured.top, box.bottom - box.top) << c.flags;
    }
    DeleteObject(italic);
}

// On an opaque surface, text drawn with its alpha kept is exactly what DrawTextW draws in the text
// box: single plain lines take a shorter way there, and must land on the same pixels, clipped alike.
TEST_F(TextTest, OpaqueSurfaceGetsTheSamePixelsAsDrawText)
{
    const struct {
        const wchar_t* text;
        RECT rect;
        UINT flags;
    } cases[] = {
        {L"Name", {6, 4, 150, 30}, DT_SINGLELINE | DT_VCENTER},
        {L"archive update 2.0.51", {6, 4, 60, 30}, DT_SINGLELINE},  // wider than the rectangle: clipped
        {L"W&M", {6, 4, 150, 30}, DT_SINGLELINE},                   // the prefix mark underlines M
        {L"tab\there", {6, 4, 150, 30}, DT_SINGLELINE},
        {L"centred", {6, 4, 150, 30}, DT_SINGLELINE | DT_CENTER},
        {L"two words", {6, 4, 40, 60}, 0},                        // wrapped
    };
    const COLORREF colour = RGB(14, 151, 230);
    for (const auto& c : cases) {
        duSurface drawn(160, 64), reference(160, 64);
        drawn.Fill(kOpaque);
        reference.Fill(kOpaque);
        // The reference is drawn into the box that duTextBox returns. Only the line mode and
        // DT_CENTER are passed, since the box is already positioned.
        ASSERT_TRUE(duDrawTextKeepAlpha(drawn.dc(), c.text, -1, colour, Font(), c.rect, c.flags));
        RECT box = duTextBox(reference.dc(), c.text, -1, Font(), c.rect, c.flags);
        HGDIOBJ previous = SelectObject(reference.dc(), Font());
        SetTextColor(reference.dc(), colour);
        SetBkMode(reference.dc(), TRANSPARENT);
        const UINT drawFlags = (c.flags & DT_SINGLELINE ? DT_SINGLELINE : DT_WORDBREAK) | (c.flags & DT_CENTER);
        DrawTextW(reference.dc(), c.text, -1, &box, drawFlags);
        SelectObject(reference.dc(), previous);
        GdiFlush();
        int differ = 0, inked = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 160; ++x) {
                // The reference pixels have their alpha byte forced to opaque before comparing,
                // because GDI text output can leave the alpha byte of the pixels it writes at
                // zero.
                differ += drawn.at(x, y) != (reference.at(x, y) | 0xFF000000u);
                inked += drawn.at(x, y) != kOpaque;
            }
        }
        EXPECT_EQ(0, differ) << "case with flags " << c.flags << ", rectangle right " << c.rect.right;
        EXPECT_GT(inked, 0) << "case with flags " << c.flags << ", rectangle right " << c.rect.right;
    }
}

TEST_F(TextTest, TransparentSurfaceStaysTransparentAndHalfAlphaStaysValid)
{
    duTextStyle* item = Item("font='default' textcolor='RGB(255,255,255)' halign='center' valign='center'");
    const RECT control = {0, 0, 120, 30};
    // The surface is left unfilled, so all its pixels start at 0. The text must not change any of
    // them.
    duSurface transparent(120, 30);
    item->Draw(transparent.dc(), &control, L"澜羽-更新", 255);
    GdiFlush();
    RECT changed = Changed(transparent, 0);
    EXPECT_TRUE(IsRectEmpty(&changed));

    // Half-transparent background: alpha stays, colour channels never exceed it.
    duSurface half(120, 30);
    half.Fill(0x80202020u);
    item->Draw(half.dc(), &control, L"澜羽-更新", 255);
    GdiFlush();
    bool drawn = false;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 120; ++x) {
            uint32_t p = half.at(x, y);
            ASSERT_EQ(0x80u, p >> 24);
            // Only the blue byte is checked against the alpha. A colour byte above 0x80 would not
            // be a valid premultiplied value at alpha 0x80.
            EXPECT_LE(p & 0xFF, 0x80u);
            drawn = drawn || p != 0x80202020u;
        }
    }
    EXPECT_TRUE(drawn);
}

TEST_F(TextTest, ClipViewportAndOtherSurfaces)
{
    duTextStyle* item = Item("font='default' textcolor='RGB(0,0,0)'");
    const RECT control = {0, 0, 100, 20};

    // The viewport origin moves the text; the background is read from the right place.
    duSurface moved(130, 40);
    moved.Fill(kOpaque);
    // With the origin at (20,10), the text drawn at the control's (0,0) must not change anything
    // left of column 20 or above row 10.
    SetViewportOrgEx(moved.dc(), 20, 10, nullptr);
    item->Draw(moved.dc(), &control, L"下载失败！", 255);
    SetViewportOrgEx(moved.dc(), 0, 0, nullptr);
    GdiFlush();
    RECT changed = Changed(moved, kOpaque);
    EXPECT_FALSE(IsRectEmpty(&changed));
    EXPECT_GE(changed.left, 20);
    EXPECT_GE(changed.top, 10);

    // Pixels outside the clip region stay as they were.
    duSurface clipped(100, 20);
    clipped.Fill(kOpaque);
    // The clip region keeps only columns 0 to 11, so every change must end at or before column 12.
    ScopedRegion clip(CreateRectRgn(0, 0, 12, 20));
    SelectClipRgn(clipped.dc(), clip.get());
    item->Draw(clipped.dc(), &control, L"下载失败！", 255);
    GdiFlush();
    changed = Changed(clipped, kOpaque);
    EXPECT_FALSE(IsRectEmpty(&changed));
    EXPECT_LE(changed.right, 12);

    // A text box entirely outside the clip box draws nothing.
    SelectClipRgn(clipped.dc(), nullptr);
    clipped.Fill(kOpaque);
    ScopedRegion distant(CreateRectRgn(0, 0, 2, 2));
    SelectClipRgn(clipped.dc(), distant.get());
    // The control lies far from the 2x2 clip region, so the text box misses the clip entirely.
    const RECT away = {50, 10, 100, 20};
    item->Draw(clipped.dc(), &away, L"下载失败！", 255);
    GdiFlush();
    changed = Changed(clipped, kOpaque);
    EXPECT_TRUE(IsRectEmpty(&changed));

    // A 24-bit surface has no alpha to keep: the text box is drawn black with the text on it.
    BITMAPINFO info = {};
    // Height -20 makes the DIB top-down, so row 0 is the top row. Each row is 100 * 3 = 300 bytes,
    // which is already a multiple of 4, so rows need no padding.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 100, -20, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    ScopedBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ScopedMemoryDC dc(CreateCompatibleDC(nullptr));
    ScopedSelectObject select(dc.get(), bitmap.get());
    std::memset(bits, 0xF0, 100 * 3 * 20);
    duTextStyle* white = Item("font='default' textcolor='RGB(255,255,255)'");
    white->Draw(dc.get(), &control, L"下载失败！", 255);
    GdiFlush();
    bool black = false, text = false;
    for (int y = 0; y < 20; ++y) {
        // Only the first byte of each pixel, blue, is read. 0 means the black box, and 0xFF means
        // the white text.
        const BYTE* row = static_cast<const BYTE*>(bits) + 100 * 3 * y;
        for (int x = 0; x < 100; ++x) {
            black = black || row[x * 3] == 0;
            text = text || row[x * 3] == 0xFF;
        }
    }
    EXPECT_TRUE(black);
    EXPECT_TRUE(text);
}

TEST_F(TextTest, NothingForEmptyTextOrZeroAlphaAndDefaultsForMissingAttributes)
{
    duTextStyle* item = Item("");
    EXPECT_EQ(RGB(255, 255, 255), item->GetTextColor());  // white when missing
    // The remaining defaults are single-line, left and top alignment, and the normal state.
    EXPECT_EQ(TRUE, item->GetSingleLine());
    EXPECT_STREQ(L"left", item->GetHAlign());
    EXPECT_STREQ(L"top", item->GetVAlign());
    EXPECT_EQ(nullptr, item->GetHFont());  // no such font: drawn with the default GUI font
    EXPECT_EQ(DU_STATE_NORMAL, item->GetState());
    duObjectPtr<duStyleBase> created(manager_->CreateStyle(DU_STYLE_TEXT));
    EXPECT_EQ(0u, static_cast<duTextStyle*>(created.get())->GetTextColor());  // construction default

    duTextStyle* black = Item("textcolor='RGB(0,0,0)'");
    const RECT control = {0, 0, 100, 20};
    duSurface surface(100, 20);
    surface.Fill(kOpaque);
    // Null text, empty text and alpha 0 must each leave the surface unchanged.
    for (LPCWSTR text : {static_cast<LPCWSTR>(nullptr), L""})
        black->Draw(surface.dc(), &control, text, 255);
    black->Draw(surface.dc(), &control, L"text", 0);
    GdiFlush();
    RECT changed = Changed(surface, kOpaque);
    EXPECT_TRUE(IsRectEmpty(&changed));
    black->Draw(surface.dc(), &control, L"text", 1);  // any alpha draws opaque text
    GdiFlush();
    changed = Changed(surface, kOpaque);
    EXPECT_FALSE(IsRectEmpty(&changed));
}

TEST_F(TextTest, WrappedTextAndExtents)
{
    duTextStyle* single = Item("font='default'");
    // bsingleline='FALSE' is read regardless of case and turns wrapping on.
    duTextStyle* wrapped = Item("font='default' bsingleline='FALSE'");
    EXPECT_EQ(FALSE, wrapped->GetSingleLine());
    SIZE one = {}, many = {};
    single->GetTextExtent(L"更新下载完成 下次启动时安装", &one);
    wrapped->GetTextExtent(L"更新下载完成 下次启动时安装", &many);
    // Measured from an empty rectangle, word-wrapped text breaks at every word.
    EXPECT_LT(many.cx, one.cx);
    EXPECT_GT(many.cy, one.cy);

    duSurface surface(60, 80);
    surface.Fill(kOpaque);
    const RECT narrow = {0, 0, 60, 80};
    // In a 60-pixel width the wrapped text must fit within that width and take more than one
    // line's height.
    RECT box = duTextBox(surface.dc(), L"更新下载完成 下次启动时安装", -1, Font(), narrow, wrapped->AlignFlags());
    EXPECT_LE(box.right - box.left, 60);
    EXPECT_GT(box.bottom - box.top, one.cy);  // wrapped onto more lines

    SIZE untouched = {7, 7};
    // As with the group, null text leaves the size untouched and a null size pointer just returns.
    single->GetTextExtent(nullptr, &untouched);
    EXPECT_EQ(7, untouched.cx);
    single->GetTextExtent(L"x", nullptr);
}

}  // namespace
