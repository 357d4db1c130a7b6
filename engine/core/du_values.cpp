// Conversions of skin attribute text.
#include "core/du_values.h"

#include <climits>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace {

wchar_t LowerAscii(wchar_t c)
{
    // Only A to Z are folded; every other character, including non-ASCII letters, compares as it
    // is.
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

}  // namespace

bool duEqualsNoCase(LPCWSTR a, LPCWSTR b)
{
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b))
            return false;
    }
    // The strings are equal only when both end together, so "tru" against "true" is unequal. A
    // null on either side is always unequal.
    return *a == *b;
}

LONG duClampCoord(long long value)
{
    return static_cast<LONG>(value < -DU_COORD_LIMIT ? -DU_COORD_LIMIT : (value > DU_COORD_LIMIT ? DU_COORD_LIMIT : value));
}

LONG duParseInt(LPCWSTR text)
{
    if (!text)
        return 0;
    while (std::iswspace(*text))
        ++text;
    bool negative = false;
    if (*text == L'+' || *text == L'-')
        negative = *text++ == L'-';
    long long value = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text) {
        value = value * 10 + (*text - L'0');
        // Capping at LONG_MAX + 1 keeps the 64-bit value from overflowing on long digit runs and
        // still lets "-2147483648" come out exact. Positive text of "2147483648" or more clamps to
        // LONG_MAX below.
        if (value > static_cast<long long>(LONG_MAX) + 1)
            value = static_cast<long long>(LONG_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > LONG_MAX)
        value = LONG_MAX;
    return static_cast<LONG>(value);
}

double duParseDouble(LPCWSTR text)
{
    return text ? std::wcstod(text, nullptr) : 0.0;
}

COLORREF duParseColor(LPCWSTR text, BYTE missingComponent)
{
    int red = missingComponent, green = missingComponent, blue = missingComponent;
    if (text)
        std::swscanf(text, L"RGB(%d,%d,%d)", &red, &green, &blue);
    // Each component keeps its low 8 bits: "RGB(300,-1)" with missingComponent 255 gives red 44,
    // green 255 and blue 255 (not scanned).
    return RGB(red & 0xFF, green & 0xFF, blue & 0xFF);
}

POINT duParsePoint(LPCWSTR text)
{
    int x = 0, y = 0;
    if (text)
        std::swscanf(text, L"(%d,%d)", &x, &y);
    return POINT{x, y};
}

bool duParseBool(LPCWSTR text, bool anyCase, BOOL* value)
{
    if (!text)
        return false;
    auto same = [anyCase, text](LPCWSTR word) { return anyCase ? duEqualsNoCase(text, word) : std::wcscmp(text, word) == 0; };
    if (same(L"true")) {
        *value = TRUE;
        return true;
    }
    if (same(L"false")) {
        *value = FALSE;
        return true;
    }
    return false;
}

void duCopyString(wchar_t* dest, size_t capacity, LPCWSTR source)
{
    if (!dest || capacity == 0)
        return;
    size_t i = 0;
    if (source) {
        // With capacity 4, "abcdef" copies "abc" and i stops at 3, where the terminator goes.
        for (; i + 1 < capacity && source[i]; ++i)
            dest[i] = source[i];
    }
    dest[i] = L'\0';
}
