// duCheckBox (tag "checkbox"): a button that toggles between unchecked (normal, over, press) and
// checked (checked, checkedover, checkedpress) on each click, with the button's fade, auto size,
// icon and tooltip.
#pragma once

#include "widgets/du_button_parts.h"
#include "window/du_plugin.h"

class duCheckBox : public duPlugin {
    DU_OBJECT_CLASS(duCheckBox)

public:
    duCheckBox() = default;

    void STDMETHODCALLTYPE SetText(LPCWSTR text) override;
    void STDMETHODCALLTYPE OnMouseIn(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    // Toggles and sends DUM_CKCLICK with the new value when the box was pressed.
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnTimer(UINT id) override;
    void STDMETHODCALLTYPE OnRedraw() override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-123.
    virtual BOOL STDMETHODCALLTYPE IsChecked();
    // Stores the flag and the matching state (checked or normal); no repaint, no notification.
    virtual void STDMETHODCALLTYPE SetChecked(BOOL checked);
    virtual BOOL STDMETHODCALLTYPE IsAutoSize();
    virtual void STDMETHODCALLTYPE SetAutoSize(BOOL autoSize);
    virtual int STDMETHODCALLTYPE GetFixLeft();
    virtual void STDMETHODCALLTYPE SetFixLeft(int value);
    virtual int STDMETHODCALLTYPE GetFixRight();
    virtual void STDMETHODCALLTYPE SetFixRight(int value);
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
    virtual BOOL STDMETHODCALLTYPE IsFade();
    virtual void STDMETHODCALLTYPE SetFade(BOOL fade);
    virtual int STDMETHODCALLTYPE GetFadeInSpeed();
    virtual void STDMETHODCALLTYPE SetFadeInSpeed(int value);
    virtual int STDMETHODCALLTYPE GetFadeOutSpeed();
    virtual void STDMETHODCALLTYPE SetFadeOutSpeed(int value);
    virtual LPCWSTR STDMETHODCALLTYPE GetTooltip();
    virtual void STDMETHODCALLTYPE SetTooltip(LPCWSTR text);

    const duFade& GetFadeState() const { return look_.fade; }

protected:
    ~duCheckBox() = default;

private:
    // A fade between the two states when fading is on, else a repaint.
    void Change(UINT from, UINT to);

    duButtonLook look_;
    BOOL checked_ = FALSE;
};
