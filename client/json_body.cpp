// Compact JSON text of a value; see json_body.h.
#include "json_body.h"

#include <json/writer.h>

namespace {

void AppendQuoted(std::string& out, const char* begin, const char* end)
{
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char* c = begin; c != end; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 15];
            } else {
                // Because byte is unsigned, values of 0x80 and above never fall below 0x20, so
                // they are copied unchanged.
                out += static_cast<char>(byte);
            }
        }
    }
    out += '"';
}

void AppendValue(std::string& out, const Json::Value& value)
{
    switch (value.type()) {
    case Json::nullValue: out += "null"; break;
    // The largest integer types keep every digit of 64-bit values instead of cutting them to int.
    case Json::intValue: out += Json::valueToString(value.asLargestInt()); break;
    case Json::uintValue: out += Json::valueToString(value.asLargestUInt()); break;
    case Json::realValue: out += Json::valueToString(value.asDouble()); break;
    case Json::booleanValue: out += Json::valueToString(value.asBool()); break;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (value.getString(&begin, &end))
            AppendQuoted(out, begin, end);
        break;
    }
    case Json::arrayValue:
        out += '[';
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            // A comma goes before every element except the first, so there is never a trailing
            // comma.
            if (i)
                out += ',';
            AppendValue(out, value[i]);
        }
        out += ']';
        break;
    case Json::objectValue: {
        out += '{';
        bool first = true;
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (!first)
                out += ',';
            first = false;
            // The key is taken as a std::string with its full length, so AppendQuoted escapes
            // every byte of it.
            const std::string name = member.name();
            AppendQuoted(out, name.data(), name.data() + name.size());
            out += ':';
            AppendValue(out, *member);
        }
        out += '}';
        break;
    }
    }
}

}  // namespace

// Builds the text in one string that every nested array or object appends to through recursion,
// one call level per nesting depth.
std::string CompactJson(const Json::Value& value)
{
    std::string out;
    AppendValue(out, value);
    return out;
}
