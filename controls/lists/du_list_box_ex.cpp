// duListBoxEx: stacking rows, scrolling them, and the hot, pressed and selected child.
#include "lists/du_list_box_ex.h"

#include "du_control_parts.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "scrolling/du_scroll.h"
#include "scrolling/du_scroll_bars.h"
#include "window/du_services.h"
#include "core/du_trace.h"

#include <algorithm>

bool duListBoxEx::IsRow(duPlugin* child)
{
    // A row is a valid, visible child that is not a scroll bar; hidden children take no space and
    // cannot be hit.
    return IsValidPlugin(child) && child->IsVisible() && !duIsLiveClass(child, L"duScroll");
}

int duListBoxEx::Stack()
{
    // Rows are stacked from 0 downward: heights 30, -5 and 40 give tops 0, 30 and 30 and a total
    // of 70.
    int y = 0;
    for (duPlugin* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!IsRow(child))
            continue;
        child->SetPosTop(y);
        child->SetPosHorzAnchor(3);
        child->SetPosVertAnchor(3);
        y += std::max(child->GetPosHeight(), 0);
    }
    return y;
}

void duListBoxEx::Relayout()
{
    duLiveGuard guard(this);
    // While set, a child shown during the bar's update does not start another Relayout from
    // OnChildShow.
    relayingOut_ = true;
    const int total = Stack();
    if (duScroll* bar = GetVertScrollBarControl()) {
        const RECT rect = duRectOf(this);
        const int height = rect.bottom - rect.top;
        duShowIfChanged(bar, height < total ? TRUE : FALSE);
        // The list itself was deleted by a handler, so none of its members may be touched.
        if (!guard.Alive())
            return;
        if (!IsValidPlugin(bar)) {
            relayingOut_ = false;
            return;
        }
        if (height < total) {
            // The position is cut before the new range is set: total 300, height 100 and position
            // 250 give 200.
            if (bar->GetPos() > total - height)
                bar->SetPos(total - height);
            bar->SetMaxPos(total);
            bar->SetPage(std::max(height, 0));
        } else {
            bar->SetPos(0);
        }
        scrollPos_ = bar->GetPos();
    }
    relayingOut_ = false;
    // Rows are placed again with the new scroll position.
    Resize(nullptr);
}

void duListBoxEx::Resize(const RECT* parent)
{
    duScroll* bar = GetVertScrollBarControl();
    // Without a bar the rows keep the base layout and are not stacked.
    if (!bar) {
        duPlugin::Resize(parent);
        return;
    }
    PlaceSelf(parent);
    Stack();
    // Rows are placed in the list's rectangle moved up by the scroll position, so scrolling 40
    // lifts each row 40 pixels.
    RECT moved = duRectOf(this);
    int width = moved.right - moved.left;
    if (bar->IsVisible())
        width -= duBarThickness(bar);
    ::OffsetRect(&moved, 0, -scrollPos_);
    for (duPlugin* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        // Scroll bars are placed by themselves, not in the moved rectangle or at the row width.
        if (child == bar || duIsLiveClass(child, L"duScroll")) {
            child->Resize(nullptr);
            continue;
        }
        child->SetPosWidth(std::max(width, 0));
        child->Resize(&moved);
    }
}

void duListBoxEx::OnChildShow(duPlugin* child, BOOL)
{
    // Showing or hiding a row restacks the rows and the bar; shows made during Relayout itself and
    // those of scroll bars are skipped.
    if (!relayingOut_ && !duIsLiveClass(child, L"duScroll"))
        Relayout();
}

void duListBoxEx::OnChildDelete(duPlugin* child)
{
    // A deleted child is dropped from all three tracked pointers, so it is not drawn or reported
    // again.
    for (duPlugin** tracked : {&hot_, &pressed_, &selected_}) {
        if (*tracked == child)
            *tracked = nullptr;
    }
}

void duListBoxEx::OnVScroll(int code, int position)
{
    if (code < 0 || code > 7) {
        DuTrace(L"OnVScroll Error pos[%d]\n", position);
        return;
    }
    if (code == 0) {
        scrollPos_ = 0;
        return;
    }
    if (position != scrollPos_) {
        scrollPos_ = position;
        // Rows move by relayout rather than by shifting pixels, so the whole list repaints.
        Relayout();
        Redraw(this, TRUE);
        if (duScroll* bar = GetVertScrollBarControl())
            bar->NoteOwnerRepainted();
    }
}

duPlugin* duListBoxEx::RowAt(POINT pt)
{
    // The first row whose rectangle holds the point wins; the point is compared in the coordinates
    // duRectOf gives.
    for (duPlugin* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        const RECT rect = duRectOf(child);
        if (IsRow(child) && ::PtInRect(&rect, pt))
            return child;
    }
    return nullptr;
}

void duListBoxEx::SetHot(duPlugin* hot, duPlugin* pressed)
{
    // Repaints only on a change, since mouse moves arrive often.
    if (hot == hot_ && pressed == pressed_)
        return;
    hot_ = hot;
    pressed_ = pressed;
    Redraw(this, TRUE);
}

