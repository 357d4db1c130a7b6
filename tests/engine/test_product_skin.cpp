// The product's own skin through the theme loader: every resource of its theme, the one
// duplicate-region trace, and the update window's style painted from its real images.
#include "window/du_engine.h"
#include "resources/du_font.h"
#include "resources/du_rgn.h"
#include "resources/du_style.h"
#include "resources/du_style_group.h"
#include "paint/du_surface.h"
#include "engine_test_support.h"
#include "skin_archive.h"
#include "skin/skin_file.h"
#include "skin/skin_xml.h"
#include "skin/skin_zip.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

// The window manager's file reading in memory mode, for the loader.
class ArchiveFiles : public duSkinFiles {
public:
    // The archive is not owned. The fixture declares archive_ before files_, so members are
    // destroyed in reverse order and the archive outlives this reader.
    explicit ArchiveFiles(SkinArchive* archive) : archive_(archive) {}
    // Hands the loader a member's bytes together with the block and stream that ReleaseSkinFile
    // frees later. The const_cast only adapts the archive's const bytes to the interface's BYTE*
    // return.
    BYTE* GetSkinFile(LPCWSTR name, HGLOBAL* block, IStream** stream) override
    {
        return const_cast<BYTE*>(archive_->ReadMember(name, block, stream));
    }
    // Pairs with GetSkinFile, so every block handed out goes back through the same release the
    // fixture uses for config.xml.
    void ReleaseSkinFile(HGLOBAL block, IStream* stream) override { FreeSkinFileBlock(block, stream); }

private:
    SkinArchive* archive_;
};

class ProductSkinTest : public testing::Test {
protected:
    // The order matters. The library is initialised before any resource exists, the description is
    // parsed before the manager is built, and the manager gets the reader before any theme load
    // asks it for image files.
    void SetUp() override
    {
        InitDirectUI();
        archive_ = SkinArchive::Open(kSkinArchive, kSkinArchiveSize);
        ASSERT_NE(nullptr, archive_);
        files_.reset(new ArchiveFiles(archive_.get()));
        HGLOBAL block = nullptr;
        IStream* stream = nullptr;
        const BYTE* config = archive_->ReadMember(L"config.xml", &block, &stream);
        ASSERT_NE(nullptr, config);
        // GlobalSize of the member's block is its byte length, which the parser needs because the
        // bytes carry no terminator of their own.
        ASSERT_TRUE(ParseSkinDescription(config, GlobalSize(block), &document_));
        // TinyXML has copied everything into its own nodes by now, so the member's block can be
        // released at once.
        FreeSkinFileBlock(block, stream);
        manager_.reset(new duResManager);
        manager_->SetSkinFiles(files_.get());
    }
    // The manager and every resource it holds are destroyed while the library is still
    // initialised, and only then is it shut down.
    void TearDown() override
    {
        manager_.reset();
        UninitDirectUI();
    }

    std::unique_ptr<SkinArchive> archive_;
    std::unique_ptr<ArchiveFiles> files_;
    TiXmlDocument document_;
    duObjectPtr<duResManager> manager_;
};

