// TinyXML glue.
#include "du_xml.h"

#include "du_values.h"

#include <tinyxml.h>

std::wstring duUtf8ToWide(const char* text)
{
    if (!text || !*text)
        return std::wstring();
    // With -1 the count includes the terminator; a count of 1 means only the terminator would be
    // written.
    int length = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 1)
        return std::wstring();
    // Example: "ab" gives length 3; the buffer holds 3 characters and the resize drops the
    // terminator, leaving 2.
    std::wstring result(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, &result[0], length);
    result.resize(static_cast<size_t>(length) - 1);
    return result;
}

std::string duWideToUtf8(LPCWSTR text)
{
    if (!text || !*text)
        return std::string();
    // Same scheme in the other direction: the count includes the terminator, which is removed
    // after conversion.
    int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return std::string();
    std::string result(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], length, nullptr, nullptr);
    result.resize(static_cast<size_t>(length) - 1);
    return result;
}

std::wstring duXmlAttribute(const TiXmlElement* element, const char* name)
{
    if (!element || !name)
        return std::wstring();
    // A missing attribute arrives as null and converts to an empty string, so absence and an empty
    // value look the same.
    return duUtf8ToWide(element->Attribute(name));
}

std::wstring duXmlAttribute(const TiXmlElement* element, LPCWSTR name)
{
    if (!element || !name)
        return std::wstring();
    // The name is converted to UTF-8 because the TinyXML lookup takes a narrow name.
    return duXmlAttribute(element, duWideToUtf8(name).c_str());
}

bool duXmlHasAttribute(const TiXmlElement* element, const char* name)
{
    return element && name && element->Attribute(name) != nullptr;
}

std::wstring duXmlTag(const TiXmlElement* element)
{
    return element ? duUtf8ToWide(element->Value()) : std::wstring();
}

bool duXmlTagIs(const TiXmlElement* element, const char* tag)
{
    // Exact, case-sensitive comparison of the tag bytes.
    return element && tag && element->ValueStr() == tag;
}

bool duXmlTagIsNoCase(const TiXmlElement* element, const char* tag)
{
    // Both sides are converted to wide text so the case-insensitive comparison can be used.
    return element && tag && duEqualsNoCase(duUtf8ToWide(element->Value()).c_str(), duUtf8ToWide(tag).c_str());
}

const TiXmlElement* duXmlFirstChild(const TiXmlElement* element, const char* tag)
{
    if (!element)
        return nullptr;
    // A null tag selects the first child element of any name.
    return tag ? element->FirstChildElement(tag) : element->FirstChildElement();
}

const TiXmlElement* duXmlNextSibling(const TiXmlElement* element)
{
    return element ? element->NextSiblingElement() : nullptr;
}