void duListBoxEx::OnMouseMessage(UINT message, POINT pt)
{
    const RECT rect = duRectOf(this);
    const bool inside = ::PtInRect(&rect, pt) != FALSE;
    switch (message) {
    case WM_MOUSEMOVE:
        // Outside the list only the hot row is dropped; a press in progress stays.
        if (!inside)
            SetHot(nullptr, pressed_);
        else
            SetHot(RowAt(pt), nullptr);
        break;
    case WM_LBUTTONDOWN:
        // A press on a hot row inside the list also turns on the wheel; a press anywhere else
        // turns it off.
        if (IsValidPlugin(hot_) && inside) {
            pressed_ = hot_;
            wheelActive_ = TRUE;
            Redraw(this, TRUE);
        } else {
            hot_ = nullptr;
            wheelActive_ = FALSE;
        }
        break;
    case WM_LBUTTONUP:
        // The release selects the pressed row wherever the pointer is, and sends the old and new
        // child pointers to the host.
        if (IsValidPlugin(pressed_)) {
            duPlugin* previous = selected_;
            selected_ = pressed_;
            pressed_ = nullptr;
            Redraw(this, TRUE);
            NotifyHost(this, DUM_LBEXSELCHANGED, reinterpret_cast<INT_PTR>(previous),
                       reinterpret_cast<INT_PTR>(selected_));
        }
        break;
    case WM_LBUTTONDBLCLK:
        if (inside)
            NotifyHost(this, DUM_LBEXDBCLICK, reinterpret_cast<INT_PTR>(hot_), 0);
        break;
    case WM_MOUSEHOVER:
        if (inside)
            NotifyHost(this, DUM_LBEXHOVER, reinterpret_cast<INT_PTR>(hot_), 0);
        break;
    case WM_RBUTTONDOWN:
        if (inside)
            rightPressed_ = TRUE;
        break;
    case WM_RBUTTONUP:
        // The context menu needs both the right press and its release inside the list.
        if (inside && rightPressed_) {
            rightPressed_ = FALSE;
            NotifyHost(this, DUM_LBEXCONTENTMENU, reinterpret_cast<INT_PTR>(IsValidPlugin(hot_) ? hot_ : nullptr), 0);
        }
        break;
    default:
        break;
    }
}

int duListBoxEx::OnWndMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A hidden list ignores messages and needs a new press on a row before the wheel scrolls it.
    if (!IsShown()) {
        wheelActive_ = FALSE;
        return 0;
    }
    if (message == WM_MOUSEWHEEL) {
        duScroll* bar = GetVertScrollBarControl();
        // Coordinates and delta are cast to short so negative values keep their sign.
        if (wheelActive_ && bar && bar->IsVisible())
            bar->OnMouseWheel(static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)),
                              static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    } else if (message == WM_MOUSELEAVE) {
        SetHot(nullptr, nullptr);
    } else if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        OnMouseMessage(message, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    } else if (message == WM_MOUSEHOVER) {
        OnMouseMessage(message, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    }
    return 0;
}

void duListBoxEx::RegisterControlProperty()
{
    AddProperty(DU_PROP_STYLE, L"itemstyle", itemStyle_);
    AddProperty(DU_PROP_STRING, L"vertscrollbar", vertBar_);
}

void duListBoxEx::OnCreate()
{
    // The bar starts at the top before the first layout, and the hook is registered after it.
    if (duScroll* bar = GetVertScrollBarControl())
        bar->SetPos(0);
    Relayout();
    RegisterMessageHook(this);
}

void duListBoxEx::DrawObject(HDC dc)
{
    duDrawPluginStyle(this, dc);
    const RECT own = duRectOf(this);
    const int alpha = GetAlpha();
    auto behind = [&](duPlugin* child, UINT state) {
        if (!IsRow(child))
            return;
        RECT rect = duRectOf(child);
        ::OffsetRect(&rect, -own.left, -own.top);
        duDrawNamedStyle(this, dc, itemStyle_, rect, state, nullptr, alpha);
    };
    // Every row gets the normal look first; the hot and then the selected row are drawn again over
    // it, so focus is on top when both are the same row.
    for (duPlugin* child = GetFirstChild(); child; child = child->GetNextSibling())
        behind(child, DU_STATE_NORMAL);
    if (IsValidPlugin(hot_))
        behind(hot_, IsValidPlugin(pressed_) ? DU_STATE_PRESS : DU_STATE_OVER);
    if (IsValidPlugin(selected_))
        behind(selected_, DU_STATE_FOCUS);
}

LPCWSTR duListBoxEx::GetItemStyle() { return itemStyle_; }
void duListBoxEx::SetItemStyle(LPCWSTR style) { duCopyString(itemStyle_, style); }
// Looked up by name on every call, unlike duListBox's cached bar.
duScroll* duListBoxEx::GetVertScrollBarControl() { return duFindScrollBar(this, vertBar_); }
duPlugin* duListBoxEx::GetHotChild() { return hot_; }
duPlugin* duListBoxEx::GetSelectedChild() { return selected_; }
duPlugin* duListBoxEx::GetPressedChild() { return pressed_; }
// These setters neither check the child nor repaint.
void duListBoxEx::SetHotChild(duPlugin* child) { hot_ = child; }
void duListBoxEx::SetSelectedChild(duPlugin* child) { selected_ = child; }
void duListBoxEx::SetPressedChild(duPlugin* child) { pressed_ = child; }
void duListBoxEx::SetVertScrollBar(LPCWSTR name) { duCopyString(vertBar_, name); }
