// Scrolling by moving pixels in the window's back buffer: the verdict on whether a move is right,
// the move, the repaint of the uncovered strip and the one update that shows it all.
#include "window/du_scroll_pixels.h"

#include "paint/du_dpi.h"
#include "paint/du_surface.h"
#include "window/du_plugin.h"
#include "window/du_presenter.h"
#include "window/du_window_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A refused move is asked again only after this many scrolls: what refused it rarely goes away,
// and asking costs a paint of the area.
const int kRefusalRounds = 32;

// Takes the pictures of the repaints that make one scroll, so that they are shown together.
class Recorder : public duPresenter {
public:
    void Present(const duBackBuffer&, const RECT& area) override { ::UnionRect(&dirty, &dirty, &area); }
    RECT dirty = {};
};

bool IsDescendant(duPlugin* plugin, duPlugin* ancestor)
{
    for (duPlugin* p = plugin->GetParent(); p; p = p->GetParent()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// Nothing but the control's own descendants is painted after it over the area.
bool OnlyRowsAbove(const duWindowHost& host, duPlugin* plugin, const RECT& area)
{
    std::vector<duWindowHost::PaintedPart> above;
    host.ControlsAround(plugin, area, nullptr, &above);
    for (const auto& each : above) {
        if (IsValidPlugin(each.plugin) && !IsDescendant(each.plugin, plugin))
            return false;
    }
    return true;
}

// The band of the area's rows under which nothing changes from row to row: what lies under the
// content (the controls painted before the control, then its own paint under the content) is the
// same in each of them. A frame drawn along the area's edges stays out of the band; an empty band
// when no two rows agree.
RECT StillBand(const duWindowHost& host, duPlugin* plugin, const RECT& area,
               const std::function<void(HDC)>& paintUnder, duSurface& under)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (under.width() == width && under.height() == height)
        under.Fill(0);
    else if (!under.Create(width, height))
        return RECT{};
    const POINT origin = {area.left, area.top};
    std::vector<duWindowHost::PaintedPart> below;
    host.ControlsAround(plugin, area, &below, nullptr);
    for (const auto& each : below) {
        if (IsValidPlugin(each.plugin))
            duPaintPlugin(each.clip, under.dc(), each.plugin, origin);
    }
    if (paintUnder) {
        HDC dc = under.dc();
        const int saved = ::SaveDC(dc);
        ::IntersectClipRect(dc, 0, 0, width, height);
        RECT rect;
        plugin->GetRect(&rect);
        ::SetViewportOrgEx(dc, rect.left - area.left, rect.top - area.top, nullptr);
        paintUnder(dc);
        ::RestoreDC(dc, saved);
    }
    ::GdiFlush();
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
    auto same = [&](int y, int reference) {
        return std::memcmp(under.bits() + static_cast<size_t>(y) * width,
                           under.bits() + static_cast<size_t>(reference) * width, rowBytes) == 0;
    };
    const int middle = height / 2;
    int top = middle, bottom = middle + 1;
    while (top > 0 && same(top - 1, middle))
        --top;
    while (bottom < height && same(bottom, middle))
        ++bottom;
    if (bottom - top < 2)
        return RECT{};
    return RECT{area.left, area.top + top, area.right, area.top + bottom};
}

uint32_t* RowOf(duBackBuffer& buffer, const RECT& area, int y)
{
    return buffer.bits() + static_cast<size_t>(y) * buffer.width() + area.left;
}

bool SamePlace(const duScrollPixelsCache& cache, const duBackBuffer& buffer, const RECT& area)
{
    return cache.bits == buffer.bits() && cache.bufferWidth == buffer.width() && cache.bufferHeight == buffer.height() &&
           ::EqualRect(&cache.area, &area);
}

// Nothing but the control and its rows has painted the area since the last move: what lies under
// the content is as the verdict found it. Asked of the host's record of writes, not of the pixels,
// so that it costs nothing next to the move.
bool Undisturbed(const duScrollPixelsCache& cache, const duWindowHost& host, duPlugin* plugin, const RECT& area)
{
    std::vector<duWindowHost::BufferWrite> writes;
    if (!SamePlace(cache, host.GetBackBuffer(), area) || !host.WritesSince(cache.serial, &writes))
        return false;
    for (const auto& write : writes) {
        RECT overlap;
        if (!::IntersectRect(&overlap, &write.area, &area))
            continue;
        duPlugin* target = write.target;
        const bool enclosing = !target || (IsValidPlugin(target) && IsDescendant(plugin, target));
        if (write.serial == cache.confirmedWrite && enclosing) {
            // The paint that showed the kept picture again; it may also have painted a control
            // over the rows that was not there before.
            if (!OnlyRowsAbove(host, plugin, area))
                return false;
            continue;
        }
        if (!target || !IsValidPlugin(target) || (target != plugin && !IsDescendant(target, plugin)))
            return false;
    }
    return true;
}

// The back buffer's pixels over the area are the kept picture.
bool BufferShowsPicture(const duBackBuffer& buffer, const RECT& area, const duSurface& under)
{
    const int width = area.right - area.left;
    if (under.width() != width || under.height() != area.bottom - area.top)
        return false;
    ::GdiFlush();
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* shown = buffer.bits() + static_cast<size_t>(y) * buffer.width() + area.left;
        if (std::memcmp(shown, under.bits() + static_cast<size_t>(y - area.top) * width, rowBytes) != 0)
            return false;
    }
    return true;
}

