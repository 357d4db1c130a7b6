// duXmlStatic: parsing builds the items, the layout cuts them into segments on lines; painting and
// hit testing share one box per segment, bottom-aligned on its line.
#include "rich_text/du_xml_static.h"

#include "du_control_parts.h"
#include "paint/du_draw_text.h"
#include "resources/du_font.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "core/du_trace.h"
#include "core/du_values.h"
#include "scoped_handle.h"
#include "skin/skin_xml.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace {

// Turns the control's text, a small XML markup, into measured items, then cuts those items into
// segments placed on lines no wider than the control. Parse runs on creation, on every SetText and
// on every Resize, and rebuilds items and lines together, so a segment's item index always points
// into the current items. SegmentBox is the one place that turns (line, segment) into pixels, and
// painting, hit testing and link hovering all go through it. Mouse moves keep hot_ current, and a
// press acts on that stored hot segment. White is the colour when the markup names none.
const COLORREF kWhite = RGB(255, 255, 255);

// An absent attribute and an empty one both give an empty string, so callers cannot tell them
// apart.
std::wstring Attribute(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? Utf8ToWide(value) : std::wstring();
}

// Only an absent Color attribute falls back to white here; a value that is present is left
// entirely to duParseColor.
COLORREF ColorAttribute(const TiXmlElement* element)
{
    const char* value = element->Attribute("Color");
    return value ? duParseColor(Utf8ToWide(value).c_str(), 0) : kWhite;
}

bool NameIs(const TiXmlNode* node, const char* name)
{
    const char* value = node->Value();
    if (!value)
        return false;
    for (; *name && *value; ++name, ++value) {
        if (std::tolower(static_cast<unsigned char>(*name)) != std::tolower(static_cast<unsigned char>(*value)))
            return false;
    }
    // The loop compares case-insensitively, and this check needs both strings to end together, so
    // "BR" matches "br" but "brx" does not.
    return *name == *value;
}

// The reader descends one call per open element. Every element starts with a "<", so markup with
// no more than this many cannot nest deep enough to exhaust a thread's stack, however it is
// formed; it is also far more than a static shows.
const size_t kMaxTags = 1024;

// Every '<' is counted, including those in closing tags and comments, so the count is at least the
// number of open elements.
bool HasTooManyTags(const std::wstring& markup)
{
    return static_cast<size_t>(std::count(markup.begin(), markup.end(), L'<')) > kMaxTags;
}

}  // namespace

HFONT duXmlStatic::ItemFont(const Item& item)
{
    // Text elements use their own Font attribute; plain runs and breaks use the root's font, so a
    // break takes its height from the root font.
    return duFontOrDefault(this, item.kind == DU_XML_TEXT ? item.font.c_str() : rootFont_);
}

void duXmlStatic::Measure(Item& item)
{
    // A break is measured on a one-character string only to get a line height; its width is forced
    // to 0 below.
    const SIZE size = item.kind == DU_XML_BREAK ? duMeasureLine(ItemFont(item), L"1", 1)
                                                : duMeasureLine(ItemFont(item), item.text.c_str(),
                                                                static_cast<int>(item.text.size()));
    item.width = item.kind == DU_XML_BREAK ? 0 : size.cx;
    item.height = size.cy;
}

void duXmlStatic::Parse()
{
    // Empty text, too many tags, a parse error or no root element all return before anything is
    // cleared, so the previous items, lines and hot segment stay as they were.
    if (text_.empty() || HasTooManyTags(text_))
        return;
    TiXmlDocument document;
    document.Parse(WideToUtf8(text_).c_str(), nullptr, TIXML_ENCODING_UTF8);
    // A document that fails half way keeps what it read so far: that is not the markup given.
    if (document.Error())
        return;
    const TiXmlElement* root = document.FirstChildElement();
    // The root is the first top-level element named exactly "text"; unlike the children below,
    // this comparison is case-sensitive.
    while (root && std::string(root->Value()) != "text")
        root = root->NextSiblingElement();
    if (!root)
        return;
    items_.clear();
    lines_.clear();
    hot_ = {-1, -1};
    paragraphSpace_ = 0;
    if (const char* space = root->Attribute("ParagraphSpace"))
        paragraphSpace_ = std::atoi(space);
    // The root font is replaced only when the attribute is present, so markup without Font keeps
    // the previous root font; paragraph space and colour are reset on every parse.
    if (root->Attribute("Font"))
        duCopyString(rootFont_, Attribute(root, "Font").c_str());
    rootColor_ = ColorAttribute(root);

    for (const TiXmlNode* node = root->FirstChild(); node; node = node->NextSibling()) {
        // Kind 0 marks a node that is neither text nor a known element; such nodes, unknown
        // elements included, are dropped below.
        Item item{0, L"", 0, 0, L"", kWhite, L""};
        if (const TiXmlText* text = node->ToText()) {
            item.kind = DU_XML_RUN;
            item.text = Utf8ToWide(text->Value());
        } else if (const TiXmlElement* element = node->ToElement()) {
            if (NameIs(element, "br")) {
                item.kind = DU_XML_BREAK;
            } else if (NameIs(element, "text")) {
                item.kind = DU_XML_TEXT;
                // Only direct text children are joined; text inside an element nested in a "text"
                // element is not shown.
                for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
                    if (const TiXmlText* part = child->ToText())
                        item.text += Utf8ToWide(part->Value());
                }
                item.font = Attribute(element, "Font");
                item.color = ColorAttribute(element);
                item.href = Attribute(element, "href");
            }
        }
        // Empty runs and text elements are dropped; a break is kept even though its text is empty.
        if (item.kind == 0 || (item.kind != DU_XML_BREAK && item.text.empty()))
            continue;
        Measure(item);
        items_.push_back(std::move(item));
    }
    LayOut();
}

