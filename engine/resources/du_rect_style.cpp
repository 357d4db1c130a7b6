// Rectangle items.
#include "resources/du_rect_style.h"

#include "paint/du_dpi.h"
#include "paint/du_gdiplus.h"
#include "skin/du_xml.h"

int duRectStyle::LoadFromXml(const TiXmlElement* element)
{
    // The base part of the style is read before the rectangle's own attributes.
    duStyleBase::LoadFromXml(element);
    fillColor_ = duParseColor(duXmlAttribute(element, "fillcolor").c_str(), 255);
    // Both colours are parsed the same way; the fill keeps its white default only until a load,
    // since every load replaces it.
    borderColor_ = duParseColor(duXmlAttribute(element, "bordercolor").c_str(), 255);
    // The short names are read after the long ones and win.
    fill_ = border_ = FALSE;
    // Each long and short name points at the same field, and the table is read in order, so
    // reordering the entries changes which name wins.
    const struct {
        const char* name;
        BOOL* field;
    } flags[] = {{"bfill", &fill_}, {"fill", &fill_}, {"bborder", &border_}, {"border", &border_}};
    for (const auto& flag : flags)
        duParseBool(duXmlAttribute(element, flag.name).c_str(), true, flag.field);
    std::wstring type = duXmlAttribute(element, "bordertype");
    // A missing or empty bordertype is stored as "solid".
    duCopyString(borderType_, type.empty() ? L"solid" : type.c_str());
    borderWidth_ = duParseInt(duXmlAttribute(element, "borderwidth").c_str());
    return 1;
}

void duRectStyle::Draw(HDC dc, const RECT* rect, LPCWSTR, int alpha)
{
    if (!dc || !rect)
        return;
    // The drawn area is the placed rectangle, not the control's. For left 10 and right 110 the
    // width is 100.
    RECT r = Place(*rect);
    duRectPaint paint;
    paint.x = static_cast<float>(r.left);
    paint.y = static_cast<float>(r.top);
    paint.width = static_cast<float>(r.right - r.left);
    paint.height = static_cast<float>(r.bottom - r.top);
    // Any nonzero BOOL turns that part on.
    paint.fill = fill_ != FALSE;
    // Both fill and border take the control's alpha as the alpha of their colour.
    paint.fillArgb = duArgb(fillColor_, alpha);
    paint.border = border_ != FALSE;
    paint.borderArgb = duArgb(borderColor_, alpha);
    // The border width is scaled as a pen before drawing.
    paint.penWidth = duScaledPen(borderWidth_);
    paint.dashStyle = duDashStyle(borderType_);
    duPaintRectangle(dc, paint);
}

COLORREF duRectStyle::GetFillColor() { return fillColor_; }
void duRectStyle::SetFillColor(COLORREF color) { fillColor_ = color; }
COLORREF duRectStyle::GetBorderColor() { return borderColor_; }
void duRectStyle::SetBorderColor(COLORREF color) { borderColor_ = color; }
BOOL duRectStyle::GetFill() { return fill_; }
void duRectStyle::SetFill(BOOL fill) { fill_ = fill; }
BOOL duRectStyle::GetBorder() { return border_; }
void duRectStyle::SetBorder(BOOL border) { border_ = border; }
LPCWSTR duRectStyle::GetBorderType() { return borderType_; }
void duRectStyle::SetBorderType(LPCWSTR type) { duCopyString(borderType_, type); }
int duRectStyle::GetBorderWidth() { return borderWidth_; }
void duRectStyle::SetBorderWidth(int width) { borderWidth_ = width; }

void duRectStyle::CopyFrom(const duRectStyle& other)
{
    // The base part is copied first, then each rectangle field, with the type name copied into
    // this object's own buffer.
    CopyBaseFrom(other);
    fillColor_ = other.fillColor_;
    borderColor_ = other.borderColor_;
    fill_ = other.fill_;
    border_ = other.border_;
    borderWidth_ = other.borderWidth_;
    duCopyString(borderType_, other.borderType_);
}
