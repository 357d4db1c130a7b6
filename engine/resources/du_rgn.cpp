// Named window regions.
#include "resources/du_rgn.h"

#include "paint/du_dpi.h"
#include "resources/du_image.h"
#include "resources/du_image_style.h"
#include "resources/du_res_manager.h"
#include "resources/du_style_group.h"
#include "core/du_values.h"
#include "skin/du_xml.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// A region from a list of rectangles (empty rectangles are dropped).
HRGN RegionFromRects(const std::vector<RECT>& rects, const XFORM* transform)
{
    // The buffer holds the header plus room for every rectangle, and for one even when the list is
    // empty, so the pointer into data->Buffer always lands inside it.
    std::vector<BYTE> buffer(sizeof(RGNDATAHEADER) + sizeof(RECT) * (rects.empty() ? 1 : rects.size()));
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    // bounds starts empty, and UnionRect ignores an empty operand, so after the first kept
    // rectangle bounds equals it and then grows to enclose each later one.
    RECT bounds = {0, 0, 0, 0};
    auto* out = reinterpret_cast<RECT*>(data->Buffer);
    DWORD count = 0;
    for (const RECT& rect : rects) {
        // Rectangles with no width or no height are neither copied nor counted, so nCount,
        // nRgnSize and the size passed to ExtCreateRegion cover only the kept ones.
        if (rect.right <= rect.left || rect.bottom <= rect.top)
            continue;
        out[count++] = rect;
        ::UnionRect(&bounds, &bounds, &rect);
    }
    data->rdh.nCount = count;
    data->rdh.nRgnSize = count * sizeof(RECT);
    data->rdh.rcBound = bounds;
    // When a transform is given, ExtCreateRegion maps every rectangle through it; CreateFromStyle
    // passes a pure scale for the Stretch mode and null otherwise.
    return ::ExtCreateRegion(transform, static_cast<DWORD>(sizeof(RGNDATAHEADER) + count * sizeof(RECT)), data);
}

std::vector<RECT> RegionRects(HRGN region)
{
    std::vector<RECT> rects;
    // The first call, with no buffer, only asks how many bytes the region data needs; anything
    // smaller than a header gives an empty list.
    DWORD size = ::GetRegionData(region, 0, nullptr);
    if (size < sizeof(RGNDATAHEADER))
        return rects;
    std::vector<BYTE> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (!::GetRegionData(region, size, data))
        return rects;
    const auto* source = reinterpret_cast<const RECT*>(data->Buffer);
    // The nCount rectangles follow the header directly in the buffer.
    rects.assign(source, source + data->rdh.nCount);
    return rects;
}

// Moves the edges of one axis: edges inside the fixed borders stay or shift with the far border,
// edges in between scale with the middle.
// In 64 bits: the part sizes come from the skin and may sit at the 32-bit limits.
std::function<LONG(LONG)> EdgeMover(int lead, int trail, int source, int target)
{
    const long long l = lead, t = trail, s = source, w = target;
    // Example EdgeMover(10, 10, 100, 200): factor = (200 - 10 - 10) / (100 - 10 - 10) = 180 / 80 =
    // 2.25.
    const float factor = s - t - l != 0 ? static_cast<float>(w - t - l) / static_cast<float>(s - t - l) : 0.0f;
    // With that mover, edge 95 is at or past 100 - 10 and shifts by 200 - 100 to 195; edge 50 lies
    // in the middle and becomes 10 + 2.25 * 40 = 100; edge 10 or less is returned unchanged.
    return [=](LONG edge) -> LONG {
        if (edge >= s - t)
            return duClampCoord(edge + w - s);
        if (edge > l) {
            // The product is cut to a range whose conversion is defined before it is truncated.
            const float moved = std::max(-4e9f, std::min(4e9f, factor * static_cast<float>(edge - l)));
            return duClampCoord(l + static_cast<long long>(moved));
        }
        return edge;
    };
}

}  // namespace

int duRgn::LoadFromXml(const TiXmlElement* element)
{
    duCopyString(type_, duXmlAttribute(element, "type").c_str());
    roundX_ = duParseInt(duXmlAttribute(element, "roundx").c_str());
    roundY_ = duParseInt(duXmlAttribute(element, "roundy").c_str());
    duCopyString(style_, duXmlAttribute(element, "style").c_str());
    return 1;
}

LPCWSTR duRgn::GetRgnType() { return type_; }
void duRgn::SetRgnType(LPCWSTR type) { duCopyString(type_, type); }
int duRgn::GetRoundX() { return roundX_; }
void duRgn::SetRoundX(int value) { roundX_ = value; }
int duRgn::GetRoundY() { return roundY_; }
void duRgn::SetRoundY(int value) { roundY_ = value; }
LPCWSTR duRgn::GetStyleName() { return style_; }

void duRgn::SetStyleName(LPCWSTR name)
{
    duCopyString(style_, name);
    base_.reset();  // the cached shape belonged to the old style
}

HRGN duRgn::CreateRegion(int width, int height)
{
    // The type name is compared without case; any other type yields null.
    if (duEqualsNoCase(type_, L"roundrect"))
        return CreateRoundRect(width, height);
    if (duEqualsNoCase(type_, L"halfroundrect"))
        return CreateHalfRoundRect(width, height);
    if (duEqualsNoCase(type_, L"style"))
        return CreateFromStyle(width, height);
    return nullptr;
}

HRGN duRgn::CreateRoundRect(int width, int height) const
{
    return ::CreateRoundRectRgn(0, 0, width + 1, height + 1, duScaleCurrent(roundX_), duScaleCurrent(roundY_));
}

