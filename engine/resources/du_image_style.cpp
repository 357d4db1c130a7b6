// Image items: the piece arithmetic of the paint modes and the blending.
#include "resources/du_image_style.h"

#include "paint/du_dpi.h"
#include "resources/du_image.h"
#include "resources/du_res_manager.h"
#include "paint/du_surface.h"
#include "core/du_values.h"
#include "skin/du_xml.h"
#include "scoped_handle.h"

#include <algorithm>
#include <climits>
#include <cstring>

duPaintMode duParsePaintMode(LPCWSTR name)
{
    static const struct {
        LPCWSTR name;
        duPaintMode mode;
    } kModes[] = {
        {L"normal", duPaintMode::Normal},           {L"stretch", duPaintMode::Stretch},
        {L"tile", duPaintMode::Tile},               {L"stretchhorz", duPaintMode::StretchHorz},
        {L"stretchvert", duPaintMode::StretchVert}, {L"stretchpartall", duPaintMode::StretchPartAll},
    };
    for (const auto& entry : kModes) {
        if (duEqualsNoCase(name, entry.name))
            return entry.mode;
    }
    return duPaintMode::None;
}

namespace {

// Piece arithmetic runs in 64 bits: skin integers may sit at the 32-bit limits. A piece is kept
// only when every value of it, and its far edges, fit in 32 bits again.
struct Piece64 {
    long long dx, dy, dw, dh;
    long long sx, sy, sw, sh;
};

// More pieces than this are never built: a tile selection small against the area it covers is
// composed into one bitmap instead (duImageStyle::Draw).
const long long kMaxImagePieces = 4096;
// The largest area a composed tile covers (the visible part of the item only).
const long long kMaxComposedPixels = 16LL * 1024 * 1024;

// The three pieces of one axis of the edge-keeping modes: (destination offset, destination size,
// source offset, source size) for the leading edge, the middle and the trailing edge. `edgesFit`
// false means the destination is too small for both edges: the middle then takes what is left and
// the trailing edge is dropped; a leading edge at least as large as the destination takes it all.
struct AxisPiece {
    long long d, dsize, s, ssize;
};

std::vector<AxisPiece> SplitAxis(long long d, long long dsize, long long s, long long ssize, long long lead,
                                 long long trail)
{
    if (lead >= dsize)
        return {{d, dsize, s, dsize}};
    std::vector<AxisPiece> pieces = {{d, lead, s, lead}};
    if (dsize >= lead + trail) {
        pieces.push_back({d + lead, dsize - lead - trail, s + lead, ssize - lead - trail});
        pieces.push_back({d + dsize - trail, trail, s + ssize - trail, trail});
    } else {
        pieces.push_back({d + lead, dsize - lead, s + lead, ssize - lead - trail});
    }
    return pieces;
}

// The three rows or columns of the nine-part mode: edges keep their source size.
std::vector<AxisPiece> NineAxis(long long d, long long dsize, long long s, long long ssize, long long lead,
                                long long trail)
{
    return {{d, lead, s, lead},
            {d + lead, dsize - lead - trail, s + lead, ssize - lead - trail},
            {d + dsize - trail, trail, s + ssize - trail, trail}};
}

bool FitsInt(long long value)
{
    return value >= INT_MIN && value <= INT_MAX;
}

bool Drawable(const Piece64& p, int imageWidth, int imageHeight)
{
    return p.dw > 0 && p.dh > 0 && p.sw > 0 && p.sh > 0 && p.sx >= 0 && p.sy >= 0 && p.sx + p.sw <= imageWidth &&
           p.sy + p.sh <= imageHeight && FitsInt(p.dx) && FitsInt(p.dy) && FitsInt(p.dx + p.dw) &&
           FitsInt(p.dy + p.dh);
}

// A clip rectangle in 64 bits; without one, nothing is cut away.
struct Clip64 {
    long long left, top, right, bottom;
};

Clip64 ClipOf(const RECT* clip)
{
    if (!clip)
        return {LLONG_MIN / 4, LLONG_MIN / 4, LLONG_MAX / 4, LLONG_MAX / 4};
    return {clip->left, clip->top, clip->right, clip->bottom};
}

bool Meets(const Piece64& p, const Clip64& clip)
{
    return p.dx < clip.right && p.dx + p.dw > clip.left && p.dy < clip.bottom && p.dy + p.dh > clip.top;
}

// An unscaled piece cut to the clip: destination and source move together.
void CutUnscaled(Piece64& p, const Clip64& clip)
{
    const long long left = std::max(p.dx, clip.left), right = std::min(p.dx + p.dw, clip.right);
    const long long top = std::max(p.dy, clip.top), bottom = std::min(p.dy + p.dh, clip.bottom);
    p.sx += left - p.dx;
    p.sy += top - p.dy;
    p.dx = left;
    p.dy = top;
    p.dw = p.sw = right - left;
    p.dh = p.sh = bottom - top;
}

// The tile columns i0..i1 and rows j0..j1 that meet the clip (empty when i0 > i1 or j0 > j1).
struct TileRange {
    long long i0, i1, j0, j1;
    long long Count() const { return i0 > i1 || j0 > j1 ? 0 : (i1 - i0 + 1) * (j1 - j0 + 1); }
};

// Floor division for a positive divisor.
long long FloorDiv(long long a, long long b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

TileRange VisibleTiles(long long dx, long long dy, long long dw, long long dh, long long sw, long long sh,
                       const Clip64& clip)
{
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return {1, 0, 1, 0};
    return {std::max(0LL, FloorDiv(clip.left - dx, sw)), std::min(dw / sw, FloorDiv(clip.right - 1 - dx, sw)),
            std::max(0LL, FloorDiv(clip.top - dy, sh)), std::min(dh / sh, FloorDiv(clip.bottom - 1 - dy, sh))};
}

void AddTiles(std::vector<Piece64>& pieces, long long dx, long long dy, long long dw, long long dh, long long sx,
              long long sy, long long sw, long long sh, const Clip64& clip)
{
    const TileRange range = VisibleTiles(dx, dy, dw, dh, sw, sh, clip);
    if (range.Count() > kMaxImagePieces)
        return;
    // One more column and row than fit whole: they show the selection's top-left part.
    for (long long i = range.i0; i <= range.i1; ++i) {
        for (long long j = range.j0; j <= range.j1; ++j) {
            long long x = dx + i * sw, y = dy + j * sh;
            long long w = std::min(x + sw, dx + dw) - x, h = std::min(y + sh, dy + dh) - y;
            pieces.push_back({x, y, w, h, sx, sy, w, h});
        }
    }
}

// The selection repeated over `visible` (a part of the item's rectangle that starts at dx, dy),
// built pixel by pixel and blended once. Used when tiling piece by piece would take too long.
void DrawComposedTile(HDC dc, const duImage::Picture& picture, const RECT& visible, long long dx, long long dy,
                      const RECT& source, BYTE alpha)
{
    const int width = visible.right - visible.left, height = visible.bottom - visible.top;
    const int sx = source.left, sy = source.top;
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxComposedPixels)
        return;
    const uint32_t* bits = picture.bits;
    duSurface tile;
    if (!bits || !tile.Create(width, height))
        return;
    ::GdiFlush();
    const int imageWidth = picture.width;
    const long long firstColumn = (visible.left - dx) % sw;
    for (int y = 0; y < height; ++y) {
        const long long row = sy + (visible.top + y - dy) % sh;
        const uint32_t* selection = bits + row * imageWidth + sx;
        uint32_t* target = tile.bits() + static_cast<size_t>(y) * width;
        long long column = firstColumn;
        for (int x = 0; x < width;) {
            const int run = static_cast<int>(std::min<long long>(sw - column, width - x));
            std::memcpy(target + x, selection + column, static_cast<size_t>(run) * sizeof(uint32_t));
            x += run;
            column = 0;
        }
    }
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    ::AlphaBlend(dc, visible.left, visible.top, width, height, tile.dc(), 0, 0, width, height, blend);
}

}  // namespace

