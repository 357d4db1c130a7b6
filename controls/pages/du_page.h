// duPage (tag "page"): a pager of numbered page buttons between a left and a right arrow, one
// button per page of "total" items; it sizes itself to its parts and reports page changes.
#pragma once

#include "window/du_plugin.h"

#include <vector>

// The most pages a pager keeps buttons for; larger counts are cut to it.
const int DU_PAGE_MAX_PAGES = 10000;

class duPage : public duPlugin {
    DU_OBJECT_CLASS(duPage)

public:
    duPage() = default;

    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;
    int STDMETHODCALLTYPE OnSetCursor() override;

    // Slots 98-124.
    virtual int STDMETHODCALLTYPE GetPageCount();
    virtual int STDMETHODCALLTYPE GetCurPage();
    virtual void STDMETHODCALLTYPE SetCurPage(int index);
    virtual int STDMETHODCALLTYPE GetTotal();
    virtual void STDMETHODCALLTYPE SetTotal(int total);
    virtual int STDMETHODCALLTYPE GetPage();
    // Negative values are ignored.
    virtual void STDMETHODCALLTYPE SetPage(int page);
    virtual int STDMETHODCALLTYPE GetArrowWidth();
    virtual void STDMETHODCALLTYPE SetArrowWidth(int value);
    virtual int STDMETHODCALLTYPE GetArrowHeight();
    virtual void STDMETHODCALLTYPE SetArrowHeight(int value);
    virtual int STDMETHODCALLTYPE GetArrowButtonSpace();
    virtual void STDMETHODCALLTYPE SetArrowButtonSpace(int value);
    virtual int STDMETHODCALLTYPE GetButtonWidth();
    virtual void STDMETHODCALLTYPE SetButtonWidth(int value);
    virtual int STDMETHODCALLTYPE GetButtonHeight();
    virtual void STDMETHODCALLTYPE SetButtonHeight(int value);
    virtual int STDMETHODCALLTYPE GetButtonSpace();
    virtual void STDMETHODCALLTYPE SetButtonSpace(int value);
    virtual LPCWSTR STDMETHODCALLTYPE GetLeftArrowStyle();
    virtual void STDMETHODCALLTYPE SetLeftArrowStyle(LPCWSTR style);
    virtual LPCWSTR STDMETHODCALLTYPE GetRightArrowStyle();
    virtual void STDMETHODCALLTYPE SetRightArrowStyle(LPCWSTR style);
    virtual LPCWSTR STDMETHODCALLTYPE GetButtonStyle();
    virtual void STDMETHODCALLTYPE SetButtonStyle(LPCWSTR style);
    // One step left (right); 0 at the first (last) page, else 1. Repaints when `redraw` is set.
    virtual int STDMETHODCALLTYPE PrevPage(BOOL redraw);
    virtual int STDMETHODCALLTYPE NextPage(BOOL redraw);

    // ---- Not virtual ----
    UINT GetButtonState(int index) const;
    UINT GetLeftArrowState() const { return leftState_; }
    UINT GetRightArrowState() const { return rightState_; }
    int GetHotButton() const { return hot_; }
    // Control-local rectangles of the parts.
    RECT LeftArrowRect();
    RECT RightArrowRect();
    RECT ButtonRect(int index);

protected:
    ~duPage() = default;

private:
    void RebuildButtons();
    // Places the control at the size of its parts (anchors 0).
    void SizeToParts();
    int ButtonAt(POINT local);
    // The state a button has when it is neither hot nor pressed.
    static UINT Rest(UINT state);
    void ChangeCurrent(int previous, int index);

    int total_ = 0;
    int page_ = 0;
    int arrowWidth_ = 0;
    int arrowHeight_ = 0;
    int arrowButtonSpace_ = 0;
    int buttonWidth_ = 0;
    int buttonHeight_ = 0;
    int buttonSpace_ = 0;
    wchar_t leftArrowStyle_[DU_NAME_CAPACITY] = {};
    wchar_t rightArrowStyle_[DU_NAME_CAPACITY] = {};
    wchar_t buttonStyle_[DU_NAME_CAPACITY] = {};
    UINT leftState_ = DU_STATE_NORMAL;
    UINT rightState_ = DU_STATE_NORMAL;
    std::vector<UINT> buttons_;
    int hot_ = -1;
};
