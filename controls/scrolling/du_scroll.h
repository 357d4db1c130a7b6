// duScroll (tag "scrollbar"): a self-drawn scroll bar of five parts (two arrows, two track parts
// and a proportional thumb) that reports every position change made by the user to its parent
// control through OnVScroll / OnHScroll. The scroll family's tags (scrollbar, scrollview,
// scrollcontainer) are registered from du_scroll.cpp.
#pragma once

#include "window/du_plugin.h"

// Codes of OnVScroll / OnHScroll.
enum : int {
    DU_SCROLL_RESET = 0,
    DU_SCROLL_LINEUP = 1,
    DU_SCROLL_LINEDOWN = 2,
    DU_SCROLL_THUMB = 3,
    DU_SCROLL_PAGEUP = 4,
    DU_SCROLL_PAGEDOWN = 5,
    DU_SCROLL_WHEELUP = 6,
    DU_SCROLL_WHEELDOWN = 7,
};

// Parts of the bar (the hover part): 0 none.
enum : int {
    DU_SCROLL_PART_NONE = 0,
    DU_SCROLL_PART_UP = 1,
    DU_SCROLL_PART_PAGEUP = 2,
    DU_SCROLL_PART_THUMB = 3,
    DU_SCROLL_PART_PAGEDOWN = 4,
    DU_SCROLL_PART_DOWN = 5,
};

// The arrow and track repeat period, and the thumb length a bar gets when the skin gives none.
const UINT DU_SCROLL_REPEAT_PERIOD = 100;
const int DU_SCROLL_MIN_THUMB = 10;

class duScroll : public duPlugin {
    DU_OBJECT_CLASS(duScroll)

public:
    duScroll() = default;

    void STDMETHODCALLTYPE Resize(const RECT* parent) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseWheel(int keys, int delta, int x, int y) override;
    void STDMETHODCALLTYPE OnTimer(UINT id) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-116. The int setters ignore negative values; none of the setters repaints. The
    // setters store their value at once and leave the parts to be laid out when next read
    // (paint, hit test, part rectangles): a list filled row by row sets its range per row.
    virtual void STDMETHODCALLTYPE UpdateLayout();
    virtual int STDMETHODCALLTYPE GetMaxPos();
    virtual void STDMETHODCALLTYPE SetMaxPos(int value);
    virtual int STDMETHODCALLTYPE GetPos();
    // Not clamped to maxpos - page.
    virtual void STDMETHODCALLTYPE SetPos(int value);
    virtual int STDMETHODCALLTYPE GetPage();
    virtual void STDMETHODCALLTYPE SetPage(int value);
    virtual int STDMETHODCALLTYPE GetArrowHeight();
    virtual void STDMETHODCALLTYPE SetArrowHeight(int value);
    virtual BOOL STDMETHODCALLTYPE IsVert();
    virtual void STDMETHODCALLTYPE SetVert(BOOL vert);
    virtual int STDMETHODCALLTYPE GetStep();
    // Does not re-lay out.
    virtual void STDMETHODCALLTYPE SetStep(int value);
    virtual LPCWSTR STDMETHODCALLTYPE GetUpStyle();
    virtual void STDMETHODCALLTYPE SetUpStyle(LPCWSTR style);
    virtual LPCWSTR STDMETHODCALLTYPE GetDownStyle();
    virtual void STDMETHODCALLTYPE SetDownStyle(LPCWSTR style);
    virtual LPCWSTR STDMETHODCALLTYPE GetThumbStyle();
    virtual void STDMETHODCALLTYPE SetThumbStyle(LPCWSTR style);

    // ---- Not virtual: the parts and their states (tests, the gallery) ----
    // The part rectangle in local pixels (DU_SCROLL_PART_*).
    RECT GetPartRect(int part) const;
    // The part under a local point (half-open rectangles), 0 for none.
    int HitTest(POINT local) const;
    int GetHoverPart() const { return hoverPart_; }
    UINT GetPartState(int part) const;
    BOOL IsDragging() const { return dragging_; }
    int GetMinThumbSize() const { return minThumbSize_; }
    UINT GetTimerId() const { return timerId_; }
    // False when the whole range is visible: no thumb, no track parts, no user action.
    bool CanScroll() const { return maxPos_ > 0 && page_ < maxPos_; }
    // Called by an owner that repainted itself (its children, this bar among them, included)
    // while handling this bar's OnVScroll / OnHScroll: the bar then skips its own repaint.
    void NoteOwnerRepainted() { ownerRepainted_ = true; }
    // The part of the bar (window client coordinates) whose picture changed since it was painted
    // whole, for an owner that repaints it: the thumb's old and new places when only the thumb
    // moved, the whole bar otherwise, empty when nothing changed. The bar counts it as repainted.
    RECT TakeChangedPart();

protected:
    ~duScroll() = default;

private:
    int Length() const;
    int Along(POINT local) const { return vert_ ? local.y : local.x; }
    float Track() const;
    float ThumbLength() const;
    void ComputeClickPages(int along);
    // One arrow or track step of the part; returns the owner code (0 for another part).
    int StepPart(int part);
    void Drag(POINT local);
    void SetHover(int part);
    void NotifyOwner(int code);
    // The owner call of a user action, then the bar's repaint unless the owner's covered it.
    void NotifyOwnerAndRepaint(int code);
    void SetPart(int part, LONG first, LONG second) const;
    // Places the five parts for the bar's rectangle, range, page and position.
    void LayOut() const;
    // Lays the parts out when a setter changed what they depend on since the last layout.
    void EnsureLayout() const
    {
        if (layoutStale_)
            LayOut();
    }
    void MarkLayoutStale() { layoutStale_ = true; }

    wchar_t upStyle_[DU_NAME_CAPACITY] = {};
    wchar_t downStyle_[DU_NAME_CAPACITY] = {};
    wchar_t thumbStyle_[DU_NAME_CAPACITY] = {};
    int maxPos_ = 0;
    int pos_ = 0;
    int page_ = 0;
    int arrowHeight_ = 0;
    BOOL vert_ = TRUE;
    int step_ = 1;
    // The parts, laid out on demand (EnsureLayout).
    mutable RECT up_ = {};
    mutable RECT down_ = {};
    mutable RECT pageUp_ = {};
    mutable RECT pageDown_ = {};
    mutable RECT thumb_ = {};
    mutable bool layoutStale_ = false;
    BOOL dragging_ = FALSE;
    int dragStartX_ = 0;
    int dragStartY_ = 0;
    int dragStartPos_ = 0;
    UINT upState_ = DU_STATE_NORMAL;
    UINT downState_ = DU_STATE_NORMAL;
    UINT thumbState_ = DU_STATE_NORMAL;
    int hoverPart_ = DU_SCROLL_PART_NONE;
    int clickPages_ = 0;
    int previousPos_ = 0;
    UINT timerId_ = 0;
    int minThumbSize_ = 0;
    bool ownerRepainted_ = false;
    // What the bar looked like when it was last painted whole.
    struct Look {
        RECT rect, up, down, thumb;
        UINT state, upState, downState, thumbState;
        int alpha;
    };
    Look CurrentLook();
    Look painted_ = {};
    bool paintedValid_ = false;
};

// The scroll bar of a control: the live duScroll named `name` in the control's window, or null.
duScroll* duFindScrollBar(duPlugin* plugin, LPCWSTR name);
