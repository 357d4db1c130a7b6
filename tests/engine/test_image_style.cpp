// Image items: placement, the piece arithmetic of the six paint modes, and the pixels those pieces
// put into a real 32-bit DIB section, checked with images whose pixels tell their source position.
#include "window/du_engine.h"
#include "resources/du_image.h"
#include "resources/du_image_style.h"
#include "resources/du_style_group.h"
#include "paint/du_surface.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <climits>
#include <functional>

namespace {

// Fill value for fresh surfaces; every pixel outside the painted area must still equal it after
// drawing.
const uint32_t kBackground = 0xFF102030u;

TEST(PlacementTest, ItemRectangleInsideTheControl)
{
    // INT_MAX and INT_MIN inputs are clamped to plus or minus this bound.
    const LONG L = DU_COORD_LIMIT;
    const RECT control = {100, 50, 298, 130};  // 198 x 80
    // Left and top are offsets inside the control, with negative values counted from the right or
    // bottom edge. Right and bottom are added to the control's right and bottom, and a non-zero
    // width or height fixes the size from the placed corner. Example {5,5,-5,-5} gives 105, 55,
    // 298-5=293, 130-5=125. A zero-area result falls back to the whole control, while an inverted
    // rectangle is returned as it is.
    const struct {
        int left, top, right, bottom, width, height;
        RECT expected;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, {100, 50, 298, 130}},
        {8, 8, 0, 0, 0, 0, {108, 58, 298, 130}},         // the logo's placement
        {-20, 9, 0, 0, 1, 0, {278, 59, 279, 130}},       // negative left counts from the right edge
        {0, -10, 0, 3, 0, 0, {100, 120, 298, 133}},      // negative top from the bottom edge
        {5, 5, -5, -5, 0, 0, {105, 55, 293, 125}},
        {10, 10, 0, 0, 16, 16, {110, 60, 126, 76}},      // fixed size
        {0, 0, -198, -80, 0, 0, {100, 50, 298, 130}},    // a single point becomes the control
        {0, 0, 0, 0, 198, 80, {100, 50, 298, 130}},      // a width equal to the size changes nothing
        {50, 0, -200, 0, 0, 0, {150, 50, 98, 130}},      // negative sizes are left alone
        // Skin integers at their limits saturate, so that widths and heights still fit in 32 bits.
        {INT_MAX, INT_MIN, INT_MAX, INT_MAX, 0, 0, {L, -L, L, L}},
        {-5, 0, 0, 0, INT_MAX, INT_MIN, {293, 50, L, -L}},
    };
    // The failure message prints the inputs and the rectangle actually placed.
    for (const auto& c : cases) {
        RECT r = duPlaceItem(control, c.left, c.top, c.right, c.bottom, c.width, c.height);
        EXPECT_TRUE(EqualRect(&c.expected, &r)) << c.left << "," << c.top << "," << c.right << "," << c.bottom
                                                << " -> " << r.left << "," << r.top << "," << r.right << ","
                                                << r.bottom;
    }
}

// Compares the lists field by field and in order, so the same pieces in another order count as
// different.
bool SamePieces(const std::vector<duImagePiece>& a, const std::vector<duImagePiece>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const duImagePiece& x = a[i];
        const duImagePiece& y = b[i];
        if (x.dx != y.dx || x.dy != y.dy || x.dw != y.dw || x.dh != y.dh || x.sx != y.sx || x.sy != y.sy ||
            x.sw != y.sw || x.sh != y.sh)
            return false;
    }
    return true;
}

// Prints one "(dx,dy,dw,dh <- sx,sy,sw,sh)" group per piece, destination first, for failure
// messages.
std::string Describe(const std::vector<duImagePiece>& pieces)
{
    std::string text;
    for (const duImagePiece& p : pieces) {
        text += "(" + std::to_string(p.dx) + "," + std::to_string(p.dy) + "," + std::to_string(p.dw) + "," +
                std::to_string(p.dh) + " <- " + std::to_string(p.sx) + "," + std::to_string(p.sy) + "," +
                std::to_string(p.sw) + "," + std::to_string(p.sh) + ") ";
    }
    return text;
}

