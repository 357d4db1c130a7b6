// duWindow: the root control of a skin window (tag "duwindow"): caption drag area, size limits,
// resize border, region, layered mode and initial position of the system window it is attached to.
#pragma once

#include "window/du_plugin.h"

class duWindow : public duPlugin {
    DU_OBJECT_CLASS(duWindow)

public:
    duWindow() = default;

    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    // Cached flag set; a layered window gets WS_EX_LAYERED.
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-118.
    virtual int STDMETHODCALLTYPE GetCaptionHeight();
    virtual void STDMETHODCALLTYPE SetCaptionHeight(int value);
    virtual int STDMETHODCALLTYPE GetMinWidth();
    virtual void STDMETHODCALLTYPE SetMinWidth(int value);
    virtual int STDMETHODCALLTYPE GetMinHeight();
    virtual void STDMETHODCALLTYPE SetMinHeight(int value);
    virtual int STDMETHODCALLTYPE GetMaxWidth();
    virtual void STDMETHODCALLTYPE SetMaxWidth(int value);
    virtual int STDMETHODCALLTYPE GetMaxHeight();
    virtual void STDMETHODCALLTYPE SetMaxHeight(int value);
    virtual int STDMETHODCALLTYPE GetPosX();
    virtual void STDMETHODCALLTYPE SetPosX(int value);
    virtual int STDMETHODCALLTYPE GetPosY();
    virtual void STDMETHODCALLTYPE SetPosY(int value);
    virtual int STDMETHODCALLTYPE GetBorderSize();
    virtual void STDMETHODCALLTYPE SetBorderSize(int value);
    virtual LPCWSTR STDMETHODCALLTYPE GetRgnName();
    // Keeps at most 127 characters; null clears.
    virtual void STDMETHODCALLTYPE SetRgnName(LPCWSTR name);
    virtual void STDMETHODCALLTYPE SetCaptionLeft(int value);
    virtual void STDMETHODCALLTYPE SetCaptionRight(int value);
    virtual void STDMETHODCALLTYPE SetCaptionTop(int value);

    BOOL IsLayered() const { return layered_; }
    int GetLastHitTest() const { return lastHitTest_; }
    void SetLastHitTest(int code) { lastHitTest_ = code; }

protected:
    ~duWindow() = default;

private:
    int captionHeight_ = 0;
    int captionLeft_ = 0;
    int captionRight_ = 0;
    int captionTop_ = 0;
    int minWidth_ = 0;
    int minHeight_ = 0;
    int maxWidth_ = 0;
    int maxHeight_ = 0;
    int x_ = 0;
    int y_ = 0;
    int borderSize_ = 0;
    wchar_t rgnName_[DU_NAME_CAPACITY] = {};
    BOOL layered_ = FALSE;
    int lastHitTest_ = HTCLIENT;
};
