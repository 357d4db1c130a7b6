// duLineStyle: the line item of a style, one GDI+ line between two points of the item's rectangle.
#pragma once

#include "resources/du_style.h"

class duLineStyle : public duStyleBase {
    DU_OBJECT_CLASS(duLineStyle)

public:
    duLineStyle() = default;

    int STDMETHODCALLTYPE GetType() override { return DU_STYLE_LINE; }
    // A point's negative x counts from the rectangle's right edge, a negative y from its bottom.
    void STDMETHODCALLTYPE Draw(HDC dc, const RECT* rect, LPCWSTR text, int alpha) override;
    int STDMETHODCALLTYPE LoadFromXml(const TiXmlElement* element) override;

    // Slots 26-35.
    virtual COLORREF STDMETHODCALLTYPE GetColor();
    virtual void STDMETHODCALLTYPE SetColor(COLORREF color);
    virtual int STDMETHODCALLTYPE GetLineWidth();
    virtual void STDMETHODCALLTYPE SetLineWidth(int width);
    virtual LPCWSTR STDMETHODCALLTYPE GetLineType();
    // Null gives "solid".
    virtual void STDMETHODCALLTYPE SetLineType(LPCWSTR type);
    virtual void STDMETHODCALLTYPE GetStartPoint(POINT* point);
    // Null gives (0, 0).
    virtual void STDMETHODCALLTYPE SetStartPoint(const POINT* point);
    virtual void STDMETHODCALLTYPE GetEndPoint(POINT* point);
    virtual void STDMETHODCALLTYPE SetEndPoint(const POINT* point);

    // The two ends in the DC's coordinates for a control rectangle.
    void MapPoints(const RECT& control, POINT* start, POINT* end) const;
    void CopyFrom(const duLineStyle& other);

protected:
    ~duLineStyle() = default;

private:
    COLORREF color_ = 0;
    int lineWidth_ = 1;
    wchar_t lineType_[DU_NAME_CAPACITY] = {};
    POINT start_ = {0, 0};
    POINT end_ = {0, 0};
};
