// duMenuBar: items read from a native menu, hot tracking, and the native pop-up loop that switches
// between items while a pop-up is open.
#include "menus/du_menu_bar.h"

#include "du_control_parts.h"
#include "window/du_plugin_registry.h"
#include "window/du_services.h"
#include "resources/du_style_group.h"

#include <algorithm>

void duMenuBar::RegisterControlProperty()
{
    AddProperty(DU_PROP_STYLE, L"itemstyle", itemStyle_);
    AddProperty(DU_PROP_INT, L"itemfixwidth", &itemFixWidth_);
}

void duMenuBar::OnCreate()
{
    // The hook lets OnWndMessage see the host window's WM_ENTERIDLE while the native pop-up loop
    // runs.
    RegisterMessageHook(this);
}

// Text extent in the item's state plus the fixed width, never negative. Example: 40 px text with
// itemfixwidth 16 gives 56. With no style found, only the fixed width counts.
int duMenuBar::ItemWidth(const Item& item)
{
    SIZE size = {};
    if (duStyleGroup* style = duFindStyleGroup(this, itemStyle_))
        style->GetTextExtent(item.state, item.text.c_str(), &size);
    return std::max(0, static_cast<int>(size.cx) + itemFixWidth_);
}

// Sums the widths of all earlier items, so each call measures index + 1 texts.
RECT duMenuBar::GetItemRect(int index)
{
    RECT item = {};
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return item;
    const RECT bar = duRectOf(this);
    int left = bar.left;
    for (int i = 0; i < index; ++i)
        left += ItemWidth(items_[i]);
    return RECT{left, bar.top, left + ItemWidth(items_[index]), bar.bottom};
}

// Each item spans [left, right); a point on an item's right edge belongs to the next item.
int duMenuBar::ItemAt(POINT pt)
{
    const RECT bar = duRectOf(this);
    if (!::PtInRect(&bar, pt))
        return -1;
    int left = bar.left;
    for (size_t i = 0; i < items_.size(); ++i) {
        const int right = left + ItemWidth(items_[i]);
        if (pt.x >= left && pt.x < right)
            return static_cast<int>(i);
        left = right;
    }
    return -1;
}

UINT duMenuBar::GetItemState(int index) const
{
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index].state : 0;
}

LPCWSTR duMenuBar::GetItemText(int index) const
{
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index].text.c_str() : nullptr;
}

void duMenuBar::DrawObject(HDC dc)
{
    duDrawPluginStyle(this, dc);
    const RECT bar = duRectOf(this);
    for (size_t i = 0; i < items_.size(); ++i) {
        RECT rect = GetItemRect(static_cast<int>(i));
        ::OffsetRect(&rect, -bar.left, -bar.top);
        duDrawNamedStyle(this, dc, itemStyle_, rect, items_[i].state, items_[i].text.c_str(), GetAlpha());
    }
}

// The caller must pass a valid index; the previous hot item is reset to normal first.
void duMenuBar::SetHot(int index, UINT state)
{
    if (hot_ >= 0 && hot_ < static_cast<int>(items_.size()))
        items_[hot_].state = DU_STATE_NORMAL;
    hot_ = index;
    items_[index].state = state;
}

void duMenuBar::ClearHot()
{
    if (hot_ >= 0 && hot_ < static_cast<int>(items_.size()))
        items_[hot_].state = DU_STATE_NORMAL;
    hot_ = -1;
}

// Redraws only when the item under the pointer changes.
void duMenuBar::OnMouseMove(POINT pt)
{
    const int index = ItemAt(pt);
    if (index == hot_)
        return;
    if (index >= 0)
        SetHot(index, DU_STATE_OVER);
    else
        ClearHot();
    Redraw(this, TRUE);
}

void duMenuBar::OnMouseLeave(POINT)
{
    // While a pop-up is open the pressed item keeps its look after the pointer leaves.
    if (tracking_)
        return;
    ClearHot();
    Redraw(this, TRUE);
}

void duMenuBar::OnMouseLDown(POINT pt)
{
    if (hot_ < 0 || hot_ >= static_cast<int>(items_.size()) || tracking_)
        return;
    items_[hot_].state = DU_STATE_PRESS;
    Redraw(this, TRUE);
    HWND owner = GetHwnd();
    // TrackPopupMenu blocks until the pop-up closes. When OnWndMessage has asked for a switch, the
    // loop opens the newly hot item's pop-up. The validity check matters because handlers run
    // during the modal loop may delete the bar.
    do {
        tracking_ = TRUE;
        switching_ = FALSE;
        const RECT item = GetItemRect(hot_);
        POINT corner = {item.left, item.bottom};
        ::ClientToScreen(owner, &corner);
        // Commands chosen in the pop-up reach the owner as WM_COMMAND.
        ::TrackPopupMenu(::GetSubMenu(menu_, items_[hot_].position), TPM_LEFTBUTTON, corner.x, corner.y, 0, owner,
                         nullptr);
    } while (IsValidPlugin(this) && switching_ && hot_ >= 0);
    if (!IsValidPlugin(this))
        return;
    tracking_ = FALSE;
    // Tracking ends first so OnMouseLeave clears the hot item.
    OnMouseLeave(pt);
}

int duMenuBar::OnWndMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    // WM_ENTERIDLE with MSGF_MENU arrives while the native menu loop waits for input, and only
    // while this bar tracks is it acted on.
    if (message != WM_ENTERIDLE || wParam != MSGF_MENU || !tracking_)
        return 0;
    POINT pt = {};
    ::GetCursorPos(&pt);
    ::ScreenToClient(hwnd, &pt);
    const int index = ItemAt(pt);
    if (index < 0 || index == hot_)
        return 0;
    // EndMenu makes TrackPopupMenu return; the loop in OnMouseLDown then sees switching_ set and
    // opens the new hot item.
    switching_ = TRUE;
    ::EndMenu();
    SetHot(index, DU_STATE_PRESS);
    Redraw(this, TRUE);
    return 0;
}

LPCWSTR duMenuBar::GetItemStyle() { return itemStyle_; }
void duMenuBar::SetItemStyle(LPCWSTR style) { duCopyString(itemStyle_, style); }
int duMenuBar::GetItemFixWidth() { return itemFixWidth_; }
void duMenuBar::SetItemFixWidth(int width) { itemFixWidth_ = width; }
HMENU duMenuBar::GetMenu() { return menu_; }

void duMenuBar::SetMenu(HMENU menu)
{
    // Passing the handle already held does not destroy it.
    if (menu_ && menu_ != menu && ::IsMenu(menu_))
        ::DestroyMenu(menu_);
    menu_ = menu;
    RebuildItems();
}

int duMenuBar::GetItemCount()
{
    return static_cast<int>(items_.size());
}

void duMenuBar::RebuildItems()
{
    // An invalid handle leaves the existing items and hot item as they were.
    if (!menu_ || !::IsMenu(menu_))
        return;
    items_.clear();
    hot_ = -1;
    const int count = ::GetMenuItemCount(menu_);
    for (int i = 0; i < count; ++i) {
        // Text longer than the buffer is cut to DU_MENUBAR_TEXT_CAPACITY - 1 characters.
        wchar_t text[DU_MENUBAR_TEXT_CAPACITY] = {};
        ::GetMenuStringW(menu_, static_cast<UINT>(i), text, DU_MENUBAR_TEXT_CAPACITY, MF_BYPOSITION);
        items_.push_back(Item{i, DU_STATE_NORMAL, text});
    }
}
