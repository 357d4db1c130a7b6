// duStaticEx (tag "staticex"): plain text broken at line feeds and at the control's width, with
// the height of the text reported by CalcLines so that a skin or script can size the control.
#pragma once

#include "window/du_plugin.h"

#include <string>
#include <vector>

class duStaticEx : public duPlugin {
    DU_OBJECT_CLASS(duStaticEx)

public:
    duStaticEx() = default;

    // Stores the text and forgets the lines.
    void STDMETHODCALLTYPE SetText(LPCWSTR text) override;
    // Forgets the lines when the size changed.
    void STDMETHODCALLTYPE Resize(const RECT* parent) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-107. The setters neither repaint nor rebuild the lines.
    virtual LPCWSTR STDMETHODCALLTYPE GetFont();
    // Keeps at most 127 characters; null clears.
    virtual void STDMETHODCALLTYPE SetFont(LPCWSTR font);
    virtual COLORREF STDMETHODCALLTYPE GetTextColor();
    virtual void STDMETHODCALLTYPE SetTextColor(COLORREF color);
    virtual int STDMETHODCALLTYPE GetLineSpace();
    virtual void STDMETHODCALLTYPE SetLineSpace(int space);
    // Builds the lines when there are none; the text's height (0 for no text or no size), the same
    // on every call until the lines are rebuilt.
    virtual int STDMETHODCALLTYPE CalcLines();
    virtual int STDMETHODCALLTYPE GetLineCount();
    // The text of line n counted from 1 (a line ended by a line feed keeps it), or null.
    virtual LPCWSTR STDMETHODCALLTYPE GetLine(int n);
    // Line n's measured width, and (line space + its height) x n as the height; nothing for a
    // missing line or a null size, (0, 0) for an empty line or a missing font resource.
    virtual void STDMETHODCALLTYPE GetLineExtent(int n, SIZE* size);

    // A line's top in local pixels and its height.
    struct Line {
        int top;
        int height;
        std::wstring text;
    };
    const std::vector<Line>& Lines() const { return lines_; }

protected:
    ~duStaticEx() = default;

private:
    wchar_t font_[DU_NAME_CAPACITY] = {};
    int lineSpace_ = 0;
    COLORREF textColor_ = RGB(0, 0, 0);
    BOOL autoSize_ = FALSE;
    std::vector<Line> lines_;
    int textHeight_ = 0;  // of the lines built
};
