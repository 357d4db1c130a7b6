// duMenu, duMenuItem, the menu window procedure, and the registration of the menu family's tags
// (menu, menuitem, menubar).
#include "menus/du_menu.h"

#include "widgets/du_button_parts.h"
#include "window/du_control_factory.h"
#include "du_control_library.h"
#include "du_control_parts.h"
#include "window/du_plugin_registry.h"
#include "resources/du_image.h"
#include "menus/du_menu_bar.h"
#include "window/du_menu_class.h"
#include "window/du_notify.h"
#include "resources/du_res_manager.h"
#include "window/du_window.h"
#include "window/du_window_host.h"
#include "window/du_window_manager.h"
#include "scoped_handle.h"

#include <algorithm>
#include <cwchar>
#include <vector>

// Each tag is bound to a factory lambda that allocates a new control of that class, and
// duMenuWindowProc is handed to duSetMenuWindowProc for the "dulibMenuClass" windows.
void duRegisterMenuControls()
{
    duRegisterControl(L"menubar", []() -> duPlugin* { return new duMenuBar; });
    duRegisterControl(L"menuitem", []() -> duPlugin* { return new duMenuItem; });
    duRegisterControl(L"menu", []() -> duPlugin* { return new duMenu; });
    duSetMenuWindowProc(duMenuWindowProc);
}

namespace {

// Holds the creation parameter only between WM_NCCREATE and WM_CREATE. WM_CREATE takes it back
// out, and WM_NCDESTROY removes it again in case WM_CREATE never ran.
const wchar_t kCreateInfoProp[] = L"DUMENUINFO";
// Kept with a menu window for its whole life: the item that opened it, whose open child menu is
// cleared when the window goes.
const wchar_t kOpeningItemProp[] = L"DUMENUOPENER";
// The window's duMenu, for the pointer tracking below.
const wchar_t kMenuProp[] = L"DUMENUCONTROL";

// A null handle or a failed GetClassNameW gives false. A class name longer than 31 characters is
// cut to fit the buffer and so never matches.
bool IsMenuWindow(HWND hwnd)
{
    wchar_t name[32] = {};
    return hwnd && ::GetClassNameW(hwnd, name, 32) && std::wcscmp(name, L"dulibMenuClass") == 0;
}

// WM_DIRECTUI_NOTIFY sent straight to a menu's owner (not to the window the control lives in).
void NotifyOwner(HWND owner, duPlugin* plugin, UINT code)
{
    if (!owner || !::IsWindow(owner))
        return;
    duRoutingScope scope;
    // The notify record lives on this stack frame. That works because SendMessageW returns only
    // after the owner has handled it, so a handler must not keep the pointer.
    DuNotify notify = {static_cast<INT_PTR>(code), 0, 0};
    ::SendMessageW(owner, WM_DIRECTUI_NOTIFY, reinterpret_cast<WPARAM>(plugin), reinterpret_cast<LPARAM>(&notify));
}

bool IsMenuItem(duPlugin* plugin)
{
    return duIsLiveClass(plugin, L"duMenuItem");
}

// Attaches the named skin template to the new window, finds the duMenu inside it and wires its
// window, owner, parent and opening item. It then sends the init notifications. On any early
// return the window has no host, and duCreateMenuWindow destroys it.
void OnMenuWindowCreate(HWND hwnd, const duMenuCreateInfo* info)
{
    if (!info || !info->manager || !info->manager->AttachWindow(hwnd, info->window))
        return;
    auto* menu = static_cast<duMenu*>(GetPluginByName(hwnd, info->menuName));
    if (!duIsLiveClass(menu, L"duMenu"))
        return;
    menu->SetMenuHwnd(hwnd);
    ::SetPropW(hwnd, kMenuProp, menu);
    menu->SetOwnerHwnd(info->owner);
    menu->SetParentMenu(info->parentMenu);
    // Linking the opener here is what lets duMenuItem::OpenChildMenu read the new menu back from
    // openChild_ once duCreateMenuWindow returns. It also makes the opener paint as over while
    // this menu lives.
    if (IsMenuItem(info->openingItem)) {
        info->openingItem->SetOpenChildMenu(menu);
        ::SetPropW(hwnd, kOpeningItemProp, info->openingItem);
    }
    // The guard is taken before any notification because an owner's handler may delete the menu
    // itself.
    duLiveGuard guard(menu);
    // The children are copied first so that a handler that removes items cannot break the sibling
    // walk. Order of messages: one DUM_MENUINIT for the menu, then one DUM_MENUITEMINIT per item
    // that is still a live menuitem.
    std::vector<duPlugin*> items;
    for (duPlugin* child = menu->GetFirstChild(); child; child = child->GetNextSibling())
        items.push_back(child);
    NotifyOwner(info->owner, menu, DUM_MENUINIT);
    // Every item gets its notification even when a handler deletes another one meanwhile.
    for (duPlugin* item : items) {
        if (!guard.Alive())
            return;
        if (IsMenuItem(item))
            NotifyOwner(info->owner, item, DUM_MENUITEMINIT);
    }
    if (!guard.Alive())
        return;
    // The whole root is redrawn once, after the handlers have had their chance to change text,
    // state or visibility.
    if (duWindowHost* host = duGetWindowHost(hwnd)) {
        if (duPlugin* root = host->GetRoot())
            Redraw(root, TRUE);
    }
}

// RemovePropW both reads and clears the opener, so a second call does nothing. The opener's link
// is cleared only when it still points at this window's menu or at something no longer valid. If
// the opener has since opened another menu, that link is kept.
void OnMenuWindowDestroy(HWND hwnd)
{
    auto* opener = static_cast<duMenuItem*>(::RemovePropW(hwnd, kOpeningItemProp));
    if (IsMenuItem(opener)) {
        duMenu* open = opener->GetOpenChildMenu();
        if (!IsValidPlugin(open) || open->GetMenuHwnd() == hwnd)
            opener->SetOpenChildMenu(nullptr);
    }
}

// Declared early because OpenOnRest calls it; CloseFrom itself recurses.
void CloseFrom(duMenu* menu);

// Null when the property was never set (attach failed), was already removed, or no longer holds a
// live duMenu.
duMenu* MenuOf(HWND hwnd)
{
    auto* menu = static_cast<duMenu*>(::GetPropW(hwnd, kMenuProp));
    return duIsLiveClass(menu, L"duMenu") ? menu : nullptr;
}

// The item under the pointer is drawn over, every other item normal (one whose child menu is open
// keeps its over look through that menu).
void TrackPointer(HWND hwnd, const POINT* pt)
{
    duMenu* menu = MenuOf(hwnd);
    if (!menu)
        return;
    // A null point comes from WM_MOUSELEAVE and leaves no hot item, so every enabled item goes
    // back to normal.
    duMenuItem* hot = pt ? menu->HitTestItem(*pt) : nullptr;
    for (duPlugin* child = menu->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!IsMenuItem(child))
            continue;
        // Example: pointer over an enabled item gives OVER, and every other item is wanted NORMAL.
        // A disabled item under the pointer is also wanted NORMAL.
        const UINT wanted = child == hot && !child->IsDisable() ? DU_STATE_OVER : DU_STATE_NORMAL;
        // A disabled item is never pushed to normal, so its disable state survives. An item reset
        // to normal here still paints as over through PaintState while its child menu is live.
        if (child->GetState() != wanted && !(child->IsDisable() && wanted == DU_STATE_NORMAL)) {
            child->SetState(wanted);
            Redraw(child, TRUE);
        }
    }
}

