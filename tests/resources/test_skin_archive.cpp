// The skin compiled into the program: its members and their packing, the UTF-16 description with
// every resource and window template, and the four images at their sizes with alpha.
#include "skin_archive.h"
#include "skin/skin_file.h"
#include "skin/skin_xml.h"
#include "skin/skin_zip.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <objidl.h>
#include <gdiplus.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Compression method of every member, read from the archive's central directory.
std::map<std::string, int> MemberMethods()
{
    // read16 and read32 read little-endian fields at a byte offset into the embedded archive.
    auto at = [](size_t offset) { return kSkinArchive + offset; };
    auto read16 = [&](size_t offset) { return static_cast<size_t>(at(offset)[0] | at(offset)[1] << 8); };
    auto read32 = [&](size_t offset) { return read16(offset) | read16(offset + 2) << 16; };
    // The end-of-central-directory record is taken to be the last 22 bytes, which holds only when
    // the archive carries no comment.
    const size_t end = kSkinArchiveSize - 22;
    std::map<std::string, int> methods;
    // Offset 16 of that record holds where the central directory starts, and offset 10 holds the
    // total entry count.
    size_t entry = read32(end + 16);
    for (size_t i = 0, count = read16(end + 10); i < count; ++i) {
        // In a central entry the name length is at offset 28, and the name starts after the
        // entry's 46-byte fixed part.
        size_t nameLength = read16(entry + 28);
        std::string name(reinterpret_cast<const char*>(at(entry + 46)), nameLength);
        // The method is at offset 10: 0 for stored, 8 for deflated.
        methods[name] = static_cast<int>(read16(entry + 10));
        // The next entry follows the name, extra field and comment. A 10-byte name with neither
        // extra field nor comment puts it 56 bytes further on.
        entry += 46 + nameLength + read16(entry + 30) + read16(entry + 32);
    }
    return methods;
}

// One member of the embedded archive, released on destruction.
class SkinMember {
public:
    // ReadMember fills block_ and stream_ through the pointers. Their default initialisers run
    // first only because they are declared above bytes_. Moving bytes_ above them would reset both
    // to null after the call.
    SkinMember(SkinArchive& archive, const wchar_t* name) : bytes_(archive.ReadMember(name, &block_, &stream_)) {}
    // Copying is deleted because this destructor frees the block and stream, and a copy would free
    // them twice.
    ~SkinMember() { FreeSkinFileBlock(block_, stream_); }
    SkinMember(const SkinMember&) = delete;
    SkinMember& operator=(const SkinMember&) = delete;
    const BYTE* bytes() const { return bytes_; }
    // Zero when the member was not found and no block was given out.
    size_t size() const { return block_ ? GlobalSize(block_) : 0; }
    IStream* stream() const { return stream_; }

private:
    HGLOBAL block_ = nullptr;
    IStream* stream_ = nullptr;
    const BYTE* bytes_;
};

class EmbeddedSkinTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test opens the archive afresh. ASSERT_NE ends the test before any member is read
        // when opening fails.
        archive_ = SkinArchive::Open(kSkinArchive, kSkinArchiveSize);
        ASSERT_NE(nullptr, archive_);
    }
    std::unique_ptr<SkinArchive> archive_;
};

TEST_F(EmbeddedSkinTest, MembersAndTheirPacking)
{
    // These methods are read from the archive's own bytes, so a member packed differently fails
    // here even if the reader still returns it.
    const std::map<std::string, int> expected = {
        {"config.xml", 8}, {"logo.png", 8}, {"close.png", 0}, {"box_9.png", 8}, {"menu_item.png", 8}};
    EXPECT_EQ(expected, MemberMethods());
    // These names differ in case from the stored ones and must still resolve.
    for (const wchar_t* name : {L"Config.XML", L"LOGO.png", L"close.png", L"box_9.PNG", L"Menu_Item.png"}) {
        SkinMember member(*archive_, name);
        EXPECT_NE(nullptr, member.bytes()) << testing::PrintToString(std::wstring(name));
    }
    // A name that is not in the archive gives null bytes.
    SkinMember script(*archive_, L"DirectUI.js");
    EXPECT_EQ(nullptr, script.bytes());
}

// Element names of the children of element, in document order, with their "name" attributes.
std::vector<std::string> Children(const TiXmlElement* element)
{
    // Each child becomes "element:name", with nothing after the colon when it has no name
    // attribute. A null element gives an empty list.
    std::vector<std::string> names;
    for (const TiXmlElement* child = element ? element->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
        const char* name = child->Attribute("name");
        names.push_back(std::string(child->Value()) + ":" + (name ? name : ""));
    }
    return names;
}

