// duMenuBar (tag "menubar"): a horizontal bar whose items come from a native menu handle; a click
// opens the item's native pop-up, and moving over another item while one is open switches to it.
#pragma once

#include "window/du_plugin.h"

#include <string>
#include <vector>

// The most characters an item's text keeps.
const int DU_MENUBAR_TEXT_CAPACITY = 128;

class duMenuBar : public duPlugin {
    DU_OBJECT_CLASS(duMenuBar)

public:
    duMenuBar() = default;

    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    // Runs the native pop-up loop until no switch is asked for.
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;
    int STDMETHODCALLTYPE OnWndMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Slots 98-105.
    virtual LPCWSTR STDMETHODCALLTYPE GetItemStyle();
    virtual void STDMETHODCALLTYPE SetItemStyle(LPCWSTR style);
    virtual int STDMETHODCALLTYPE GetItemFixWidth();
    virtual void STDMETHODCALLTYPE SetItemFixWidth(int width);
    virtual HMENU STDMETHODCALLTYPE GetMenu();
    // Destroys the menu held before and takes this one.
    virtual void STDMETHODCALLTYPE SetMenu(HMENU menu);
    virtual int STDMETHODCALLTYPE GetItemCount();
    virtual void STDMETHODCALLTYPE RebuildItems();

    // ---- Not virtual ----
    int GetHotItem() const { return hot_; }
    UINT GetItemState(int index) const;
    LPCWSTR GetItemText(int index) const;
    // The item's rectangle in the host window's client coordinates (empty for a bad index).
    RECT GetItemRect(int index);
    // The item under a client point, or -1.
    int ItemAt(POINT pt);
    bool IsTracking() const { return tracking_ != FALSE; }

protected:
    ~duMenuBar() = default;

private:
    struct Item {
        int position;
        UINT state;
        std::wstring text;
    };

    int ItemWidth(const Item& item);
    void SetHot(int index, UINT state);
    void ClearHot();

    wchar_t itemStyle_[DU_NAME_CAPACITY] = {};
    int itemFixWidth_ = 0;
    HMENU menu_ = nullptr;
    std::vector<Item> items_;
    int hot_ = -1;
    BOOL tracking_ = FALSE;
    BOOL switching_ = FALSE;
};