std::vector<duImagePiece> duImagePieces(duPaintMode mode, const RECT& dest, const RECT& source,
                                        const duImageParts& parts, int imageWidth, int imageHeight, const RECT* clip)
{
    const long long dx = dest.left, dy = dest.top;
    const long long dw = static_cast<long long>(dest.right) - dest.left, dh = static_cast<long long>(dest.bottom) - dest.top;
    const long long sx = source.left, sy = source.top;
    const long long sw = static_cast<long long>(source.right) - source.left;
    const long long sh = static_cast<long long>(source.bottom) - source.top;
    const long long left = parts.left, right = parts.right, top = parts.top, bottom = parts.bottom;
    const Clip64 area = ClipOf(clip);
    std::vector<Piece64> pieces;
    bool unscaled = false;
    switch (mode) {
    case duPaintMode::Normal:
        unscaled = true;
        if (sw >= dw && sh >= dh)
            pieces.push_back({dx, dy, dw, dh, sx, sy, dw, dh});
        else
            pieces.push_back({dx, dy, sw, sh, sx, sy, sw, sh});  // unscaled, even beyond the rectangle
        break;
    case duPaintMode::Stretch:
        pieces.push_back({dx, dy, dw, dh, sx, sy, sw, sh});
        break;
    case duPaintMode::Tile:
        unscaled = true;
        AddTiles(pieces, dx, dy, dw, dh, sx, sy, sw, sh, area);
        break;
    case duPaintMode::StretchHorz:
        if (left < 0 || right < 0)
            break;
        for (const AxisPiece& column : SplitAxis(dx, dw, sx, sw, left, right))
            pieces.push_back({column.d, dy, column.dsize, dh, column.s, sy, column.ssize, sh});
        break;
    case duPaintMode::StretchVert:
        if (top < 0 || bottom < 0)
            break;
        for (const AxisPiece& row : SplitAxis(dy, dh, sy, sh, top, bottom))
            pieces.push_back({dx, row.d, dw, row.dsize, sx, row.s, sw, row.ssize});
        break;
    case duPaintMode::StretchPartAll:
        if (left < 0 || right < 0 || top < 0 || bottom < 0)
            break;
        for (const AxisPiece& row : NineAxis(dy, dh, sy, sh, top, bottom)) {
            for (const AxisPiece& column : NineAxis(dx, dw, sx, sw, left, right))
                pieces.push_back({column.d, row.d, column.dsize, row.dsize, column.s, row.s, column.ssize, row.ssize});
        }
        break;
    case duPaintMode::None:
        break;
    }
    std::vector<duImagePiece> drawn;
    for (Piece64& p : pieces) {
        // Whether the piece is drawable at all is decided before it is cut to the clip.
        if (!Drawable(p, imageWidth, imageHeight) || !Meets(p, area))
            continue;
        if (unscaled && clip)
            CutUnscaled(p, area);
        drawn.push_back({static_cast<int>(p.dx), static_cast<int>(p.dy), static_cast<int>(p.dw), static_cast<int>(p.dh),
                         static_cast<int>(p.sx), static_cast<int>(p.sy), static_cast<int>(p.sw),
                         static_cast<int>(p.sh)});
    }
    return drawn;
}

