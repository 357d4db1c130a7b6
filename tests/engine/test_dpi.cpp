// Display scale: the rounding rule, anchored neighbours at 125 %, and skin windows drawn at the
// prefix's DPI. CTest runs this executable once per LogPixels value (96, 144 and 192, see
// scripts/run-at-dpi.sh, which also sets QUARROW_TEST_DPI); the window tests look their
// expectations up by that DPI.
#include "paint/du_dpi.h"
#include "directui.h"
#include "resources/du_font.h"
#include "resources/du_image.h"
#include "resources/du_res_manager.h"
#include "resources/du_style.h"
#include "resources/du_style_group.h"
#include "engine_test_support.h"
#include "skin_archive.h"
#include "skin_window_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int ConfiguredDpi()
{
    const char* value = std::getenv("QUARROW_TEST_DPI");
    return value ? std::atoi(value) : 96;
}

TEST(DpiScale, RoundsHalvesAwayFromZeroAndKeepsTheLimits)
{
    const struct {
        int value, dpi, expected;
    } cases[] = {
        {7, 96, 7},       {1, 120, 1},       {2, 120, 3},        {-2, 120, -3},          {198, 120, 248},
        {13, 144, 20},    {9, 144, 14},      {-20, 144, -30},    {6, 192, 12},           {0, 144, 0},
        {INT_MAX, 192, INT_MAX}, {INT_MIN, 192, INT_MIN}, {INT_MAX, 96, INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, duScaleValue(c.value, c.dpi)) << c.value << " at " << c.dpi;
    // Layouts store screen distances back as skin pixels: the way back must be exact.
    for (int dpi : {120, 144, 168, 192, 240}) {
        for (long long v = -300; v <= 300; ++v)
            ASSERT_EQ(v, duUnscaleEdge(duScaleEdge(v, dpi), dpi)) << v << " at " << dpi;
    }
}

// Two controls placed side by side in the skin (one ends where the next starts) meet on the
// screen, whatever their offsets and sizes: sizes rounded on their own would leave gaps and
// overlaps at 125 %.
TEST(DpiScale, AnchoredNeighboursMeetWithoutGapsAt125Percent)
{
    const int dpi = 120;
    const LONG pf = 5, ps = 5 + duScaleValue(198, dpi);
    for (int x = 0; x <= 60; ++x) {
        for (int w = 1; w <= 20; ++w) {
            LONG a0, a1, b0, b1;
            // Fixed size from the leading edge (mode 0), and from the leading edge only (mode 3).
            for (int anchor : {0, 3}) {
                duPlaceAxis(anchor, x, 0, w, pf, ps, &a0, &a1, dpi);
                duPlaceAxis(anchor, x + w, 0, 7, pf, ps, &b0, &b1, dpi);
                ASSERT_EQ(a1, b0) << "mode " << anchor << " x " << x << " w " << w;
            }
            // Counted from the trailing edge (a negative offset): the last one ends on the parent's edge.
            duPlaceAxis(0, -x - w, 0, w, pf, ps, &a0, &a1, dpi);
            if (x > 0) {
                duPlaceAxis(0, -x, 0, x, pf, ps, &b0, &b1, dpi);
                ASSERT_EQ(a1, b0) << "from the right, x " << x << " w " << w;
                ASSERT_EQ(ps, b1);
            } else {
                ASSERT_EQ(ps, a1);
            }
            // A fixed control followed by one stretched to the parent's edge.
            duPlaceAxis(3, x, 0, w, pf, ps, &a0, &a1, dpi);
            duPlaceAxis(2, x + w, 0, 0, pf, ps, &b0, &b1, dpi);
            ASSERT_EQ(a1, b0);
            ASSERT_EQ(ps, b1);
            // Style items inside a control.
            const RECT control = {pf, 3, ps, 83};
            const RECT first = duPlaceItem(control, x, 0, 0, 0, w, 10, dpi);
            const RECT second = duPlaceItem(control, x + w, 0, 0, 0, 9, 10, dpi);
            ASSERT_EQ(first.right, second.left) << "items, x " << x << " w " << w;
            const RECT last = duPlaceItem(control, -x - w, 0, 0, 0, w, 10, dpi);
            if (x > 0) {
                const RECT end = duPlaceItem(control, -x, 0, 0, 0, 0, 10, dpi);
                ASSERT_EQ(last.right, end.left) << "items from the right, x " << x << " w " << w;
            } else {
                ASSERT_EQ(control.right, last.right);
            }
        }
    }
}

// ---- Skin windows at the prefix's DPI ----

int Scaled(int value) { return duScaleValue(value, ConfiguredDpi()); }

struct UpdateWindowLayout {
    int dpi;
    SIZE window;
    struct Control {
        const wchar_t* name;
        RECT rect;
    } controls[6];
};

// The product's update window, placed by hand from the skin's attributes.
const UpdateWindowLayout kUpdateWindow[] = {
    {96,
     {198, 80},
     {{L"download_layout", {6, 29, 192, 109}},
      {L"download_static", {12, 39, 198, 59}},
      {L"redownload_btn", {78, 39, 128, 59}},
      {L"download_error", {12, 39, 72, 59}},
      {L"install_btn", {126, 64, 182, 84}},
      {L"close_btn", {178, 9, 198, 20}}}},
    {144,
     {297, 120},
     {{L"download_layout", {9, 44, 288, 164}},
      {L"download_static", {18, 59, 297, 89}},
      {L"redownload_btn", {117, 59, 192, 89}},
      {L"download_error", {18, 59, 108, 89}},
      {L"install_btn", {189, 97, 273, 127}},
      {L"close_btn", {267, 14, 297, 30}}}},
    {192,
     {396, 160},
     {{L"download_layout", {12, 58, 384, 218}},
      {L"download_static", {24, 78, 396, 118}},
      {L"redownload_btn", {156, 78, 256, 118}},
      {L"download_error", {24, 78, 144, 118}},
      {L"install_btn", {252, 128, 364, 168}},
      {L"close_btn", {356, 18, 396, 40}}}},
};

const UpdateWindowLayout* LayoutAt(int dpi)
{
    for (const UpdateWindowLayout& layout : kUpdateWindow) {
        if (layout.dpi == dpi)
            return &layout;
    }
    return nullptr;
}

class DpiWindowTest : public SkinWindowTest {
protected:
    HWND AttachProduct()
    {
        manager_ = LoadSkinFromMemory(kSkinArchive, static_cast<int>(kSkinArchiveSize));
        if (!manager_) {
            ADD_FAILURE() << "the embedded skin did not load";
            return nullptr;
        }
        HWND hwnd = Attach(L"update_window");
        if (!hwnd)  // says which step failed when a prefix could not give a window
            ADD_FAILURE() << "no update window: host window " << (windows_.back() ? "made" : "not made")
                          << ", last error " << ::GetLastError();
        PumpMessages();
        return hwnd;
    }
    void ExpectLayout(HWND hwnd, int dpi)
    {
        const UpdateWindowLayout* layout = LayoutAt(dpi);
        ASSERT_NE(nullptr, layout) << "no expectations for " << dpi << " DPI";
        RECT window;
        ::GetWindowRect(hwnd, &window);
        EXPECT_EQ(layout->window.cx, window.right - window.left);
        EXPECT_EQ(layout->window.cy, window.bottom - window.top);
        for (const auto& control : layout->controls) {
            duPlugin* plugin = Find(hwnd, control.name);
            ASSERT_NE(nullptr, plugin) << WideToUtf8(control.name);
            RECT rect;
            plugin->GetRect(&rect);
            EXPECT_TRUE(::EqualRect(&control.rect, &rect))
                << WideToUtf8(control.name) << " at " << dpi << ": " << rect.left << "," << rect.top << ","
                << rect.right << "," << rect.bottom;
        }
    }
    static std::string WideToUtf8(const wchar_t* text)
    {
        char buffer[256] = {};
        ::WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof(buffer) - 1, nullptr, nullptr);
        return buffer;
    }
};