TEST(ImagePiecesTest, PaintModeArithmetic)
{
    struct Case {
        const char* what;
        duPaintMode mode;
        RECT dest, source;
        duImageParts parts;
        int imageWidth, imageHeight;
        std::vector<duImagePiece> expected;
    };
    // Worked numbers for box_9 at 198 x 80 with 6-pixel parts: the middle column is 198-12=186
    // wide from a 21-12=9 wide source, and the middle row is 80-12=68 high from 15-12=3 rows. The
    // bottom row starts at 80-6=74 with source row 15-6=9. At 10 x 12 the middle width 10-12 is
    // negative, so that piece is dropped, and the right column starts at 10-6=4.
    const Case cases[] = {
        {"normal, selection covers the rectangle: clipped to it", duPaintMode::Normal, {3, 4, 11, 12}, {2, 1, 18, 17},
         {0, 0, 0, 0}, 20, 20, {{3, 4, 8, 8, 2, 1, 8, 8}}},
        {"normal, selection smaller: whole selection, unscaled", duPaintMode::Normal, {0, 0, 40, 40}, {0, 0, 16, 16},
         {0, 0, 0, 0}, 16, 16, {{0, 0, 16, 16, 0, 0, 16, 16}}},
        {"normal, wider but lower: whole selection even beyond the rectangle", duPaintMode::Normal, {0, 0, 8, 40},
         {0, 0, 16, 16}, {0, 0, 0, 0}, 16, 16, {{0, 0, 16, 16, 0, 0, 16, 16}}},
        {"stretch", duPaintMode::Stretch, {1, 2, 51, 42}, {4, 4, 8, 8}, {0, 0, 0, 0}, 16, 16,
         {{1, 2, 50, 40, 4, 4, 4, 4}}},
        {"tile 16 x 16 into 40 x 16: last column 8 wide, no extra row", duPaintMode::Tile, {0, 0, 40, 16},
         {0, 0, 16, 16}, {0, 0, 0, 0}, 16, 16,
         {{0, 0, 16, 16, 0, 0, 16, 16}, {16, 0, 16, 16, 0, 0, 16, 16}, {32, 0, 8, 16, 0, 0, 8, 16}}},
        {"tile 16 x 16 into 32 x 16: exact multiple, no extra column", duPaintMode::Tile, {0, 0, 32, 16},
         {0, 0, 16, 16}, {0, 0, 0, 0}, 16, 16, {{0, 0, 16, 16, 0, 0, 16, 16}, {16, 0, 16, 16, 0, 0, 16, 16}}},
        {"tile columns top to bottom, partial row", duPaintMode::Tile, {5, 5, 15, 12}, {2, 3, 8, 8}, {0, 0, 0, 0}, 8, 8,
         {{5, 5, 6, 5, 2, 3, 6, 5}, {5, 10, 6, 2, 2, 3, 6, 2}, {11, 5, 4, 5, 2, 3, 4, 5}, {11, 10, 4, 2, 2, 3, 4, 2}}},
        {"stretchhorz, both edges fit", duPaintMode::StretchHorz, {0, 0, 50, 10}, {0, 0, 30, 5}, {10, 0, 10, 0}, 30, 5,
         {{0, 0, 10, 10, 0, 0, 10, 5}, {10, 0, 30, 10, 10, 0, 10, 5}, {40, 0, 10, 10, 20, 0, 10, 5}}},
        {"stretchhorz, 15 wide with edges 10 and 10: no right piece", duPaintMode::StretchHorz, {0, 0, 15, 10},
         {0, 0, 30, 5}, {10, 0, 10, 0}, 30, 5, {{0, 0, 10, 10, 0, 0, 10, 5}, {10, 0, 5, 10, 10, 0, 10, 5}}},
        {"stretchhorz, left edge covers the rectangle", duPaintMode::StretchHorz, {0, 0, 8, 10}, {0, 0, 30, 5},
         {10, 0, 10, 0}, 30, 5, {{0, 0, 8, 10, 0, 0, 8, 5}}},
        {"stretchhorz, negative part draws nothing", duPaintMode::StretchHorz, {0, 0, 50, 10}, {0, 0, 30, 5},
         {-1, 0, 10, 0}, 30, 5, {}},
        {"stretchvert, both edges fit", duPaintMode::StretchVert, {0, 0, 10, 50}, {0, 0, 5, 30}, {0, 10, 0, 10}, 5, 30,
         {{0, 0, 10, 10, 0, 0, 5, 10}, {0, 10, 10, 30, 0, 10, 5, 10}, {0, 40, 10, 10, 0, 20, 5, 10}}},
        {"stretchvert, short: no bottom piece", duPaintMode::StretchVert, {0, 0, 10, 15}, {0, 0, 5, 30},
         {0, 10, 0, 10}, 5, 30, {{0, 0, 10, 10, 0, 0, 5, 10}, {0, 10, 10, 5, 0, 10, 5, 10}}},
        {"stretchpartall, box_9 at 198 x 80", duPaintMode::StretchPartAll, {0, 0, 198, 80}, {0, 0, 21, 15},
         {6, 6, 6, 6}, 21, 15,
         {{0, 0, 6, 6, 0, 0, 6, 6}, {6, 0, 186, 6, 6, 0, 9, 6}, {192, 0, 6, 6, 15, 0, 6, 6},
          {0, 6, 6, 68, 0, 6, 6, 3}, {6, 6, 186, 68, 6, 6, 9, 3}, {192, 6, 6, 68, 15, 6, 6, 3},
          {0, 74, 6, 6, 0, 9, 6, 6}, {6, 74, 186, 6, 6, 9, 9, 6}, {192, 74, 6, 6, 15, 9, 6, 6}}},
        {"stretchpartall smaller than its borders: non-positive pieces are dropped", duPaintMode::StretchPartAll,
         {0, 0, 10, 12}, {0, 0, 21, 15}, {6, 6, 6, 6}, 21, 15,
         {{0, 0, 6, 6, 0, 0, 6, 6}, {4, 0, 6, 6, 15, 0, 6, 6}, {0, 6, 6, 6, 0, 9, 6, 6}, {4, 6, 6, 6, 15, 9, 6, 6}}},
        {"a source outside the image is not drawn", duPaintMode::Normal, {0, 0, 8, 8}, {10, 10, 26, 26}, {0, 0, 0, 0},
         16, 16, {}},
        {"unknown mode", duPaintMode::None, {0, 0, 8, 8}, {0, 0, 8, 8}, {0, 0, 0, 0}, 8, 8, {}},
    };
    // No clip is passed here, so every piece is built.
    for (const Case& c : cases) {
        std::vector<duImagePiece> pieces = duImagePieces(c.mode, c.dest, c.source, c.parts, c.imageWidth, c.imageHeight);
        EXPECT_TRUE(SamePieces(c.expected, pieces)) << c.what << ": " << Describe(pieces);
    }

    // Mode names match regardless of case; an unknown name and the empty string both give None.
    const struct {
        LPCWSTR name;
        duPaintMode mode;
    } names[] = {{L"normal", duPaintMode::Normal},      {L"TILE", duPaintMode::Tile},
                 {L"Stretch", duPaintMode::Stretch},    {L"stretchhorz", duPaintMode::StretchHorz},
                 {L"stretchVert", duPaintMode::StretchVert}, {L"stretchpartall", duPaintMode::StretchPartAll},
                 {L"center", duPaintMode::None},        {L"", duPaintMode::None}};
    for (const auto& n : names)
        EXPECT_EQ(n.mode, duParsePaintMode(n.name)) << n.name;
}

