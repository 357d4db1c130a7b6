// duScrollView (tag "scrollview"): a control whose content, a document larger than the control,
// is drawn with an offset that follows two named scroll bars placed as its children. The base of
// the views with rows and trees; subclasses override DrawView, GetViewSize and the document
// handlers, which all work in document coordinates.
#pragma once

#include "scrolling/du_pixel_scroll.h"
#include "window/du_plugin.h"
#include "scrolling/du_scroll_bars.h"

class duScrollView : public duPlugin {
    DU_OBJECT_CLASS(duScrollView)

public:
    duScrollView() = default;

    void STDMETHODCALLTYPE Resize(const RECT* parent) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseRDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseRUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseHover(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseDbClick(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseWheel(int keys, int delta, int x, int y) override;
    void STDMETHODCALLTYPE OnChildShow(duPlugin* child, BOOL visible) override;
    void STDMETHODCALLTYPE OnChildDelete(duPlugin* child) override;
    void STDMETHODCALLTYPE OnVScroll(int code, int position) override;
    void STDMETHODCALLTYPE OnHScroll(int code, int position) override;
    int STDMETHODCALLTYPE OnSetCursor() override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-112.
    virtual LPCWSTR STDMETHODCALLTYPE GetHorzScrollBar();
    virtual LPCWSTR STDMETHODCALLTYPE GetVertScrollBar();
    virtual int STDMETHODCALLTYPE UpdateScrollBar();
    // Paints the document with its point (0, 0) at the DC's origin: the image at its natural size.
    virtual void STDMETHODCALLTYPE DrawView(HDC dc);
    // The document size: the image's, or 0 x 0.
    virtual void STDMETHODCALLTYPE GetViewSize(int* width, int* height);
    virtual void STDMETHODCALLTYPE OnViewMouseLDown(POINT pt);
    virtual void STDMETHODCALLTYPE OnViewMouseLUp(POINT pt);
    virtual void STDMETHODCALLTYPE OnViewMouseRDown(POINT pt);
    virtual void STDMETHODCALLTYPE OnViewMouseRUp(POINT pt);
    virtual void STDMETHODCALLTYPE OnViewMouseHover(POINT pt);
    virtual void STDMETHODCALLTYPE OnViewMouseMove(POINT pt);
    virtual void STDMETHODCALLTYPE OnViewMouseDbClick(POINT pt);
    // Non-zero: the cursor was set.
    virtual int STDMETHODCALLTYPE OnViewSetCursor(int x, int y);
    virtual void STDMETHODCALLTYPE SetHorzScrollBar(LPCWSTR name);
    virtual void STDMETHODCALLTYPE SetVertScrollBar(LPCWSTR name);

    // ---- Not virtual ----
    int GetXOffset() const { return xOffset_; }
    int GetYOffset() const { return yOffset_; }
    // The document point under a client point of the host window.
    POINT ToDocument(POINT pt);
    // The local rectangle left to the document beside the shown bars.
    RECT GetViewArea();
    duScrollBarPair GetBars();

protected:
    ~duScrollView() = default;

    // Vertical scrolls move the view's pixels once a subclass enables it (du_pixel_scroll.h).
    duPixelScroll& Pixels() { return pixels_; }

private:
    wchar_t vertBar_[DU_NAME_CAPACITY] = {};
    wchar_t horzBar_[DU_NAME_CAPACITY] = {};
    wchar_t image_[DU_NAME_CAPACITY] = {};
    BOOL horzShown_ = FALSE;
    BOOL vertShown_ = FALSE;
    int xOffset_ = 0;
    int yOffset_ = 0;
    duPixelScroll pixels_;
    duScrollBarPair keptBars_;  // the named bars when they are this view's children
    duScrollBarPair placed_;    // the bars as last shown and placed, for placedFor_
    RECT placedFor_ = {};
};
