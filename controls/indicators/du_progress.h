// duProgress (tag "progress"): a bar filled from the left in proportion to a position in percent,
// inside the control's borders. The indicator family's tags (progress, slider, splitter, pie,
// ledtimer, gifctrl, animation) are registered from du_progress.cpp.
#pragma once

#include "window/du_plugin.h"

class duProgress : public duPlugin {
    DU_OBJECT_CLASS(duProgress)

public:
    duProgress() = default;

    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-111. None of the setters repaints.
    virtual int STDMETHODCALLTYPE GetPos();
    virtual void STDMETHODCALLTYPE SetPos(int pos);
    virtual int STDMETHODCALLTYPE GetLeftBorder();
    virtual void STDMETHODCALLTYPE SetLeftBorder(int value);
    virtual int STDMETHODCALLTYPE GetRightBorder();
    virtual void STDMETHODCALLTYPE SetRightBorder(int value);
    virtual int STDMETHODCALLTYPE GetTopBorder();
    virtual void STDMETHODCALLTYPE SetTopBorder(int value);
    virtual int STDMETHODCALLTYPE GetBottomBorder();
    virtual void STDMETHODCALLTYPE SetBottomBorder(int value);
    virtual LPCWSTR STDMETHODCALLTYPE GetProgressStyle();
    virtual void STDMETHODCALLTYPE SetProgressStyle(LPCWSTR style);
    virtual float STDMETHODCALLTYPE GetPosF();
    virtual void STDMETHODCALLTYPE SetPosF(float pos);

    // The bar in local pixels for the current size, borders and position (empty for none).
    RECT BarRect() const;

protected:
    ~duProgress() = default;

private:
    float pos_ = 0.0f;
    int leftBorder_ = 0;
    int rightBorder_ = 0;
    int topBorder_ = 0;
    int bottomBorder_ = 0;
    wchar_t progressStyle_[DU_NAME_CAPACITY] = {};
};
