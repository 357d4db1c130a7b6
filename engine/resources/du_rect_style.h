// duRectStyle: the rectangle item of a style, a fill and a border drawn with GDI+.
#pragma once

#include "resources/du_style.h"

class duRectStyle : public duStyleBase {
    DU_OBJECT_CLASS(duRectStyle)

public:
    duRectStyle() = default;

    int STDMETHODCALLTYPE GetType() override { return DU_STYLE_RECT; }
    // Fills the item's rectangle, then draws its border (width - 1 by height - 1), each in its
    // colour with the control's alpha as the colour's alpha.
    void STDMETHODCALLTYPE Draw(HDC dc, const RECT* rect, LPCWSTR text, int alpha) override;
    int STDMETHODCALLTYPE LoadFromXml(const TiXmlElement* element) override;

    // Slots 26-37.
    virtual COLORREF STDMETHODCALLTYPE GetFillColor();
    virtual void STDMETHODCALLTYPE SetFillColor(COLORREF color);
    virtual COLORREF STDMETHODCALLTYPE GetBorderColor();
    virtual void STDMETHODCALLTYPE SetBorderColor(COLORREF color);
    virtual BOOL STDMETHODCALLTYPE GetFill();
    virtual void STDMETHODCALLTYPE SetFill(BOOL fill);
    virtual BOOL STDMETHODCALLTYPE GetBorder();
    virtual void STDMETHODCALLTYPE SetBorder(BOOL border);
    virtual LPCWSTR STDMETHODCALLTYPE GetBorderType();
    virtual void STDMETHODCALLTYPE SetBorderType(LPCWSTR type);
    virtual int STDMETHODCALLTYPE GetBorderWidth();
    virtual void STDMETHODCALLTYPE SetBorderWidth(int width);

    void CopyFrom(const duRectStyle& other);

protected:
    ~duRectStyle() = default;

private:
    COLORREF fillColor_ = RGB(255, 255, 255);
    COLORREF borderColor_ = 0;
    BOOL fill_ = FALSE;
    BOOL border_ = FALSE;
    int borderWidth_ = 1;
    wchar_t borderType_[DU_NAME_CAPACITY] = {};
};
