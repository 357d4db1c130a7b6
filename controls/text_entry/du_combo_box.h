// duComboBox (tag "combobox"): an edit with a list of items; a click beside its text drops the
// list down in a pop-up window built from a skin window template, and a nested message loop runs
// until an item is picked, the pop-up is clicked, or the combo box's window stops being active.
#pragma once

#include "text_entry/du_edit.h"

#include <string>
#include <vector>

class duListBox;

// An item's icon rectangle value that stands for the list box's own item icon attribute.
const int DU_COMBO_ICON_DEFAULT = static_cast<int>(0xEFFFFFFF);
// The pop-up's window class, control id, the opening animation's frame wait and its time limit.
extern const wchar_t DU_COMBO_POPUP_CLASS[];
const int DU_COMBO_POPUP_ID = 1001;
const DWORD DU_COMBO_OPEN_FRAME_MS = 40;
const DWORD DU_COMBO_OPEN_LIMIT_MS = 200;

class duComboBox : public duEdit {
    DU_OBJECT_CLASS(duComboBox)

public:
    duComboBox() = default;

    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseDbClick(POINT pt) override;
    int STDMETHODCALLTYPE OnSetFocus(duPlugin* oldFocus) override;
    void STDMETHODCALLTYPE OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    int STDMETHODCALLTYPE OnSetCursor() override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;

    // Slots 133-159. Index arguments outside the list return 0 (the icon rectangle getters
    // DU_COMBO_ICON_DEFAULT, the text and icon getters null).
    virtual BOOL STDMETHODCALLTYPE IsDropClosed();
    virtual void STDMETHODCALLTYPE SetDropClosed(BOOL closed);
    virtual int STDMETHODCALLTYPE GetItemCount();
    // -1 appends; an index above the count fails with 0.
    virtual int STDMETHODCALLTYPE InsertItem(int index, LPCWSTR text, LPCWSTR icon);
    virtual int STDMETHODCALLTYPE DeleteItem(int index);
    // Deletes every item, empties the text, no selection.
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
    virtual int STDMETHODCALLTYPE GetCurSel();
    // Ignored below -1, at or past the count, or unchanged; -1 empties the text, any other index
    // shows the item's text. Sends no DUM_COMBOSELCHANGE. 1 when the selection changed.
    virtual int STDMETHODCALLTYPE SetCurSel(int index);
    virtual int STDMETHODCALLTYPE GetItemParam(int index);
    virtual int STDMETHODCALLTYPE SetItemParam(int index, int param);
    // Appends; the new item count, or -1.
    virtual int STDMETHODCALLTYPE AddItem(LPCWSTR text, LPCWSTR icon);
    // The first item whose text equals the text exactly, or -1.
    virtual int STDMETHODCALLTYPE FindString(LPCWSTR text);
    virtual int STDMETHODCALLTYPE SelectString(LPCWSTR text);
    virtual int STDMETHODCALLTYPE GetItemData(int index);
    virtual int STDMETHODCALLTYPE SetItemData(int index, int data);

    // ---- Not virtual ----
    // The pop-up while the list is down, else null.
    HWND GetDropWindow() const { return dropWindow_; }
    // The height the list drops down to, from "windowheight" and the template's list box.
    int DropHeight();
    // Drops the list down and returns when it has closed.
    void DropDown();
    // The pop-up's window procedure hands these on.
    void OnPopupNotify(duPlugin* plugin, UINT code, INT_PTR param1, INT_PTR param2);
    void OnPopupLeftClick(POINT pt);
    void OnPopupKey(UINT key);

protected:
    ~duComboBox() = default;

private:
    struct Item {
        int iconX = DU_COMBO_ICON_DEFAULT;
        int iconY = DU_COMBO_ICON_DEFAULT;
        int iconWidth = DU_COMBO_ICON_DEFAULT;
        int iconHeight = DU_COMBO_ICON_DEFAULT;
        std::wstring icon;
        std::wstring text;
        int data = 0;
        int param = 0;
    };

    Item* Find(int index);
    int SetIconValue(int index, int Item::*field, int value);
    int GetIconValue(int index, int Item::*field);
    HWND CreatePopup();
    duListBox* PopupList();
    void FillPopupList(duListBox* list);
    void AnimateOpening(HWND popup, int height);
    void RunDropLoop(HWND popup);
    void Pick(int index);

    wchar_t window_[DU_NAME_CAPACITY] = {};
    int windowHeight_ = 0;
    wchar_t listBox_[DU_NAME_CAPACITY] = {};
    int curSel_ = -1;
    std::vector<Item> items_;
    BOOL dropClosed_ = FALSE;
    HWND dropWindow_ = nullptr;
};
