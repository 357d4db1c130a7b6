// duLayout (tag "layout"): a container that stacks its visible children in one of seven ways, or
// leaves them to their own anchors (type 0), and can show its over state while the mouse is
// anywhere over it. duGridLayout lives in du_grid_layout.h; both tags are registered here.
#pragma once

#include "window/du_plugin.h"

// Arrangements of duLayout; any other value behaves like DU_LAYOUT_NONE.
enum : int {
    DU_LAYOUT_NONE = 0,
    DU_LAYOUT_LEFT_TO_RIGHT = 1,
    DU_LAYOUT_RIGHT_TO_LEFT = 2,
    DU_LAYOUT_TOP_TO_BOTTOM = 3,
    DU_LAYOUT_BOTTOM_TO_TOP = 4,
    DU_LAYOUT_EQUAL_WIDTHS = 5,
    DU_LAYOUT_EQUAL_HEIGHTS = 6,
    DU_LAYOUT_WRAP = 7,
};

class duLayout : public duPlugin {
    DU_OBJECT_CLASS(duLayout)

public:
    duLayout() = default;

    // Places itself like any control, then arranges its children (types 1-7) or lets each place
    // itself (type 0).
    void STDMETHODCALLTYPE Resize(const RECT* parent) override;
    // A child of this layout shown or hidden through ShowPlugin: rearranged, not repainted.
    void STDMETHODCALLTYPE OnChildShow(duPlugin* child, BOOL visible) override;
    // A child re-placed through ResizePlugin: rearranged and repainted.
    void STDMETHODCALLTYPE OnChildResize(duPlugin* child) override;
    // Always-hot tracking (the layout is in the message-hook set while alwayshot is set).
    int STDMETHODCALLTYPE OnWndMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-110. The setters other than SetAlwaysHot only store: run Arrange or Resize after.
    virtual int STDMETHODCALLTYPE GetLayoutType();
    virtual void STDMETHODCALLTYPE SetLayoutType(int type);
    virtual int STDMETHODCALLTYPE GetStartX();
    virtual void STDMETHODCALLTYPE SetStartX(int value);
    virtual int STDMETHODCALLTYPE GetStartY();
    virtual void STDMETHODCALLTYPE SetStartY(int value);
    virtual int STDMETHODCALLTYPE GetXSpace();
    virtual void STDMETHODCALLTYPE SetXSpace(int value);
    virtual int STDMETHODCALLTYPE GetYSpace();
    virtual void STDMETHODCALLTYPE SetYSpace(int value);
    // Arranges the children for the current type against the current rectangle.
    virtual void STDMETHODCALLTYPE Arrange();
    virtual BOOL STDMETHODCALLTYPE IsAlwaysHot();
    // Enters or leaves the window's message-hook set when the value changes.
    virtual void STDMETHODCALLTYPE SetAlwaysHot(BOOL alwaysHot);

protected:
    ~duLayout() = default;

private:
    // The DPI of the layout's window (96 without one).
    int Dpi();
    // Types 1, 3, 5, 6: stacked from the leading edge; `horizontal` picks the axis.
    void StackForward(bool horizontal, bool equalSizes);
    // Types 2, 4: stacked from the trailing edge, last child first.
    void StackBackward(bool horizontal);
    void Wrap();
    bool IsLiveChild(duPlugin* child);

    int type_ = DU_LAYOUT_NONE;
    int startX_ = 0;
    int startY_ = 0;
    int xSpace_ = 0;
    int ySpace_ = 0;
    BOOL alwaysHot_ = FALSE;
};
