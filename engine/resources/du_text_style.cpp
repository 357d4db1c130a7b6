// Text items.
#include "resources/du_text_style.h"

#include "paint/du_draw_text.h"
#include "resources/du_font.h"
#include "resources/du_res_manager.h"
#include "skin/du_xml.h"
#include "scoped_handle.h"

#include <cwchar>

int duTextStyle::LoadFromXml(const TiXmlElement* element)
{
    // The common placement and state attributes are read first.
    duStyleBase::LoadFromXml(element);
    color_ = duParseColor(duXmlAttribute(element, "textcolor").c_str(), 255);
    // singleLine_ is set to TRUE before the attribute is parsed into it.
    singleLine_ = TRUE;
    duParseBool(duXmlAttribute(element, "bsingleline").c_str(), true, &singleLine_);
    duCopyString(font_, duXmlAttribute(element, "font").c_str());
    std::wstring hAlign = duXmlAttribute(element, "halign");
    std::wstring vAlign = duXmlAttribute(element, "valign");
    // An empty alignment attribute becomes left or top.
    duCopyString(hAlign_, hAlign.empty() ? L"left" : hAlign.c_str());
    duCopyString(vAlign_, vAlign.empty() ? L"top" : vAlign.c_str());
    return 1;
}

UINT duTextStyle::AlignFlags() const
{
    // Example: single line, halign "Center", valign "bottom" give DT_SINGLELINE | DT_CENTER |
    // DT_BOTTOM; other names leave left or top. DrawText honours DT_VCENTER and DT_BOTTOM only
    // with DT_SINGLELINE.
    UINT flags = singleLine_ ? DT_SINGLELINE : 0;
    if (duEqualsNoCase(hAlign_, L"center"))
        flags |= DT_CENTER;
    else if (duEqualsNoCase(hAlign_, L"right"))
        flags |= DT_RIGHT;
    if (duEqualsNoCase(vAlign_, L"center"))
        flags |= DT_VCENTER;
    else if (duEqualsNoCase(vAlign_, L"bottom"))
        flags |= DT_BOTTOM;
    return flags;
}

HFONT duTextStyle::FontOrDefault()
{
    HFONT font = GetHFont();
    // Without a font resource the stock GUI font is used, for drawing and for measuring alike.
    return font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

void duTextStyle::Draw(HDC dc, const RECT* rect, LPCWSTR text, int alpha)
{
    // Nothing is drawn for a missing DC, rectangle or text, an empty text or an alpha of zero or
    // less.
    if (!dc || !rect || !text || !*text || alpha <= 0)
        return;
    duDrawTextKeepAlpha(dc, text, static_cast<int>(std::wcslen(text)), color_, FontOrDefault(), Place(*rect),
                        AlignFlags());
}

HFONT duTextStyle::GetHFont()
{
    // The font is looked up by name on every call; with no owner or no such font the result is
    // null.
    auto* font = GetOwner() ? static_cast<duFont*>(GetOwner()->GetResObj(font_, DU_RES_FONT)) : nullptr;
    return font ? font->GetHFont() : nullptr;
}

void duTextStyle::GetTextExtent(LPCWSTR text, SIZE* size)
{
    if (!text || !size)
        return;
    ScopedWindowDC screen(nullptr);
    ScopedSelectObject selectFont(screen.get(), FontOrDefault());
    RECT measured = {0, 0, 0, 0};
    ::DrawTextW(screen.get(), text, -1, &measured, DT_CALCRECT | (singleLine_ ? DT_SINGLELINE : DT_WORDBREAK));
    size->cx = measured.right - measured.left;
    size->cy = measured.bottom - measured.top;
}

LPCWSTR duTextStyle::GetFont() { return font_; }
void duTextStyle::SetFont(LPCWSTR name) { duCopyString(font_, name); }
COLORREF duTextStyle::GetTextColor() { return color_; }
void duTextStyle::SetTextColor(COLORREF color) { color_ = color; }
BOOL duTextStyle::GetSingleLine() { return singleLine_; }
void duTextStyle::SetSingleLine(BOOL singleLine) { singleLine_ = singleLine; }
LPCWSTR duTextStyle::GetHAlign() { return hAlign_; }
void duTextStyle::SetHAlign(LPCWSTR align) { duCopyString(hAlign_, align); }
LPCWSTR duTextStyle::GetVAlign() { return vAlign_; }
void duTextStyle::SetVAlign(LPCWSTR align) { duCopyString(vAlign_, align); }

void duTextStyle::CopyFrom(const duTextStyle& other)
{
    // The placement and state are copied first, then the text fields.
    CopyBaseFrom(other);
    color_ = other.color_;
    singleLine_ = other.singleLine_;
    duCopyString(font_, other.font_);
    duCopyString(hAlign_, other.hAlign_);
    duCopyString(vAlign_, other.vAlign_);
}