TEST(ImagePiecesTest, OnlyWhatMeetsTheClipIsBuilt)
{
    // The clip spans x 20..36, crossing the second and third columns of a 16-wide tile laid over
    // 0..40.
    const RECT clip = {20, 0, 36, 8};
    struct Case {
        const char* what;
        duPaintMode mode;
        RECT dest, source;
        const RECT* clip;
        std::vector<duImagePiece> expected;
    };
    // The columns 16..32 and 32..40 meet the clip. The first is cut to 20..32, with source x
    // 20-16=4 and width 12; the second is cut to 32..36, with source width 4. INT_MIN is a
    // multiple of 16, so the full-range tile has its column edges in the same places and gives the
    // same two pieces.
    const Case cases[] = {
        {"tile: the columns meeting the clip, cut to it", duPaintMode::Tile, {0, 0, 40, 8}, {0, 0, 16, 8}, &clip,
         {{20, 0, 12, 8, 4, 0, 12, 8}, {32, 0, 4, 8, 0, 0, 4, 8}}},
        {"normal outside the clip", duPaintMode::Normal, {0, 0, 8, 8}, {0, 0, 16, 8}, &clip, {}},
        {"stretch outside the clip", duPaintMode::Stretch, {0, 0, 16, 8}, {0, 0, 16, 8}, &clip, {}},
        {"tile across the whole 32-bit range: only the visible one", duPaintMode::Tile, {INT_MIN, 0, INT_MAX, 8},
         {0, 0, 16, 8}, &clip, {{20, 0, 12, 8, 4, 0, 12, 8}, {32, 0, 4, 8, 0, 0, 4, 8}}},
        {"1 x 1 tile over 4000 x 4000 without clip: too many pieces, none built", duPaintMode::Tile,
         {0, 0, 4000, 4000}, {0, 0, 1, 1}, nullptr, {}},
    };
    for (const Case& c : cases) {
        // Parts are zero and the image is 16 x 8 in every case; only the mode, the rectangles and
        // the clip vary.
        std::vector<duImagePiece> pieces = duImagePieces(c.mode, c.dest, c.source, {0, 0, 0, 0}, 16, 8, c.clip);
        EXPECT_TRUE(SamePieces(c.expected, pieces)) << c.what << ": " << Describe(pieces);
    }
}