TEST_F(ProductSkinTest, ThemeLoadsEveryResourceWithOneDuplicateTrace)
{
    TraceCapture trace;
    // A duplicate name does not fail the load. LoadTheme still returns 1 and only the single trace
    // for corner appears.
    ASSERT_EQ(1, manager_->LoadTheme(FindSkinTheme(document_)));
    EXPECT_EQ(std::vector<std::wstring>{L"AddResObj [corner] failed\n"}, trace.lines());

    const struct {
        int type, count;
    } counts[] = {{DU_RES_IMAGE, 4}, {DU_RES_FONT, 2}, {DU_RES_CURSOR, 0}, {DU_RES_RGN, 1}, {DU_RES_STYLEGROUP, 9}};
    for (const auto& c : counts)
        EXPECT_EQ(c.count, manager_->GetResObjCount(c.type)) << c.type;
    const struct {
        LPCWSTR name;
        int width, height;
    } images[] = {{L"logo", 16, 16}, {L"close_btn", 23, 11}, {L"box_9", 21, 15}, {L"menu_item_background", 306, 29}};
    for (const auto& i : images) {
        auto* image = static_cast<duImage*>(manager_->GetResObj(i.name, DU_RES_IMAGE));
        ASSERT_NE(nullptr, image) << i.name;
        EXPECT_EQ(i.width, image->GetWidth()) << i.name;
        EXPECT_EQ(i.height, image->GetHeight()) << i.name;
    }
    auto* font = static_cast<duFont*>(manager_->GetResObj(L"default", DU_RES_FONT));
    EXPECT_EQ(13, font->GetHeight());
    EXPECT_NE(nullptr, font->GetHFont());
    const struct {
        LPCWSTR name;
        int items;
    } styles[] = {{L"download_layout_style", 0}, {L"close_btn_style", 4}, {L"menu_item_noicon", 5},
                  {L"traymenu_window_style", 2}, {L"install_btn_style", 2}, {L"update_window_style", 3}};
    for (const auto& s : styles)
        EXPECT_EQ(s.items, static_cast<duStyleGroup*>(manager_->GetResObj(s.name, DU_RES_STYLEGROUP))->GetCount())
            << s.name;
    // The region is made at the update window's 198 by 80 size, the same size the drawing test
    // below uses.
    ScopedRegion corner(static_cast<duRgn*>(manager_->GetResObj(L"corner", DU_RES_RGN))->CreateRegion(198, 80));
    EXPECT_TRUE(corner);
}

TEST_F(ProductSkinTest, UpdateWindowStylePaintsFrameLogoAndCaption)
{
    manager_->LoadTheme(FindSkinTheme(document_));
    auto* style = static_cast<duStyleGroup*>(manager_->GetResObj(L"update_window_style", DU_RES_STYLEGROUP));
    auto* box = static_cast<duImage*>(manager_->GetResObj(L"box_9", DU_RES_IMAGE));
    auto* logo = static_cast<duImage*>(manager_->GetResObj(L"logo", DU_RES_IMAGE));
    duSurface surface(198, 80);
    const RECT rect = {0, 0, 198, 80};
    // Every item of the group is drawn in the normal state with the caption text and full alpha.
    // GdiFlush finishes GDI's batched drawing before the pixels are read.
    style->Draw(surface.dc(), &rect, DU_STATE_NORMALALL, L"澜羽-更新", 255);
    GdiFlush();

    // Corners are the box's corners, unscaled (nothing else covers them).
    const struct {
        int x, y, sx, sy;
    } corners[] = {{0, 0, 0, 0}, {197, 0, 20, 0}, {0, 79, 0, 14}, {197, 79, 20, 14}, {5, 5, 5, 5}, {192, 74, 15, 9}};
    for (const auto& c : corners)
        EXPECT_EQ(box->GetBits()[c.sy * 21 + c.sx], surface.at(c.x, c.y)) << c.x << "," << c.y;
    // Opaque logo pixels sit at (8, 8) unchanged.
    int opaque = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint32_t pixel = logo->GetBits()[y * 16 + x];
            // The top byte is alpha. Only fully opaque pixels are compared, because translucent
            // ones blend with the frame beneath them.
            if ((pixel >> 24) == 0xFF) {
                ++opaque;
                EXPECT_EQ(pixel, surface.at(8 + x, 8 + y)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(opaque, 0);
    // The caption starts at (29, 8): something differs from the frame there, nothing left of it.
    duSurface frameOnly(198, 80);
    // Item 0 is the frame image alone, so any difference between the two surfaces comes from the
    // caption or the logo.
    style->GetStyle(0)->Draw(frameOnly.dc(), &rect, nullptr, 255);
    GdiFlush();
    int caption = 0;
    for (int y = 0; y < 80; ++y) {
        // Scanning starts at x 24 because the 16-wide logo drawn at x 8 covers columns 8 to 23.
        for (int x = 24; x < 198; ++x) {
            if (surface.at(x, y) != frameOnly.at(x, y)) {
                ++caption;
                EXPECT_GE(x, 29);
                EXPECT_GE(y, 8);
            }
        }
    }
    EXPECT_GT(caption, 20);
}

}  // namespace
