// duSplitter (tag "splitter"): a bar between two named sibling panes. Dragging it shows an inverted
// ghost bar on the screen, kept between the panes' minimum sizes; the release moves the bar and
// re-lays out both panes by their anchors, then sends DUM_SPLITTERMOVED.
#pragma once

#include "window/du_plugin.h"

class duSplitter : public duPlugin {
    DU_OBJECT_CLASS(duSplitter)

public:
    duSplitter() = default;

    void STDMETHODCALLTYPE OnMouseIn(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;
    void STDMETHODCALLTYPE OnCaptureChanged(duPlugin* newCapture) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-99: the panes re-laid out after the bar moved by -delta pixels (delta = start - end).
    virtual void STDMETHODCALLTYPE MoveHorz(int delta);
    virtual void STDMETHODCALLTYPE MoveVert(int delta);

    // ---- Not virtual: the drag (tests, the gallery) ----
    BOOL IsDragging() const { return dragging_; }
    // The ghost bar as last drawn, in the host window's client coordinates (empty when none).
    RECT GetGhostRect() const { return ghost_; }
    // The bar's travel from the drag start, clamped by both panes' minimum sizes.
    int ClampedTravel(POINT pt);

protected:
    ~duSplitter();

private:
    duPlugin* FirstPane();
    duPlugin* SecondPane();
    void InvertGhost();
    void EndDrag();
    void Move(int delta, bool vertical);

    wchar_t firstName_[DU_NAME_CAPACITY] = {};
    wchar_t secondName_[DU_NAME_CAPACITY] = {};
    int firstMin_ = 0;
    int secondMin_ = 0;
    BOOL vert_ = FALSE;
    BOOL dockFirst_ = FALSE;
    BOOL dragging_ = FALSE;
    int startX_ = 0;
    int startY_ = 0;
    RECT ghost_ = {};
};