TEST_F(DpiWindowTest, UpdateWindowTakesThePrefixDpiAndScalesItsControls)
{
    HWND hwnd = AttachProduct();
    ASSERT_NE(nullptr, hwnd);
    EXPECT_EQ(ConfiguredDpi(), duReadWindowDpi(hwnd));
    EXPECT_EQ(ConfiguredDpi(), GetSkinWindowDpi(hwnd));
    ExpectLayout(hwnd, GetSkinWindowDpi(hwnd));
    // The caption's style: the nine-part frame fills the window, the logo sits at (8, 8) scaled.
    const int logo = Scaled(8) + Scaled(16) / 2;
    EXPECT_EQ(0xFFu, BackPixel(hwnd, logo, logo) >> 24);
}

TEST_F(DpiWindowTest, MovingToAMonitorOfAnotherDpiLaysTheWindowOutAgain)
{
    HWND hwnd = AttachProduct();
    ASSERT_NE(nullptr, hwnd);
    const int target = ConfiguredDpi() == 192 ? 96 : 192;
    const UpdateWindowLayout* layout = LayoutAt(target);
    RECT window;
    ::GetWindowRect(hwnd, &window);
    RECT suggested = {window.left + 10, window.top + 20, window.left + 10 + layout->window.cx,
                      window.top + 20 + layout->window.cy};
    EXPECT_EQ(0, ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(target, target), reinterpret_cast<LPARAM>(&suggested)));
    EXPECT_EQ(target, GetSkinWindowDpi(hwnd));
    ::GetWindowRect(hwnd, &window);
    EXPECT_EQ(suggested.left, window.left);
    EXPECT_EQ(suggested.top, window.top);
    ExpectLayout(hwnd, target);
    // Repainted at the new scale: the back buffer has the new size and the logo at its new place.
    duWindowHost* host = duGetWindowHost(hwnd);
    ASSERT_NE(nullptr, host);
    EXPECT_EQ(layout->window.cx, host->GetBackBuffer().width());
    const int logo = duScaleValue(8, target) + duScaleValue(16, target) / 2;
    EXPECT_EQ(0xFFu, BackPixel(hwnd, logo, logo) >> 24);
}

