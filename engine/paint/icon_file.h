// Icon and cursor files (.ico, .cur) checked before a system decoder reads them: the system's
// loaders trust what the file says (under Wine a zero bitmap height divides by zero, an empty
// directory is read past), so a file is handed over only when its directory and every image it
// names are sound.
#pragma once

#include <windows.h>

#include <cstddef>

// True for a sound icon or cursor file: reserved 0, type 1 or 2, at least one entry, every entry
// inside the file and holding a PNG or a bitmap whose masks (and palette) fit. Animated cursors
// (RIFF) pass as they are.
bool IsSoundIconFile(const BYTE* bytes, size_t size);

// True when the bytes start like an icon or cursor file (reserved 0, type 1 or 2).
bool LooksLikeIconFile(const BYTE* bytes, size_t size);