namespace {

// The selection and the edge parts in the pixels of the picture drawn at `dpi`: its edges are
// scaled like every skin edge, so the parts keep their place in the picture and their size on
// the screen follows the scale.
void ScaleSelection(int dpi, RECT* source, duImageParts* parts)
{
    if (dpi == DU_DEFAULT_DPI)
        return;
    auto edge = [dpi](long long value) { return static_cast<LONG>(duScaleEdge(value, dpi)); };
    const RECT s = *source;
    *source = RECT{edge(s.left), edge(s.top), edge(s.right), edge(s.bottom)};
    auto part = [&edge](long long from, long long to) { return to < from ? -1 : static_cast<int>(edge(to) - edge(from)); };
    // Negative parts stay negative: the edge-keeping modes draw nothing for them.
    parts->left = parts->left < 0 ? parts->left : part(s.left, static_cast<long long>(s.left) + parts->left);
    parts->top = parts->top < 0 ? parts->top : part(s.top, static_cast<long long>(s.top) + parts->top);
    parts->right = parts->right < 0 ? parts->right : part(static_cast<long long>(s.right) - parts->right, s.right);
    parts->bottom = parts->bottom < 0 ? parts->bottom : part(static_cast<long long>(s.bottom) - parts->bottom, s.bottom);
}

// Where the picture must not blur across: the selection's edges, and the edges of the parts the
// edge-keeping modes draw apart.
void PictureCuts(duPaintMode mode, const RECT& source, const duImageParts& parts, std::vector<int>* cutsX,
                 std::vector<int>* cutsY)
{
    *cutsX = {source.left, source.right};
    *cutsY = {source.top, source.bottom};
    const bool columns = mode == duPaintMode::StretchHorz || mode == duPaintMode::StretchPartAll;
    const bool rows = mode == duPaintMode::StretchVert || mode == duPaintMode::StretchPartAll;
    auto add = [](std::vector<int>* cuts, long long cut) {
        if (cut > INT_MIN && cut < INT_MAX)
            cuts->push_back(static_cast<int>(cut));
    };
    if (columns && parts.left >= 0 && parts.right >= 0) {
        add(cutsX, static_cast<long long>(source.left) + parts.left);
        add(cutsX, static_cast<long long>(source.right) - parts.right);
    }
    if (rows && parts.top >= 0 && parts.bottom >= 0) {
        add(cutsY, static_cast<long long>(source.top) + parts.top);
        add(cutsY, static_cast<long long>(source.bottom) - parts.bottom);
    }
}


// The memory DC image pieces are blended from: one, kept, with each draw's picture selected into
// it for the draw (painting runs on the user-interface thread, one draw at a time).
HDC SourceDC()
{
    static ScopedMemoryDC kept(::CreateCompatibleDC(nullptr));
    return kept.get();
}

// The edge-keeping modes' pieces, all of them, composed once into a kept bitmap of the item's
// size and blended as one, through the clip. False when they are not composed (one piece, an
// unkept size): the pieces are then blended one by one.
bool DrawComposed(HDC dc, duPaintMode mode, const RECT& dest, const RECT& source, const duImageParts& parts,
                  const duImage::Picture& picture, const RECT* clip, BYTE alpha)
{
    if (mode != duPaintMode::StretchPartAll && mode != duPaintMode::StretchHorz && mode != duPaintMode::StretchVert)
        return false;
    std::vector<duImagePiece> pieces = duImagePieces(mode, dest, source, parts, picture.width, picture.height);
    if (pieces.size() < 2)
        return false;
    for (duImagePiece& p : pieces) {
        p.dx -= dest.left;
        p.dy -= dest.top;
    }
    const duPieceSource from = {picture.bitmap, picture.bits, picture.width, picture.height, source};
    HDC composed = duComposedPieces(from, pieces, dest.right - dest.left, dest.bottom - dest.top);
    if (!composed)
        return false;
    RECT part = dest;
    if (clip && !::IntersectRect(&part, &dest, clip))
        return true;
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    ::AlphaBlend(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, composed,
                 part.left - dest.left, part.top - dest.top, part.right - part.left, part.bottom - part.top, blend);
    return true;
}

}  // namespace