TEST_F(DpiWindowTest, FontsAndTextExtentsFollowTheWindowDpi)
{
    HWND hwnd = AttachProduct();
    ASSERT_NE(nullptr, hwnd);
    duResManager* resources = manager_->GetResManager();
    auto* style = static_cast<duStyleGroup*>(resources->GetResObj(L"default_static_style", DU_RES_STYLEGROUP));
    ASSERT_NE(nullptr, style);
    SIZE unscaled = {}, scaled = {};
    {
        duDpiScope at96(96);
        style->GetTextExtent(DU_STATE_ALL, L"\u6F9C\u7FBD\u66F4\u65B0 Update 42%", &unscaled);
    }
    duDpiScope atWindow(GetSkinWindowDpi(hwnd));
    for (const wchar_t* name : {L"default", L"content"}) {
        auto* font = static_cast<duFont*>(resources->GetResObj(name, DU_RES_FONT));
        ASSERT_NE(nullptr, font);
        LOGFONTW description = {};
        ASSERT_TRUE(::GetObjectW(font->GetHFont(), sizeof(description), &description));
        EXPECT_EQ(-Scaled(font->GetHeight()), description.lfHeight) << name;
    }
    style->GetTextExtent(DU_STATE_ALL, L"\u6F9C\u7FBD\u66F4\u65B0 Update 42%", &scaled);
    ASSERT_GT(unscaled.cy, 0);
    // Glyph metrics round on their own: within two pixels of the scaled height.
    EXPECT_NEAR(Scaled(unscaled.cy), scaled.cy, 2);
    EXPECT_NEAR(Scaled(unscaled.cx), scaled.cx, Scaled(unscaled.cx) / 10 + 2);
}

// Pictures: a 4 x 4 red dot with an 8 x 8 blue variant for 200 %, and a 21 x 15 nine-part frame
// with a red top-left corner (6 x 6), grey edges and a white centre.
std::vector<uint32_t> Filled(int width, int height, uint32_t argb)
{
    return std::vector<uint32_t>(static_cast<size_t>(width) * height, argb);
}

std::vector<uint32_t> Frame()
{
    std::vector<uint32_t> pixels = Filled(21, 15, 0xFFFFFFFF);
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 21; ++x) {
            const bool edgeX = x < 6 || x >= 15, edgeY = y < 6 || y >= 9;
            if (x < 6 && y < 6)
                pixels[y * 21 + x] = 0xFFFF0000;
            else if (edgeX || edgeY)
                pixels[y * 21 + x] = 0xFF808080;
        }
    }
    return pixels;
}

