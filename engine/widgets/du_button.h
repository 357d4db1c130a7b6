// duButton (tag "button"): a push button painted from its style for normal, over and press, with
// an optional cross-fade on mouse in and out, auto size, icon, status icon and grey disabled look.
// The family's other controls have their own files (du_check_box, du_radio, du_tab_button,
// du_static); all their tags are registered from du_button.cpp.
#pragma once

#include "widgets/du_button_parts.h"
#include "window/du_plugin.h"

class duButton : public duPlugin {
    DU_OBJECT_CLASS(duButton)

public:
    duButton() = default;

    // With autosize the width follows the new text first.
    void STDMETHODCALLTYPE SetText(LPCWSTR text) override;
    void STDMETHODCALLTYPE OnMouseIn(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    // DUM_BTNCLICK when the press happened on the button and the mouse never left it.
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseDbClick(POINT pt) override;
    void STDMETHODCALLTYPE OnTimer(UINT id) override;
    // Ends a running fade.
    void STDMETHODCALLTYPE OnRedraw() override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-133: plain accessors. Image names and the tooltip keep at most 127 characters.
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
    virtual int STDMETHODCALLTYPE GetStatusIconX();
    virtual void STDMETHODCALLTYPE SetStatusIconX(int value);
    virtual int STDMETHODCALLTYPE GetStatusIconY();
    virtual void STDMETHODCALLTYPE SetStatusIconY(int value);
    virtual int STDMETHODCALLTYPE GetStatusIconWidth();
    virtual void STDMETHODCALLTYPE SetStatusIconWidth(int value);
    virtual int STDMETHODCALLTYPE GetStatusIconHeight();
    virtual void STDMETHODCALLTYPE SetStatusIconHeight(int value);
    virtual LPCWSTR STDMETHODCALLTYPE GetStatusIcon();
    virtual void STDMETHODCALLTYPE SetStatusIcon(LPCWSTR name);
    virtual BOOL STDMETHODCALLTYPE IsGrayDisable();
    virtual void STDMETHODCALLTYPE SetGrayDisable(BOOL grayDisable);

    // The fade in progress (tests and painting).
    const duFade& GetFadeState() const { return look_.fade; }

protected:
    ~duButton() = default;

private:
    duButtonLook look_;
    wchar_t statusIcon_[DU_NAME_CAPACITY] = {};
    int statusIconX_ = 0;
    int statusIconY_ = 0;
    int statusIconWidth_ = 0;
    int statusIconHeight_ = 0;
    BOOL grayDisable_ = FALSE;
};