void duImageStyle::Draw(HDC dc, const RECT* rect, LPCWSTR, int alpha)
{
    if (!dc || !rect || alpha <= 0 || !GetOwner())
        return;
    DrawImage(dc, rect, alpha, static_cast<duImage*>(GetOwner()->GetResObj(picFile_, DU_RES_IMAGE)));
}

void duImageStyle::DrawImage(HDC dc, const RECT* rect, int alpha, duImage* image)
{
    if (!dc || !rect || alpha <= 0 || !image || !image->GetHBitmap())
        return;
    const RECT dest = Place(*rect);
    RECT source = {duClampCoord(selectLeft_), duClampCoord(selectTop_),
                   duClampCoord(static_cast<long long>(selectLeft_) + selectWidth_),
                   duClampCoord(static_cast<long long>(selectTop_) + selectHeight_)};
    if (selectWidth_ <= 0 || selectHeight_ <= 0)
        source = RECT{0, 0, image->GetWidth(), image->GetHeight()};
    const duPaintMode mode = duParsePaintMode(paintMode_);
    duImageParts parts{leftPart_, topPart_, rightPart_, bottomPart_};
    const int dpi = duCurrentDpi();
    duImage::Picture picture;
    std::vector<int> cutsX, cutsY;
    if (dpi != DU_DEFAULT_DPI)
        PictureCuts(mode, source, parts, &cutsX, &cutsY);
    if (!image->GetPicture(dpi, cutsX, cutsY, &picture))
        return;
    ScaleSelection(dpi, &source, &parts);
    // Only what lies inside the clip (a repaint of a small area, the surface itself) is built and
    // blended.
    RECT clip = {};
    const int clipKind = ::GetClipBox(dc, &clip);
    if (clipKind == NULLREGION)
        return;
    const RECT* clipped = clipKind == ERROR ? nullptr : &clip;
    const BYTE constantAlpha = static_cast<BYTE>(std::min(alpha, 255));
    if (mode == duPaintMode::Tile && clipped) {
        const long long sw = static_cast<long long>(source.right) - source.left;
        const long long sh = static_cast<long long>(source.bottom) - source.top;
        const TileRange range = VisibleTiles(dest.left, dest.top, static_cast<long long>(dest.right) - dest.left,
                                             static_cast<long long>(dest.bottom) - dest.top, sw, sh, ClipOf(clipped));
        if (range.Count() > kMaxImagePieces / 4) {
            RECT visible;
            if (source.left >= 0 && source.top >= 0 && source.right <= picture.width &&
                source.bottom <= picture.height && ::IntersectRect(&visible, &dest, &clip))
                DrawComposedTile(dc, picture, visible, dest.left, dest.top, source, constantAlpha);
            return;
        }
    }
    if (DrawComposed(dc, mode, dest, source, parts, picture, clipped, constantAlpha))
        return;
    std::vector<duImagePiece> pieces =
        duImagePieces(mode, dest, source, parts, picture.width, picture.height, clipped);
    if (pieces.empty())
        return;
    HDC memory = SourceDC();
    if (!memory)
        return;
    ScopedSelectObject select(memory, picture.bitmap);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
    for (const duImagePiece& p : pieces)
        ::AlphaBlend(dc, p.dx, p.dy, p.dw, p.dh, memory, p.sx, p.sy, p.sw, p.sh, blend);
}

