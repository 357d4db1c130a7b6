// duScrollContainer: the view child moved by the bars, the size notification and wheel routing.
#include "scrolling/du_scroll_container.h"

#include "du_control_parts.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "scrolling/du_scroll.h"
#include "window/du_services.h"

duPlugin* duScrollContainer::FindView()
{
    // An empty view name finds nothing without a lookup, and a found plugin that is not valid also
    // counts as absent.
    if (!*view_)
        return nullptr;
    duPlugin* view = GetPluginByName(view_);
    return IsValidPlugin(view) ? view : nullptr;
}

duScrollBarPair duScrollContainer::GetBars()
{
    // Both bars are looked up by name on every call; nothing is cached.
    return duScrollBarPair{duFindScrollBar(this, vertBar_), duFindScrollBar(this, horzBar_)};
}

void duScrollContainer::MoveView()
{
    // The view is placed at minus the offsets: a yPos_ of 40 puts its top at -40. Resize then
    // applies the new left and top.
    if (duPlugin* view = FindView()) {
        view->SetPosLeft(-xPos_);
        view->SetPosTop(-yPos_);
        view->Resize(nullptr);
    }
}

void duScrollContainer::GetViewSize(int* width, int* height)
{
    const RECT rect = duRectOf(FindView());
    // Either out pointer may be null; each is written only when given.
    if (width)
        *width = rect.right - rect.left;
    if (height)
        *height = rect.bottom - rect.top;
}

int duScrollContainer::UpdateScrollBar()
{
    const duScrollBarPair bars = GetBars();
    int viewWidth = 0;
    int viewHeight = 0;
    GetViewSize(&viewWidth, &viewHeight);
    const RECT rect = duRectOf(this);
    // The bars are shown and ranged for the container's own size against the view's size. The
    // offsets are then read back from the bars' clamped positions, and the view is moved to match.
    if (!duUpdateScrollBarPair(bars, rect.right - rect.left, rect.bottom - rect.top, viewWidth, viewHeight))
        return 0;
    vertShown_ = bars.vert->IsVisible();
    horzShown_ = bars.horz->IsVisible();
    xPos_ = bars.horz->GetPos();
    yPos_ = bars.vert->GetPos();
    MoveView();
    return 1;
}

void duScrollContainer::Resize(const RECT* parent)
{
    duPlugin::Resize(parent);
    const RECT rect = duRectOf(this);
    // Hosts receive the new width and height after every resize; the bars are not updated here.
    NotifyHost(this, DUM_SCROLLCONTAINERSIZE, rect.right - rect.left, rect.bottom - rect.top);
}

void duScrollContainer::OnVScroll(int code, int position)
{
    // Bad codes, resets and unchanged positions return early. A reset zeroes yPos_ without moving
    // the view.
    if (!duTakeScrollPosition(code, position, true, &yPos_))
        return;
    // The view moves before the repaint so the owner's paint shows it at its new place.
    MoveView();
    duRepaintScrolledOwner(this, GetBars().vert);
}

void duScrollContainer::OnHScroll(int code, int position)
{
    if (!duTakeScrollPosition(code, position, false, &xPos_))
        return;
    MoveView();
    duRepaintScrolledOwner(this, GetBars().horz);
}

int duScrollContainer::OnWndMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const duScrollBarPair bars = GetBars();
    auto shown = [](duScroll* bar) { return bar && bar->IsVisible(); };
    // A left click inside the shown container but not on a shown bar turns wheel routing on. Any
    // other click, including one on a bar, turns it off. The coordinates are sign-extended, so
    // points left of or above the client area stay negative.
    if (message == WM_LBUTTONDOWN) {
        const POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const RECT rect = duRectOf(this);
        const RECT vert = duRectOf(bars.vert);
        const RECT horz = duRectOf(bars.horz);
        wheelActive_ = IsShown() && ::PtInRect(&rect, pt) && !(shown(bars.vert) && ::PtInRect(&vert, pt)) &&
                       !(shown(bars.horz) && ::PtInRect(&horz, pt));
    } else if (message == WM_MOUSEWHEEL && wheelActive_ && shown(bars.vert)) {
        // Wheel messages go to the vertical bar only while routing is on and that bar shows. keys
        // and delta come from the low and high words of wParam, x and y from those of lParam.
        bars.vert->OnMouseWheel(static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)),
                                static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    }
    (void)hwnd;
    return 0;
}

void duScrollContainer::RegisterControlProperty()
{
    AddProperty(DU_PROP_STRING, L"vertscrollbar", vertBar_);
    AddProperty(DU_PROP_STRING, L"horzscrollbar", horzBar_);
    AddProperty(DU_PROP_STRING, L"view", view_);
}

void duScrollContainer::OnCreate()
{
    // The view starts at the origin. The bars are then set from its size, and the message hook is
    // registered for wheel routing.
    if (duPlugin* view = FindView()) {
        view->SetPosHorzAnchor(3);
        view->SetPosVertAnchor(3);
        view->SetPosTop(0);
        view->SetPosLeft(0);
        view->Resize(nullptr);
    }
    UpdateScrollBar();
    RegisterMessageHook(this);
}

void duScrollContainer::DrawObject(HDC dc)
{
    duDrawPluginStyle(this, dc);
}

LPCWSTR duScrollContainer::GetHorzScrollBar() { return horzBar_; }
LPCWSTR duScrollContainer::GetVertScrollBar() { return vertBar_; }
LPCWSTR duScrollContainer::GetView() { return view_; }
// The setters only copy the name; the bars and the view are found again by name when next used.
void duScrollContainer::SetHorzScrollBar(LPCWSTR name) { duCopyString(horzBar_, name); }
void duScrollContainer::SetVertScrollBar(LPCWSTR name) { duCopyString(vertBar_, name); }
void duScrollContainer::SetView(LPCWSTR name) { duCopyString(view_, name); }
