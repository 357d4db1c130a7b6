// Pictures composed of pieces: the pieces of an edge-keeping paint mode (a nine-part frame, a
// stretched bar) blended once into a transparent bitmap of the destination's size and kept, so
// that the next draw of the same pieces is one unscaled AlphaBlend, as a program that drew its
// frame once would do. A kept picture is used only while the source pixels it was made from are
// the same (compared byte for byte), so pixels written behind the engine's back show at once.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// One AlphaBlend: destination and source as position and size.
struct duBlendPiece {
    int dx, dy, dw, dh;
    int sx, sy, sw, sh;
};

// What a composed picture is made from: the picture's bitmap and pixels (32-bit top-down,
// `width` pixels a row), the part of it the pieces read, and the pieces with destinations
// relative to the composed picture's top-left corner.
struct duPieceSource {
    HBITMAP bitmap;
    const uint32_t* bits;
    int width;
    int height;
    RECT selection;
};

// A DC holding the pieces composed into a width x height picture (made on first use, kept among
// the last few made), or null when they are not worth keeping: overlapping pieces (their blend
// order would round differently), or a picture or selection too large to keep. The DC stays
// valid until the next call.
HDC duComposedPieces(const duPieceSource& source, const std::vector<duBlendPiece>& pieces, int width, int height);
