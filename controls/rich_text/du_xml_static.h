// duXmlStatic (tag "xmlstatic"): its text is a small markup, a root element "text" holding plain
// runs, "text" elements with their own font, colour and href, and "br" breaks, laid out with
// wrapping at the control's width. A click on a run with an href sends DUM_XMLSTATICHREFCLICK.
#pragma once

#include "window/du_plugin.h"

#include <string>
#include <vector>

class duXmlStatic : public duPlugin {
    DU_OBJECT_CLASS(duXmlStatic)

public:
    duXmlStatic() = default;

    // Stores the text, then parses it (markup that does not parse, or holds more than 1024 tags,
    // keeps the previous content).
    void STDMETHODCALLTYPE SetText(LPCWSTR text) override;
    // The base placement, then the markup is parsed and laid out again.
    void STDMETHODCALLTYPE Resize(const RECT* parent) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;
    int STDMETHODCALLTYPE OnSetCursor() override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    enum ItemKind { DU_XML_RUN = 1, DU_XML_TEXT = 2, DU_XML_BREAK = 3 };
    struct Item {
        int kind;
        std::wstring text;
        int width;
        int height;
        std::wstring font;  // text elements only
        COLORREF color;
        std::wstring href;
    };
    struct Segment {
        int item;
        int start;  // within the item's text
        int count;
        int width;
        int height;
    };
    struct Line {
        int width;
        int height;
        std::vector<Segment> segments;
    };

    // ---- Not virtual: the parsed content (tests) ----
    const std::vector<Item>& Items() const { return items_; }
    const std::vector<Line>& Lines() const { return lines_; }
    int GetParagraphSpace() const { return paragraphSpace_; }
    LPCWSTR GetRootFont() const { return rootFont_; }
    COLORREF GetRootColor() const { return rootColor_; }
    // The hot segment as (line, segment), (-1, -1) for none.
    std::pair<int, int> GetHotSegment() const { return hot_; }
    // The segment's box in local pixels.
    RECT SegmentBox(int line, int segment) const;

protected:
    ~duXmlStatic() = default;

private:
    void Parse();
    void Measure(Item& item);
    void LayOut();
    HFONT ItemFont(const Item& item);
    std::pair<int, int> HitTest(POINT local) const;
    bool IsLinked(std::pair<int, int> segment) const;

    int paragraphSpace_ = 0;
    wchar_t rootFont_[DU_NAME_CAPACITY] = {};
    COLORREF rootColor_ = RGB(255, 255, 255);
    std::vector<Item> items_;
    std::vector<Line> lines_;
    std::pair<int, int> hot_ = {-1, -1};
    std::wstring clickedHref_;  // the href handed out with the notification
};
