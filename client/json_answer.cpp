// Answer parsing rules; see json_answer.h.
#include "json_answer.h"

#include "ansi_text.h"

#include <json/reader.h>

// Hands the reader an explicit begin and end pointer, so every byte of the response is parsed,
// including any after an embedded zero byte.
bool ParseAnswer(const std::string& response, Json::Value& root)
{
    try {
        Json::Reader reader;
        return reader.parse(response.data(), response.data() + response.size(), root);
    } catch (const std::exception&) {
        return false;  // e.g. nesting beyond the reader's stack limit
    }
}

bool AnswerText(const Json::Value& object, const char* name, std::wstring& text)
{
    // A root that is not an object reads as null here, so any member of it counts as missing and
    // yields empty text with true, for example when the answer's root is an array.
    const Json::Value& value = object.isObject() ? object[name] : Json::Value::nullSingleton();
    switch (value.type()) {
    case Json::nullValue:
        text.clear();
        return true;
    case Json::booleanValue:
        text = value.asBool() ? L"true" : L"false";
        return true;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        value.getString(&begin, &end);  // may hold zero bytes
        text = AnsiToWide(std::string(begin, end));
        return true;
    }
    default:
        return false;
    }
}

bool AnswerBytes(const Json::Value& object, const char* name, std::string& bytes)
{
    // A non-object root is treated the same way as in AnswerText: the member counts as missing and
    // the bytes come back empty with true.
    const Json::Value& value = object.isObject() ? object[name] : Json::Value::nullSingleton();
    if (value.isNull()) {
        bytes.clear();
        return true;
    }
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!value.isString() || !value.getString(&begin, &end))
        return false;
    bytes.assign(begin, end);
    return true;
}

bool AnswerRet(const Json::Value& object, int& ret)
{
    // isInt is true only when the number fits in an int, so a "ret" of 3000000000 fails here just
    // as a missing or string member does.
    if (!object.isObject() || !object.isMember("ret") || !object["ret"].isInt())
        return false;
    ret = object["ret"].asInt();
    return true;
}
