// Conversions of skin attribute text into values, shared by the property group, resources and
// style items, and bounded copies into the engine's fixed name fields.
#pragma once

#include <windows.h>

#include <cstddef>

// Compares ignoring the case of ASCII letters only (skin keywords are ASCII).
bool duEqualsNoCase(LPCWSTR a, LPCWSTR b);

// Like atol: leading blanks, an optional sign, digits; anything else gives 0. Saturates at the
// 32-bit limits instead of overflowing.
LONG duParseInt(LPCWSTR text);
// Coordinates computed from skin integers stay within +-DU_COORD_LIMIT, so that the difference of
// two of them (a width or a height) still fits in 32 bits: compute in 64 bits, then clamp.
const LONG DU_COORD_LIMIT = 0x3FFFFFFF;
LONG duClampCoord(long long value);
// Like atof.
double duParseDouble(LPCWSTR text);

// "RGB(%d,%d,%d)": each component keeps its low 8 bits; a component that is not scanned takes
// missingComponent (0 for control properties, 255 for style items).
COLORREF duParseColor(LPCWSTR text, BYTE missingComponent);
// "(%d,%d)": components that are not scanned are 0.
POINT duParsePoint(LPCWSTR text);
// "true" gives TRUE, "false" gives FALSE (exactly, or in any case); other text returns false and
// leaves *value alone.
bool duParseBool(LPCWSTR text, bool anyCase, BOOL* value);

// Copies at most capacity - 1 characters and terminates; null or empty clears.
void duCopyString(wchar_t* dest, size_t capacity, LPCWSTR source);
template <size_t N>
void duCopyString(wchar_t (&dest)[N], LPCWSTR source)
{
    duCopyString(dest, N, source);
}

// Fixed name fields of engine objects hold 128 characters including the terminator.
const size_t DU_NAME_CAPACITY = 128;
