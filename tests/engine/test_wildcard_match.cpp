// Control-name matching with "*" and "?".
#include "core/wildcard_match.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "*" matches any run of characters and "?" at most one; every other character matches only
// itself, case included. 1 means the whole text matches. "*ab" against "aab" needs a retry: the
// first a starts a match that fails at the second a, which then starts the match that succeeds. A
// null pattern or text gives 0.
TEST(WildcardMatchTest, Table)
{
    const struct {
        const wchar_t* pattern;
        const wchar_t* text;
        int expected;
    } cases[] = {
        {L"close_btn", L"close_btn", 1},
        {L"close_btn", L"close_btn2", 0},
        {L"close_btn", L"close_bt", 0},
        {L"close_btn", L"Close_btn", 0},  // case-sensitive
        {L"*_btn", L"install_btn", 1},
        {L"*_btn", L"_btn", 1},
        {L"*_btn", L"install_btn_x", 0},
        {L"*", L"", 1},
        {L"*", L"anything", 1},
        {L"", L"a", 0},
        {L"", L"", 1},
        {L"a?c", L"ac", 1},                // "?" may match no character
        {L"a?c", L"abc", 1},
        {L"a?c", L"abbc", 0},
        {L"A*", L"abc", 0},
        {L"?", L"", 1},
        {L"??", L"abc", 0},
        {L"*?", L"", 1},
        {L"**?*", L"x", 1},
        {L"a*b*c", L"aXXbYYc", 1},
        {L"a*b*c", L"aXXcYYb", 0},
        {L"*a", L"aaaa", 1},
        {L"*ab", L"aab", 1},               // retries after a false start
        {L"x*", L"y", 0},
        {L"download_*", L"download_layout", 1},
        {L"\u4E0B*", L"\u4E0B\u8F7D", 1},  // wide characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, WildcardMatch(c.pattern, c.text)) << "pattern [" << testing::PrintToString(std::wstring(c.pattern)) << "] text " << testing::PrintToString(std::wstring(c.text));
    EXPECT_EQ(0, WildcardMatch(nullptr, L"a"));
    EXPECT_EQ(0, WildcardMatch(L"*", nullptr));
}

// Many "?" and "*" against a text that almost matches: a backtracking matcher would not finish.
TEST(WildcardMatchTest, PathologicalPatternsFinish)
{
    // The pattern is sixty copies of "?*a" and a final "b", matched against 2000 a's. Without a b
    // the answer is 0, and adding one at the end makes it 1.
    std::wstring pattern, text(2000, L'a');
    for (int i = 0; i < 60; ++i)
        pattern += L"?*a";
    pattern += L"b";
    EXPECT_EQ(0, WildcardMatch(pattern.c_str(), text.c_str()));
    text += L"b";
    EXPECT_EQ(1, WildcardMatch(pattern.c_str(), text.c_str()));
}

}  // namespace
