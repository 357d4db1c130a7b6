// Soundness checks of icon and cursor files; see icon_file.h.
#include "paint/icon_file.h"

#include <cstdint>
#include <cstring>

namespace {

// Little-endian reads; Read32 joins two 16-bit halves, the low half first.
uint32_t Read16(const BYTE* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const BYTE* p) { return Read16(p) | (Read16(p + 2) << 16); }

// One image of an icon or cursor file: a PNG, or a bitmap header whose XOR and AND masks (and
// palette) lie inside the image's bytes.
bool IsSoundIconImage(const BYTE* image, size_t size)
{
    // A PNG image is accepted on its eight-byte signature alone.
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= sizeof(kPng) && std::memcmp(image, kPng, sizeof(kPng)) == 0)
        return true;
    if (size < 40)
        return false;
    uint32_t headerSize = Read32(image);
    int32_t width = static_cast<int32_t>(Read32(image + 4));
    // This height counts the colour rows and the mask rows together, so it must be at least 2, and
    // it is halved below.
    int32_t height = static_cast<int32_t>(Read32(image + 8));  // both masks
    uint32_t planes = Read16(image + 12), bits = Read16(image + 14);
    uint32_t colorsUsed = Read32(image + 32);
    if (headerSize < 40 || headerSize > size || width <= 0 || width > 1024 || height <= 1 || height > 2048 ||
        planes != 1 || Read32(image + 16) != BI_RGB || colorsUsed > 256)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // Only depths up to 8 bits carry a palette of four-byte entries: colorsUsed of them, or 1 <<
    // bits when colorsUsed is 0.
    uint64_t colors = bits <= 8 ? (colorsUsed ? colorsUsed : 1u << bits) : 0;
    uint64_t rows = static_cast<uint64_t>(height) / 2;
    // Rows are padded to whole 32-bit words and computed in 64 bits: width 10 at 4 bits gives (40
    // + 31) / 32 * 4 = 8 bytes, and its mask row (10 + 31) / 32 * 4 = 4.
    uint64_t colorRow = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    uint64_t maskRow = (static_cast<uint64_t>(width) + 31) / 32 * 4;
    // For example, a 32 x 32 image at 32 bits with a 40-byte header needs 40 + (128 + 4) * 32 =
    // 4264 bytes.
    return headerSize + colors * 4 + (colorRow + maskRow) * rows <= size;
}

}  // namespace

bool IsSoundIconFile(const BYTE* bytes, size_t size)
{
    // An animated cursor skips every check below.
    if (size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0)
        return true;
    if (size < 6 || Read16(bytes) != 0 || (Read16(bytes + 2) != 1 && Read16(bytes + 2) != 2))
        return false;
    size_t count = Read16(bytes + 4);
    // Each directory entry takes 16 bytes after the 6-byte header; count is at most 65535, so the
    // product cannot overflow.
    if (count == 0 || 6 + 16 * count > size)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const BYTE* entry = bytes + 6 + 16 * i;
        uint32_t length = Read32(entry + 8), offset = Read32(entry + 12);
        // Checking the offset first lets the length be compared with size - offset, which cannot
        // wrap the way offset + length could.
        if (offset > size || length > size - offset || !IsSoundIconImage(bytes + offset, length))
            return false;
    }
    return true;
}

bool LooksLikeIconFile(const BYTE* bytes, size_t size)
{
    // Unlike IsSoundIconFile, this reads only the first four bytes.
    return size >= 4 && Read16(bytes) == 0 && (Read16(bytes + 2) == 1 || Read16(bytes + 2) == 2);
}