void duXmlStatic::LayOut()
{
    // x is the pen position on the open line, h the tallest item height gathered for the next line
    // height to be set, and current the open line's index, or -1 when the next segment must start
    // a new line.
    const int width = rect_.right - rect_.left;
    int x = 0;
    int h = 0;
    int current = -1;
    // Lines are created lazily, so a segment after a break or a split starts a fresh line instead
    // of reusing a closed one.
    auto currentLine = [&]() -> Line& {
        if (current < 0) {
            lines_.push_back(Line{0, 0, {}});
            current = static_cast<int>(lines_.size()) - 1;
        }
        return lines_[current];
    };
    for (int index = 0; index < static_cast<int>(items_.size()); ++index) {
        const Item& item = items_[index];
        h = std::max(h, item.height);
        if (item.kind == DU_XML_BREAK) {
            Line& line = currentLine();
            // The break's segment has a count of 0, so DrawObject skips it; it only carries the
            // break's height onto the line.
            line.segments.push_back(Segment{index, 0, 0, 0, item.height});
            line.height = h;
            line.width = x;
            x = 0;
            current = -1;
            continue;
        }
        // A whole item that fits in the remaining width becomes one segment; the line's height is
        // left to a later break, split or the final fix-up.
        if (x + item.width <= width) {
            Line& line = currentLine();
            line.segments.push_back(Segment{index, 0, static_cast<int>(item.text.size()), item.width, item.height});
            x += item.width;
            line.width = x;
            continue;
        }
        const HFONT font = ItemFont(item);
        const wchar_t* text = item.text.c_str();
        const int length = static_cast<int>(item.text.size());
        // The longest piece from `start` that fits in `room`: its character count and size.
        auto fit = [&](int start, int room, SIZE* size) {
            int count = 0;
            *size = SIZE{0, 0};
            while (start + count < length) {
                const SIZE next = duMeasureLine(font, text + start, count + 1);
                if (next.cx > room)
                    break;
                *size = next;
                ++count;
            }
            return count;
        };
        SIZE first;
        // The first piece fills what is left of the current line and may have 0 characters, which
        // leaves a segment that is not drawn. Example: width 100, x 60, an item 150 wide: a
        // 38-pixel first piece leaves rest 112, more than 100, so one full line of, say, 97 pixels
        // follows, and the last 15 pixels open a new line with x = 15.
        int start = fit(0, width - x, &first);
        Line& line = currentLine();
        line.segments.push_back(Segment{index, 0, start, first.cx, first.cy});
        line.height = h;
        line.width = x + first.cx;
        h = 0;
        // The remaining width comes from the whole item's measured width minus the pieces placed,
        // not from measuring the rest again.
        int rest = item.width - first.cx;
        while (rest > width && start < length) {
            SIZE piece;
            int count = fit(start, width, &piece);
            // A character wider than the control stands alone on its line.
            if (count == 0) {
                count = 1;
                piece = duMeasureLine(font, text + start, 1);
            }
            lines_.push_back(Line{piece.cx, piece.cy, {Segment{index, start, count, piece.cx, piece.cy}}});
            rest -= piece.cx;
            start += count;
        }
        // The last piece of a split item stays open as the current line so that the next items can
        // follow it on the same line.
        current = -1;
        x = 0;
        if (start < length) {
            lines_.push_back(Line{rest, item.height, {Segment{index, start, length - start, rest, item.height}}});
            current = static_cast<int>(lines_.size()) - 1;
            h = item.height;
            x = rest;
        }
    }
    // A last line that no break or split closed gets its height here from the items gathered for
    // it.
    if (!lines_.empty() && lines_.back().height == 0)
        lines_.back().height = h;
}

RECT duXmlStatic::SegmentBox(int lineIndex, int segmentIndex) const
{
    int y = 0;
    for (int i = 0; i < lineIndex && i < static_cast<int>(lines_.size()); ++i)
        y += lines_[i].height + paragraphSpace_;
    // Out-of-range indexes give an empty rectangle, which PtInRect never contains.
    if (lineIndex < 0 || lineIndex >= static_cast<int>(lines_.size()))
        return RECT{};
    const Line& line = lines_[lineIndex];
    const int bottom = y + line.height;
    int x = 0;
    for (int s = 0; s < segmentIndex && s < static_cast<int>(line.segments.size()); ++s)
        x += line.segments[s].width;
    if (segmentIndex < 0 || segmentIndex >= static_cast<int>(line.segments.size()))
        return RECT{};
    const Segment& segment = line.segments[segmentIndex];
    return RECT{x, bottom - segment.height, x + segment.width, bottom};
}

