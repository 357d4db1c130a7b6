// The product's update window and tray menu with their real controls: hover states painted from
// the skin's images, clicks reaching the host window, pages shown and hidden.
#include "resources/du_image.h"
#include "window/du_notify.h"
#include "resources/du_res_manager.h"
#include "window/du_services.h"
#include "skin_archive.h"
#include "skin_window_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ProductControlsTest : public SkinWindowTest {
protected:
    void SetUp() override
    {
        SkinWindowTest::SetUp();
        manager_ = LoadSkinFromMemory(kSkinArchive, static_cast<int>(kSkinArchiveSize));
        ASSERT_NE(nullptr, manager_);
        ::SetCursorPos(1200, 1000);
    }
    HWND AttachProduct(const wchar_t* name)
    {
        hwnd_ = Attach(name);
        PumpMessages();
        g_events.clear();
        return hwnd_;
    }
    void Mouse(UINT message, int x, int y, WPARAM keys = 0) { SendMouse(hwnd_, message, x, y, keys); }
    void Click(int x, int y)
    {
        Mouse(WM_MOUSEMOVE, x, y);
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y);
    }
    std::vector<std::wstring> Clicks() { return EventsWith(L"N13 "); }
    // Every opaque pixel of the image's selection at (sx, sy) sits unchanged at (x, y) of the
    // back buffer; returns how many were compared.
    int ExpectImageAt(const wchar_t* name, int sx, int sy, int width, int height, int x, int y)
    {
        auto* image = static_cast<duImage*>(manager_->GetResManager()->GetResObj(name, DU_RES_IMAGE));
        int opaque = 0;
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                const uint32_t pixel = image->GetBits()[(sy + j) * image->GetWidth() + sx + i];
                if ((pixel >> 24) != 0xFF)
                    continue;
                ++opaque;
                EXPECT_EQ(pixel, BackPixel(hwnd_, x + i, y + j)) << name << " " << i << "," << j;
            }
        }
        return opaque;
    }
    std::vector<uint32_t> Pixels(const RECT& area)
    {
        std::vector<uint32_t> pixels;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                pixels.push_back(BackPixel(hwnd_, x, y));
        return pixels;
    }

    HWND hwnd_ = nullptr;
};

TEST_F(ProductControlsTest, UpdateWindowCloseButtonHoversAndClicks)
{
    ASSERT_NE(nullptr, AttachProduct(L"update_window"));
    EXPECT_GT(ExpectImageAt(L"close_btn", 0, 0, 11, 11, 178, 9), 0);  // normal glyph
    Mouse(WM_MOUSEMOVE, 183, 14);
    EXPECT_GT(ExpectImageAt(L"close_btn", 12, 0, 11, 11, 178, 9), 0);  // over glyph
    Mouse(WM_LBUTTONDOWN, 183, 14, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 183, 14);
    EXPECT_EQ(std::vector<std::wstring>{L"N13 close_btn 0,0"}, Clicks());
    Mouse(WM_MOUSEMOVE, 100, 5);
    EXPECT_GT(ExpectImageAt(L"close_btn", 0, 0, 11, 11, 178, 9), 0);
}

TEST_F(ProductControlsTest, UpdateWindowPagesShowHideAndTheirButtonsClick)
{
    ASSERT_NE(nullptr, AttachProduct(L"update_window"));
    duPlugin* errorPage = GetPluginByName(hwnd_, L"error_layout");
    duPlugin* installPage = GetPluginByName(hwnd_, L"install_layout");
    duPlugin* root = GetPluginByName(hwnd_, L"update_window");
    ASSERT_TRUE(errorPage && installPage && root);

    // The error page's text "下载失败！" is painted; hiding the page takes it away.
    RECT text;
    GetPluginByName(hwnd_, L"download_error")->GetRect(&text);
    const std::vector<uint32_t> shown = Pixels(text);
    Click(100, 45);
    EXPECT_EQ(std::vector<std::wstring>{L"N13 redownload_btn 0,0"}, Clicks());
    ShowPlugin(errorPage, FALSE);
    Redraw(root, FALSE);
    const std::vector<uint32_t> hidden = Pixels(text);
    int changed = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        changed += shown[i] != hidden[i];
    EXPECT_GT(changed, 20);
    g_events.clear();
    Click(100, 45);
    EXPECT_TRUE(Clicks().empty());
    ShowPlugin(errorPage, TRUE);
    Redraw(root, FALSE);
    EXPECT_EQ(shown, Pixels(text));

    // The install page starts hidden: its button takes no click until the page is shown.
    g_events.clear();
    Click(150, 70);
    EXPECT_TRUE(Clicks().empty());
    ShowPlugin(installPage, TRUE);
    Redraw(root, FALSE);
    Click(150, 70);
    EXPECT_EQ(std::vector<std::wstring>{L"N13 install_btn 0,0"}, Clicks());
}

TEST_F(ProductControlsTest, TrayMenuExitItemHoversAndClicks)
{
    ASSERT_NE(nullptr, AttachProduct(L"traymenu_window"));
    auto repaint = [this] {
        ::InvalidateRect(hwnd_, nullptr, TRUE);
        ::UpdateWindow(hwnd_);
    };
    repaint();
    EXPECT_EQ(Opaque(RGB(255, 255, 255)), BackPixel(hwnd_, 10, 15));  // the normal item is clear
    Mouse(WM_MOUSEMOVE, 50, 15);
    repaint();
    // The over background is the second picture of menu_item; the text starts at 27.
    EXPECT_GT(ExpectImageAt(L"menu_item_background", 102, 0, 20, 29, 1, 1), 0);
    Mouse(WM_LBUTTONDOWN, 50, 15, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 50, 15);
    EXPECT_EQ(std::vector<std::wstring>{L"N13 exit_btn 0,0"}, Clicks());
}

}  // namespace
