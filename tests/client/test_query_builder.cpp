// QueryBuilder: name order by UTF-16 code units, first value kept, values raw except the bytes a
// URL cannot carry.
#include "query_builder.h"

#include "ansi_text.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(QueryBuilderTest, ComposesTheUrl)
{
    using Parameters = std::vector<std::pair<std::wstring, std::wstring>>;
    const struct {
        const char* name;
        Parameters parameters;
        const char* expected;
    } cases[] = {
        {"added b, a, c are sent a, b, c", {{L"b", L"2"}, {L"a", L"1"}, {L"c", L"3"}}, "http://h/p?a=1&b=2&c=3"},
        {"first value kept", {{L"a", L"first"}, {L"a", L"second"}}, "http://h/p?a=first"},
        {"values raw where a URL can carry them", {{L"q", L"x&y=%+?/*\"<>"}}, "http://h/p?q=x&y=%+?/*\"<>"},
        {"blank, controls, delete and # escaped", {{L"q", std::wstring(L"a b\t#\x7F\r\n\0z", 10)}},
         "http://h/p?q=a%20b%09%23%7F%0D%0A%00z"},
        {"empty value", {{L"dispix", L""}, {L"aut", L"0f"}}, "http://h/p?aut=0f&dispix="},
        // Code-unit order: upper case before lower case, "Z" before "a", shorter prefix first.
        {"code-unit order", {{L"a", L"1"}, {L"Z", L"2"}, {L"ab", L"3"}, {L"B", L"4"}},
         "http://h/p?B=4&Z=2&a=1&ab=3"},
        {"no parameters drops the base's last character", {}, "http://h/p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QueryBuilder query("http://h/p?");
        for (const auto& parameter : c.parameters)
            query.AddText(parameter.first, parameter.second);
        EXPECT_EQ(c.expected, query.Build());
    }
}

TEST(QueryBuilderTest, NumbersAreDecimalAndTextIsAnsi)
{
    QueryBuilder query("http://h/p?");
    query.AddNumber(L"cid", 6000);
    query.AddNumber(L"neg", -12);
    query.AddText(L"note", L"\u00e9");  // é in the ANSI code page, not UTF-8
    EXPECT_EQ("http://h/p?cid=6000&neg=-12&note=" + WideToAnsi(L"\u00e9"), query.Build());
}