int duImageStyle::LoadFromXml(const TiXmlElement* element)
{
    duStyleBase::LoadFromXml(element);
    duCopyString(picFile_, duXmlAttribute(element, "picfile").c_str());
    duCopyString(paintMode_, duXmlAttribute(element, "paintmode").c_str());
    const struct {
        const char* name;
        int* field;
    } numbers[] = {{"left_part", &leftPart_},     {"top_part", &topPart_},       {"right_part", &rightPart_},
                   {"bottom_part", &bottomPart_}, {"selectleft", &selectLeft_},  {"selecttop", &selectTop_},
                   {"selectwidth", &selectWidth_}, {"selectheight", &selectHeight_}};
    for (const auto& number : numbers)
        *number.field = duParseInt(duXmlAttribute(element, number.name).c_str());
    return 1;
}

int duImageStyle::GetLeftPart() { return leftPart_; }
void duImageStyle::SetLeftPart(int value) { leftPart_ = value; }
int duImageStyle::GetTopPart() { return topPart_; }
void duImageStyle::SetTopPart(int value) { topPart_ = value; }
int duImageStyle::GetRightPart() { return rightPart_; }
void duImageStyle::SetRightPart(int value) { rightPart_ = value; }
int duImageStyle::GetBottomPart() { return bottomPart_; }
void duImageStyle::SetBottomPart(int value) { bottomPart_ = value; }
int duImageStyle::GetSelectLeft() { return selectLeft_; }
void duImageStyle::SetSelectLeft(int value) { selectLeft_ = value; }
int duImageStyle::GetSelectTop() { return selectTop_; }
void duImageStyle::SetSelectTop(int value) { selectTop_ = value; }
int duImageStyle::GetSelectWidth() { return selectWidth_; }
void duImageStyle::SetSelectWidth(int value) { selectWidth_ = value; }
int duImageStyle::GetSelectHeight() { return selectHeight_; }
void duImageStyle::SetSelectHeight(int value) { selectHeight_ = value; }
LPCWSTR duImageStyle::GetPicFile() { return picFile_; }
void duImageStyle::SetPicFile(LPCWSTR name) { duCopyString(picFile_, name); }
LPCWSTR duImageStyle::GetPaintMode() { return paintMode_; }
void duImageStyle::SetPaintMode(LPCWSTR mode) { duCopyString(paintMode_, mode); }

void duImageStyle::CopyFrom(const duImageStyle& other)
{
    CopyBaseFrom(other);
    leftPart_ = other.leftPart_;
    rightPart_ = other.rightPart_;
    topPart_ = other.topPart_;
    bottomPart_ = other.bottomPart_;
    selectLeft_ = other.selectLeft_;
    selectTop_ = other.selectTop_;
    selectWidth_ = other.selectWidth_;
    selectHeight_ = other.selectHeight_;
    duCopyString(picFile_, other.picFile_);
    duCopyString(paintMode_, other.paintMode_);
}
