// duRadio (tag "radio"): a radio button; checking one unchecks the radios of the same group id
// under the same parent.
#pragma once

#include "window/du_plugin.h"

class duRadio : public duPlugin {
    DU_OBJECT_CLASS(duRadio)

public:
    duRadio() = default;

    void STDMETHODCALLTYPE OnMouseIn(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    // A press and release on an unchecked radio checks it and sends DUM_RADIOCLICK.
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-112.
    // True when the state is one of the checked family.
    virtual BOOL STDMETHODCALLTYPE IsChecked();
    // Unchecks every radio of the group under the parent (repainting those that were checked),
    // then sets this radio's state to checked (check non-zero) or normal without repainting it.
    virtual void STDMETHODCALLTYPE SetCheck(BOOL check);
    virtual int STDMETHODCALLTYPE GetGroupId();
    virtual int STDMETHODCALLTYPE GetIconX();
    virtual void STDMETHODCALLTYPE SetIconX(int value);
    virtual int STDMETHODCALLTYPE GetIconY();
    virtual void STDMETHODCALLTYPE SetIconY(int value);
    virtual int STDMETHODCALLTYPE GetIconWidth();
    virtual void STDMETHODCALLTYPE SetIconWidth(int value);
    virtual int STDMETHODCALLTYPE GetIconHeight();
    virtual void STDMETHODCALLTYPE SetIconHeight(int value);
    virtual LPCWSTR STDMETHODCALLTYPE GetIcon();
    virtual void STDMETHODCALLTYPE SetIcon(LPCWSTR name);
    virtual LPCWSTR STDMETHODCALLTYPE GetTooltip();
    virtual void STDMETHODCALLTYPE SetTooltip(LPCWSTR text);

protected:
    ~duRadio() = default;

private:
    int groupId_ = 0;
    int iconX_ = 0;
    int iconY_ = 0;
    int iconWidth_ = 0;
    int iconHeight_ = 0;
    wchar_t icon_[DU_NAME_CAPACITY] = {};
    wchar_t tooltip_[DU_NAME_CAPACITY] = {};
    BOOL checked_ = FALSE;  // the skin's initial value, read by OnCreate only
};
