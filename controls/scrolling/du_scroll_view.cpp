// duScrollView: the document offset, its bars, and input in document coordinates.
#include "scrolling/du_scroll_view.h"

#include "widgets/du_button_parts.h"
#include "du_control_parts.h"
#include "resources/du_image.h"
#include "window/du_plugin_registry.h"
#include "resources/du_res_manager.h"
#include "scrolling/du_scroll.h"
#include "core/du_trace.h"

#include <cwchar>

duScrollBarPair duScrollView::GetBars()
{
    // The bars found last time while they are still this view's children of those names (a
    // deleted child is dropped in OnChildDelete); others are looked up by name.
    auto find = [this](duScroll*& kept, const wchar_t* name) {
        // The kept pointer is reused only while its name still matches the configured one.
        if (kept && std::wcscmp(kept->GetName(), name) == 0)
            return kept;
        duScroll* bar = duFindScrollBar(this, name);
        // A bar with another parent is returned but not kept, so it is looked up again on the next
        // call.
        kept = bar && bar->GetParent() == this ? bar : nullptr;
        return bar;
    };
    return duScrollBarPair{find(keptBars_.vert, vertBar_), find(keptBars_.horz, horzBar_)};
}

void duScrollView::OnChildDelete(duPlugin* child)
{
    // Clears every remembered pointer equal to the deleted child, in both the kept pair and the
    // placed pair, so no later call uses it.
    for (duScroll** bar : {&keptBars_.vert, &keptBars_.horz, &placed_.vert, &placed_.horz}) {
        if (*bar == child)
            *bar = nullptr;
    }
}

RECT duScrollView::GetViewArea()
{
    return duViewArea(this, GetBars());
}

POINT duScrollView::ToDocument(POINT pt)
{
    const POINT local = duToLocal(this, pt);
    // The document point is the local point plus the offsets: local (10, 20) with yOffset_ 300
    // gives (10, 320).
    return POINT{local.x + xOffset_, local.y + yOffset_};
}

int duScrollView::UpdateScrollBar()
{
    const duScrollBarPair bars = GetBars();
    int viewWidth = 0;
    int viewHeight = 0;
    GetViewSize(&viewWidth, &viewHeight);
    const RECT rect = duRectOf(this);
    pixels_.Changed();  // callers change the document first, and the offsets may move here
    // While the bars stay shown or hidden as they are and were placed for this rectangle, a
    // change of the document changes only their ranges: an insert does not place them again.
    if (placed_ && bars.vert == placed_.vert && bars.horz == placed_.horz && ::EqualRect(&rect, &placedFor_) &&
        duSameScrollBarPair(bars, rect.right - rect.left, rect.bottom - rect.top, viewWidth, viewHeight)) {
        // Only the ranges and clamped positions change here; the pages, placements and shown
        // states stay as they are.
        duUpdateScrollBarRanges(bars, viewWidth, viewHeight);
    } else {
        // The remembered placement is cleared before the full update, so an update that returns 0
        // leaves none.
        placed_ = duScrollBarPair{};
        if (!duUpdateScrollBarPair(bars, rect.right - rect.left, rect.bottom - rect.top, viewWidth, viewHeight))
            return 0;
        // Only the view's own bars are remembered: their deletion reaches OnChildDelete.
        if (bars.vert == keptBars_.vert && bars.horz == keptBars_.horz) {
            placed_ = bars;
            placedFor_ = rect;
        }
    }
    vertShown_ = bars.vert->IsVisible();
    horzShown_ = bars.horz->IsVisible();
    // The offsets are read from the bars' positions, which the update may have clamped. Content
    // shrinking from 500 to 250 with page 200 moves pos 300 to 50.
    xOffset_ = bars.horz->GetPos();
    yOffset_ = bars.vert->GetPos();
    return 1;
}

void duScrollView::Resize(const RECT* parent)
{
    duPlugin::Resize(parent);
    // Every resize re-runs the bar rule; the ranges-only path is taken only when the rectangle
    // matches placedFor_.
    UpdateScrollBar();
}

// Each mouse handler converts the host client point to document coordinates and forwards it to the
// matching OnView* handler.
void duScrollView::OnMouseLDown(POINT pt) { OnViewMouseLDown(ToDocument(pt)); }
void duScrollView::OnMouseLUp(POINT pt) { OnViewMouseLUp(ToDocument(pt)); }
void duScrollView::OnMouseRDown(POINT pt) { OnViewMouseRDown(ToDocument(pt)); }
void duScrollView::OnMouseRUp(POINT pt) { OnViewMouseRUp(ToDocument(pt)); }
void duScrollView::OnMouseHover(POINT pt) { OnViewMouseHover(ToDocument(pt)); }
void duScrollView::OnMouseMove(POINT pt) { OnViewMouseMove(ToDocument(pt)); }
void duScrollView::OnMouseDbClick(POINT pt) { OnViewMouseDbClick(ToDocument(pt)); }

