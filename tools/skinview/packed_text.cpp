// UTF-8 skin text to the packer's UTF-16LE; see packed_text.h.
#include "packed_text.h"

#include <windows.h>

#include <cstring>
#include <cwctype>
#include <regex>

// Lower-cases a copy with towlower before testing the suffixes, so "Config.XML" and "main.JS" both
// match. A name that is exactly ".js" also matches, since only the length bounds the comparison.
bool IsPackedTextName(const std::wstring& name)
{
    std::wstring lower = name;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    auto endsWith = [&lower](const wchar_t* suffix) {
        const size_t length = std::wcslen(suffix);
        return lower.size() >= length && lower.compare(lower.size() - length, length, suffix) == 0;
    };
    return endsWith(L".xml") || endsWith(L".js");
}

// Makes two MultiByteToWideChar calls: the first, without a buffer, returns the wchar_t count and
// fails on invalid UTF-8 under MB_ERR_INVALID_CHARS; the second fills the string. Empty input, or
// input that is only the mark, gives just FF FE.
bool PackUtf8Text(const std::vector<char>& utf8, std::vector<char>* packed)
{
    size_t start = 0;
    if (utf8.size() >= 3 && std::memcmp(utf8.data(), "\xEF\xBB\xBF", 3) == 0)
        start = 3;
    std::wstring text;
    const int length = static_cast<int>(utf8.size() - start);
    if (length > 0) {
        const int count = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data() + start, length, nullptr, 0);
        if (count <= 0)
            return false;
        text.resize(static_cast<size_t>(count));
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data() + start, length, &text[0], count);
    }
    // The declaration, when the text starts with one, names the encoding the bytes now have.
    static const std::wregex kDeclaredEncoding(L"^(<\\?xml[^>]*?encoding=\")[^\"]*(\")");
    // Only a declaration at the very start of the text is rewritten, and only once:
    // encoding="utf-8" becomes encoding="UTF-16".
    text = std::regex_replace(text, kDeclaredEncoding, L"$1UTF-16$2", std::regex_constants::format_first_only);
    packed->assign({'\xFF', '\xFE'});
    const char* bytes = reinterpret_cast<const char*>(text.data());
    // wchar_t is two bytes on Windows, so its memory copied as-is is UTF-16LE following the mark.
    packed->insert(packed->end(), bytes, bytes + text.size() * sizeof(wchar_t));
    return true;
}