// Resting on an item opens its child menu; any other child menu of this menu closes first.
void OpenOnRest(HWND hwnd, POINT pt)
{
    duMenu* menu = MenuOf(hwnd);
    duMenuItem* item = menu ? menu->HitTestItem(pt) : nullptr;
    duMenu* open = menu ? menu->GetOpenChildMenu() : nullptr;
    // Example: A's child menu is open and the pointer rests on B. Since B does not own that menu,
    // A's menu and everything below it closes before B opens its own. Resting on A again leaves it
    // open.
    if (open && (!item || item->GetOpenChildMenu() != open))
        CloseFrom(open);
    // OpenChildMenu returns the existing menu when one is already live, so repeated hovering never
    // opens a second window.
    if (item && duIsLiveClass(item, L"duMenuItem") && !item->IsDisable())
        item->OpenChildMenu();
}

// Depth first: the open child chain is destroyed before this menu's window. Each destroy runs
// OnMenuWindowDestroy, which clears the opener's link.
void CloseFrom(duMenu* menu)
{
    if (!duIsLiveClass(menu, L"duMenu"))
        return;
    HWND hwnd = menu->GetMenuHwnd();
    CloseFrom(menu->GetOpenChildMenu());
    // A window already gone is skipped rather than destroyed twice.
    if (hwnd && ::IsWindow(hwnd))
        ::DestroyWindow(hwnd);
}

}  // namespace

