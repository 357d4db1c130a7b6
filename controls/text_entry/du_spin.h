// duSpin (tag "spin"): a number-mode edit with an up and a down button at its right that step an
// integer value; each step sets the text and reports the new value.
#pragma once

#include "text_entry/du_edit.h"

class duSpin : public duEdit {
    DU_OBJECT_CLASS(duSpin)

public:
    duSpin() = default;

    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseDbClick(POINT pt) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 133-134. SetValue shows the value and sends DUM_SPINCHANGE with it.
    virtual int STDMETHODCALLTYPE GetValue();
    virtual void STDMETHODCALLTYPE SetValue(int value);

    // ---- Not virtual ----
    // The buttons in control-local coordinates.
    RECT GetUpRect();
    RECT GetDownRect();
    UINT GetUpState() const { return upState_; }
    UINT GetDownState() const { return downState_; }

protected:
    ~duSpin() = default;

private:
    int value_ = 0;
    int spinLeft_ = 0;
    int spinWidth_ = 0;
    int spinTop_ = 0;
    int spinBottom_ = 0;
    wchar_t upStyle_[DU_NAME_CAPACITY] = {};
    wchar_t downStyle_[DU_NAME_CAPACITY] = {};
    UINT upState_ = DU_STATE_NORMAL;
    UINT downState_ = DU_STATE_NORMAL;
};
