// Skin description glue for TinyXML; see skin_xml.h.
#include "skin/skin_xml.h"

#include "skin/skin_file.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

std::wstring Utf8ToWide(const char* text)
{
    // Null and empty input both give the empty string.
    if (!text || !*text)
        return std::wstring();
    int length = static_cast<int>(std::strlen(text));
    // The first call only measures the output size; the second call converts into a string of
    // exactly that size.
    int size = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
    if (size <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, length, &out[0], size);
    return out;
}

std::string WideToUtf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int length = static_cast<int>(text.size());
    // The same measure-then-convert pair runs in the other direction; the length is passed
    // explicitly, so no terminator is written.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &out[0], size, nullptr, nullptr);
    return out;
}

namespace {

// Where the markup construct that starts at `at` ends (just past it), or npos.
size_t EndOfMarkup(const std::string& text, size_t at, const char* close)
{
    // npos passes through unchanged, and the next find from npos also returns npos, which ends the
    // caller's loop.
    size_t end = text.find(close, at);
    return end == std::string::npos ? end : end + std::strlen(close);
}

}  // namespace

size_t SkinElementDepth(const std::string& text)
{
    size_t depth = 0, deepest = 0, at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        // The longer openers are tested before the plain "<!", so a comment ends at "-->" and
        // CDATA at "]]>" rather than at the first '>'.
        if (text.compare(at, 4, "<!--") == 0)
            at = EndOfMarkup(text, at, "-->");
        else if (text.compare(at, 9, "<![CDATA[") == 0)
            at = EndOfMarkup(text, at, "]]>");
        else if (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0)
            at = EndOfMarkup(text, at, ">");
        else if (text.compare(at, 2, "</") == 0) {
            // Subtracting the bool keeps depth at zero on stray close tags.
            depth -= depth > 0;
            at = EndOfMarkup(text, at, ">");
        } else {
            // A start tag: its end is the first '>' outside quoted attribute values.
            char quote = 0;
            size_t end = at + 1;
            // For example, in <a t="x>y"> the first '>' sits inside quotes and is skipped; the tag
            // ends at the second one.
            for (; end < text.size() && (quote || text[end] != '>'); ++end)
                if (quote ? text[end] == quote : text[end] == '"' || text[end] == '\'')
                    quote = quote ? 0 : text[end];
            // An unclosed start tag ends the scan, and the deepest level seen so far is returned.
            if (end >= text.size())
                break;
            // A self-closing tag adds no level. For example, "<a><b/><c><d></d></c></a>" gives 3.
            if (text[end - 1] != '/')
                deepest = std::max(deepest, ++depth);
            at = end + 1;
        }
    }
    return deepest;
}

bool ParseSkinDescription(const BYTE* bytes, size_t size, TiXmlDocument* document)
{
    if (!document)
        return false;
    std::string text = WideToUtf8(SkinTextFromBytes(bytes, size));
    // The parser and every walk of the control tree recurse once per level.
    if (SkinElementDepth(text) > kMaxSkinElementDepth)
        return false;
    document->Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return !document->Error();
}

const TiXmlElement* FindSkinTheme(const TiXmlDocument& document)
{
    // Only the first top-level "directui" is searched; later ones are ignored.
    const TiXmlElement* root = document.FirstChildElement("directui");
    return root ? root->FirstChildElement("theme") : nullptr;
}

const TiXmlElement* FindWindowTemplate(const TiXmlDocument& document, const wchar_t* name)
{
    if (!name)
        return nullptr;
    const TiXmlElement* root = document.FirstChildElement("directui");
    const TiXmlElement* control = root ? root->FirstChildElement("ducontrol") : nullptr;
    if (!control)
        return nullptr;
    // The comparison is byte-exact on UTF-8, so it is case-sensitive.
    const std::string wanted = WideToUtf8(name);
    for (const TiXmlElement* window = control->FirstChildElement("duwindow"); window;
         window = window->NextSiblingElement("duwindow")) {
        const char* own = window->Attribute("name");
        if (own && wanted == own)
            return window;
    }
    return nullptr;
}

std::vector<std::wstring> ListWindowTemplates(const TiXmlDocument& document)
{
    std::vector<std::wstring> names;
    const TiXmlElement* root = document.FirstChildElement("directui");
    const TiXmlElement* control = root ? root->FirstChildElement("ducontrol") : nullptr;
    if (!control)
        return names;
    for (const TiXmlElement* window = control->FirstChildElement("duwindow"); window;
         window = window->NextSiblingElement("duwindow")) {
        const char* own = window->Attribute("name");
        if (!own)
            continue;
        std::wstring name = Utf8ToWide(own);
        // The linear search keeps only the first of each repeated name, in document order.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}
