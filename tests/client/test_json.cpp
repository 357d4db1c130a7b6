// The JSON text of the service: numbers as the answers' reader reads them, and the compact bodies
// the client posts, which must be the library writer's bytes.
#include "json_answer.h"
#include "json_body.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Numbers are read without a stream, in the C locale's form; these are the results the
// stream-based reader gave.
TEST(JsonAnswerTest, NumbersReadAsTheStreamReadThem)
{
    const double max = std::numeric_limits<double>::max();
    const double tiniest = std::numeric_limits<double>::denorm_min();
    const struct {
        const char* token;
        bool parses;
        double value;
    } cases[] = {
        {"1e3", true, 1000.0},
        {"1E+2", true, 100.0},
        {"-0.5", true, -0.5},
        {"0.1", true, 0.1},
        {"1.", true, 1.0},
        {"-0.0", true, -0.0},
        {"123456789012345678901234567890", true, 1.2345678901234568e29},  // beyond 64 bits
        {"1.7976931348623157e308", true, max},
        {"4.9e-324", true, tiniest},
        {"1e-400", true, 0.0},  // rounds below the smallest: zero, with its sign
        {"-1e-400", true, -0.0},
        {"1000e-327", true, 0.0},
        {"0e999", true, 0.0},
        {"1e309", false, 0},  // beyond the largest: not a number, the answer is refused
        {"-1e999", false, 0},
        {"0.01e326", false, 0},
        {"1e99999999999", false, 0},
        {"1e", false, 0},
        {"1.5.2", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        Json::Value root;
        ASSERT_EQ(c.parses, ParseAnswer(std::string(R"({"n":)") + c.token + "}", root));
        if (!c.parses)
            continue;
        ASSERT_TRUE(root["n"].isDouble());
        EXPECT_EQ(c.value, root["n"].asDouble());
        EXPECT_EQ(std::signbit(c.value), std::signbit(root["n"].asDouble()));
    }

    Json::Value root;  // a version is text, never a number
    ASSERT_TRUE(ParseAnswer(R"({"version_number":"2.0.52"})", root));
    EXPECT_EQ("2.0.52", root["version_number"].asString());
}

TEST(JsonBodyTest, CompactTextIsTheLibraryWritersText)
{
    Json::Value nested(Json::objectValue);
    nested["b"] = Json::Value(Json::arrayValue);
    nested["b"].append(1);
    nested["b"].append(Json::Value(Json::objectValue));
    nested["b"].append(Json::Value(Json::arrayValue));
    nested["a"] = "first by name";
    nested["A"] = Json::Value();
    nested["aa"] = true;
    nested["k\"ey\\\n"] = false;
    nested["caf\xe9"] = -0.0;
    nested[std::string("n\0ul", 4)] = 2;
    Json::Value list(Json::arrayValue);
    list.append(nested);
    list.append(Json::Value(Json::objectValue));
    list.append("");

    const Json::Value values[] = {
        Json::Value(),
        true,
        false,
        0,
        -7,
        Json::Value(std::numeric_limits<Json::Int64>::min()),
        Json::Value(std::numeric_limits<Json::UInt64>::max()),
        0.1,
        3.0,
        1e300,
        -1e-310,
        std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        "plain / text",
        "quote \" backslash \\ controls \b\f\n\r\t\x01\x1f del \x7f",
        "ANSI bytes \xe9\xff\x80 pass through",
        Json::Value(std::string("a\0b", 3)),
        Json::Value(Json::arrayValue),
        Json::Value(Json::objectValue),
        nested,
        list,
    };
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    for (const Json::Value& value : values) {
        const std::string expected = Json::writeString(writer, value);
        SCOPED_TRACE(expected);
        EXPECT_EQ(expected, CompactJson(value));
    }
}

}  // namespace