// Only WM_CREATE and WM_MOUSEACTIVATE return without DefWindowProcW; every other message, handled
// or not, falls through to it.
LRESULT CALLBACK duMenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Falls through to DefWindowProcW, which returns TRUE so creation goes on.
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetPropW(hwnd, kCreateInfoProp, create ? create->lpCreateParams : nullptr);
        break;
    }
    case WM_CREATE:
        // The pointer refers to the caller's duMenuCreateInfo, which is valid only during the
        // CreateWindowExW call in duCreateMenuWindow.
        OnMenuWindowCreate(hwnd, static_cast<const duMenuCreateInfo*>(::RemovePropW(hwnd, kCreateInfoProp)));
        // Returning 0 lets creation succeed even when attaching failed; duCreateMenuWindow checks
        // the host afterwards.
        return 0;
    case WM_MOUSEACTIVATE:
        // With WS_EX_NOACTIVATE, clicking a menu leaves activation with the owner window.
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
        // The short casts keep negative coordinates: a low word of 0xFFF6 becomes -10 rather than
        // 65526.
        const POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        TrackPointer(hwnd, &pt);
        break;
    }
    case WM_MOUSELEAVE:
        TrackPointer(hwnd, nullptr);
        break;
    case WM_MOUSEHOVER:
        OpenOnRest(hwnd, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        break;
    case WM_DESTROY:
        OnMenuWindowDestroy(hwnd);
        break;
    // Last message the window gets; both remaining properties are removed so none outlive the
    // window.
    case WM_NCDESTROY:
        ::RemovePropW(hwnd, kCreateInfoProp);
        ::RemovePropW(hwnd, kMenuProp);
        break;
    default:
        break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// The window starts 1x1 and is sized by its attached template. The info is passed as the create
// parameter, which needs the const_cast only because lpCreateParams is untyped.
HWND duCreateMenuWindow(const duMenuCreateInfo& info, int x, int y)
{
    HWND hwnd = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"dulibMenuClass", L"",
                                  WS_POPUP, x, y, 1, 1, info.owner, nullptr, ::GetModuleHandleW(nullptr),
                                  const_cast<duMenuCreateInfo*>(&info));
    if (!hwnd)
        return nullptr;
    // No host means OnMenuWindowCreate failed to attach the template, so the bare window is
    // destroyed and null returned.
    if (!duGetWindowHost(hwnd)) {
        ::DestroyWindow(hwnd);
        return nullptr;
    }
    ::SetWindowPos(hwnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::UpdateWindow(hwnd);
    return hwnd;
}

// Walks parent links up to the root, stopping at the first parent that is not a live duMenu or
// after 64 steps. Example: for C opened from B opened from A, root becomes A after two steps, and
// CloseFrom destroys C, then B, then A.
void duCloseMenuChain(duMenu* menu)
{
    duMenu* root = menu;
    // Guarded against a cycle of parent links.
    for (int depth = 0; depth < 64 && duIsLiveClass(root, L"duMenu") && duIsLiveClass(root->GetParentMenu(), L"duMenu");
         ++depth)
        root = root->GetParentMenu();
    CloseFrom(root);
}

// ---- duMenu ----

void duMenu::OnCreate()
{
    LayoutItems();
}

void duMenu::DrawObject(HDC dc)
{
    duDrawPluginStyle(this, dc);
}

// Stacks visible children top to bottom with no gap; hidden ones take no space. Example: menu top
// 100, first item ends at bottom 124, so the next top is 24. This relies on each child's Resize
// updating its rectangle before the next child reads it.
void duMenu::LayoutItems()
{
    const RECT rect = duRectOf(this);
    duPlugin* previous = nullptr;
    for (duPlugin* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!child->IsVisible())
            continue;
        child->SetPosTop(previous ? duRectOf(previous).bottom - rect.top : 0);
        child->SetPosVertAnchor(0);
        child->Resize(&rect);
        previous = child;
    }
}

HWND duMenu::GetMenuHwnd() { return menuHwnd_; }
void duMenu::SetMenuHwnd(HWND hwnd) { menuHwnd_ = hwnd; }
duMenu* duMenu::GetParentMenu() { return parentMenu_; }
void duMenu::SetParentMenu(duMenu* menu) { parentMenu_ = menu; }
HWND duMenu::GetOwnerHwnd() { return ownerHwnd_; }
void duMenu::SetOwnerHwnd(HWND hwnd) { ownerHwnd_ = hwnd; }

