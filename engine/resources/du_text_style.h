// duTextStyle: the text item of a style, which draws the control's text with a named font, a
// colour and an alignment, keeping the surface's alpha (du_draw_text.h).
#pragma once

#include "resources/du_style.h"

class duTextStyle : public duStyleBase {
    DU_OBJECT_CLASS(duTextStyle)

public:
    duTextStyle() = default;

    int STDMETHODCALLTYPE GetType() override { return DU_STYLE_TEXT; }
    // Nothing is drawn for a null DC or rectangle, a null or empty text or alpha 0; otherwise the
    // text is drawn opaque (alpha does not fade it) with the named font or the default GUI font.
    void STDMETHODCALLTYPE Draw(HDC dc, const RECT* rect, LPCWSTR text, int alpha) override;
    int STDMETHODCALLTYPE LoadFromXml(const TiXmlElement* element) override;

    // Slots 26-37.
    // The GDI font of the named font resource, or 0.
    virtual HFONT STDMETHODCALLTYPE GetHFont();
    // Measures on the screen DC: single line, or wrapped lines from an empty rectangle.
    virtual void STDMETHODCALLTYPE GetTextExtent(LPCWSTR text, SIZE* size);
    virtual LPCWSTR STDMETHODCALLTYPE GetFont();
    virtual void STDMETHODCALLTYPE SetFont(LPCWSTR name);
    virtual COLORREF STDMETHODCALLTYPE GetTextColor();
    virtual void STDMETHODCALLTYPE SetTextColor(COLORREF color);
    virtual BOOL STDMETHODCALLTYPE GetSingleLine();
    virtual void STDMETHODCALLTYPE SetSingleLine(BOOL singleLine);
    virtual LPCWSTR STDMETHODCALLTYPE GetHAlign();
    virtual void STDMETHODCALLTYPE SetHAlign(LPCWSTR align);
    virtual LPCWSTR STDMETHODCALLTYPE GetVAlign();
    virtual void STDMETHODCALLTYPE SetVAlign(LPCWSTR align);

    // DrawTextW alignment flags of the item: DT_CENTER/DT_RIGHT, DT_VCENTER/DT_BOTTOM,
    // DT_SINGLELINE.
    UINT AlignFlags() const;
    void CopyFrom(const duTextStyle& other);

protected:
    ~duTextStyle() = default;

private:
    HFONT FontOrDefault();

    COLORREF color_ = 0;
    BOOL singleLine_ = TRUE;
    wchar_t font_[DU_NAME_CAPACITY] = {};
    wchar_t hAlign_[DU_NAME_CAPACITY] = {};
    wchar_t vAlign_[DU_NAME_CAPACITY] = {};
};
