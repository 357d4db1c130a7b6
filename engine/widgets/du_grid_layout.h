// duGridLayout (tag "gridlayout"): places its children in fixed-size cells, rows of cells after a
// number of double-width cells that each take a row of their own.
#pragma once

#include "window/du_plugin.h"

class duGridLayout : public duPlugin {
    DU_OBJECT_CLASS(duGridLayout)

public:
    duGridLayout() = default;

    void STDMETHODCALLTYPE RegisterControlProperty() override;
    // Arranges the children when grid is set.
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-113. The maximum cell count has no setter.
    virtual BOOL STDMETHODCALLTYPE IsGrid();
    virtual void STDMETHODCALLTYPE SetGrid(BOOL grid);
    virtual int STDMETHODCALLTYPE GetStartX();
    virtual void STDMETHODCALLTYPE SetStartX(int value);
    virtual int STDMETHODCALLTYPE GetStartY();
    virtual void STDMETHODCALLTYPE SetStartY(int value);
    virtual int STDMETHODCALLTYPE GetXSpace();
    virtual void STDMETHODCALLTYPE SetXSpace(int value);
    virtual int STDMETHODCALLTYPE GetYSpace();
    virtual void STDMETHODCALLTYPE SetYSpace(int value);
    virtual int STDMETHODCALLTYPE GetMaxCount();
    virtual int STDMETHODCALLTYPE GetItemWidth();
    virtual void STDMETHODCALLTYPE SetItemWidth(int value);
    virtual int STDMETHODCALLTYPE GetItemHeight();
    virtual void STDMETHODCALLTYPE SetItemHeight(int value);
    // Sets the children's positions (nothing with more children than cells), then places the
    // grid and all its children.
    virtual void STDMETHODCALLTYPE Arrange();

protected:
    ~duGridLayout() = default;

private:
    BOOL grid_ = FALSE;
    int startX_ = 0;
    int startY_ = 0;
    int xSpace_ = 0;
    int ySpace_ = 0;
    int maxCount_ = 0;
    int itemWidth_ = 0;
    int itemHeight_ = 0;
};