// Siblings are tested in order and the first visible menuitem containing the point wins.
duMenuItem* duMenu::HitTestItem(POINT pt)
{
    for (duPlugin* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        const RECT rect = duRectOf(child);
        if (child->IsVisible() && IsMenuItem(child) && ::PtInRect(&rect, pt))
            return static_cast<duMenuItem*>(child);
    }
    return nullptr;
}

// Only items that name a child menu count, and the first visible one with a live open menu is
// returned.
duMenu* duMenu::GetOpenChildMenu()
{
    for (duPlugin* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!child->IsVisible() || !IsMenuItem(child))
            continue;
        auto* item = static_cast<duMenuItem*>(child);
        if (item->HasChildMenu() && duIsLiveClass(item->GetOpenChildMenu(), L"duMenu"))
            return item->GetOpenChildMenu();
    }
    return nullptr;
}

// Goes by the stored state alone, so an item that only paints as over because its child menu is
// open is not reported.
duMenuItem* duMenu::GetHotItem()
{
    for (duPlugin* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->IsVisible() && IsMenuItem(child) && child->GetState() == DU_STATE_OVER)
            return static_cast<duMenuItem*>(child);
    }
    return nullptr;
}

// ---- duMenuItem ----

void duMenuItem::RegisterControlProperty()
{
    // Binds each skin property name to its field; string and image values are copied into the
    // fixed name buffers.
    AddProperty(DU_PROP_STRING, L"window", window_);
    AddProperty(DU_PROP_STRING, L"childmenu", childMenu_);
    AddProperty(DU_PROP_IMAGE, L"arrow", arrow_);
    AddProperty(DU_PROP_INT, L"arrowright", &arrowRight_);
    AddProperty(DU_PROP_IMAGE, L"icon", icon_);
    AddProperty(DU_PROP_INT, L"iconx", &iconX_);
    AddProperty(DU_PROP_INT, L"icony", &iconY_);
    AddProperty(DU_PROP_INT, L"iconwidth", &iconWidth_);
    AddProperty(DU_PROP_INT, L"iconheight", &iconHeight_);
}

// Priority is disable, then over (open child menu or the over bit set), then normal.
UINT duMenuItem::PaintState()
{
    if (IsDisable())
        return DU_STATE_DISABLE;
    if (duIsLiveClass(openChild_, L"duMenu") || (state_ & DU_STATE_OVER))
        return DU_STATE_OVER;
    return DU_STATE_NORMAL;
}

namespace {

// One frame of a strip image blended at (x, y).
void DrawFrame(duPlugin* plugin, HDC dc, LPCWSTR name, int frame, int frameWidth, int x, int y)
{
    // The image is a horizontal strip and frame i starts at i * frameWidth. Example: width 32 with
    // frameWidth 16 draws frame 1 from source x 16. AC_SRC_ALPHA blends with the bitmap's
    // per-pixel alpha.
    duResManager* resources = plugin->GetResManager();
    auto* image = resources ? static_cast<duImage*>(resources->GetResObj(name, DU_RES_IMAGE)) : nullptr;
    if (!image || !image->GetHBitmap() || frameWidth <= 0)
        return;
    ScopedMemoryDC memory(::CreateCompatibleDC(dc));
    if (!memory)
        return;
    ScopedSelectObject select(memory.get(), image->GetHBitmap());
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, x, y, frameWidth, image->GetHeight(), memory.get(), frame * frameWidth, 0, frameWidth,
                 image->GetHeight(), blend);
}

}  // namespace

void duMenuItem::DrawObject(HDC dc)
{
    const UINT state = PaintState();
    const RECT local = duLocalRect(this);
    duDrawNamedStyle(this, dc, GetStyle(), local, state, GetText(), GetAlpha());
    if (*icon_) {
        // The icon rectangle is in the item's own coordinates, taken straight from the icon
        // position and size properties.
        const RECT icon = {iconX_, iconY_, iconX_ + iconWidth_, iconY_ + iconHeight_};
        duDrawImage(this, dc, icon_, icon, 255, state == DU_STATE_DISABLE);
    }
    // The arrow is drawn only for items that name a child menu and have an arrow image.
    if (*childMenu_ && *arrow_) {
        duResManager* resources = GetResManager();
        auto* image = resources ? static_cast<duImage*>(resources->GetResObj(arrow_, DU_RES_IMAGE)) : nullptr;
        if (image) {
            // The arrow image holds two frames, normal then over. Example: image 20x10, local rect
            // 200x30, arrowright 6 gives frameWidth 10, x 184, y 10.
            const int frameWidth = image->GetWidth() / 2;
            const int x = local.right - arrowRight_ - frameWidth;
            const int y = (local.bottom - image->GetHeight()) / 2;
            DrawFrame(this, dc, arrow_, state == DU_STATE_OVER ? 1 : 0, frameWidth, x, y);
        }
    }
}

