// The skin description: UTF-16 text after its mark, the theme, and window templates found by
// exact name.
#include "skin/skin_xml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a file the way the skin reader expects it: the bytes FF FE, then the text's wchar_t units
// as they lie in memory.
std::vector<BYTE> Utf16File(const std::wstring& text)
{
    // The size is two bytes of mark plus sizeof(wchar_t) per character, so 3 characters with a
    // 2-byte wchar_t give 8 bytes.
    std::vector<BYTE> bytes(2 + text.size() * sizeof(wchar_t));
    bytes[0] = 0xFF;
    bytes[1] = 0xFE;
    std::memcpy(&bytes[2], text.data(), text.size() * sizeof(wchar_t));
    return bytes;
}

// Holds several near misses: a window tag, an unnamed duwindow, two duwindows named update_window,
// a DuWindow whose tag differs only in case, and one plain match.
const wchar_t kDescription[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
    L"<!-- comment --><directui version=\"1.0\">"
    L"<theme name=\"first\"><dsfont/></theme><theme name=\"second\"/>"
    L"<ducontrol>"
    L"<window name=\"update_window\"/>"
    L"<duwindow text=\"\u66F4\u65B0\"/>"
    L"<duwindow name=\"update_window\" text=\"\u6F9C\u7FBD-\u66F4\u65B0\"/>"
    L"<duwindow name=\"update_window\" text=\"second\"/>"
    L"<DuWindow name=\"tray\"/>"
    L"<duwindow name=\"traymenu_window\"/>"
    L"</ducontrol></directui>";

TEST(SkinXmlTest, TemplatesAreFoundByExactTagAndName)
{
    std::vector<BYTE> bytes = Utf16File(kDescription);
    TiXmlDocument document;
    ASSERT_TRUE(ParseSkinDescription(bytes.data(), bytes.size(), &document));

    // The first theme is the one chosen, not the second.
    const TiXmlElement* theme = FindSkinTheme(document);
    ASSERT_NE(nullptr, theme);
    EXPECT_STREQ("first", theme->Attribute("name"));

    // The first duwindow named update_window wins over the later duplicate, whose text is
    // "second".
    const TiXmlElement* update = FindWindowTemplate(document, L"update_window");
    ASSERT_NE(nullptr, update);
    EXPECT_EQ(L"\u6F9C\u7FBD-\u66F4\u65B0", Utf8ToWide(update->Attribute("text")));
    EXPECT_NE(nullptr, FindWindowTemplate(document, L"traymenu_window"));
    // The misses are a different case, a trailing space, a name carried only by a DuWindow tag, an
    // empty name, and a name used only on a window tag.
    for (const wchar_t* missing : {L"Update_Window", L"update_window ", L"tray", L"", L"window"})
        EXPECT_EQ(nullptr, FindWindowTemplate(document, missing)) << testing::PrintToString(std::wstring(missing));
    EXPECT_EQ(nullptr, FindWindowTemplate(document, nullptr));

    // The list names exactly what can be found, each once.
    const std::vector<std::wstring> listed = ListWindowTemplates(document);
    // The duplicate update_window is listed once, and neither the window tag nor DuWindow is
    // listed.
    EXPECT_EQ((std::vector<std::wstring>{L"update_window", L"traymenu_window"}), listed);
    for (const std::wstring& name : listed)
        EXPECT_NE(nullptr, FindWindowTemplate(document, name.c_str()));
}

TEST(SkinXmlTest, BrokenDescriptionsKeepWhatParsedBeforeTheError)
{
    // A UTF-8 file read as UTF-16 after its "mark" is noise: no theme, no template.
    std::string utf8 = "<directui><theme/><ducontrol><duwindow name=\"w\"/></ducontrol></directui>";
    TiXmlDocument noise;
    // The first two bytes are skipped as a mark and the rest is read as UTF-16, which yields no
    // well-formed XML.
    EXPECT_FALSE(ParseSkinDescription(reinterpret_cast<const BYTE*>(utf8.data()), utf8.size(), &noise));
    EXPECT_EQ(nullptr, FindSkinTheme(noise));
    EXPECT_EQ(nullptr, FindWindowTemplate(noise, L"w"));

    // The unmatched </layout> inside bad stops the parse after early has been read.
    std::vector<BYTE> cut = Utf16File(L"<directui><ducontrol><duwindow name=\"early\"/><duwindow name=\"bad\"></layout></duwindow><duwindow name=\"late\"/></ducontrol></directui>");
    TiXmlDocument partial;
    EXPECT_FALSE(ParseSkinDescription(cut.data(), cut.size(), &partial));
    EXPECT_NE(nullptr, FindWindowTemplate(partial, L"early"));
    EXPECT_EQ(nullptr, FindWindowTemplate(partial, L"late"));
    EXPECT_EQ(nullptr, FindSkinTheme(partial));
    // The element the parser stopped in stays, cut short.
    EXPECT_EQ((std::vector<std::wstring>{L"early", L"bad"}), ListWindowTemplates(partial));
    EXPECT_TRUE(ListWindowTemplates(noise).empty());

    TiXmlDocument empty;
    EXPECT_FALSE(ParseSkinDescription(nullptr, 0, &empty));
    // A missing document is refused as well.
    EXPECT_FALSE(ParseSkinDescription(cut.data(), cut.size(), nullptr));
}

// Nesting is counted before parsing: a description deeper than the limit is refused instead of
// overflowing the parser's stack (and the control tree's walks).
TEST(SkinXmlTest, DescriptionsNestedTooDeepAreRefusedUnparsed)
{
    // The attribute values hold < and >, so a depth count that took them for tags would go wrong.
    auto nested = [](size_t depth, const std::string& inner = {}) {
        std::string text;
        for (size_t i = 0; i < depth; ++i)
            text += "<layout name=\"a>b\" left='<'>";
        text += inner;
        for (size_t i = 0; i < depth; ++i)
            text += "</layout>";
        return text;
    };
    // The rows show that siblings add no depth, that a comment and CDATA count nothing, and that
    // unclosed tags still count.
    const struct {
        std::string text;
        size_t depth;
    } kDepths[] = {
        {"<a><b/><c>text</c></a>", 2},
        {"<?xml version=\"1.0\"?><!-- <a><a><a> --><a><![CDATA[<b><b>]]></a>", 1},
        {nested(3, "<x/>"), 3},
        {"<a><b attr=\"/\">", 2},
    };
    for (const auto& row : kDepths)
        EXPECT_EQ(row.depth, SkinElementDepth(row.text)) << row.text;

    auto description = [&](size_t depth) {
        // The directui and ducontrol wrappers add two levels, so a depth of 5 wraps nested(3).
        std::string utf8 = "<directui><ducontrol>" + nested(depth - 2) + "</ducontrol></directui>";
        return Utf16File(Utf8ToWide(utf8.c_str()));
    };
    TiXmlDocument deepest;
    std::vector<BYTE> bytes = description(kMaxSkinElementDepth);
    // A description exactly at the limit still parses.
    EXPECT_TRUE(ParseSkinDescription(bytes.data(), bytes.size(), &deepest));
    TiXmlDocument tooDeep;
    bytes = description(kMaxSkinElementDepth + 1);
    EXPECT_FALSE(ParseSkinDescription(bytes.data(), bytes.size(), &tooDeep));
    // The description is refused before parsing, so the document stays empty.
    EXPECT_EQ(nullptr, tooDeep.RootElement());
    TiXmlDocument huge;
    bytes = description(100000);
    // A description 100000 levels deep is refused as well.
    EXPECT_FALSE(ParseSkinDescription(bytes.data(), bytes.size(), &huge));
}

TEST(SkinXmlTest, TextConversionRoundTrips)
{
    const std::wstring text = L"\u66F4\u65B0\u4E0B\u8F7D\u5B8C\u6210 ok";
    // A round trip through UTF-8 keeps non-ASCII text unchanged.
    EXPECT_EQ(text, Utf8ToWide(WideToUtf8(text).c_str()));
    // A null UTF-8 pointer gives an empty string.
    EXPECT_EQ(L"", Utf8ToWide(nullptr));
    EXPECT_EQ("", WideToUtf8(L""));
}

}  // namespace