HRGN duRgn::CreateHalfRoundRect(int width, int height) const
{
    // The radii are skin pixels: scaled to the DPI the window is drawn at.
    const int roundX = duScaleCurrent(roundX_), roundY = duScaleCurrent(roundY_);
    // ScopedRegion deletes the region on each early return below; only release() at the end hands
    // it to the caller.
    ScopedRegion region(CreateRoundRectRgn(0, 0, width + 1, height + 1, roundX, roundY));
    if (!region)
        return nullptr;
    // Square the two bottom corners again.
    const LONG top = duClampCoord(height + 1LL - roundY);
    const RECT squares[] = {{0, top, duClampCoord(roundX), height + 1},
                            {duClampCoord(width + 1LL - roundX), top, width + 1, height + 1}};
    for (const RECT& square : squares) {
        ScopedRegion corner(::CreateRectRgnIndirect(&square));
        // CombineRgn returns ERROR (0) or NULLREGION (1) for a failure or an empty result; both
        // make the whole call return null.
        if (!corner || ::CombineRgn(region.get(), region.get(), corner.get(), RGN_OR) <= NULLREGION)
            return nullptr;
    }
    return region.release();
}

HRGN duRgn::CreateFromStyle(int width, int height)
{
    duResManager* manager = GetOwner();
    auto* group = manager ? static_cast<duStyleGroup*>(manager->GetResObj(style_, DU_RES_STYLEGROUP)) : nullptr;
    if (!group)
        return nullptr;
    duImageStyle* item = nullptr;
    // The first image item whose state mask includes the normal bit supplies the shape; text, rect
    // and line items and other states are skipped.
    for (int i = 0; i < group->GetCount() && !item; ++i) {
        duStyleBase* candidate = group->GetStyle(i);
        if (candidate->GetType() == DU_STYLE_IMAGE && (candidate->GetState() & DU_STATE_NORMAL))
            item = static_cast<duImageStyle*>(candidate);
    }
    if (!item)
        return nullptr;
    duPaintMode mode = duParsePaintMode(item->GetPaintMode());
    // Tiled or unpainted images give no region at all.
    if (mode == duPaintMode::None || mode == duPaintMode::Tile)
        return nullptr;

    // base_ depends only on the style's image, so it is built once and reused for every window
    // size until SetStyleName clears it.
    if (!base_) {
        auto* image = static_cast<duImage*>(manager->GetResObj(item->GetPicFile(), DU_RES_IMAGE));
        if (!image || !image->GetBits())
            return nullptr;
        baseWidth_ = image->GetWidth();
        baseHeight_ = image->GetHeight();
        const uint32_t* bits = image->GetBits();
        ::GdiFlush();
        std::vector<RECT> runs;
        // Each row y starts at y * baseWidth_ pixels; a run of pixels with non-zero alpha becomes
        // one rectangle one pixel high. Example: alphas 0, 255, 255, 0, 128 in row 3 give {1, 3,
        // 3, 4} and {4, 3, 5, 4}.
        for (int y = 0; y < baseHeight_; ++y) {
            for (int x = 0; x < baseWidth_;) {
                if ((bits[y * baseWidth_ + x] >> 24) == 0) {
                    ++x;
                    continue;
                }
                int start = x;
                while (x < baseWidth_ && (bits[y * baseWidth_ + x] >> 24) != 0)
                    ++x;
                runs.push_back(RECT{start, y, x, y + 1});
            }
        }
        base_.reset(RegionFromRects(runs, nullptr));
        if (!base_)
            return nullptr;
    }

    if (mode == duPaintMode::Normal) {
        // Normal mode: the image shape stays unscaled at the origin and is cut to the window
        // rectangle.
        ScopedRegion result(::CreateRectRgn(0, 0, width, height));
        if (!result || ::CombineRgn(result.get(), result.get(), base_.get(), RGN_AND) == ERROR)
            return nullptr;
        return result.release();
    }
    std::vector<RECT> rects = RegionRects(base_.get());
    if (mode == duPaintMode::Stretch) {
        if (baseWidth_ <= 0 || baseHeight_ <= 0)
            return nullptr;
        // Example: a 50 x 20 image for a 100 x 60 window gives a scale of 2 across and 3 down.
        XFORM scale = {static_cast<FLOAT>(width) / baseWidth_, 0, 0, static_cast<FLOAT>(height) / baseHeight_, 0, 0};
        return RegionFromRects(rects, &scale);
    }
    // StretchPartAll moves edges on both axes, StretchHorz and StretchVert on one; any other mode
    // leaves the rectangles unchanged.
    bool horizontal = mode == duPaintMode::StretchHorz || mode == duPaintMode::StretchPartAll;
    bool vertical = mode == duPaintMode::StretchVert || mode == duPaintMode::StretchPartAll;
    // The image item's left/right and top/bottom parts are the fixed borders that EdgeMover keeps
    // unscaled.
    auto moveX = EdgeMover(item->GetLeftPart(), item->GetRightPart(), baseWidth_, width);
    auto moveY = EdgeMover(item->GetTopPart(), item->GetBottomPart(), baseHeight_, height);
    for (RECT& rect : rects) {
        if (horizontal) {
            rect.left = moveX(rect.left);
            rect.right = moveX(rect.right);
        }
        if (vertical) {
            rect.top = moveY(rect.top);
            rect.bottom = moveY(rect.bottom);
        }
    }
    return RegionFromRects(rects, nullptr);
}
