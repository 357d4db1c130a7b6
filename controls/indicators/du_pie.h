// duPie (tag "pie"): a disc in one colour with the slice of a percentage, from 12 o'clock
// clockwise, in another, drawn with GDI+ smoothing.
#pragma once

#include "window/du_plugin.h"

class duPie : public duPlugin {
    DU_OBJECT_CLASS(duPie)

public:
    duPie() = default;

    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-103. None of the setters repaints. The percent is not clamped: past 100 the slice
    // covers the whole disc, below 0 it runs counter-clockwise.
    virtual float STDMETHODCALLTYPE GetPercent();
    virtual void STDMETHODCALLTYPE SetPercent(float percent);
    virtual COLORREF STDMETHODCALLTYPE GetColorAll();
    virtual void STDMETHODCALLTYPE SetColorAll(COLORREF color);
    virtual COLORREF STDMETHODCALLTYPE GetColorPercent();
    virtual void STDMETHODCALLTYPE SetColorPercent(COLORREF color);

protected:
    ~duPie() = default;

private:
    float percent_ = 0.0f;
    COLORREF colorAll_ = RGB(255, 255, 255);
    COLORREF colorPercent_ = RGB(255, 0, 0);
};
