// Binding of attributes to typed fields: every value type, the refusals and the untouched cases.
#include "window/du_property_group.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

// The document is parsed as UTF-8 so that non-ASCII attribute text survives. A parse failure
// leaves no root, and the caller gets null.
TiXmlElement* Parse(TiXmlDocument& document, const char* xml)
{
    document.Parse(xml, nullptr, TIXML_ENCODING_UTF8);
    return document.RootElement();
}

TEST(PropertyGroupTest, ReadsEveryTypeAndKeepsDefaultsForEmptyOrMissingAttributes)
{
    TiXmlDocument document;
    TiXmlElement* element = Parse(document,
                                  "<button count=' -42xyz' ratio='2.5' precise='0.125' color='RGB(300,0,0)'"
                                  " shade='RGB(10)' label='关闭 close' flag='true' other='True' style='btn_style'"
                                  " image='logo' font='default' rgn='corner' extra='x17' empty=''/>");
    ASSERT_NE(nullptr, element);

    // Every field starts at a sentinel, so a field the loader leaves alone keeps a value that
    // shows it was not written.
    LONG count = 5, missing = 9, emptyInt = 3;
    float ratio = 0;
    double precise = 0;
    COLORREF color = 1, shade = 1;
    // 77 is neither TRUE nor FALSE, so any write to other, of either value, would be detected.
    BOOL flag = FALSE, other = 77;
    wchar_t label[128] = L"default", style[128] = {}, image[128] = {}, font[128] = {}, rgn[128] = {},
            extra[128] = {};

    duPropertyGroup group(element);
    const struct {
        WORD type;
        LPCWSTR name;
        void* field;
    } bindings[] = {
        {DU_PROP_INT, L"count", &count},     {DU_PROP_INT, L"missing", &missing},
        {DU_PROP_INT, L"empty", &emptyInt},  {DU_PROP_FLOAT, L"ratio", &ratio},
        {DU_PROP_DOUBLE, L"precise", &precise}, {DU_PROP_COLOR, L"color", &color},
        {DU_PROP_COLOR, L"shade", &shade},   {DU_PROP_STRING, L"label", label},
        {DU_PROP_BOOL, L"flag", &flag},      {DU_PROP_BOOL, L"other", &other},
        {DU_PROP_STYLE, L"style", style},    {DU_PROP_IMAGE, L"image", image},
        {DU_PROP_FONT, L"font", font},       {DU_PROP_RGN, L"rgn", rgn},
        {17, L"extra", extra},
    };
    // Type 17 is accepted as well, and its value is read as plain text into extra.
    for (const auto& b : bindings)
        EXPECT_EQ(1, group.AddProperty(b.type, b.name, b.field)) << b.type;
    // LoadProperties returns 1 only because there is an element to read from.
    EXPECT_EQ(1, group.LoadProperties());

    // The leading space is skipped and the trailing letters end the number, leaving -42.
    EXPECT_EQ(-42, count);
    EXPECT_EQ(9, missing);
    EXPECT_EQ(3, emptyInt);
    EXPECT_FLOAT_EQ(2.5f, ratio);
    EXPECT_DOUBLE_EQ(0.125, precise);
    EXPECT_EQ(RGB(44, 0, 0), color);  // 300 keeps its low 8 bits
    EXPECT_EQ(RGB(10, 0, 0), shade);  // unscanned components are 0
    EXPECT_STREQ(L"关闭 close", label);
    EXPECT_EQ(TRUE, flag);
    EXPECT_EQ(77, other);  // "True" is not "true"
    EXPECT_STREQ(L"btn_style", style);
    EXPECT_STREQ(L"logo", image);
    EXPECT_STREQ(L"default", font);
    EXPECT_STREQ(L"corner", rgn);
    EXPECT_STREQ(L"x17", extra);
}

TEST(PropertyGroupTest, RefusesBadBindings)
{
    LONG field = 0;
    duPropertyGroup group(nullptr);
    // These types fall in the gaps between the accepted ones listed below, plus 0 and 0xFFFF. A
    // null name or a null field is refused the same way, and none of the refusals is stored.
    const WORD refused[] = {0, 7, 10, 12, 15, 22, 0xFFFF};
    for (WORD type : refused)
        EXPECT_EQ(0, group.AddProperty(type, L"name", &field)) << type;
    EXPECT_EQ(0, group.AddProperty(DU_PROP_INT, nullptr, &field));
    EXPECT_EQ(0, group.AddProperty(DU_PROP_INT, L"name", nullptr));
    EXPECT_EQ(0u, group.size());
    const WORD accepted[] = {1, 2, 3, 4, 5, 6, 8, 9, 16, 17, 18, 19, 20, 21};
    for (WORD type : accepted)
        EXPECT_EQ(1, group.AddProperty(type, L"name", &field)) << type;
    // The bindings are in place, but a group built on a null element has nothing to load and
    // returns 0.
    EXPECT_EQ(0, group.LoadProperties());  // no element
}

TEST(PropertyGroupTest, LongTextIsCutToTheField)
{
    // 300 characters are more than either field can take.
    std::string xml = "<static text='" + std::string(300, 'a') + "'/>";
    TiXmlDocument document;
    TiXmlElement* element = Parse(document, xml.c_str());
    // guard sits directly after the 128-character text field, so any write past the field's end
    // would show up in guard[0].
    struct {
        wchar_t text[128];
        wchar_t guard[8];
    } fields = {};
    wchar_t small[4] = {};
    duPropertyGroup group(element);
    group.AddProperty(DU_PROP_STRING, L"text", fields.text);
    // The same attribute is bound twice. This binding gives an explicit size of 4, so it holds 3
    // characters plus the terminator.
    group.AddProperty(DU_PROP_STRING, L"text", small, 4);
    group.LoadProperties();
    // Without a size the field is taken as 128 characters, so 127 'a's fit and the terminator
    // fills the last slot.
    EXPECT_EQ(std::wstring(127, L'a'), fields.text);
    EXPECT_EQ(L'\0', fields.guard[0]);
    EXPECT_STREQ(L"aaa", small);
}

}  // namespace