void duScrollView::OnMouseWheel(int keys, int delta, int x, int y)
{
    // The bar is found by name directly, not through GetBars, and the wheel reaches it only while
    // it shows.
    duScroll* vert = duFindScrollBar(this, vertBar_);
    if (vert && vert->IsVisible())
        vert->OnMouseWheel(keys, delta, x, y);
}

void duScrollView::OnChildShow(duPlugin* child, BOOL visible)
{
    // Only traces: the shown state of this view's named bars is logged, and nothing else changes.
    if (!IsValidPlugin(child) || !child->GetName())
        return;
    if (duIsLiveClass(child, L"duScroll") && child == duFindScrollBar(this, vertBar_))
        DuTrace(L"VertScrollBar Show[%d]\n", visible);
    else if (duIsLiveClass(child, L"duScroll") && child == duFindScrollBar(this, horzBar_))
        DuTrace(L"HorzScrollBar Show[%d]\n", visible);
}

void duScrollView::OnVScroll(int code, int position)
{
    const int before = yOffset_;
    if (!duTakeScrollPosition(code, position, true, &yOffset_))
        return;
    // The pixel scroller gets the change in yOffset_ together with the vertical bar: a move from
    // 120 to 160 passes 40.
    pixels_.Scrolled(this, yOffset_ - before, GetBars().vert);
}

void duScrollView::OnHScroll(int code, int position)
{
    if (!duTakeScrollPosition(code, position, false, &xOffset_))
        return;
    // Horizontal scrolls always repaint the whole view.
    duRepaintScrolledOwner(this, GetBars().horz);
}

int duScrollView::OnSetCursor()
{
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(GetHwnd(), &cursor);
    // The cursor's screen position becomes a host client point and then a document point. A
    // subclass that sets the cursor returns non-zero; otherwise the base handles it.
    const POINT doc = ToDocument(cursor);
    if (OnViewSetCursor(doc.x, doc.y))
        return 1;
    return duPlugin::OnSetCursor();
}

void duScrollView::RegisterControlProperty()
{
    AddProperty(DU_PROP_STRING, L"vertscrollbar", vertBar_);
    AddProperty(DU_PROP_STRING, L"horzscrollbar", horzBar_);
    AddProperty(DU_PROP_STRING, L"image", image_);
}

void duScrollView::OnCreate()
{
    UpdateScrollBar();
}

void duScrollView::DrawObject(HDC dc)
{
    // An empty view area draws nothing.
    const RECT area = GetViewArea();
    if (::IsRectEmpty(&area))
        return;
    // The clip and the viewport shift are undone by RestoreDC. The origin moves by area.left -
    // xOffset_ and area.top - yOffset_, so with yOffset_ 300 document row 300 lands on row
    // area.top.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    POINT origin;
    ::OffsetViewportOrgEx(dc, area.left - xOffset_, area.top - yOffset_, &origin);
    DrawView(dc);
    ::RestoreDC(dc, saved);
}

void duScrollView::DrawView(HDC dc)
{
    int width = 0;
    int height = 0;
    GetViewSize(&width, &height);
    // Draws only a non-empty image, at its natural size and with the control's alpha.
    if (width > 0 && height > 0)
        duDrawImage(this, dc, image_, RECT{0, 0, width, height}, GetAlpha(), false);
}

void duScrollView::GetViewSize(int* width, int* height)
{
    int w = 0;
    int h = 0;
    duResManager* resources = GetResManager();
    // Without a resource manager or an image name, the size is 0 x 0 and no lookup is made.
    auto* image = resources && *image_ ? static_cast<duImage*>(resources->GetResObj(image_, DU_RES_IMAGE)) : nullptr;
    if (image) {
        w = image->GetWidth();
        h = image->GetHeight();
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

// The default document handlers do nothing, and OnViewSetCursor returns 0 so OnSetCursor falls
// back to the base.
void duScrollView::OnViewMouseLDown(POINT) {}
void duScrollView::OnViewMouseLUp(POINT) {}
void duScrollView::OnViewMouseRDown(POINT) {}
void duScrollView::OnViewMouseRUp(POINT) {}
void duScrollView::OnViewMouseHover(POINT) {}
void duScrollView::OnViewMouseMove(POINT) {}
void duScrollView::OnViewMouseDbClick(POINT) {}
int duScrollView::OnViewSetCursor(int, int) { return 0; }

LPCWSTR duScrollView::GetHorzScrollBar() { return horzBar_; }
LPCWSTR duScrollView::GetVertScrollBar() { return vertBar_; }
void duScrollView::SetHorzScrollBar(LPCWSTR name)
{
    duCopyString(horzBar_, name);
    // Renaming a bar forgets both the kept and the placed pairs. The next GetBars then looks the
    // bars up by name, and the next UpdateScrollBar does the full placement.
    keptBars_ = placed_ = duScrollBarPair{};
}

void duScrollView::SetVertScrollBar(LPCWSTR name)
{
    duCopyString(vertBar_, name);
    keptBars_ = placed_ = duScrollBarPair{};
}
