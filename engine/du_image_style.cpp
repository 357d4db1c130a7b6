// Image items: the piece arithmetic of the paint modes and the blending.
#include "du_image_style.h"

#include "du_image.h"
#include "du_res_manager.h"
#include "du_xml.h"
#include "scoped_handle.h"

#include <algorithm>

// Matching ignores case; an unknown or missing name gives None, which produces no pieces.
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

// The three pieces of one axis of the edge-keeping modes: (destination offset, destination size,
// source offset, source size) for the leading edge, the middle and the trailing edge. `edgesFit`
// false means the destination is too small for both edges: the middle then takes what is left and
// the trailing edge is dropped; a leading edge at least as large as the destination takes it all.
struct AxisPiece {
    // Destination offset and size, then source offset and size, of one piece along one axis.
    int d, dsize, s, ssize;
};

std::vector<AxisPiece> SplitAxis(int d, int dsize, int s, int ssize, int lead, int trail)
{
    // A leading edge at least as large as the destination becomes the only piece, copied unscaled:
    // with dsize 8 and lead 10 the piece is 8 on both sides.
    if (lead >= dsize)
        return {{d, dsize, s, dsize}};
    std::vector<AxisPiece> pieces = {{d, lead, s, lead}};
    // Example with lead 10, trail 10 and ssize 40: dsize 100 gives pieces of 10, 80 (stretched
    // from 20 source pixels) and 10 at d + 90; dsize 15 gives 10 and a 5-wide middle still
    // sampling 20 source pixels.
    if (dsize >= lead + trail) {
        // The source middle is ssize - lead - trail; when that is zero or less the piece is
        // removed later by Drawable.
        pieces.push_back({d + lead, dsize - lead - trail, s + lead, ssize - lead - trail});
        pieces.push_back({d + dsize - trail, trail, s + ssize - trail, trail});
    } else {
        pieces.push_back({d + lead, dsize - lead, s + lead, ssize - lead - trail});
    }
    return pieces;
}

// The three rows or columns of the nine-part mode: edges keep their source size.
std::vector<AxisPiece> NineAxis(int d, int dsize, int s, int ssize, int lead, int trail)
{
    // Unlike SplitAxis there is no size check: when dsize < lead + trail the middle size is zero
    // or negative and Drawable drops it, while the two edges may overlap.
    return {{d, lead, s, lead},
            {d + lead, dsize - lead - trail, s + lead, ssize - lead - trail},
            {d + dsize - trail, trail, s + ssize - trail, trail}};
}

bool Drawable(const duImagePiece& piece, int imageWidth, int imageHeight)
{
    // Keeps a piece only when both rectangles are non-empty and the source lies wholly inside the
    // bitmap, as AlphaBlend requires.
    return piece.dw > 0 && piece.dh > 0 && piece.sw > 0 && piece.sh > 0 && piece.sx >= 0 && piece.sy >= 0 &&
           piece.sx + piece.sw <= imageWidth && piece.sy + piece.sh <= imageHeight;
}

}  // namespace

