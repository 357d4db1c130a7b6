// duStaticEx: lines are measured and drawn with the same font (the named resource, else the
// default GUI font), so the reported height is the height that is painted.
#include "rich_text/du_static_ex.h"

#include "du_control_parts.h"
#include "paint/du_draw_text.h"
#include "resources/du_font.h"
#include "scoped_handle.h"

namespace {

// A measuring context: the host window's device context with a font selected.
class MeasureDC {
public:
    MeasureDC(HWND hwnd, HFONT font) : dc_(hwnd), select_(dc_.get(), dc_ ? font : nullptr) {}
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    explicit operator bool() const { return static_cast<bool>(dc_); }
    SIZE Measure(const wchar_t* text, int length) const
    {
        RECT rect = {0, 0, 0, 0};
        ::DrawTextW(dc_.get(), text, length, &rect, DT_CALCRECT | DT_SINGLELINE);
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }

private:
    ScopedWindowDC dc_;
    ScopedSelectObject select_;
};

}  // namespace

void duStaticEx::SetText(LPCWSTR text)
{
    duPlugin::SetText(text);
    lines_.clear();
}

void duStaticEx::Resize(const RECT* parent)
{
    const RECT before = rect_;
    duPlugin::Resize(parent);
    if (rect_.right - rect_.left != before.right - before.left || rect_.bottom - rect_.top != before.bottom - before.top)
        lines_.clear();
}

int duStaticEx::CalcLines()
{
    const int width = rect_.right - rect_.left;
    if (text_.empty() || width <= 0 || rect_.bottom - rect_.top <= 0)
        return 0;
    // The height of lines already built, as it was reported when they were built: a text ending in
    // a line feed or a wrap keeps its further line.
    if (!lines_.empty())
        return textHeight_;
    // Measured with the font the lines are drawn with: another font wraps them at wrong widths
    // (an obvious fault).
    MeasureDC dc(hwnd_, duFontOrDefault(this, font_));
    if (!dc)
        return 0;
    const wchar_t* text = text_.c_str();
    const size_t length = text_.size();
    size_t start = 0;
    size_t count = 0;
    int y = 0;
    int height = 0;
    for (size_t i = 0; i < length; ++i) {
        const SIZE size = dc.Measure(text + start, static_cast<int>(count + 1));
        height = size.cy;
        if (text[i] == L'\n') {
            lines_.push_back(Line{y, height, std::wstring(text + start, count + 1)});
            start = i + 1;
            count = 0;
            y += height + lineSpace_;
        } else if (size.cx > width && count > 0) {
            lines_.push_back(Line{y, height, std::wstring(text + start, count)});
            y += height + lineSpace_;
            start = i;
            count = 0;
            --i;  // the character starts the next line
        } else if (size.cx > width) {
            // A character wider than the control stands alone on its line.
            lines_.push_back(Line{y, height, std::wstring(text + start, 1)});
            y += height + lineSpace_;
            start = i + 1;
        } else {
            ++count;
        }
    }
    if (count >= 1)
        lines_.push_back(Line{y, height, std::wstring(text + start, count)});
    textHeight_ = y + height;
    return textHeight_;
}

int duStaticEx::GetLineCount() { return static_cast<int>(lines_.size()); }

LPCWSTR duStaticEx::GetLine(int n)
{
    if (n < 1 || n > static_cast<int>(lines_.size()))
        return nullptr;
    return lines_[n - 1].text.c_str();
}

void duStaticEx::GetLineExtent(int n, SIZE* size)
{
    if (!size || n < 1 || n > static_cast<int>(lines_.size()))
        return;
    *size = SIZE{0, 0};
    const std::wstring& text = lines_[n - 1].text;
    duFont* font = duFindFont(this, font_);
    if (text.empty() || !font || !font->GetHFont())
        return;
    const SIZE measured = duMeasureLine(font->GetHFont(), text.c_str(), static_cast<int>(text.size()));
    size->cx = measured.cx;
    size->cy = (lineSpace_ + measured.cy) * n;
}

void duStaticEx::RegisterControlProperty()
{
    AddProperty(DU_PROP_FONT, L"font", font_);
    AddProperty(DU_PROP_INT, L"linespace", &lineSpace_);
    AddProperty(DU_PROP_COLOR, L"textcolor", &textColor_);
    AddProperty(DU_PROP_BOOL, L"autosize", &autoSize_);
}

void duStaticEx::OnCreate() {}

void duStaticEx::DrawObject(HDC dc)
{
    const int width = rect_.right - rect_.left;
    const RECT whole = {0, 0, width, rect_.bottom - rect_.top};
    duDrawNamedStyle(this, dc, style_, whole, DU_STATE_ALL, nullptr, GetAlpha());
    if (text_.empty())
        return;
    if (lines_.empty())
        CalcLines();
    const HFONT font = duFontOrDefault(this, font_);
    for (const Line& line : lines_) {
        // The line feed that ends a line is not a glyph.
        int length = static_cast<int>(line.text.size());
        if (length > 0 && line.text[length - 1] == L'\n')
            --length;
        if (length == 0)
            continue;
        const RECT box = {0, line.top, width, line.top + line.height};
        duDrawTextKeepAlpha(dc, line.text.c_str(), length, textColor_, font, box, DT_SINGLELINE | DT_LEFT | DT_TOP);
    }
}

LPCWSTR duStaticEx::GetFont() { return font_; }
void duStaticEx::SetFont(LPCWSTR font) { duCopyString(font_, font); }
COLORREF duStaticEx::GetTextColor() { return textColor_; }
void duStaticEx::SetTextColor(COLORREF color) { textColor_ = color; }
int duStaticEx::GetLineSpace() { return lineSpace_; }
void duStaticEx::SetLineSpace(int space) { lineSpace_ = space; }
