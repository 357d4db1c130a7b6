// duListBoxEx (tag "listboxex"): stacks its visible child controls as rows, scrolls them with a
// named bar and tracks the hot, pressed and selected child; it follows the mouse through the
// window's message hook, so that the rows' own controls keep their input.
#pragma once

#include "window/du_plugin.h"

class duScroll;

class duListBoxEx : public duPlugin {
    DU_OBJECT_CLASS(duListBoxEx)

public:
    duListBoxEx() = default;

    void STDMETHODCALLTYPE Resize(const RECT* parent) override;
    void STDMETHODCALLTYPE OnChildShow(duPlugin* child, BOOL visible) override;
    void STDMETHODCALLTYPE OnVScroll(int code, int position) override;
    int STDMETHODCALLTYPE OnWndMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void STDMETHODCALLTYPE OnChildDelete(duPlugin* child) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-108.
    virtual LPCWSTR STDMETHODCALLTYPE GetItemStyle();
    virtual void STDMETHODCALLTYPE SetItemStyle(LPCWSTR style);
    virtual duScroll* STDMETHODCALLTYPE GetVertScrollBarControl();
    virtual duPlugin* STDMETHODCALLTYPE GetHotChild();
    virtual duPlugin* STDMETHODCALLTYPE GetSelectedChild();
    virtual duPlugin* STDMETHODCALLTYPE GetPressedChild();
    virtual void STDMETHODCALLTYPE SetHotChild(duPlugin* child);
    virtual void STDMETHODCALLTYPE SetSelectedChild(duPlugin* child);
    virtual void STDMETHODCALLTYPE SetPressedChild(duPlugin* child);
    // Stacks the visible rows, sets the bar from their total height, then re-places everything.
    virtual void STDMETHODCALLTYPE Relayout();
    virtual void STDMETHODCALLTYPE SetVertScrollBar(LPCWSTR name);

    // ---- Not virtual ----
    int GetScrollPosition() const { return scrollPos_; }
    BOOL IsWheelActive() const { return wheelActive_; }

protected:
    ~duListBoxEx() = default;

private:
    // Rows: visible children that are not scroll bars.
    bool IsRow(duPlugin* child);
    // Gives every row its top and returns the total height.
    int Stack();
    duPlugin* RowAt(POINT pt);
    void OnMouseMessage(UINT message, POINT pt);
    void SetHot(duPlugin* hot, duPlugin* pressed);

    wchar_t itemStyle_[DU_NAME_CAPACITY] = {};
    wchar_t vertBar_[DU_NAME_CAPACITY] = {};
    int scrollPos_ = 0;
    duPlugin* hot_ = nullptr;
    duPlugin* pressed_ = nullptr;
    duPlugin* selected_ = nullptr;
    BOOL rightPressed_ = FALSE;
    BOOL wheelActive_ = FALSE;
    bool relayingOut_ = false;
};