class ImagePaintTest : public testing::Test {
protected:
    void SetUp() override
    {
        // InitDirectUI runs before the resource manager is created, and TearDown releases the
        // manager before UninitDirectUI, in the reverse order.
        InitDirectUI();
        manager_.reset(new duResManager);
    }
    void TearDown() override
    {
        manager_.reset();
        UninitDirectUI();
    }

    // Each call parses the fragment into a new style group and keeps that group in groups_ so the
    // returned style stays alive for the test. It returns the group's first style.
    duImageStyle* Item(const char* xml)
    {
        TiXmlDocument document;
        auto* group = static_cast<duStyleGroup*>(manager_->CreateResObj(L"g", DU_RES_STYLEGROUP));
        std::string text = std::string("<style>") + xml + "</style>";
        group->LoadFromXml(ParseXml(document, text));
        groups_.emplace_back(group);
        return static_cast<duImageStyle*>(group->GetStyle(0));
    }

    // Paints into a fresh surface filled with kBackground and checks every pixel: inside `area`
    // the pixel must satisfy `check`, outside it the background must be untouched.
    void PaintAndCheck(duImageStyle* item, int width, int height, const RECT& control, const RECT& area,
                       const std::function<bool(int x, int y, uint32_t pixel)>& check, const char* what)
    {
        duSurface surface(width, height);
        surface.Fill(kBackground);
        // Draw is given no clip and full alpha. GdiFlush makes batched GDI drawing reach the bits
        // before they are read.
        item->Draw(surface.dc(), &control, nullptr, 255);
        GdiFlush();
        int failures = 0;
        // Reporting stops after five bad pixels, so one wrong draw does not flood the log.
        for (int y = 0; y < height && failures < 5; ++y) {
            for (int x = 0; x < width && failures < 5; ++x) {
                POINT p = {x, y};
                uint32_t pixel = surface.at(x, y);
                bool ok = PtInRect(&area, p) ? check(x, y, pixel) : pixel == kBackground;
                if (!ok) {
                    ++failures;
                    ADD_FAILURE() << what << ": pixel (" << x << "," << y << ") = " << std::hex << pixel;
                }
            }
        }
    }

    duObjectPtr<duResManager> manager_;
    std::vector<duObjectPtr<duStyleGroup>> groups_;
};

