// Composed pictures of pieces, kept by what they were made from; see du_piece_cache.h.
#include "paint/du_piece_cache.h"

#include "paint/du_surface.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>

namespace {

// Only frames and bars are kept: at most a small window's worth of pixels each (1 MB), made from a
// selection small enough to compare at every draw, and only the last few (8 MB at most).
const long long kMaxComposedPixels = 512LL * 512;
const long long kMaxSelectionPixels = 64LL * 1024;
const size_t kMaxKept = 8;

struct Composed {
    HBITMAP bitmap = nullptr;
    int pictureWidth = 0;
    int pictureHeight = 0;
    RECT selection = {};
    std::vector<uint32_t> pixels;  // the selection's pixels when it was composed
    std::vector<duBlendPiece> pieces;
    int width = 0;
    int height = 0;
    duSurface surface;
};

bool SamePieces(const std::vector<duBlendPiece>& a, const std::vector<duBlendPiece>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(duBlendPiece)) == 0);
}

bool Overlap(const duBlendPiece& a, const duBlendPiece& b)
{
    return a.dx < b.dx + b.dw && b.dx < a.dx + a.dw && a.dy < b.dy + b.dh && b.dy < a.dy + a.dh;
}

bool AnyOverlap(const std::vector<duBlendPiece>& pieces)
{
    for (size_t i = 0; i < pieces.size(); ++i) {
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            if (Overlap(pieces[i], pieces[j]))
                return true;
        }
    }
    return false;
}

std::vector<uint32_t> SelectionPixels(const duPieceSource& source)
{
    const RECT& s = source.selection;
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(s.right - s.left) * (s.bottom - s.top));
    for (LONG y = s.top; y < s.bottom; ++y) {
        const uint32_t* row = source.bits + static_cast<size_t>(y) * source.width;
        pixels.insert(pixels.end(), row + s.left, row + s.right);
    }
    return pixels;
}

bool SameSelectionPixels(const duPieceSource& source, const std::vector<uint32_t>& pixels)
{
    const RECT& s = source.selection;
    const size_t run = static_cast<size_t>(s.right - s.left);
    const uint32_t* kept = pixels.data();
    for (LONG y = s.top; y < s.bottom; ++y, kept += run) {
        if (std::memcmp(source.bits + static_cast<size_t>(y) * source.width + s.left, kept, run * sizeof(uint32_t)) != 0)
            return false;
    }
    return true;
}

bool Matches(const Composed& kept, const duPieceSource& source, const std::vector<duBlendPiece>& pieces, int width,
             int height)
{
    return kept.bitmap == source.bitmap && kept.pictureWidth == source.width && kept.pictureHeight == source.height &&
           ::EqualRect(&kept.selection, &source.selection) && kept.width == width && kept.height == height &&
           SamePieces(kept.pieces, pieces) && SameSelectionPixels(source, kept.pixels);
}

std::unique_ptr<Composed> Compose(const duPieceSource& source, const std::vector<duBlendPiece>& pieces, int width,
                                  int height)
{
    auto made = std::make_unique<Composed>();
    if (!made->surface.Create(width, height))
        return nullptr;
    ScopedMemoryDC memory(::CreateCompatibleDC(nullptr));
    if (!memory)
        return nullptr;
    {
        ScopedSelectObject select(memory.get(), source.bitmap);
        // Blended over transparent black at full constant alpha, each piece's pixels land as they
        // are; the one blend of the whole then equals blending the pieces one by one.
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        for (const duBlendPiece& p : pieces)
            ::AlphaBlend(made->surface.dc(), p.dx, p.dy, p.dw, p.dh, memory.get(), p.sx, p.sy, p.sw, p.sh, blend);
        ::GdiFlush();
    }
    made->bitmap = source.bitmap;
    made->pictureWidth = source.width;
    made->pictureHeight = source.height;
    made->selection = source.selection;
    made->pixels = SelectionPixels(source);
    made->pieces = pieces;
    made->width = width;
    made->height = height;
    return made;
}

// The kept pictures, the most recently used first; on the user-interface thread only.
std::list<std::unique_ptr<Composed>>& Kept()
{
    static std::list<std::unique_ptr<Composed>> kept;
    return kept;
}

}  // namespace

HDC duComposedPieces(const duPieceSource& source, const std::vector<duBlendPiece>& pieces, int width, int height)
{
    const RECT& s = source.selection;
    if (!source.bitmap || !source.bits || width <= 0 || height <= 0 ||
        static_cast<long long>(width) * height > kMaxComposedPixels || s.left < 0 || s.top < 0 ||
        s.right > source.width || s.bottom > source.height || s.right <= s.left || s.bottom <= s.top ||
        static_cast<long long>(s.right - s.left) * (s.bottom - s.top) > kMaxSelectionPixels || AnyOverlap(pieces))
        return nullptr;
    auto& kept = Kept();
    ::GdiFlush();  // the picture's pixels are compared as GDI left them
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (Matches(**it, source, pieces, width, height)) {
            kept.splice(kept.begin(), kept, it);
            return kept.front()->surface.dc();
        }
    }
    std::unique_ptr<Composed> made = Compose(source, pieces, width, height);
    if (!made)
        return nullptr;
    kept.push_front(std::move(made));
    if (kept.size() > kMaxKept)
        kept.pop_back();
    return kept.front()->surface.dc();
}
