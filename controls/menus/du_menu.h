// Skinned pop-up menus: the "dulibMenuClass" window procedure with its creation record, duMenu (tag
// "menu"), which stacks its items, and duMenuItem (tag "menuitem"), which reports clicks to the
// menu's owner and closes the whole chain of open menus. The menu family's tags (menu, menuitem,
// menubar) are registered from du_menu.cpp.
#pragma once

#include "window/du_plugin.h"

class duMenu;
class duMenuItem;
class duWindowManager;

// The creation parameter of a "dulibMenuClass" window. It is read while the window is created.
struct duMenuCreateInfo {
    HWND owner;                 // receives the menu notifications
    duWindowManager* manager;
    wchar_t window[256];        // skin window template attached to the menu window
    LPCWSTR menuName;           // the duMenu control inside that template
    duMenuItem* openingItem;    // the item that opened this menu, or null
    duMenu* parentMenu;         // or null
};

// The menu class's window procedure (installed by the family's registration).
LRESULT CALLBACK duMenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Creates a menu window at (x, y) in screen coordinates, sized by its template, shown without
// activation; null when the template does not attach.
HWND duCreateMenuWindow(const duMenuCreateInfo& info, int x, int y);

// Closes the chain the menu belongs to: from the root menu down, each menu closes its open child
// first and then destroys its own window.
void duCloseMenuChain(duMenu* menu);

class duMenu : public duPlugin {
    DU_OBJECT_CLASS(duMenu)

public:
    duMenu() = default;

    void STDMETHODCALLTYPE RegisterControlProperty() override {}
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-107.
    virtual void STDMETHODCALLTYPE LayoutItems();
    virtual HWND STDMETHODCALLTYPE GetMenuHwnd();
    virtual void STDMETHODCALLTYPE SetMenuHwnd(HWND hwnd);
    virtual duMenu* STDMETHODCALLTYPE GetParentMenu();
    virtual void STDMETHODCALLTYPE SetParentMenu(duMenu* menu);
    virtual HWND STDMETHODCALLTYPE GetOwnerHwnd();
    virtual void STDMETHODCALLTYPE SetOwnerHwnd(HWND hwnd);
    // The visible menuitem child containing the client point, or null.
    virtual duMenuItem* STDMETHODCALLTYPE HitTestItem(POINT pt);
    virtual duMenu* STDMETHODCALLTYPE GetOpenChildMenu();
    virtual duMenuItem* STDMETHODCALLTYPE GetHotItem();

protected:
    ~duMenu() = default;

private:
    HWND menuHwnd_ = nullptr;
    HWND ownerHwnd_ = nullptr;
    duMenu* parentMenu_ = nullptr;
};

class duMenuItem : public duPlugin {
    DU_OBJECT_CLASS(duMenuItem)

public:
    duMenuItem() = default;

    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override {}
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    // Refused (the flag stays clear) for an item that names a child menu.
    void STDMETHODCALLTYPE SetDisable(BOOL disable) override;

    // Slots 98-114.
    virtual LPCWSTR STDMETHODCALLTYPE GetChildMenu();
    virtual void STDMETHODCALLTYPE SetChildMenu(LPCWSTR name);
    virtual LPCWSTR STDMETHODCALLTYPE GetIcon();
    virtual void STDMETHODCALLTYPE SetIcon(LPCWSTR name);
    virtual int STDMETHODCALLTYPE GetIconX();
    virtual void STDMETHODCALLTYPE SetIconX(int value);
    virtual int STDMETHODCALLTYPE GetIconY();
    virtual void STDMETHODCALLTYPE SetIconY(int value);
    virtual int STDMETHODCALLTYPE GetIconWidth();
    virtual void STDMETHODCALLTYPE SetIconWidth(int value);
    virtual int STDMETHODCALLTYPE GetIconHeight();
    virtual void STDMETHODCALLTYPE SetIconHeight(int value);
    virtual BOOL STDMETHODCALLTYPE HasChildMenu();
    virtual duMenu* STDMETHODCALLTYPE GetOpenChildMenu();
    virtual void STDMETHODCALLTYPE SetOpenChildMenu(duMenu* menu);
    virtual LPCWSTR STDMETHODCALLTYPE GetWindow();
    virtual void STDMETHODCALLTYPE SetWindow(LPCWSTR name);

    // ---- Not virtual ----
    // Opens the child menu ("window" template, "childmenu" control) to the right of the item;
    // null when the item names none or it does not attach. An already open one is returned.
    duMenu* OpenChildMenu();
    // The state the item paints in (over while its child menu is open, disable when disabled).
    UINT PaintState();

protected:
    ~duMenuItem() = default;

private:
    duMenu* openChild_ = nullptr;
    BOOL pressed_ = FALSE;
    wchar_t window_[DU_NAME_CAPACITY] = {};
    wchar_t childMenu_[DU_NAME_CAPACITY] = {};
    wchar_t arrow_[DU_NAME_CAPACITY] = {};
    int arrowRight_ = 0;
    wchar_t icon_[DU_NAME_CAPACITY] = {};
    int iconX_ = 0;
    int iconY_ = 0;
    int iconWidth_ = 0;
    int iconHeight_ = 0;
};
