// TinyXML glue for resources, styles and controls: they read parsed skin elements only through
// these helpers, which hand out the engine's UTF-16 (TinyXML holds UTF-8; the conversion pair is
// the skin reader's, skin_xml.h).
#pragma once

#include <windows.h>

#include <string>

class TiXmlElement;

// The attribute's text, or the empty string when it is missing.
std::wstring duXmlAttribute(const TiXmlElement* element, const char* name);
std::wstring duXmlAttribute(const TiXmlElement* element, LPCWSTR name);
bool duXmlHasAttribute(const TiXmlElement* element, const char* name);

std::wstring duXmlTag(const TiXmlElement* element);
// Tag comparisons: exact, or ignoring the case of ASCII letters.
bool duXmlTagIs(const TiXmlElement* element, const char* tag);
bool duXmlTagIsNoCase(const TiXmlElement* element, const char* tag);

// Child elements only (text and comments are skipped). The tag, when given, is matched exactly.
const TiXmlElement* duXmlFirstChild(const TiXmlElement* element, const char* tag = nullptr);
const TiXmlElement* duXmlNextSibling(const TiXmlElement* element);
