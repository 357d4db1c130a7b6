// duPixelScroll: when a view's buffer may be scrolled by moving pixels, and the fallback repaint.
#include "scrolling/du_pixel_scroll.h"

#include "du_control_parts.h"
#include "scrolling/du_scroll.h"
#include "scrolling/du_scroll_bars.h"
#include "window/du_plugin.h"

#include <functional>
#include <utility>
#include <vector>

void duPixelScroll::Enable(std::function<RECT()> area, std::function<void(HDC)> under, std::function<void(HDC)> content)
{
    area_ = std::move(area);
    paint_.under = std::move(under);
    paint_.content = std::move(content);
}

unsigned long long duPixelScroll::Look(duPlugin* plugin)
{
    // FNV-1a over the style's name, with the state and alpha beside it.
    unsigned long long name = 14695981039346656037ULL;
    for (LPCWSTR c = plugin->GetStyle(); c && *c; ++c)
        name = (name ^ static_cast<unsigned long long>(*c)) * 1099511628211ULL;
    return name ^ (static_cast<unsigned long long>(plugin->GetState()) << 40) ^
           (static_cast<unsigned long long>(plugin->GetAlpha()) << 32);
}

unsigned long long duPixelScroll::UnderLook(unsigned long long look) const
{
    return look ^ (static_cast<unsigned long long>(version_) * 0x9E3779B97F4A7C15ULL);
}

RECT duPixelScroll::AreaInWindow(duPlugin* plugin) const
{
    RECT area = area_();
    const RECT rect = duRectOf(plugin);
    ::OffsetRect(&area, rect.left, rect.top);
    const RECT visible = plugin->GetVisibleRect();
    if (!::IntersectRect(&area, &area, &visible))
        return RECT{};
    return area;
}

void duPixelScroll::NotePaint(duPlugin* plugin, HDC dc)
{
    if (!area_)
        return;
    RECT area = AreaInWindow(plugin);
    const RECT rect = duRectOf(plugin);
    ::OffsetRect(&area, -rect.left, -rect.top);
    RECT clip = {};
    if (::GetClipBox(dc, &clip) == ERROR)
        return;
    RECT covered = {};
    ::IntersectRect(&covered, &clip, &area);
    if (::IsRectEmpty(&area) || !::EqualRect(&covered, &area))
        return;
    paintedVersion_ = version_;
    paintedLook_ = Look(plugin);
}

void duPixelScroll::NoteUnderPainted(duPlugin* plugin, HDC dc)
{
    if (area_)
        duConfirmPictureUnder(plugin, dc, AreaInWindow(plugin), UnderLook(Look(plugin)), &cache_);
}

void duPixelScroll::Scrolled(duPlugin* owner, int dy, duScroll* bar)
{
    if (area_ && paintedVersion_ == version_ && paintedLook_ == Look(owner)) {
        // The bar repaints only where its thumb moved (often nowhere: a row is a fraction of a
        // pixel of a long list's track).
        std::vector<std::pair<duPlugin*, RECT>> extras;
        if (bar)
            extras.emplace_back(bar, bar->TakeChangedPart());
        // What the control paints under its rows is kept with the verdict: any change of its look
        // or of what it shows has it painted again.
        paint_.underLook = UnderLook(paintedLook_);
        if (duScrollPixels(owner, AreaInWindow(owner), dy, paint_, extras, &cache_)) {
            if (bar)
                bar->NoteOwnerRepainted();
            return;
        }
    }
    duRepaintScrolledOwner(owner, bar);
}
