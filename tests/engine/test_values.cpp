// Attribute text conversions shared by properties, resources and style items.
#include "resources/du_style.h"
#include "core/du_values.h"

#include <gtest/gtest.h>

namespace {

// Leading whitespace and one sign are skipped, and digits are read up to the first non-digit.
// Out-of-range values saturate: 99999999999 gives 2147483647, and its negative gives -2147483648.
// A sign followed by a space, text without digits, empty text and null all give 0.
TEST(ValuesTest, IntegersReadLikeAtol)
{
    const struct {
        LPCWSTR text;
        LONG expected;
    } cases[] = {{L"12", 12},          {L"  -7", -7},         {L"+3px", 3},       {L"abc", 0},
                 {L"", 0},             {nullptr, 0},          {L"- 5", 0},        {L"2147483647", 2147483647},
                 {L"99999999999", 2147483647}, {L"-99999999999", -2147483647 - 1}, {L"\t\n 8", 8}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, duParseInt(c.text)) << (c.text ? c.text : L"(null)");
}

// Each component keeps its low 8 bits, so 300 becomes 300 - 256 = 44 and -1 becomes 255.
// Components left out take missing, and an out-of-range component counts as present. Text without
// the exact keyword, empty text and null give missing in all three components.
TEST(ValuesTest, ColoursKeepLowBitsAndFillMissingComponents)
{
    const struct {
        LPCWSTR text;
        BYTE missing;
        COLORREF expected;
    } cases[] = {
        {L"RGB(14,151,230)", 0, RGB(14, 151, 230)},
        {L"RGB(300,0,0)", 0, RGB(44, 0, 0)},
        {L"RGB(300,0,0)", 255, RGB(44, 0, 0)},
        {L"RGB(10)", 0, RGB(10, 0, 0)},
        {L"RGB(10)", 255, RGB(10, 255, 255)},
        {L"RGB(1,2)", 255, RGB(1, 2, 255)},
        {L"RGB( 1, 2, 3)", 0, RGB(1, 2, 3)},
        {L"RGB(-1,0,0)", 0, RGB(255, 0, 0)},
        {L"rgb(1,2,3)", 255, RGB(255, 255, 255)},  // the keyword is case-sensitive
        {L"", 255, RGB(255, 255, 255)},
        {L"", 0, RGB(0, 0, 0)},
        {nullptr, 255, RGB(255, 255, 255)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, duParseColor(c.text, c.missing)) << (c.text ? c.text : L"(null)") << " " << int(c.missing);
}

TEST(ValuesTest, PointsAndBooleans)
{
    const struct {
        LPCWSTR text;
        LONG x, y;
    } points[] = {{L"(-1,0)", -1, 0}, {L"(3,4)", 3, 4}, {L"(5)", 5, 0}, {L"5,6", 0, 0}, {L"", 0, 0}};
    for (const auto& p : points) {
        POINT point = duParsePoint(p.text);
        EXPECT_EQ(p.x, point.x) << p.text;
        EXPECT_EQ(p.y, point.y) << p.text;
    }

    const struct {
        LPCWSTR text;
        bool anyCase;
        bool recognised;
        BOOL value;
    } booleans[] = {{L"true", false, true, TRUE},  {L"false", false, true, FALSE}, {L"True", false, false, 9},
                    {L"True", true, true, TRUE},   {L"FALSE", true, true, FALSE},  {L"yes", true, false, 9},
                    {L"", true, false, 9},         {L"true ", true, false, 9}};
    // value starts at 9, so unrecognised text is seen to leave it unwritten. anyCase selects
    // case-insensitive matching, and a trailing space is not accepted.
    for (const auto& b : booleans) {
        BOOL value = 9;
        EXPECT_EQ(b.recognised, duParseBool(b.text, b.anyCase, &value)) << b.text;
        EXPECT_EQ(b.value, value) << b.text;
    }
}

TEST(ValuesTest, StateNamesAndCopies)
{
    const struct {
        LPCWSTR name;
        UINT mask;
    } states[] = {{L"normal", 1},       {L"OVER", 2},          {L"press", 4},        {L"focus", 8},
                  {L"disable", 16},     {L"normalall", 31},    {L"checked", 256},    {L"checkedover", 1024},
                  {L"checkedpress", 2048}, {L"checkedfocus", 4096}, {L"checkeddisable", 8192},
                  {L"CheckedAll", 15616}, {L"all", 15647},       {L"", 1},             {L"hover", 1},
                  {nullptr, 1}};
    // Names match in any case. normalall is 1|2|4|8|16 = 31, CheckedAll is 256+1024+2048+4096+8192
    // = 15616, and all is their union, 15647. An unknown, empty or null name gives 1.
    for (const auto& s : states)
        EXPECT_EQ(s.mask, duParseStateName(s.name)) << (s.name ? s.name : L"(null)");

    wchar_t field[DU_NAME_CAPACITY];
    duCopyString(field, std::wstring(200, L'n').c_str());
    // A 200-character source is cut to 127 characters and terminated; a null source gives the
    // empty string.
    EXPECT_EQ(std::wstring(127, L'n'), field);
    duCopyString(field, nullptr);
    EXPECT_STREQ(L"", field);
}

}  // namespace
