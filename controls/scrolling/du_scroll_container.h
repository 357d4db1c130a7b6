// duScrollContainer (tag "scrollcontainer"): scrolls an ordinary child control tree, named by its
// "view" attribute, by moving that child's left and top; its two named bars follow the child's
// size. It sees every window message (message hook) to route the wheel after a click inside it.
#pragma once

#include "window/du_plugin.h"
#include "scrolling/du_scroll_bars.h"

class duScrollContainer : public duPlugin {
    DU_OBJECT_CLASS(duScrollContainer)

public:
    duScrollContainer() = default;

    // Base placement, then DUM_SCROLLCONTAINERSIZE with the new width and height.
    void STDMETHODCALLTYPE Resize(const RECT* parent) override;
    void STDMETHODCALLTYPE OnVScroll(int code, int position) override;
    void STDMETHODCALLTYPE OnHScroll(int code, int position) override;
    int STDMETHODCALLTYPE OnWndMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-105.
    virtual LPCWSTR STDMETHODCALLTYPE GetHorzScrollBar();
    virtual LPCWSTR STDMETHODCALLTYPE GetVertScrollBar();
    virtual LPCWSTR STDMETHODCALLTYPE GetView();
    virtual int STDMETHODCALLTYPE UpdateScrollBar();
    // The view child's size, 0 x 0 without it.
    virtual void STDMETHODCALLTYPE GetViewSize(int* width, int* height);
    virtual void STDMETHODCALLTYPE SetHorzScrollBar(LPCWSTR name);
    virtual void STDMETHODCALLTYPE SetVertScrollBar(LPCWSTR name);
    virtual void STDMETHODCALLTYPE SetView(LPCWSTR name);

    // ---- Not virtual ----
    int GetXPosition() const { return xPos_; }
    int GetYPosition() const { return yPos_; }
    BOOL IsWheelActive() const { return wheelActive_; }

protected:
    ~duScrollContainer() = default;

private:
    duPlugin* FindView();
    duScrollBarPair GetBars();
    // Moves the view child to the new offset and re-places it.
    void MoveView();

    wchar_t vertBar_[DU_NAME_CAPACITY] = {};
    wchar_t horzBar_[DU_NAME_CAPACITY] = {};
    wchar_t view_[DU_NAME_CAPACITY] = {};
    BOOL horzShown_ = FALSE;
    BOOL vertShown_ = FALSE;
    int xPos_ = 0;
    int yPos_ = 0;
    BOOL wheelActive_ = FALSE;
};
