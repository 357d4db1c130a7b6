// Block structure checks of GIF files; see gif_file.h.
#include "paint/gif_file.h"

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

namespace {

struct GifWalk {
    size_t blocks = 0;
    bool complete = false;  // the trailer reached, every block whole, at least one image
};

// Follows the block structure from the header to the trailer or the first byte that breaks it;
// stops counting at kMaxGifBlocks + 1.
GifWalk WalkGifBlocks(const BYTE* bytes, size_t size)
{
    GifWalk walk;
    const size_t kHeader = 13;  // signature and logical screen descriptor
    if (!LooksLikeGifFile(bytes, size) || size < kHeader)
        return walk;
    size_t at = kHeader + ColourTableBytes(bytes[10]);
    bool image = false;
    while (at < size && walk.blocks <= kMaxGifBlocks) {
        const BYTE introducer = bytes[at];
        size_t next = 0;
        if (introducer == 0x21 && at + 1 < size) {  // extension: label, then sub-blocks
            next = SkipSubBlocks(bytes, size, at + 2);
        } else if (introducer == 0x2C && at + 10 < size) {  // image: descriptor, table, code size, data
            // An image with neither its own colour table nor the file's has nothing to decode
            // with (Wine's decoder reads a missing palette).
            if (!(bytes[10] & 0x80) && !(bytes[at + 9] & 0x80))
                return walk;
            next = SkipSubBlocks(bytes, size, at + 10 + ColourTableBytes(bytes[at + 9]) + 1);
            image = true;
        } else {
            walk.complete = introducer == 0x3B && image;
            return walk;
        }
        ++walk.blocks;
        if (next >= size)  // cut short, or no trailer after the block
            return walk;
        at = next;
    }
    return walk;
}

}  // namespace

size_t CountGifBlocks(const BYTE* bytes, size_t size)
{
    return WalkGifBlocks(bytes, size).blocks;
}

bool IsCompleteGifFile(const BYTE* bytes, size_t size)
{
    const GifWalk walk = WalkGifBlocks(bytes, size);
    return walk.complete && walk.blocks <= kMaxGifBlocks;
}