void Remember(duScrollPixelsCache* cache, const duWindowHost& host, const RECT& area, bool movable)
{
    const duBackBuffer& buffer = host.GetBackBuffer();
    cache->area = area;
    cache->bits = buffer.bits();
    cache->bufferWidth = buffer.width();
    cache->bufferHeight = buffer.height();
    cache->serial = host.GetWriteSerial();
    cache->movable = movable;
}

void MoveRows(duBackBuffer& buffer, const RECT& area, int dy)
{
    const size_t bytes = static_cast<size_t>(area.right - area.left) * sizeof(uint32_t);
    if (dy > 0) {
        for (int y = area.top; y + dy < area.bottom; ++y)
            std::memcpy(RowOf(buffer, area, y), RowOf(buffer, area, y + dy), bytes);
    } else {
        for (int y = area.bottom - 1; y + dy >= area.top; --y)
            std::memcpy(RowOf(buffer, area, y), RowOf(buffer, area, y + dy), bytes);
    }
}

// Paints a strip of the area that the move uncovered or moved content over: from the picture
// under the content when the control paints its content apart, else by a repaint.
void PaintStrip(duWindowHost& host, duPlugin* plugin, const RECT& area, const RECT& strip, const duScrollPaint& paint,
                const duScrollPixelsCache& cache)
{
    if (::IsRectEmpty(&strip))
        return;
    const duSurface& under = cache.under;
    const bool kept = paint.content && under.width() == area.right - area.left && under.height() == area.bottom - area.top;
    const uint32_t* first =
        kept ? under.bits() + static_cast<size_t>(strip.top - area.top) * under.width() + (strip.left - area.left) : nullptr;
    if (!kept || !host.RepaintPluginOver(plugin, strip, first, under.width(), paint.content))
        host.RepaintPlugin(plugin, &strip);
}

}  // namespace

