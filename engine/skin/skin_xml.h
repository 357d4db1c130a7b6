// The skin description with TinyXML: parsing the UTF-16 config.xml (converted to UTF-8 for the
// parser), finding its theme and its window templates, and converting attribute text.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

// Elements may nest this deep in a description; real skins use a dozen levels.
constexpr size_t kMaxSkinElementDepth = 256;
// The deepest nesting of elements in XML text (comments, CDATA, declarations and quoted
// attribute values are skipped), counted without building anything.
size_t SkinElementDepth(const std::string& text);

// Parses the bytes of a UTF-16LE description that starts with its byte-order mark (skin_file.h).
// Parse errors leave whatever parsed before them in the document; false then. A description that
// nests deeper than kMaxSkinElementDepth is refused unparsed (false, document left empty).
bool ParseSkinDescription(const BYTE* bytes, size_t size, TiXmlDocument* document);

// The first top-level "directui", then its first "theme"; null when either is missing.
const TiXmlElement* FindSkinTheme(const TiXmlDocument& document);

// The first "duwindow" of the first "ducontrol" of the first top-level "directui" whose "name"
// equals name exactly (tags and name case-sensitive); null when none or name is null.
const TiXmlElement* FindWindowTemplate(const TiXmlDocument& document, const wchar_t* name);
// The names FindWindowTemplate finds, in document order: each "name" of a "duwindow" of that first
// "ducontrol" once (a repeated name stands for its first template; nameless ones are left out).
std::vector<std::wstring> ListWindowTemplates(const TiXmlDocument& document);

// Attribute and tag text of the parsed description; null gives the empty string.
std::wstring Utf8ToWide(const char* text);
std::string WideToUtf8(const std::wstring& text);