std::vector<duImagePiece> duImagePieces(duPaintMode mode, const RECT& dest, const RECT& source,
                                        const duImageParts& parts, int imageWidth, int imageHeight)
{
    // Each piece holds destination x, y, w, h and then source x, y, w, h, the order AlphaBlend
    // takes them in Draw.
    const int dx = dest.left, dy = dest.top, dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    const int sx = source.left, sy = source.top, sw = source.right - source.left, sh = source.bottom - source.top;
    std::vector<duImagePiece> pieces;
    switch (mode) {
    case duPaintMode::Normal:
        // A selection at least as large as the destination is cropped to it; otherwise the whole
        // selection is drawn at its own size from the destination's top-left corner.
        if (sw >= dw && sh >= dh)
            pieces.push_back({dx, dy, dw, dh, sx, sy, dw, dh});
        else
            pieces.push_back({dx, dy, sw, sh, sx, sy, sw, sh});  // unscaled, even beyond the rectangle
        break;
    case duPaintMode::Stretch:
        pieces.push_back({dx, dy, dw, dh, sx, sy, sw, sh});
        break;
    case duPaintMode::Tile: {
        // An empty selection would make the divisions below divide by zero.
        if (sw <= 0 || sh <= 0)
            break;
        // One more column and row than fit whole: they show the selection's top-left part.
        for (int i = 0; i <= dw / sw; ++i) {
            for (int j = 0; j <= dh / sh; ++j) {
                int x = dx + i * sw, y = dy + j * sh;
                // The last column and row are clipped to the destination: dw 100 and sw 30 give x
                // offsets 0, 30, 60, 90 with widths 30, 30, 30, 10; with dw 90 the fourth column
                // is 0 wide and Drawable drops it.
                int w = std::min(x + sw, dx + dw) - x, h = std::min(y + sh, dy + dh) - y;
                pieces.push_back({x, y, w, h, sx, sy, w, h});
            }
        }
        break;
    }
    case duPaintMode::StretchHorz:
        // A negative part size disables the mode: no pieces are produced.
        if (parts.left < 0 || parts.right < 0)
            break;
        // Only the width is split; every column spans the full height on both sides.
        for (const AxisPiece& column : SplitAxis(dx, dw, sx, sw, parts.left, parts.right))
            pieces.push_back({column.d, dy, column.dsize, dh, column.s, sy, column.ssize, sh});
        break;
    case duPaintMode::StretchVert:
        if (parts.top < 0 || parts.bottom < 0)
            break;
        for (const AxisPiece& row : SplitAxis(dy, dh, sy, sh, parts.top, parts.bottom))
            pieces.push_back({dx, row.d, dw, row.dsize, sx, row.s, sw, row.ssize});
        break;
    case duPaintMode::StretchPartAll:
        if (parts.left < 0 || parts.right < 0 || parts.top < 0 || parts.bottom < 0)
            break;
        // Rows outer and columns inner, so the nine pieces come in reading order, top-left first.
        for (const AxisPiece& row : NineAxis(dy, dh, sy, sh, parts.top, parts.bottom)) {
            for (const AxisPiece& column : NineAxis(dx, dw, sx, sw, parts.left, parts.right))
                pieces.push_back({column.d, row.d, column.dsize, row.dsize, column.s, row.s, column.ssize, row.ssize});
        }
        break;
    case duPaintMode::None:
        break;
    }
    // The filter runs for every mode, so callers receive only pieces that AlphaBlend can draw.
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                [&](const duImagePiece& piece) { return !Drawable(piece, imageWidth, imageHeight); }),
                 pieces.end());
    return pieces;
}

void duImageStyle::Draw(HDC dc, const RECT* rect, LPCWSTR, int alpha)
{
    // Nothing is drawn for alpha 0 or below, or without an owner to look the image up in.
    if (!dc || !rect || alpha <= 0 || !GetOwner())
        return;
    auto* image = static_cast<duImage*>(GetOwner()->GetResObj(picFile_, DU_RES_IMAGE));
    if (!image || !image->GetHBitmap())
        return;
    RECT dest = Place(*rect);
    // A selection with zero or negative width or height means the whole bitmap.
    RECT source = {selectLeft_, selectTop_, selectLeft_ + selectWidth_, selectTop_ + selectHeight_};
    if (selectWidth_ <= 0 || selectHeight_ <= 0)
        source = RECT{0, 0, image->GetWidth(), image->GetHeight()};
    std::vector<duImagePiece> pieces = duImagePieces(duParsePaintMode(paintMode_), dest, source,
                                                     duImageParts{leftPart_, topPart_, rightPart_, bottomPart_},
                                                     image->GetWidth(), image->GetHeight());
    // Pieces outside the clip (a repaint of a small area) are not blended at all.
    RECT clip = {};
    // NULLREGION means no part of dc can be painted; on ERROR the clip is unknown and every piece
    // is kept.
    const int clipKind = ::GetClipBox(dc, &clip);
    if (clipKind == NULLREGION)
        return;
    if (clipKind != ERROR) {
        pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                    [&clip](const duImagePiece& p) {
                                        RECT piece = {p.dx, p.dy, p.dx + p.dw, p.dy + p.dh}, overlap;
                                        return !::IntersectRect(&overlap, &piece, &clip);
                                    }),
                     pieces.end());
    }
    if (pieces.empty())
        return;
    // The memory DC is declared before the selection, so the bitmap is selected out before the DC
    // is deleted on return.
    ScopedMemoryDC memory(::CreateCompatibleDC(dc));
    if (!memory)
        return;
    ScopedSelectObject select(memory.get(), image->GetHBitmap());
    // Alpha above 255 is capped; AC_SRC_ALPHA makes AlphaBlend also use the bitmap's per-pixel
    // alpha, which it treats as premultiplied.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(std::min(alpha, 255)), AC_SRC_ALPHA};
    for (const duImagePiece& p : pieces)
        ::AlphaBlend(dc, p.dx, p.dy, p.dw, p.dh, memory.get(), p.sx, p.sy, p.sw, p.sh, blend);
}

int duImageStyle::LoadFromXml(const TiXmlElement* element)
{
    // Base attributes load first; then every attribute listed here is read, present or not, and
    // overwrites its field.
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
    // Copies the base part, then every field Draw uses; the two strings go through duCopyString.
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