TEST_F(ImagePaintTest, NormalAndTileCopyUnscaledPixels)
{
    AddPositionImage(manager_.get(), L"pos", 20, 20);
    // The selection starts at (2,3). In the 8 x 8 case, destination (4,5) shows source (4-4+2,
    // 5-5+3) = (2,3). In the 40 x 40 case, only 16 x 16 pixels from (1,1) are painted and the rest
    // stays background.
    duImageStyle* normal = Item("<image picfile='pos' paintmode='normal' selectleft='2' selecttop='3'"
                                " selectwidth='16' selectheight='16'/>");
    // Selection larger than the rectangle: the rectangle's part of it.
    PaintAndCheck(normal, 30, 30, RECT{4, 5, 12, 13}, RECT{4, 5, 12, 13},
                  [](int x, int y, uint32_t p) { return p == PositionPixel(x - 4 + 2, y - 5 + 3); }, "normal 8 x 8");
    // Smaller: the whole selection at the top-left, unscaled.
    PaintAndCheck(normal, 50, 50, RECT{1, 1, 41, 41}, RECT{1, 1, 17, 17},
                  [](int x, int y, uint32_t p) { return p == PositionPixel(x - 1 + 2, y - 1 + 3); }, "normal 40 x 40");

    // Without selectleft or selecttop the tile starts at source (0,0), and x wraps every 16
    // pixels: x = 37 shows source column 5.
    duImageStyle* tile = Item("<image picfile='pos' paintmode='tile' selectwidth='16' selectheight='16'/>");
    PaintAndCheck(tile, 50, 20, RECT{0, 0, 40, 16}, RECT{0, 0, 40, 16},
                  [](int x, int y, uint32_t p) { return p == PositionPixel(x % 16, y); }, "tile 40 x 16");
    // In the 32 x 35 case rows wrap too: y = 36 shows source row (36-2)%16 = 2.
    PaintAndCheck(tile, 50, 40, RECT{2, 2, 34, 37}, RECT{2, 2, 34, 37},
                  [](int x, int y, uint32_t p) { return p == PositionPixel((x - 2) % 16, (y - 2) % 16); },
                  "tile 32 x 35");
}

TEST_F(ImagePaintTest, SmallTilesOverLargeAreasPaintOnlyTheVisiblePart)
{
    AddPositionImage(manager_.get(), L"pos", 8, 8);
    duImageStyle* dot = Item("<image picfile='pos' paintmode='tile' selectleft='1' selecttop='2'"
                             " selectwidth='1' selectheight='1'/>");
    // Only the 64 x 48 surface of the 4000 x 4000 control is visible, and every pixel there must
    // equal the one selected source pixel.
    PaintAndCheck(dot, 64, 48, RECT{0, 0, 4000, 4000}, RECT{0, 0, 64, 48},
                  [](int, int, uint32_t p) { return p == PositionPixel(1, 2); }, "1 x 1 over 4000 x 4000");
    duImageStyle* small = Item("<image picfile='pos' paintmode='tile' selectleft='4' selecttop='5'"
                               " selectwidth='3' selectheight='2'/>");
    // With a 3 x 2 selection at (4,5), x = 10 shows source column 4 + (10-5)%3 = 6.
    PaintAndCheck(small, 320, 220, RECT{5, 7, 305, 207}, RECT{5, 7, 305, 207},
                  [](int x, int y, uint32_t p) { return p == PositionPixel(4 + (x - 5) % 3, 5 + (y - 7) % 2); },
                  "3 x 2 over 300 x 200");
    // There is no selection size, so the whole 8 x 8 image with 1-pixel borders is stretched over
    // a control two billion pixels wide. The check only asks that each pixel's top byte is 0xFF.
    duImageStyle* huge = Item("<image picfile='pos' paintmode='stretchpartall' left_part='1' top_part='1'"
                              " right_part='1' bottom_part='1'/>");
    PaintAndCheck(huge, 64, 48, RECT{-1000000000, -1000000000, 1000000000, 1000000000}, RECT{0, 0, 64, 48},
                  [](int, int, uint32_t p) { return (p >> 24) == 0xFF; }, "stretched over 2e9");
}