TEST_F(EmbeddedSkinTest, DescriptionIsUtf16WithEveryResourceAndTemplate)
{
    SkinMember config(*archive_, L"config.xml");
    ASSERT_NE(nullptr, config.bytes());
    ASSERT_GE(config.size(), 2u);
    // FF FE is the UTF-16 little-endian byte order mark, so the description must be stored in that
    // encoding.
    EXPECT_EQ(0xFF, config.bytes()[0]);
    EXPECT_EQ(0xFE, config.bytes()[1]);

    TiXmlDocument document;
    ASSERT_TRUE(ParseSkinDescription(config.bytes(), config.size(), &document)) << document.ErrorDesc();
    const TiXmlElement* theme = FindSkinTheme(document);
    ASSERT_NE(nullptr, theme);

    using Names = std::vector<std::string>;
    EXPECT_EQ((Names{"font:default", "font:content"}), Children(theme->FirstChildElement("dsfont")));
    EXPECT_EQ((Names{"image:logo", "image:close_btn", "image:box_9", "image:menu_item_background"}),
              Children(theme->FirstChildElement("dsimage")));
    // Two regions share the name corner, and the vector keeps both.
    EXPECT_EQ((Names{"rgn:corner", "rgn:corner"}), Children(theme->FirstChildElement("dsrgn")));
    EXPECT_NE(nullptr, theme->FirstChildElement("dscursor"));
    // The cursor section must exist but hold no entries.
    EXPECT_TRUE(Children(theme->FirstChildElement("dscursor")).empty());
    EXPECT_EQ((Names{"style:downfailed_layout_style", "style:download_layout_style", "style:install_layout_style",
                     "style:close_btn_style", "style:menu_item_noicon", "style:traymenu_window_style",
                     "style:default_static_style", "style:install_btn_style", "style:update_window_style"}),
              Children(theme->FirstChildElement("dsstyle")));

    const TiXmlElement* font = theme->FirstChildElement("dsfont")->FirstChildElement("font");
    EXPECT_EQ(L"\u5FAE\u8F6F\u96C5\u9ED1", Utf8ToWide(font->Attribute("fontface")));
    EXPECT_STREQ("13", font->Attribute("height"));

    const TiXmlElement* update = FindWindowTemplate(document, L"update_window");
    ASSERT_NE(nullptr, update);
    EXPECT_EQ(L"\u6F9C\u7FBD-\u66F4\u65B0", Utf8ToWide(update->Attribute("text")));
    EXPECT_STREQ("true", update->Attribute("layered"));
    // Children lists only the window's direct children; the contents of each layout are checked
    // one by one below.
    EXPECT_EQ((Names{"layout:download_layout", "layout:error_layout", "layout:install_layout", "button:close_btn"}),
              Children(update));
    const TiXmlElement* layout = update->FirstChildElement("layout");
    EXPECT_EQ((Names{"static:download_static"}), Children(layout));
    layout = layout->NextSiblingElement("layout");
    EXPECT_EQ((Names{"button:redownload_btn", "static:download_error"}), Children(layout));
    layout = layout->NextSiblingElement("layout");
    // The third layout is the install one, hidden at start.
    EXPECT_STREQ("false", layout->Attribute("visible"));
    EXPECT_EQ((Names{"button:install_btn", "static:install_static"}), Children(layout));
    EXPECT_EQ(L"\u7ACB\u5373\u5B89\u88C5", Utf8ToWide(layout->FirstChildElement("button")->Attribute("text")));

    const TiXmlElement* tray = FindWindowTemplate(document, L"traymenu_window");
    ASSERT_NE(nullptr, tray);
    EXPECT_STREQ("false", tray->Attribute("layered"));
    EXPECT_EQ((Names{"button:exit_btn"}), Children(tray));
    EXPECT_EQ(L"\u9000\u51FA", Utf8ToWide(tray->FirstChildElement("button")->Attribute("text")));
}

class GdiplusSession {
public:
    // GDI+ must be started before any Bitmap is made and shut down after the last one is
    // destroyed. The test declares the session before its loop, so it outlives every bitmap.
    GdiplusSession() { Gdiplus::GdiplusStartup(&token_, &input_, nullptr); }
    ~GdiplusSession() { Gdiplus::GdiplusShutdown(token_); }

private:
    Gdiplus::GdiplusStartupInput input_;
    ULONG_PTR token_ = 0;
};

TEST_F(EmbeddedSkinTest, ImagesDecodeAtTheirSizesWithAlpha)
{
    GdiplusSession gdiplus;
    // Each image with its size, a pixel that must be transparent and one that must be opaque.
    const struct {
        const wchar_t* name;
        UINT width, height;
        POINT clear, solid;
    } images[] = {
        {L"logo.png", 16, 16, {0, 0}, {8, 8}},
        {L"close.png", 23, 11, {11, 5}, {17, 5}},  // the column between the two glyphs is clear
        {L"box_9.png", 21, 15, {0, 0}, {10, 7}},
        {L"menu_item.png", 306, 29, {51, 14}, {153, 14}},  // normal is clear, hover is not
    };
    for (const auto& image : images) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(image.name)));
        SkinMember member(*archive_, image.name);
        ASSERT_NE(nullptr, member.stream());
        // member is declared before bitmap, so the bitmap is destroyed first, while the stream it
        // reads from is still alive.
        Gdiplus::Bitmap bitmap(member.stream());
        ASSERT_EQ(Gdiplus::Ok, bitmap.GetLastStatus());
        EXPECT_EQ(image.width, bitmap.GetWidth());
        EXPECT_EQ(image.height, bitmap.GetHeight());
        EXPECT_TRUE(Gdiplus::IsAlphaPixelFormat(bitmap.GetPixelFormat()));
        Gdiplus::Color clear, solid;
        bitmap.GetPixel(image.clear.x, image.clear.y, &clear);
        bitmap.GetPixel(image.solid.x, image.solid.y, &solid);
        // Alpha 0 at the clear point and 255 at the solid point show that the alpha channel
        // survived decoding, not just the format flag.
        EXPECT_EQ(0, clear.GetA());
        EXPECT_EQ(255, solid.GetA());
    }
}

}  // namespace