// Only records the press; a click is reported on the button-up that follows a press on this item.
void duMenuItem::OnMouseLDown(POINT)
{
    pressed_ = TRUE;
}

void duMenuItem::OnMouseLUp(POINT)
{
    // An item whose child menu is open never reports a click.
    if (duIsLiveClass(openChild_, L"duMenu") || !pressed_)
        return;
    pressed_ = FALSE;
    duPlugin* parent = GetParent();
    if (!IsValidPlugin(parent))
        return;
    auto* menu = duIsLiveClass(parent, L"duMenu") ? static_cast<duMenu*>(parent) : nullptr;
    {
        duRoutingScope scope;
        DuNotify notify = {DUM_MENUCLICK, 0, 0};
        HWND owner = menu ? menu->GetOwnerHwnd() : nullptr;
        if (owner && ::IsWindow(owner))
            ::SendMessageW(owner, WM_DIRECTUI_NOTIFY, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&notify));
    }
    // The owner's handler may have deleted this item or its window, so both are rechecked before
    // the chain is closed.
    if (!IsValidPlugin(this) || !IsMenuWindow(GetHwnd()))
        return;
    // Only a menu shown in its own menu window closes; one drawn inside another window stays.
    if (menu && menu->GetMenuHwnd() == GetHwnd())
        duCloseMenuChain(menu);
}

void duMenuItem::SetDisable(BOOL disable)
{
    // Enabling always goes through; disabling is dropped for an item that names a child menu.
    if (disable && *childMenu_)
        return;
    duPlugin::SetDisable(disable);
}

LPCWSTR duMenuItem::GetChildMenu() { return childMenu_; }
void duMenuItem::SetChildMenu(LPCWSTR name) { duCopyString(childMenu_, name); }
LPCWSTR duMenuItem::GetIcon() { return icon_; }
void duMenuItem::SetIcon(LPCWSTR name) { duCopyString(icon_, name); }
int duMenuItem::GetIconX() { return iconX_; }
void duMenuItem::SetIconX(int value) { iconX_ = value; }
int duMenuItem::GetIconY() { return iconY_; }
void duMenuItem::SetIconY(int value) { iconY_ = value; }
int duMenuItem::GetIconWidth() { return iconWidth_; }
void duMenuItem::SetIconWidth(int value) { iconWidth_ = value; }
int duMenuItem::GetIconHeight() { return iconHeight_; }
void duMenuItem::SetIconHeight(int value) { iconHeight_ = value; }
BOOL duMenuItem::HasChildMenu() { return *childMenu_ ? TRUE : FALSE; }
duMenu* duMenuItem::GetOpenChildMenu() { return openChild_; }
void duMenuItem::SetOpenChildMenu(duMenu* menu) { openChild_ = menu; }
LPCWSTR duMenuItem::GetWindow() { return window_; }
void duMenuItem::SetWindow(LPCWSTR name) { duCopyString(window_, name); }

// Needs a live duMenu parent, a host, and both the "childmenu" and "window" names. The new menu
// shares the parent's owner and opens at the item's top-right corner in screen coordinates.
duMenu* duMenuItem::OpenChildMenu()
{
    if (duIsLiveClass(openChild_, L"duMenu"))
        return openChild_;
    auto* menu = duIsLiveClass(GetParent(), L"duMenu") ? static_cast<duMenu*>(GetParent()) : nullptr;
    duWindowHost* host = GetHost();
    if (!menu || !host || !*childMenu_ || !*window_)
        return nullptr;
    // Fields follow the struct order (owner, manager, window, menuName, openingItem, parentMenu).
    // The window name is an array, so it is copied in separately.
    duMenuCreateInfo info = {menu->GetOwnerHwnd(), host->GetWindowManager(), {}, childMenu_, this, menu};
    duCopyString(info.window, window_);
    RECT rect = duRectOf(this);
    POINT corner = {rect.right, rect.top};
    ::ClientToScreen(GetHwnd(), &corner);
    duCreateMenuWindow(info, corner.x, corner.y);
    // Read back from openChild_, which OnMenuWindowCreate sets only when attaching succeeded;
    // otherwise null.
    return duIsLiveClass(openChild_, L"duMenu") ? openChild_ : nullptr;
}
