// Block counting of GIF files; see gif_file.h.
#include "gif_file.h"

#include <cstring>

bool LooksLikeGifFile(const BYTE* bytes, size_t size)
{
    return bytes && size >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0);
}

namespace {

// Skips a chain of data sub-blocks ending with an empty one; returns the position after it.
size_t SkipSubBlocks(const BYTE* bytes, size_t size, size_t at)
{
    while (at < size && bytes[at] != 0)
        at += 1 + bytes[at];
    return at < size ? at + 1 : size;
}

size_t ColourTableBytes(BYTE flags)
{
    return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0;
}

}  // namespace

size_t CountGifBlocks(const BYTE* bytes, size_t size)
{
    const size_t kHeader = 13;  // signature and logical screen descriptor
    if (!LooksLikeGifFile(bytes, size) || size < kHeader)
        return 0;
    size_t at = kHeader + ColourTableBytes(bytes[10]);
    size_t blocks = 0;
    while (at < size && blocks <= kMaxGifBlocks) {
        const BYTE introducer = bytes[at];
        if (introducer == 0x21 && at + 1 < size) {  // extension: label, then sub-blocks
            at = SkipSubBlocks(bytes, size, at + 2);
        } else if (introducer == 0x2C && at + 10 < size) {  // image: descriptor, table, code size, data
            at = SkipSubBlocks(bytes, size, at + 10 + ColourTableBytes(bytes[at + 9]) + 1);
        } else {
            break;  // trailer, or bytes the decoder judges
        }
        ++blocks;
    }
    return blocks;
}