// The source position of a destination coordinate must lie in the given source span.
bool InSpan(int value, int first, int last)
{
    // Both ends of the span are inclusive.
    return value >= first && value <= last;
}

TEST_F(ImagePaintTest, StretchPartAllKeepsCornersAndScalesEdgesAlongOneAxis)
{
    AddPositionImage(manager_.get(), L"box_9", 21, 15);
    duImageStyle* box = Item("<image picfile='box_9' paintmode='stretchpartall' left_part='6' top_part='6'"
                             " right_part='6' bottom_part='6' selectwidth='21' selectheight='15' state='all'/>");
    const RECT control = {5, 5, 203, 85};  // 198 x 80
    // Source span of each destination coordinate along one axis: borders map one to one.
    auto span = [](int d, int size, int lead, int sourceSize, int* first, int* last, bool* exact) {
        *exact = true;
        // Worked along x with size 198, lead 6 and source size 21: d = 3 maps to 3. d = 195 is at
        // least 192, so it maps to 195 - 177 = 18. d = 100 may come from any source column 6..14,
        // because the middle is scaled.
        if (d < lead) {
            *first = *last = d;
        } else if (d >= size - lead) {
            *first = *last = d - (size - sourceSize);
        } else {
            *first = lead;
            *last = sourceSize - lead - 1;
            *exact = false;
        }
    };
    // The area equals the control, so everything outside the 198 x 80 box must stay background.
    // Inside, each pixel must be opaque and come from the right span on both axes.
    PaintAndCheck(box, 210, 90, control, control,
                  [&](int x, int y, uint32_t p) {
                      int x0, x1, y0, y1;
                      bool xExact, yExact;
                      span(x - 5, 198, 6, 21, &x0, &x1, &xExact);
                      span(y - 5, 80, 6, 15, &y0, &y1, &yExact);
                      return (p >> 24) == 0xFF && InSpan(PixelX(p), x0, x1) && InSpan(PixelY(p), y0, y1);
                  },
                  "box_9");

    // The centre covers its whole 9 x 3 source: first and last source columns and rows appear.
    duSurface surface(210, 90);
    // This surface is left unfilled because only three pixels are read.
    box->Draw(surface.dc(), &control, nullptr, 255);
    GdiFlush();
    // (11,11) is offset 6 into the control, the first middle pixel, so it shows source (6,6).
    // (196,78) is offset (191,73), the last middle pixel, so it shows source (21-6-1, 15-6-1) =
    // (14,8). (202,84) is the control's last pixel, source (20,14).
    EXPECT_EQ(PositionPixel(6, 6), surface.at(11, 11));
    EXPECT_EQ(PositionPixel(14, 8), surface.at(196, 78));
    EXPECT_EQ(PositionPixel(20, 14), surface.at(202, 84));  // bottom-right corner, unscaled
}