int duScrollPixels(duPlugin* plugin, const RECT& requested, int dy, const duScrollPaint& paint,
                   const std::vector<std::pair<duPlugin*, RECT>>& extras, duScrollPixelsCache* cache)
{
    duWindowHost* host = IsValidPlugin(plugin) ? plugin->GetHost() : nullptr;
    // Only a layered window keeps its whole picture in the back buffer: a plain one's repaints go
    // straight to the screen.
    if (!cache || !host || host->IsTornDown() || !host->GetZorderList() || !host->IsLayered() || !plugin->IsShown())
        return 0;
    duBackBuffer& buffer = host->BackBuffer();
    if (!buffer)
        return 0;
    RECT area = plugin->GetVisibleRect();
    const RECT bounds = buffer.Bounds();
    if (!::IntersectRect(&area, &area, &requested) || !::IntersectRect(&area, &area, &bounds))
        return 0;
    if (dy == 0 || std::abs(dy) >= area.bottom - area.top)
        return 0;
    // The dotted focus cue is drawn over the control's edge and would move with the rows.
    if (plugin->IsFocus() && host->Input().KeyboardCues())
        return 0;
    duDpiScope scaled(host->GetDpi());

    if (SamePlace(*cache, buffer, area) && !cache->movable && cache->refusals > 0) {
        --cache->refusals;
        return 0;
    }
    if (!cache->movable || cache->underLook != paint.underLook || !Undisturbed(*cache, *host, plugin, area)) {
        const bool above = OnlyRowsAbove(*host, plugin, area);
        const RECT band = above ? StillBand(*host, plugin, area, paint.under, cache->under) : RECT{};
        Remember(cache, *host, area, !::IsRectEmpty(&band));
        cache->band = band;
        cache->underLook = paint.underLook;
        cache->refusals = cache->movable ? 0 : kRefusalRounds;
        if (!cache->movable)
            return 0;
    }
    // The pixels move inside the band; the rows it uncovers and the frame outside it, over which
    // the content moved, are painted again.
    const RECT band = cache->band;
    if (std::abs(dy) >= band.bottom - band.top)
        return 0;
    MoveRows(buffer, band, dy);
    host->NoteWrite(band, plugin);
    const RECT uncovered = dy > 0 ? RECT{area.left, band.bottom - dy, area.right, area.bottom}
                                  : RECT{area.left, area.top, area.right, band.top - dy};
    const RECT frame = dy > 0 ? RECT{area.left, area.top, area.right, band.top}
                              : RECT{area.left, band.bottom, area.right, area.bottom};
    duPresenter* presenter = host->GetPresenter();
    Recorder recorder;
    host->SetPresenter(&recorder);
    PaintStrip(*host, plugin, area, uncovered, paint, *cache);
    PaintStrip(*host, plugin, area, frame, paint, *cache);
    for (const auto& extra : extras) {
        if (IsValidPlugin(extra.first) && extra.first->IsShown() && !::IsRectEmpty(&extra.second))
            host->RepaintPlugin(extra.first, &extra.second);
    }
    host->SetPresenter(presenter);
    if (host->IsTornDown())
        return 1;
    Remember(cache, *host, area, true);
    cache->band = band;

    RECT dirty = area;
    ::UnionRect(&dirty, &dirty, &recorder.dirty);
    if (presenter) {
        presenter->Present(buffer, dirty);
        return 1;
    }
    duHostCaret& caret = host->Caret();
    if (caret.IsDrawn()) {
        // The caret is not in the buffer: its whole column is shown again without it.
        const RECT column = caret.Column(buffer);
        ::UnionRect(&dirty, &dirty, &column);
    }
    host->UpdateLayered(buffer.dc(), &dirty);
    caret.SetDrawn(false);
    return 1;
}

void duConfirmPictureUnder(duPlugin* plugin, HDC dc, const RECT& area, uint64_t underLook, duScrollPixelsCache* cache)
{
    duWindowHost* host = IsValidPlugin(plugin) ? plugin->GetHost() : nullptr;
    if (!cache || !cache->movable || cache->underLook != underLook || !host || host->IsTornDown() || !host->IsLayered())
        return;
    const duBackBuffer& buffer = host->GetBackBuffer();
    if (!buffer || dc != buffer.dc() || !SamePlace(*cache, buffer, area))
        return;
    // Only a paint straight into the buffer, in window coordinates, over the whole area.
    RECT rect, clip;
    plugin->GetRect(&rect);
    POINT viewport = {};
    if (!::GetViewportOrgEx(dc, &viewport) || viewport.x != rect.left || viewport.y != rect.top ||
        ::GetClipBox(dc, &clip) == ERROR)
        return;
    ::OffsetRect(&clip, rect.left, rect.top);
    RECT covered;
    if (!::IntersectRect(&covered, &clip, &area) || !::EqualRect(&covered, &area))
        return;
    if (!BufferShowsPicture(buffer, area, cache->under))
        return;
    cache->serial = host->GetWriteSerial();
    cache->confirmedWrite = cache->serial + 1;
}
