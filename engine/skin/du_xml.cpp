// TinyXML glue for resources, styles and controls (the UTF-8 conversion is the skin reader's).
#include "skin/du_xml.h"

#include "core/du_values.h"
#include "skin/skin_xml.h"

#include <tinyxml.h>

#include <cstring>

std::wstring duXmlAttribute(const TiXmlElement* element, const char* name)
{
    if (!element || !name)
        return std::wstring();
    // A missing attribute gives null, which Utf8ToWide turns into the empty string, so missing and
    // empty look the same here; duXmlHasAttribute tells them apart.
    return Utf8ToWide(element->Attribute(name));
}

std::wstring duXmlAttribute(const TiXmlElement* element, LPCWSTR name)
{
    if (!element || !name)
        return std::wstring();
    // TinyXML stores names as UTF-8, so the wide name is converted before the lookup.
    return duXmlAttribute(element, WideToUtf8(name).c_str());
}

bool duXmlHasAttribute(const TiXmlElement* element, const char* name)
{
    return element && name && element->Attribute(name) != nullptr;
}

std::wstring duXmlTag(const TiXmlElement* element)
{
    return element ? Utf8ToWide(element->Value()) : std::wstring();
}

bool duXmlTagIs(const TiXmlElement* element, const char* tag)
{
    return element && tag && std::strcmp(element->Value(), tag) == 0;
}

bool duXmlTagIsNoCase(const TiXmlElement* element, const char* tag)
{
    // Both sides are converted to UTF-16 and compared by duEqualsNoCase.
    return element && tag && duEqualsNoCase(Utf8ToWide(element->Value()).c_str(), Utf8ToWide(tag).c_str());
}

const TiXmlElement* duXmlFirstChild(const TiXmlElement* element, const char* tag)
{
    if (!element)
        return nullptr;
    // A null tag gives the first child element of any tag.
    return tag ? element->FirstChildElement(tag) : element->FirstChildElement();
}

const TiXmlElement* duXmlNextSibling(const TiXmlElement* element)
{
    return element ? element->NextSiblingElement() : nullptr;
}