std::string Bytes(const std::vector<BYTE>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each channel within 3 of the expected colour (resampling rounds).
testing::AssertionResult Near(uint32_t pixel, uint32_t expected)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 3)
            return testing::AssertionFailure() << std::hex << pixel << " instead of " << expected;
    }
    return testing::AssertionSuccess();
}

TEST_F(DpiWindowTest, PicturesUseTheSkinsVariantOrAreScaledWithTheirPartsInPlace)
{
    const std::string theme =
        "<dsimage><image name=\"dot\" value=\"dot.png\"/><image name=\"frame\" value=\"pics\\frame.png\"/></dsimage>"
        "<dsstyle><style name=\"look\">"
        "<image state=\"all\" picfile=\"frame\" paintmode=\"stretchpartall\" left_part=\"6\" top_part=\"6\" "
        "right_part=\"6\" bottom_part=\"6\"/>"
        "<image state=\"all\" picfile=\"dot\" paintmode=\"normal\" left=\"40\" top=\"20\"/>"
        "</style></dsstyle>";
    archive_ = BuildSkin(SkinXml(theme, "<duwindow name=\"w\" style=\"look\" width=\"100\" height=\"50\" "
                                        "layered=\"true\"/>"),
                         {{"dot.png", Bytes(EncodePng(Filled(4, 4, 0xFFFF0000), 4, 4))},
                          {"dot@2x.png", Bytes(EncodePng(Filled(8, 8, 0xFF0000FF), 8, 8))},
                          {"pics/frame.png", Bytes(EncodePng(Frame(), 21, 15))}});
    manager_ = LoadSkinFromMemory(archive_.data(), static_cast<int>(archive_.size()));
    ASSERT_NE(nullptr, manager_);
    HWND hwnd = Attach(L"w");
    ASSERT_NE(nullptr, hwnd);
    PumpMessages();
    const int dpi = GetSkinWindowDpi(hwnd);
    RECT client;
    ::GetClientRect(hwnd, &client);
    ASSERT_EQ(Scaled(100), client.right);
    ASSERT_EQ(Scaled(50), client.bottom);

    // The dot: its own pixels at 100 %, the variant's from 150 % on (shrunk to 6 x 6 at 150 %).
    const uint32_t dot = dpi >= 144 ? 0xFF0000FF : 0xFFFF0000;
    const int dotLeft = Scaled(40), dotTop = Scaled(20), dotSize = Scaled(4);
    for (int i = 0; i < dotSize; ++i) {
        EXPECT_TRUE(Near(BackPixel(hwnd, dotLeft + i, dotTop + i), dot)) << i;
        EXPECT_TRUE(Near(BackPixel(hwnd, dotLeft + dotSize - 1 - i, dotTop + i), dot)) << i;
    }
    EXPECT_TRUE(Near(BackPixel(hwnd, dotLeft + dotSize, dotTop), 0xFFFFFFFF));  // the frame's centre beside it

    // The frame: the resource keeps its own pixels; on the screen the corner spans 6 scaled
    // pixels (its last rows and columns may blend with the edge) and the edge follows it.
    auto* frame = static_cast<duImage*>(manager_->GetResManager()->GetResObj(L"frame", DU_RES_IMAGE));
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(21, frame->GetWidth());
    EXPECT_EQ(15, frame->GetHeight());
    const int corner = Scaled(6);
    for (int i = 0; i <= corner - 3; ++i)
        EXPECT_TRUE(Near(BackPixel(hwnd, i, corner - 3 - i), 0xFFFF0000)) << i;
    EXPECT_TRUE(Near(BackPixel(hwnd, corner + 2, Scaled(3)), 0xFF808080));
    EXPECT_TRUE(Near(BackPixel(hwnd, Scaled(3), corner + 2), 0xFF808080));
    EXPECT_TRUE(Near(BackPixel(hwnd, Scaled(100) - 1, Scaled(50) - 1), 0xFF808080));
    EXPECT_TRUE(Near(BackPixel(hwnd, Scaled(20), Scaled(30)), 0xFFFFFFFF));
}

}  // namespace