// The edge-keeping modes compose their pieces once into a kept bitmap: the picture must equal the
// pieces blended one by one, over a background of varying alpha, with translucent image pixels, at
// full and half constant alpha, cut by a clip and not; and a pixel of the selection written behind
// the engine's back shows at the next draw.
TEST_F(ImagePaintTest, ComposedEdgePiecesEqualThePiecesBlendedOneByOne)
{
    // The image is built in memory rather than loaded, so its bits can be rewritten between draws.
    auto* image = static_cast<duImage*>(manager_->CreateResObj(L"frame", DU_RES_IMAGE));
    ASSERT_EQ(1, image->CreateImage(21, 15));
    auto paintImage = [&](uint32_t salt) {
        for (int i = 0; i < 21 * 15; ++i) {
            // Alpha is 40 + 0..215, which stays within 40..255, so no pixel is fully transparent.
            // Colours are stored premultiplied, as AlphaBlend with AC_SRC_ALPHA expects.
            const BYTE alpha = static_cast<BYTE>(40 + (i * 7 + salt) % 216);
            image->GetBits()[i] = duPremultiply(static_cast<BYTE>(i * 3), static_cast<BYTE>(i * 5 + salt), 200, alpha);
        }
    };
    paintImage(0);
    // The image is registered after its first paint so items can find it by the name "frame".
    manager_->AddResObj(image);
    const struct {
        const char* xml;
        RECT control;
        int alpha;
        RECT clip;  // empty: none
    } cases[] = {
        {"<image picfile='frame' paintmode='stretchpartall' left_part='6' top_part='6' right_part='6' bottom_part='6'/>",
         {3, 2, 101, 62}, 255, {}},
        {"<image picfile='frame' paintmode='stretchpartall' left_part='6' top_part='6' right_part='6' bottom_part='6'/>",
         {3, 2, 101, 62}, 128, {20, 1, 70, 30}},
        {"<image picfile='frame' paintmode='stretchhorz' left_part='5' right_part='7'/>", {0, 10, 90, 25}, 200, {}},
        {"<image picfile='frame' paintmode='stretchvert' top_part='4' bottom_part='3' selectleft='2'"
         " selectwidth='12' selectheight='15'/>",
         {10, 0, 40, 64}, 255, {0, 5, 110, 50}},
    };
    // The background alpha varies with x + 3y, so blending is checked against many destination
    // alphas. A non-empty clip is set on the DC, so both surfaces are cut the same way.
    auto prepare = [](duSurface& surface, const RECT& clip) {
        for (int y = 0; y < surface.height(); ++y) {
            for (int x = 0; x < surface.width(); ++x)
                surface.at(x, y) = duPremultiply(10, static_cast<BYTE>(x * 2), 90, static_cast<BYTE>((x + y * 3) % 256));
        }
        if (!IsRectEmpty(&clip))
            IntersectClipRect(surface.dc(), clip.left, clip.top, clip.right, clip.bottom);
    };
    for (const auto& c : cases) {
        duImageStyle* item = Item(c.xml);
        for (uint32_t salt : {0u, 0u, 9u}) {  // drawn, drawn again from the kept bitmap, pixels changed
            // The pixels are rewritten before every draw. The second pass writes the same bytes
            // again and the third changes them, so a kept bitmap that was not refreshed would show
            // a difference.
            paintImage(salt);
            duSurface composed(110, 66), blended(110, 66);
            prepare(composed, c.clip);
            prepare(blended, c.clip);
            item->Draw(composed.dc(), &c.control, nullptr, c.alpha);
            // The reference uses the item's own selection and parts, falling back to the whole 21
            // x 15 image when the selection has no size.
            RECT source = {item->GetSelectLeft(), item->GetSelectTop(), item->GetSelectLeft() + item->GetSelectWidth(),
                           item->GetSelectTop() + item->GetSelectHeight()};
            if (item->GetSelectWidth() <= 0 || item->GetSelectHeight() <= 0)
                source = RECT{0, 0, 21, 15};
            const duImageParts parts{item->GetLeftPart(), item->GetTopPart(), item->GetRightPart(), item->GetBottomPart()};
            HDC memory = CreateCompatibleDC(nullptr);
            HGDIOBJ previous = SelectObject(memory, image->GetHBitmap());
            const BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(c.alpha), AC_SRC_ALPHA};
            // The reference blends each piece straight from the image, with the same constant
            // alpha and the same clip, onto an identically prepared surface.
            for (const duImagePiece& p : duImagePieces(duParsePaintMode(item->GetPaintMode()), item->Place(c.control),
                                                       source, parts, 21, 15))
                AlphaBlend(blended.dc(), p.dx, p.dy, p.dw, p.dh, memory, p.sx, p.sy, p.sw, p.sh, blend);
            SelectObject(memory, previous);
            DeleteDC(memory);
            GdiFlush();
            // Every pixel must match exactly; there is no tolerance.
            int different = 0;
            for (int y = 0; y < 66; ++y) {
                for (int x = 0; x < 110; ++x)
                    different += composed.at(x, y) != blended.at(x, y);
            }
            EXPECT_EQ(0, different) << c.xml << " alpha " << c.alpha << " salt " << salt;
        }
    }
}

