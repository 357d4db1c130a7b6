// duListBox (tag "listbox"): text items with optional icons in rows of one fixed height, a hover
// highlight that may fade in, single selection, Up/Down, and a named vertical bar; in drop-down
// mode (the combo box's list) the current item is the hot item. The list family's tags (listbox,
// listboxex, impanelnode) are registered from du_list_box.cpp.
#pragma once

#include "scrolling/du_pixel_scroll.h"
#include "window/du_plugin.h"

#include <string>
#include <vector>

class duScroll;

// The fade tick period, the alpha step per tick and the full alpha of the hover highlight.
const UINT DU_LISTBOX_FADE_PERIOD = 30;
const int DU_LISTBOX_FADE_STEP = 10;
const int DU_LISTBOX_FADE_FULL = 255;

class duListBox : public duPlugin {
    DU_OBJECT_CLASS(duListBox)

public:
    duListBox() = default;

    void STDMETHODCALLTYPE Resize(const RECT* parent) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseRDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseHover(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseDbClick(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseWheel(int keys, int delta, int x, int y) override;
    void STDMETHODCALLTYPE OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void STDMETHODCALLTYPE OnTimer(UINT id) override;
    void STDMETHODCALLTYPE OnVScroll(int code, int position) override;
    void STDMETHODCALLTYPE OnChildDelete(duPlugin* child) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-124. Index arguments outside the list: setters return 0, the text and icon getters
    // null, the icon rectangle getters the list box's default for that value.
    virtual int STDMETHODCALLTYPE UpdateScrollBar();
    virtual int STDMETHODCALLTYPE GetCurSel();
    virtual int STDMETHODCALLTYPE SetCurSel(int index);
    virtual int STDMETHODCALLTYPE GetItemCount();
    // -1 appends; an index above the count fails with 0.
    virtual int STDMETHODCALLTYPE InsertItem(int index, LPCWSTR text, LPCWSTR icon);
    virtual int STDMETHODCALLTYPE DeleteItem(int index);
    virtual void STDMETHODCALLTYPE ResetContent();
    virtual LPCWSTR STDMETHODCALLTYPE GetItemText(int index);
    virtual int STDMETHODCALLTYPE SetItemText(int index, LPCWSTR text);
    virtual LPCWSTR STDMETHODCALLTYPE GetItemIcon(int index);
    virtual int STDMETHODCALLTYPE SetItemIcon(int index, LPCWSTR icon);
    virtual int STDMETHODCALLTYPE GetItemIconX(int index);
    virtual int STDMETHODCALLTYPE SetItemIconX(int index, int value);
    virtual int STDMETHODCALLTYPE GetItemIconY(int index);
    virtual int STDMETHODCALLTYPE SetItemIconY(int index, int value);
    virtual int STDMETHODCALLTYPE GetItemIconWidth(int index);
    virtual int STDMETHODCALLTYPE SetItemIconWidth(int index, int value);
    virtual int STDMETHODCALLTYPE GetItemIconHeight(int index);
    virtual int STDMETHODCALLTYPE SetItemIconHeight(int index, int value);
    virtual BOOL STDMETHODCALLTYPE IsItemDisable(int index);
    // Disabling the hot item leaves no hot item.
    virtual int STDMETHODCALLTYPE SetItemDisable(int index, BOOL disable);
    virtual duScroll* STDMETHODCALLTYPE GetVertScrollBarControl();
    virtual void STDMETHODCALLTYPE SetVertScrollBar(LPCWSTR name);

    // ---- Not virtual ----
    // Drop-down mode: GetCurSel / SetCurSel work on the hot item (the combo box's pop-up).
    void SetDropDownMode(bool dropDown) { dropDown_ = dropDown; }
    bool IsDropDownMode() const { return dropDown_; }
    int GetHotItem() const { return hot_; }
    int GetSelectedItem() const { return selected_; }
    int GetScrollPosition() const { return scrollPos_; }
    int GetFadeAlpha() const { return fadeAlpha_; }
    bool IsFading() const { return fading_ != FALSE; }
    UINT GetTimerId() const { return timerId_; }
    int GetItemHeight() const { return itemHeight_ > 0 ? itemHeight_ : 0; }
    // The item under a client point of the host window, or -1.
    int ItemAt(POINT pt);

protected:
    ~duListBox() = default;

private:
    struct Item {
        int iconX;
        int iconY;
        int iconWidth;
        int iconHeight;
        std::wstring icon;
        std::wstring text;
        BOOL disabled;
    };

    Item* Find(int index);
    // A setter's result, after noting that what the list shows may have changed unpainted.
    int Touch(int result)
    {
        pixels_.Changed();
        return result;
    }
    // The highlight of a new hot item: fading in from 0, or at once.
    void StartHighlight();
    void StopFade();
    void DrawItem(HDC dc, int index, const RECT& row);
    // The rows that meet the control and the DC's clip box, over the control's style.
    void DrawItems(HDC dc);
    // Content height of all rows, cut to the int range.
    int ContentHeight() const;
    int RowWidth();

    wchar_t vertBar_[DU_NAME_CAPACITY] = {};
    int itemHeight_ = 0;
    wchar_t itemStyle_[DU_NAME_CAPACITY] = {};
    int itemIconX_ = 0;
    int itemIconY_ = 0;
    int itemIconWidth_ = 0;
    int itemIconHeight_ = 0;
    BOOL fade_ = FALSE;
    int scrollPos_ = 0;
    BOOL barShown_ = FALSE;
    int hot_ = -1;
    int selected_ = -1;
    std::vector<Item> items_;
    bool dropDown_ = false;
    BOOL fading_ = FALSE;
    int fadeAlpha_ = 0;
    UINT timerId_ = 0;
    duPixelScroll pixels_;
    duScroll* bar_ = nullptr;        // the named bar when it is this list's child
    duScroll* placedBar_ = nullptr;  // the bar as last shown and placed, for placedFor_
    RECT placedFor_ = {};
};
