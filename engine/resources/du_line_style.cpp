// Line items.
#include "resources/du_line_style.h"

#include "paint/du_dpi.h"
#include "paint/du_gdiplus.h"
#include "skin/du_xml.h"

// The base part of the style is read first, then the line's own attributes; every attribute is
// read even when absent, so loading again replaces each field.
int duLineStyle::LoadFromXml(const TiXmlElement* element)
{
    duStyleBase::LoadFromXml(element);
    color_ = duParseColor(duXmlAttribute(element, "color").c_str(), 255);
    lineWidth_ = duParseInt(duXmlAttribute(element, "linewidth").c_str());
    std::wstring type = duXmlAttribute(element, "linetype");
    // A missing or empty linetype is stored as "solid", the same default SetLineType gives for
    // null.
    duCopyString(lineType_, type.empty() ? L"solid" : type.c_str());
    start_ = duParsePoint(duXmlAttribute(element, "startpoint").c_str());
    end_ = duParsePoint(duXmlAttribute(element, "endpoint").c_str());
    return 1;
}

void duLineStyle::MapPoints(const RECT& control, POINT* start, POINT* end) const
{
    RECT r = Place(control);
    const int dpi = duCurrentDpi();
    // Each coordinate is anchored on the placed rectangle's left or top edge, or its right or
    // bottom edge when negative, plus the offset scaled for the current DPI. For r.left 10,
    // r.right 110 and x = -5, the end lies the scaled 5 left of 110. The sum is formed in 64 bits
    // and clamped, so an extreme offset cannot wrap an int.
    auto map = [&r, dpi](POINT p) {
        const long long x = static_cast<long long>(p.x < 0 ? r.right : r.left) + duScaleEdge(p.x, dpi);
        const long long y = static_cast<long long>(p.y < 0 ? r.bottom : r.top) + duScaleEdge(p.y, dpi);
        return POINT{duClampCoord(x), duClampCoord(y)};
    };
    *start = map(start_);
    *end = map(end_);
}

void duLineStyle::Draw(HDC dc, const RECT* rect, LPCWSTR, int alpha)
{
    if (!dc || !rect)
        return;
    POINT start, end;
    MapPoints(*rect, &start, &end);
    // The control's alpha goes into the colour's ARGB, the width is scaled as a pen, and the dash
    // pattern comes from the stored type name.
    duDrawLine(dc, static_cast<float>(start.x), static_cast<float>(start.y), static_cast<float>(end.x),
               static_cast<float>(end.y), duArgb(color_, alpha), duScaledPen(lineWidth_),
               duDashStyle(lineType_));
}

COLORREF duLineStyle::GetColor() { return color_; }
void duLineStyle::SetColor(COLORREF color) { color_ = color; }
int duLineStyle::GetLineWidth() { return lineWidth_; }
void duLineStyle::SetLineWidth(int width) { lineWidth_ = width; }
LPCWSTR duLineStyle::GetLineType() { return lineType_; }
void duLineStyle::SetLineType(LPCWSTR type) { duCopyString(lineType_, type ? type : L"solid"); }

void duLineStyle::GetStartPoint(POINT* point)
{
    if (point)
        *point = start_;
}

void duLineStyle::SetStartPoint(const POINT* point)
{
    start_ = point ? *point : POINT{0, 0};
}

void duLineStyle::GetEndPoint(POINT* point)
{
    if (point)
        *point = end_;
}

void duLineStyle::SetEndPoint(const POINT* point)
{
    // As with the start point, null resets the end to (0, 0).
    end_ = point ? *point : POINT{0, 0};
}

void duLineStyle::CopyFrom(const duLineStyle& other)
{
    // The base part is copied first, then every line field; the type name goes through
    // duCopyString into this object's own buffer.
    CopyBaseFrom(other);
    color_ = other.color_;
    lineWidth_ = other.lineWidth_;
    duCopyString(lineType_, other.lineType_);
    start_ = other.start_;
    end_ = other.end_;
}