TEST_F(ImagePaintTest, StretchHorzCases)
{
    AddPositionImage(manager_.get(), L"bar", 30, 5);
    // The bar is 30 x 5 with 10-pixel edges. The control is 5 high like the image, so rows map one
    // to one.
    duImageStyle* bar = Item("<image picfile='bar' paintmode='stretchhorz' left_part='10' right_part='10'/>");
    const struct {
        int width;
        const char* what;
    } widths[] = {{50, "edges fit"}, {15, "no room for the right edge"}, {8, "left edge covers all"}};
    for (const auto& w : widths) {
        RECT control = {0, 0, w.width, 5};
        PaintAndCheck(bar, 60, 5, control, control,
                      [&](int x, int y, uint32_t p) {
                          if (PixelY(p) != y)
                              return false;
                          if (x < 10)
                              return PixelX(p) == x;  // left edge unscaled
                          // The right edge exists only when the width leaves room for both edges.
                          // Example: width 50, x = 45 gives source 45 - (50 - 30) = 25. At width
                          // 15 there is no right piece, so x 10..14 comes from the middle.
                          if (w.width >= 20 && x >= w.width - 10)
                              return PixelX(p) == x - (w.width - 30);  // right edge unscaled
                          return InSpan(PixelX(p), 10, 19);         // the middle, stretched or squeezed
                      },
                      w.what);
    }
}

TEST_F(ImagePaintTest, NothingIsDrawnWithoutImageOrAlpha)
{
    AddPositionImage(manager_.get(), L"pos", 8, 8);
    auto* empty = static_cast<duImage*>(manager_->CreateResObj(L"empty", DU_RES_IMAGE));
    manager_->AddResObj(empty);
    const RECT control = {0, 0, 8, 8};
    const RECT none = {0, 0, 0, 0};
    auto never = [](int, int, uint32_t) { return false; };
    // The area is empty here, so every pixel must remain background.
    PaintAndCheck(Item("<image picfile='missing' paintmode='stretch'/>"), 8, 8, control, none, never, "missing image");
    PaintAndCheck(Item("<image picfile='empty' paintmode='stretch'/>"), 8, 8, control, none, never, "empty image");
    PaintAndCheck(Item("<image picfile='pos' paintmode='center'/>"), 8, 8, control, none, never, "unknown mode");
    // A missing paintmode attribute behaves like an unknown one.
    PaintAndCheck(Item("<image picfile='pos'/>"), 8, 8, control, none, never, "no mode");

    duImageStyle* good = Item("<image picfile='pos' paintmode='stretch'/>");
    duSurface surface(8, 8);
    surface.Fill(kBackground);
    // Zero alpha, a null control rectangle and a null DC each draw nothing.
    good->Draw(surface.dc(), &control, nullptr, 0);
    good->Draw(surface.dc(), nullptr, nullptr, 255);
    good->Draw(nullptr, &control, nullptr, 255);
    GdiFlush();
    EXPECT_EQ(kBackground, surface.at(3, 3));
}

TEST_F(ImagePaintTest, ConstantAlphaScalesThePremultipliedPixels)
{
    auto* image = static_cast<duImage*>(manager_->CreateResObj(L"white", DU_RES_IMAGE));
    image->CreateImage(1, 1);
    // One fully opaque white premultiplied pixel, stretched over the 4 x 4 control.
    image->GetBits()[0] = 0xFFFFFFFFu;
    manager_->AddResObj(image);
    duImageStyle* item = Item("<image picfile='white' paintmode='stretch'/>");
    duSurface surface(4, 4);  // transparent
    const RECT control = {0, 0, 4, 4};
    item->Draw(surface.dc(), &control, nullptr, 128);
    GdiFlush();
    uint32_t pixel = surface.at(2, 2);
    // Over a transparent surface, alpha 128 scales both alpha and the low colour byte from 255 to
    // about 255*128/255 = 128. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(128, static_cast<int>(pixel >> 24), 1);
    EXPECT_NEAR(128, static_cast<int>(pixel & 0xFF), 1);
}

}  // namespace