std::pair<int, int> duXmlStatic::HitTest(POINT local) const
{
    // Each segment's box is recomputed and the first that holds the point wins; PtInRect leaves
    // out the right and bottom edges, so boxes side by side never both match.
    for (int l = 0; l < static_cast<int>(lines_.size()); ++l) {
        for (int s = 0; s < static_cast<int>(lines_[l].segments.size()); ++s) {
            const RECT box = SegmentBox(l, s);
            if (::PtInRect(&box, local))
                return {l, s};
        }
    }
    return {-1, -1};
}

bool duXmlStatic::IsLinked(std::pair<int, int> segment) const
{
    // Bounds are checked because hot_ may be (-1, -1); only text elements with a non-empty href
    // count as links.
    if (segment.first < 0 || segment.first >= static_cast<int>(lines_.size()))
        return false;
    const auto& segments = lines_[segment.first].segments;
    if (segment.second < 0 || segment.second >= static_cast<int>(segments.size()))
        return false;
    const Item& item = items_[segments[segment.second].item];
    return item.kind == DU_XML_TEXT && !item.href.empty();
}

void duXmlStatic::SetText(LPCWSTR text)
{
    duPlugin::SetText(text);
    Parse();
}

void duXmlStatic::Resize(const RECT* parent)
{
    duPlugin::Resize(parent);
    // Every resize parses the markup again, so the items are measured again as well as laid out.
    Parse();
}

void duXmlStatic::OnMouseMove(POINT pt)
{
    const std::pair<int, int> hit = HitTest(duToLocal(this, pt));
    // The control repaints only when the hot segment changes and the old or the new one is a link,
    // since only links change look when hot.
    if (hit == hot_)
        return;
    const bool repaint = IsLinked(hot_) || IsLinked(hit);
    hot_ = hit;
    if (repaint)
        Redraw(this, TRUE);
}

void duXmlStatic::OnMouseLeave(POINT)
{
    const bool repaint = IsLinked(hot_);
    hot_ = {-1, -1};
    if (repaint)
        Redraw(this, TRUE);
}

void duXmlStatic::OnMouseLDown(POINT)
{
    // The press acts on the segment made hot by the last mouse move, not on the press point.
    if (!IsLinked(hot_)) {
        DuTrace(L"IsHrefSegment false\n");
        return;
    }
    DuTrace(L"IsHrefSegment true\n");
    // A handler that replaces the text must not pull the href from under the notification.
    clickedHref_ = items_[lines_[hot_.first].segments[hot_.second].item].href;
    // The notification carries clickedHref_'s buffer as its first parameter; the control repaints
    // only when the notification returns nonzero.
    duLiveGuard guard(this);
    if (guard.Notify(DUM_XMLSTATICHREFCLICK, reinterpret_cast<INT_PTR>(clickedHref_.c_str()), 0))
        Redraw(this, TRUE);
}

int duXmlStatic::OnSetCursor()
{
    // Over a link the base class picks the cursor; elsewhere the arrow is set and 1 is returned.
    if (IsLinked(hot_))
        return duPlugin::OnSetCursor();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return 1;
}

// No skin properties are registered; font, colour and paragraph space come only from the markup.
void duXmlStatic::RegisterControlProperty() {}

// Parses text set before creation; until this runs the control has no items or lines.
void duXmlStatic::OnCreate() { Parse(); }

void duXmlStatic::DrawObject(HDC dc)
{
    const RECT whole = {0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top};
    // The style is painted over the whole control first, then each segment in its SegmentBox.
    duDrawNamedStyle(this, dc, style_, whole, GetState(), nullptr, GetAlpha());
    for (int l = 0; l < static_cast<int>(lines_.size()); ++l) {
        for (int s = 0; s < static_cast<int>(lines_[l].segments.size()); ++s) {
            const Segment& segment = lines_[l].segments[s];
            const Item& item = items_[segment.item];
            // Breaks and empty first pieces of split items have no characters and are skipped.
            if (segment.count <= 0)
                continue;
            HFONT font = ItemFont(item);
            // The underlined font is held by ScopedFont for this iteration only; without one, the
            // item's font is drawn unchanged.
            ScopedFont underlined;
            if (hot_ == std::make_pair(l, s) && IsLinked(hot_)) {
                // A missing font resource underlines the default font it fell back to.
                LOGFONTW description = {};
                if (::GetObjectW(font, sizeof(description), &description)) {
                    description.lfUnderline = TRUE;
                    underlined.reset(::CreateFontIndirectW(&description));
                }
                if (underlined)
                    font = underlined.get();
            }
            // Text elements use their own colour, plain runs the root's.
            const COLORREF color = item.kind == DU_XML_TEXT ? item.color : rootColor_;
            duDrawTextKeepAlpha(dc, item.text.c_str() + segment.start, segment.count, color, font, SegmentBox(l, s),
                                DT_SINGLELINE | DT_LEFT | DT_TOP);
        }
    }
}
