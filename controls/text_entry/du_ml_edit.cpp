// duMLEdit: lines and their incremental rebuild, the view and its bars, keys, characters, mouse,
// clipboard and painting; and the registration of its tag.
#include "text_entry/du_ml_edit.h"

#include "window/du_clipboard.h"
#include "window/du_control_factory.h"
#include "du_control_library.h"
#include "du_control_parts.h"
#include "window/du_plugin_registry.h"
#include "scrolling/du_scroll.h"
#include "scrolling/du_scroll_bars.h"
#include "window/du_services.h"
#include "resources/du_style_group.h"
#include "window/du_window_host.h"
#include "scoped_handle.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <exception>
#include <optional>

// Registers the tag "mledit" with a factory that creates a new duMLEdit on each call.
void duRegisterMLEditControls()
{
    duRegisterControl(L"mledit", []() -> duPlugin* { return new duMLEdit; });
}

namespace {

// Each tab is measured, and drawn, as this many spaces: ExpandTabs writes them out and
// Measure::Start takes their width as one tab's advance.
const int kTabSpaces = 4;
// Characters measured per call when looking for how much of a line fits: a long paragraph costs
// what fits on one line, not its whole length.
const int kFitChunk = 512;
// Lines at least this long keep the widths of all their prefixes (measured once per edit), so that
// a caret move or a paint on them costs what it costs on a short line.
const int kIndexedLength = 128;
// Insets of the text rectangle inside the control.
const int kInsetLeft = 2;
const int kInsetTop = 2;
const int kInsetRight = 15;
const int kInsetBottom = 2;

// Division that rounds down for a positive divisor. FloorDiv(-1, 16) gives -((1 + 15) / 16) = -1,
// where -1 / 16 would give 0. CharFromPos relies on this, so a point just above the text area maps
// to the line above firstLine_ before it is clamped.
int FloorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Copies text[0, length) with each tab replaced by kTabSpaces spaces, so the result can be longer
// than length. For example "a\tb" (3 characters) becomes "a    b" (6). The reserve covers only the
// tab-free case.
std::wstring ExpandTabs(const wchar_t* text, int length)
{
    std::wstring out;
    out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        if (text[i] == L'\t')
            out.append(kTabSpaces, L' ');
        else
            out.push_back(text[i]);
    }
    return out;
}

// The end of the longest run of whole words (a word with the spaces after it) within the first
// `fit` characters of a line of `length` characters; 0 when not even the first word fits.
int LastWordBoundary(const wchar_t* text, int fit, int length)
{
    // Scans back from the fit limit for a position where a space ends and a non-space (or the
    // line's end) begins. With "ab cd ef" and fit 5, p = 5 and 4 fail and p = 3 succeeds, so the
    // line keeps "ab ". Spaces after a word stay with that word: "a  b" with fit 2 gives 0.
    for (int p = std::min(fit, length); p > 0; --p) {
        if (text[p - 1] == L' ' && (p == length || text[p] != L' '))
            return p;
    }
    // No boundary within the fit. BuildLine then cuts inside the word.
    return 0;
}

}  // namespace

// Text measured with the control's font on its host window's device context (or, while painting,
// the paint's own DC), each tab as four spaces; held for the length of one operation.
class duMLEdit::Measure {
public:
    // Members are built in declaration order (window_, dc_, select_), so the window DC exists
    // before dc_ reads it and before the font is selected into it. Without a DC no font is
    // selected and Start leaves the tab width at 0.
    Measure(HWND hwnd, HFONT font) : window_(std::in_place, hwnd), dc_(window_->get()), select_(dc_, dc_ ? font : nullptr)
    {
        Start();
    }
    // On a DC the caller holds (the paint's): painting takes no window DC of its own.
    Measure(HDC dc, HFONT font) : dc_(dc), select_(dc_, dc_ ? font : nullptr) { Start(); }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;

    // The DC in use: the window's, or the paint's. It is null when the window DC could not be had.
    HDC dc() const { return dc_; }

    // Sums the width of each tab-free run and each tab measured alone, so a tab costs tab_
    // wherever it stands. A line's width is therefore the same whether it is measured whole or as
    // these pieces.
    int Width(const wchar_t* text, int length) const
    {
        int width = 0;
        ForEachSegment(text, length, [&](const wchar_t* segment, int count) {
            width += SegmentWidth(segment, count);
            return true;
        });
        return width;
    }

    // The width of every prefix: element k is the width of the first k characters.
    std::vector<int> Prefixes(const wchar_t* text, int length) const
    {
        // One element more than the characters. Element 0 stays 0 and the last element is the
        // width of the whole text.
        std::vector<int> prefixes(static_cast<size_t>(length) + 1, 0);
        std::vector<INT> extents;
        int done = 0;
        ForEachSegment(text, length, [&](const wchar_t* segment, int count) {
            const int base = prefixes[done];
            // A lone tab advances the prefix by the cached four-space width and counts as one
            // character.
            if (segment[0] == L'\t' && count == 1) {
                prefixes[++done] = base + tab_;
                return true;
            }
            extents.assign(static_cast<size_t>(count), 0);
            INT fit = 0;
            SIZE size = {};
            // With INT_MAX as the limit, GetTextExtentExPointW fills extents with the cumulative
            // width of each prefix of the segment. If it fails, or there is no DC, the extents
            // stay 0, and every prefix in the segment repeats the base.
            if (!dc_ || !::GetTextExtentExPointW(dc_, segment, count, INT_MAX, &fit, extents.data(), &size))
                extents.assign(static_cast<size_t>(count), 0);
            // The extents are relative to the segment start, so the width before the segment is
            // added.
            for (int i = 0; i < count; ++i)
                prefixes[done + i + 1] = base + extents[i];
            done += count;
            return true;
        });
        return prefixes;
    }

    // The longest prefix no wider than maxWidth.
    int Fit(const wchar_t* text, int length, int maxWidth) const
    {
        // room is the width still free. Each visited segment uses some of it, and the walk stops
        // at the first segment that does not fit whole.
        int fitted = 0;
        int room = maxWidth;
        ForEachSegment(text, length, [&](const wchar_t* segment, int count) {
            // A tab is taken only whole, as one character costing tab_.
            if (segment[0] == L'\t' && count == 1) {
                if (tab_ > room)
                    return false;
                room -= tab_;
                ++fitted;
                return true;
            }
            // SegmentFit lowers room by what it consumed. The visit returns false, ending the
            // walk, when the segment did not fit whole.
            const int fit = SegmentFit(segment, count, &room);
            fitted += fit;
            return fit == count;
        });
        return fitted;
    }

private:
    // Calls visit(segment, count) for each run without tabs and for each tab alone, until it
    // returns false.
    template <typename Visit>
    static void ForEachSegment(const wchar_t* text, int length, Visit visit)
    {
        // For "ab\tc" this visits "ab", "\t" and "c". With two tabs in a row the empty run between
        // them is skipped (j == i), so each tab is still visited alone.
        int i = 0;
        while (i < length) {
            int j = i;
            while (j < length && text[j] != L'\t')
                ++j;
            if (j > i && !visit(text + i, j - i))
                return;
            if (j < length && !visit(text + j, 1))
                return;
            i = j + 1;
        }
    }

    // Returns 0 when there is no DC, the run is empty or GDI fails, so a failed measure makes text
    // take no width.
    int SegmentWidth(const wchar_t* text, int length) const
    {
        if (length == 1 && text[0] == L'\t')
            return tab_;
        SIZE size = {};
        if (!dc_ || length <= 0 || !::GetTextExtentPoint32W(dc_, text, length, &size))
            return 0;
        return size.cx;
    }

    // Measures in chunks of kFitChunk characters, each limited by the room left. A 1200-character
    // run that fits is measured as 512, 512 and 176. The first chunk that does not fit whole gives
    // the answer, so a long paragraph costs about one line's worth of measuring.
    int SegmentFit(const wchar_t* text, int length, int* room) const
    {
        int done = 0;
        while (done < length) {
            const int count = std::min(kFitChunk, length - done);
            INT fit = 0;
            SIZE size = {};
            // A negative room, a missing DC or a failing call ends the fit at the characters
            // already taken.
            if (*room < 0 || !dc_ || !::GetTextExtentExPointW(dc_, text + done, count, *room, &fit, nullptr, &size))
                return done;
            if (fit < count)
                return done + fit;
            *room -= size.cx;
            done += count;
        }
        return done;
    }

    // Caches the width of four spaces as the tab advance. Without a DC it stays 0.
    void Start()
    {
        if (!dc_)
            return;
        SIZE size = {};
        ::GetTextExtentPoint32W(dc_, L"    ", kTabSpaces, &size);
        tab_ = size.cx;
    }

    // Empty when the Measure was given the paint's DC. Members are destroyed in reverse order, so
    // select_ goes before the window DC it was selected into.
    std::optional<ScopedWindowDC> window_;
    HDC dc_ = nullptr;
    ScopedSelectObject select_;
    int tab_ = 0;
};

duMLEdit::duMLEdit()
{
    // Keeps lines_ non-empty before OnCreate: LineFromChar, lines_[0] and the other line lookups
    // all assume at least one record.
    lines_.push_back(duMLEditLine{0, 0, DU_MLEDIT_END_TEXT, 0, 0});
}

// ---- Lines ----

duMLEditLine duMLEdit::BuildLine(const Measure& measure, int start, int* paragraphEnd)
{
    // Builds the record of the one display line that starts at start. paragraphEnd caches the
    // position of the next line feed between calls.
    const int length = static_cast<int>(buffer_.size());
    const wchar_t* text = buffer_.c_str();
    // The cached feed is reused for each wrapped piece of the same paragraph. It is searched again
    // only once start has passed it, which happens after a line that ended in a feed. Callers
    // begin with -1 to force a search.
    if (*paragraphEnd < start) {
        // At start == length the search covers 0 characters and finds nothing, so the paragraph
        // ends at the buffer's end.
        const wchar_t* feed = std::wmemchr(text + start, L'\n', length - start);
        *paragraphEnd = feed ? static_cast<int>(feed - text) : length;
    }
    const int feed = *paragraphEnd;
    duMLEditLine line = {0, 0, DU_MLEDIT_END_TEXT, 0, start};
    int netEnd = length;
    // A feed was found. length includes the feed, while netLength stops before the line
    // terminator.
    if (feed < length) {
        line.ending = DU_MLEDIT_END_LF;
        netEnd = feed;
        // For "ab\r\n" from 0: feed = 3 and text[2] is '\r' but text[1] is not, so the ending is
        // CRLF, netEnd = 2, length = 4 and netLength = 2. A second '\r' before it makes the ending
        // CRCRLF and netLength one shorter.
        if (feed - 1 >= start && text[feed - 1] == L'\r') {
            const bool doubled = feed - 2 >= start && text[feed - 2] == L'\r';
            line.ending = doubled ? DU_MLEDIT_END_CRCRLF : DU_MLEDIT_END_CRLF;
            netEnd = feed - (doubled ? 2 : 1);
        }
        line.length = feed + 1 - start;
    } else {
        // The last paragraph: no feed, so its ending stays DU_MLEDIT_END_TEXT and length runs to
        // the buffer's end.
        line.length = length - start;
    }
    line.netLength = netEnd - start;
    const int areaWidth = textRect_.right - textRect_.left;
    // With wrapping, a paragraph wider than the text area is cut at the last whole word that fits.
    // If not even the first word fits, it is cut at the fitting characters, and at least 1, so
    // each built line has a positive length and the rebuild loops always advance. A wrapped line
    // has no terminator, so length equals netLength.
    if (wrap_ && line.netLength > 0) {
        const int fit = measure.Fit(text + start, line.netLength, areaWidth);
        if (fit < line.netLength) {
            int cut = LastWordBoundary(text + start, fit, line.netLength);
            if (cut == 0)
                cut = std::max(fit, 1);
            line.length = line.netLength = cut;
            line.ending = DU_MLEDIT_END_WRAP;
        }
    }
    // A long line stores the widths of all its prefixes, keyed by its start index, and its width
    // is the last of them. A shorter line is measured once.
    if (line.netLength >= kIndexedLength) {
        std::vector<int>& prefixes = advances_[start];
        prefixes = measure.Prefixes(text + start, line.netLength);
        line.width = prefixes.back();
    } else {
        line.width = measure.Width(text + start, line.netLength);
    }
    return line;
}

// Returns the prefix widths of a long line, or null for a short one. A missing entry is created
// empty by advances_[...]. It is then remeasured because its size differs from netLength + 1,
// which is also how entries cleared by a rebuild come back lazily.
const std::vector<int>* duMLEdit::Advances(const Measure& measure, const duMLEditLine& line)
{
    if (line.netLength < kIndexedLength)
        return nullptr;
    std::vector<int>& prefixes = advances_[line.index];
    if (prefixes.size() != static_cast<size_t>(line.netLength) + 1)
        prefixes = measure.Prefixes(buffer_.c_str() + line.index, line.netLength);
    return &prefixes;
}

// Width of the line's characters [from, to), as offsets from the line's start. For long lines this
// is a difference of two stored prefixes; otherwise the span is measured.
int duMLEdit::SpanWidth(const Measure& measure, const duMLEditLine& line, int from, int to)
{
    if (to <= from)
        return 0;
    if (const std::vector<int>* prefixes = Advances(measure, line))
        return (*prefixes)[to] - (*prefixes)[from];
    return measure.Width(buffer_.c_str() + line.index + from, to - from);
}

// How many characters from offset from fit in maxWidth. It finds the first prefix in [from, to]
// wider than prefixes[from] + maxWidth. With prefixes {0, 5, 10, 15}, from 0, to 3 and maxWidth
// 12, the first wider prefix is at position 3, so 3 - 1 = 2 characters fit.
int duMLEdit::SpanFit(const Measure& measure, const duMLEditLine& line, int from, int to, int maxWidth)
{
    if (to <= from)
        return 0;
    if (const std::vector<int>* prefixes = Advances(measure, line)) {
        // A negative width fits nothing. The upper_bound would otherwise see prefixes[from] itself
        // as fitting.
        if (maxWidth < 0)
            return 0;
        const auto first = prefixes->begin() + from;
        const auto beyond = std::upper_bound(first, prefixes->begin() + to + 1, *first + maxWidth);
        return static_cast<int>(beyond - first) - 1;
    }
    return measure.Fit(buffer_.c_str() + line.index + from, to - from, maxWidth);
}

// Rebuilds every line from offset 0 until the line that ends the text. An empty buffer yields a
// single zero-length DU_MLEDIT_END_TEXT line. textWidth_ becomes the widest line, and everything
// is marked for repaint.
void duMLEdit::RebuildAllLines()
{
    advances_.clear();
    Measure measure(GetHwnd(), font_);
    std::vector<duMLEditLine> fresh;
    int paragraphEnd = -1;
    int start = 0;
    textWidth_ = 0;
    for (;;) {
        const duMLEditLine line = BuildLine(measure, start, &paragraphEnd);
        fresh.push_back(line);
        textWidth_ = std::max(textWidth_, line.width);
        if (line.ending == DU_MLEDIT_END_TEXT)
            break;
        start += line.length;
    }
    lines_.swap(fresh);
    MarkAll();
}

// The text [start, oldEnd) was replaced by `inserted` characters; the lines still describe the old
// text. A line's breaks depend only on the text from its start, so once a rebuilt line starts
// where an old line at or after the change started (shifted), every line from there is unchanged.
void duMLEdit::RebuildLines(int start, int oldEnd, int inserted)
{
    // Change in buffer length. Replacing [5, 8) with 1 character gives delta = -2.
    const int delta = inserted - (oldEnd - start);
    int first = LineFromChar(start);
    // With wrapping, a shorter word may now fit on the line before.
    if (wrap_ && first > 0)
        --first;
    // The lines after the change keep their records at shifted indexes; their widths are taken
    // again when they are needed.
    advances_.clear();
    Measure measure(GetHwnd(), font_);
    std::vector<duMLEditLine> fresh;
    int paragraphEnd = -1;
    // Rebuilding begins at the start of the first affected display line, not at the changed
    // character, because that whole line may break differently.
    int position = lines_[first].index;
    // The position in the old lines_ of the next old line that could be joined.
    size_t old = static_cast<size_t>(first) + 1;
    bool joined = false;
    for (;;) {
        const duMLEditLine line = BuildLine(measure, position, &paragraphEnd);
        fresh.push_back(line);
        textWidth_ = std::max(textWidth_, line.width);
        if (line.ending == DU_MLEDIT_END_TEXT) {
            old = lines_.size();
            break;
        }
        position += line.length;
        // Skips old lines that started before the old end of the replaced text, and old lines
        // whose shifted start is behind the rebuilt position; neither can be reused.
        while (old < lines_.size() && (lines_[old].index < oldEnd || lines_[old].index + delta < position))
            ++old;
        // Joins when a rebuilt line ends exactly where a shifted old line begins. For "ab\ncd\nef"
        // with "x" typed at 1 (delta 1), the rebuilt line "axb\n" ends at 4 and the old line at 3
        // shifts to 4, so it and all lines after it are kept.
        if (old < lines_.size() && lines_[old].index + delta == position) {
            joined = true;
            break;
        }
    }
    if (joined) {
        // The kept old lines only move by delta. Their breaks and widths stay as they were.
        for (size_t i = old; i < lines_.size(); ++i)
            lines_[i].index += delta;
    }
    // True when the rebuilt lines replace as many old ones as they remove, as in the example
    // above: one for one.
    const bool sameCount = old - static_cast<size_t>(first) == fresh.size();
    lines_.erase(lines_.begin() + first, lines_.begin() + static_cast<std::ptrdiff_t>(old));
    lines_.insert(lines_.begin() + first, fresh.begin(), fresh.end());
    // Lines below the rebuilt ones moved up or down unless as many came back as went.
    MarkRows(first, sameCount ? first + static_cast<int>(fresh.size()) - 1 : INT_MAX);
    // textWidth_ only grows in this rebuild, since it is the max with each rebuilt line, so an
    // emptied buffer is where it returns to 0.
    if (buffer_.empty())
        textWidth_ = 0;
}

int duMLEdit::LineFromChar(int index) const
{
    if (index < 0)
        index = std::min(selStart_, selEnd_);
    const auto after = std::upper_bound(lines_.begin(), lines_.end(), index,
                                        [](int value, const duMLEditLine& line) { return value < line.index; });
    return after == lines_.begin() ? 0 : static_cast<int>(after - lines_.begin()) - 1;
}

// With afterWrap_, a caret at the start of a line that continues a wrapped line is shown at the
// end of the wrapped line instead.
int duMLEdit::CaretLine() const
{
    const int line = LineFromChar(selEnd_);
    if (afterWrap_ && line > 0 && selEnd_ == lines_[line].index && lines_[line - 1].ending == DU_MLEDIT_END_WRAP)
        return line - 1;
    return line;
}

// Point in control coordinates of the character position, shifted by the scroll offset and the
// first visible line. count is capped at netLength, so a position inside a line terminator sits at
// the end of the line's text.
POINT duMLEdit::PosFromChar(int index, bool afterWrap)
{
    const int length = static_cast<int>(buffer_.size());
    index = std::max(0, std::min(index, length));
    int line = LineFromChar(index);
    if (afterWrap && line > 0 && index == lines_[line].index && lines_[line - 1].ending == DU_MLEDIT_END_WRAP)
        --line;
    const duMLEditLine& record = lines_[line];
    const int count = std::min(index - record.index, record.netLength);
    Measure measure(GetHwnd(), font_);
    const int width = SpanWidth(measure, record, 0, count);
    return POINT{textRect_.left + width - xOffset_, textRect_.top + (line - firstLine_) * lineHeight_};
}

// Character position nearest to a point in control coordinates. The row is clamped to the existing
// lines, so points above or below the text pick the first or last line.
int duMLEdit::CharFromPos(POINT local, bool* afterWrap)
{
    if (afterWrap)
        *afterWrap = false;
    const int line = std::max(0, std::min(FloorDiv(local.y - textRect_.top, lineHeight_) + firstLine_,
                                          GetLineCount() - 1));
    const duMLEditLine& record = lines_[line];
    const int x = local.x + xOffset_ - textRect_.left;
    // Right of the line's text, the answer is its end, flagged as after a wrap when the line
    // wraps, so the caret stays on that row.
    if (x >= record.width) {
        if (afterWrap)
            *afterWrap = record.ending == DU_MLEDIT_END_WRAP;
        return record.index + record.netLength;
    }
    if (x <= 0)
        return record.index;
    Measure measure(GetHwnd(), font_);
    int low = 0, high = record.netLength;
    int lowWidth = 0, highWidth = record.width;
    // Binary search keeps the prefix width of low at or below x and that of high above it. The
    // nearer of the two wins. With widths 0, 7 and 14 and x = 10, low = 1 and high = 2, and 3 <= 4
    // gives 1; at x = 11 it gives 2.
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        const int width = SpanWidth(measure, record, 0, middle);
        if (width <= x) {
            low = middle;
            lowWidth = width;
        } else {
            high = middle;
            highWidth = width;
        }
    }
    return record.index + (x - lowWidth <= highWidth - x ? low : high);
}

// ---- Geometry and view ----

duScroll* duMLEdit::VertBar() { return duFindScrollBar(this, vertBar_); }
duScroll* duMLEdit::HorzBar() { return duFindScrollBar(this, horzBar_); }

// Control area, in its own coordinates, less the visible bars. It is empty when either named bar
// is not found.
RECT duMLEdit::ClientArea()
{
    duScroll* vert = VertBar();
    duScroll* horz = HorzBar();
    if (!vert || !horz)
        return RECT{0, 0, 0, 0};
    const RECT rect = duRectOf(this);
    RECT client = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    if (horz->IsVisible()) {
        const RECT bar = duRectOf(horz);
        client.bottom -= bar.bottom - bar.top;
    }
    if (vert->IsVisible()) {
        const RECT bar = duRectOf(vert);
        client.right -= bar.right - bar.left;
    }
    return client;
}

// Text rectangle inside the insets. It is at least one average character wide, and its height is
// cut down to whole lines, at least one, then clipped to the client area. With 96 pixels of height
// and lineHeight_ 16 it holds 6 lines. ComputeTextRect divides by lineHeight_, so the metrics must
// be known first.
void duMLEdit::ComputeTextRect()
{
    const RECT rect = duRectOf(this);
    RECT text = {kInsetLeft, kInsetTop, rect.right - rect.left - kInsetRight, rect.bottom - rect.top - kInsetBottom};
    if (text.right - text.left < averageWidth_)
        text.right = text.left + averageWidth_;
    const int lines = std::max(1, static_cast<int>((text.bottom - text.top) / lineHeight_));
    text.bottom = text.top + lines * lineHeight_;
    text.bottom = std::min(text.bottom, ClientArea().bottom);
    textRect_ = text;
}

// The text rectangle extended down to the client area's bottom, so that a partly visible line
// below the last whole one can be drawn.
RECT duMLEdit::LinesArea()
{
    const RECT rect = duRectOf(this);
    return RECT{textRect_.left, textRect_.top, textRect_.right,
                std::max(textRect_.bottom, std::min(ClientArea().bottom, rect.bottom - rect.top))};
}

// Number of whole lines in the text rectangle.
int duMLEdit::GetVisibleLineCount() const
{
    return std::max(0, static_cast<int>((textRect_.bottom - textRect_.top) / lineHeight_));
}

// Scrolls just enough lines to bring the caret's row into view. A caret off the side is brought to
// about a third of the width (going left) or two thirds (going right), in whole average widths.
// With width 300 and average 7, that is 98 or 196 pixels from the left edge.
void duMLEdit::KeepCaretVisible()
{
    const int line = CaretLine();
    const int x = PosFromChar(selEnd_, afterWrap_).x;
    const int visible = GetVisibleLineCount();
    const int width = textRect_.right - textRect_.left;
    const int average = std::max(averageWidth_, 1);
    int dy = 0;
    if (visible > 0) {
        if (line < firstLine_)
            dy = line - firstLine_;
        else if (line >= firstLine_ + visible)
            dy = line - firstLine_ - visible + 1;
    }
    int dx = 0;
    if (x < textRect_.left)
        dx = x - average * ((width / 3) / average) - textRect_.left;
    else if (x >= textRect_.right)
        dx = x - average * ((2 * width / 3) / average) - textRect_.left;
    // After text is deleted while scrolled down, fewer lines may remain below firstLine_ than fit
    // in the view; ScrollBy then clamps firstLine_ back up.
    const bool shortTail = firstLine_ != 0 && GetLineCount() - firstLine_ < visible;
    if (dx == 0 && dy == 0 && !shortTail)
        return;
    // Keeps the view from scrolling right past the widest line. This can turn dx negative.
    if (xOffset_ + width + dx > textWidth_)
        dx = textWidth_ - width - xOffset_;
    ScrollBy(dx, dy);
}

// Clamps the offset to [0, textWidth_] and the first line to [0, lines - visible]. Returns false
// when neither changes; otherwise it marks all for repaint and updates the bars.
bool duMLEdit::ScrollBy(int dx, int dy)
{
    const int x = std::max(0, std::min(xOffset_ + dx, textWidth_));
    const int lastFirst = std::max(0, GetLineCount() - GetVisibleLineCount());
    const int first = std::max(0, std::min(firstLine_ + dy, lastFirst));
    if (x == xOffset_ && first == firstLine_)
        return false;
    xOffset_ = x;
    firstLine_ = first;
    MarkAll();
    UpdateScrollBars();
    return true;
}

namespace {

// Sets the bar's range, page and position; true when any of them changed.
bool SetBar(duScroll* bar, int maxPos, int page, int pos)
{
    // Compares before setting, so barsChanged_ records only real changes.
    const bool changed = bar->GetMaxPos() != maxPos || bar->GetPage() != page || bar->GetPos() != pos;
    bar->SetMaxPos(maxPos);
    bar->SetPage(page);
    bar->SetPos(pos);
    return changed;
}

}  // namespace

// Only visible bars are updated. barsChanged_ collects changes until RepaintNow redraws the bars
// and clears it.
void duMLEdit::UpdateScrollBars()
{
    if (duScroll* vert = VertBar(); vert && vert->IsVisible())
        barsChanged_ |= SetBar(vert, GetLineCount(), GetVisibleLineCount(), firstLine_);
    if (duScroll* horz = HorzBar(); horz && horz->IsVisible())
        barsChanged_ |= SetBar(horz, textWidth_, textRect_.right - textRect_.left, xOffset_);
}

// ---- Caret and repaint ----

void duMLEdit::RecreateCaret()
{
    // The caret is destroyed and made again at the current line height, placed, then shown. Both
    // focus and clicks rely on this order.
    duWindowHost* host = GetHost();
    DestroyHostCaret(host);
    CreateHostCaret(host, lineHeight_);
    PlaceCaret();
    ShowHostCaret(host);
}

// The caret point is clamped into the client area, so a caret scrolled out of view sits at the
// area's edge. It is then offset by the control's rectangle from duRectOf.
POINT duMLEdit::CaretPlace()
{
    const POINT pos = PosFromChar(selEnd_, afterWrap_);
    const RECT client = ClientArea();
    const RECT rect = duRectOf(this);
    const LONG x = std::max<LONG>(0, std::min<LONG>(pos.x, client.right - client.left));
    const LONG y = std::max<LONG>(0, std::min<LONG>(pos.y, client.bottom - client.top));
    return POINT{rect.left + x, rect.top + y};
}

// Places the caret with the next update, for changes that are painted afterwards. It does nothing
// without a host or while the caret is not shown.
void duMLEdit::PlaceCaret()
{
    duWindowHost* host = GetHost();
    if (!host || !caretShown_)
        return;
    const POINT place = CaretPlace();
    SetHostCaretPosWithNextUpdate(host, place.x, place.y);
}

// Places the caret at once, for scroll handlers that have their own repaint.
void duMLEdit::PlaceCaretNow()
{
    duWindowHost* host = GetHost();
    if (!host || !caretShown_)
        return;
    const POINT place = CaretPlace();
    SetHostCaretPos(host, place.x, place.y);
}

// paintFrom_ > paintTo_ means nothing is marked; RepaintNow resets them to 0 and -1. Otherwise the
// new rows widen the marked range. INT_MAX as the last row means "to the bottom of the client
// area".
void duMLEdit::MarkRows(int first, int last)
{
    if (paintFrom_ > paintTo_) {
        paintFrom_ = first;
        paintTo_ = last;
        return;
    }
    paintFrom_ = std::min(paintFrom_, first);
    paintTo_ = std::max(paintTo_, last);
}

// Paints what was marked. The caret is hidden meanwhile. A whole redraw is used when everything
// was marked or there is no host; otherwise only the rectangle of the marked rows is repainted.
void duMLEdit::RepaintNow()
{
    duWindowHost* host = GetHost();
    const bool hide = host && caretShown_;
    if (hide)
        HideHostCaret(host);
    if (paintAll_ || !host) {
        Redraw(this, TRUE);
    } else if (paintFrom_ <= paintTo_) {
        // Rows in the control, down to the client area's bottom when the lines below moved.
        const RECT rect = duRectOf(this);
        // With firstLine_ 10, rows 12 to 13 marked, top 2 and lineHeight_ 16: from = 2 and bottom
        // = 2 + (13 - 10 + 1) * 16 = 66, so the rectangle runs from 34 to 66. The long long keeps
        // INT_MAX arithmetic from overflowing. Rows above the view give an empty rectangle and are
        // skipped.
        const int from = std::max(paintFrom_, firstLine_) - firstLine_;
        const int bottom = paintTo_ == INT_MAX
                               ? std::max(ClientArea().bottom, textRect_.bottom)
                               : textRect_.top + (std::min<long long>(paintTo_, firstLine_ + GetVisibleLineCount()) -
                                                  firstLine_ + 1) * lineHeight_;
        const RECT rows = {rect.left + textRect_.left, rect.top + textRect_.top + from * lineHeight_,
                           rect.left + textRect_.right, rect.top + bottom};
        if (rows.top < rows.bottom)
            host->RepaintPlugin(this, &rows);
    }
    // After a whole redraw the bars are not redrawn separately.
    if (!paintAll_ && host && barsChanged_) {
        for (duScroll* bar : {VertBar(), HorzBar()}) {
            if (bar && bar->IsVisible())
                Redraw(bar, TRUE);
        }
    }
    // Nothing stays marked once painted.
    paintAll_ = barsChanged_ = false;
    paintFrom_ = 0;
    paintTo_ = -1;
    // The caret is shown again only while IsValidPlugin still holds for this control.
    if (hide && IsValidPlugin(this))
        ShowHostCaret(host);
}

// Without extend, the anchor follows the caret and the selection collapses; with it, selStart_
// stays as the anchor.
void duMLEdit::MoveCaret(int index, bool afterWrap, bool extend)
{
    if (!extend)
        selStart_ = index;
    selEnd_ = index;
    afterWrap_ = afterWrap;
    KeepCaretVisible();
    PlaceCaret();
}

// ---- Steps over the text ----

int duMLEdit::StepLeft(int index) const
{
    // At a line start after a CRLF or CRCRLF ending, the caret jumps back over the whole
    // terminator to the end of the previous line's text, so it never stops between '\r' and '\n'.
    if (index <= 0)
        return 0;
    const int line = LineFromChar(index);
    if (line > 0 && index == lines_[line].index) {
        const duMLEditLine& previous = lines_[line - 1];
        if (previous.ending == DU_MLEDIT_END_CRLF || previous.ending == DU_MLEDIT_END_CRCRLF)
            return LineEnd(line - 1);
    }
    return index - 1;
}

int duMLEdit::StepRight(int index) const
{
    // Mirror of StepLeft: from the end of a line's text before CRLF or CRCRLF, the caret goes to
    // the next line's start.
    const int length = static_cast<int>(buffer_.size());
    if (index >= length)
        return length;
    const int line = LineFromChar(index);
    const duMLEditLine& record = lines_[line];
    if (index == LineEnd(line) && (record.ending == DU_MLEDIT_END_CRLF || record.ending == DU_MLEDIT_END_CRCRLF))
        return record.index + record.length;
    return index + 1;
}

int duMLEdit::WordLeft(int index) const
{
    const int line = LineFromChar(index);
    const duMLEditLine& record = lines_[line];
    if (index == record.index) {
        if (line == 0)
            return 0;
        const duMLEditLine& previous = lines_[line - 1];
        // A wrapped line continues the one above: the word search goes on there.
        if (previous.ending == DU_MLEDIT_END_WRAP)
            return previous.index + duWordLeft(buffer_.c_str() + previous.index, previous.netLength, previous.netLength);
        return LineEnd(line - 1);
    }
    const int offset = std::min(index - record.index, record.netLength);
    return record.index + duWordLeft(buffer_.c_str() + record.index, record.netLength, offset);
}

int duMLEdit::WordRight(int index) const
{
    // At or past the end of the line's text, the next word starts at the next line. The search
    // never crosses a line boundary otherwise.
    const int line = LineFromChar(index);
    const duMLEditLine& record = lines_[line];
    if (index >= LineEnd(line))
        return line + 1 < GetLineCount() ? lines_[line + 1].index : LineEnd(line);
    const wchar_t* text = buffer_.c_str() + record.index;
    const int offset = index - record.index;
    int next = duWordRight(text, record.netLength, offset);
    // The shared rule looks one character back; at a word's start after a space it stays put.
    if (next <= offset)
        next = duWordRight(text, record.netLength, offset + 1);
    return record.index + next;
}

// ---- Editing ----

int duMLEdit::ReplaceSel(const wchar_t* text, int length, bool limit)
{
    // Replaces the selection, in either order, with text[0, length) and puts the caret after it.
    // Returns 1 when the buffer changed, 0 otherwise. A null text inserts nothing.
    const int start = std::min(selStart_, selEnd_);
    const int end = std::max(selStart_, selEnd_);
    if (!text)
        length = 0;
    if (start == end && length <= 0)
        return 0;
    const int current = static_cast<int>(buffer_.size());
    // With limit, the inserted part is cut so the buffer stays within limit_. With limit_ 10, 8
    // characters, 2 of them selected and 5 inserted, remaining = 6 and only 4 are inserted.
    if (limit) {
        const int remaining = current - (end - start);
        if (remaining + length > limit_)
            length = std::max(0, limit_ - remaining);
        if (start == end && length == 0)
            return 0;
    }
    try {
        // The buffer grows in steps of 16 characters.
        const size_t needed = static_cast<size_t>(current - (end - start) + length) + 1;
        // needed 17 reserves 32; needed 32 reserves 32.
        if (needed > buffer_.capacity())
            buffer_.reserve((needed + 15) / 16 * 16);
        buffer_.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), text ? text : L"",
                        static_cast<size_t>(length));
    } catch (const std::exception&) {
        return 0;  // no memory: the replacement is dropped and nothing changes
    }
    // The lines are rebuilt from the old range before the caret is kept visible, because that step
    // looks up the caret's line in lines_.
    RebuildLines(start, end, length);
    selStart_ = selEnd_ = start + length;
    // A caret placed after an edit is never shown at the end of a wrapped line.
    afterWrap_ = false;
    KeepCaretVisible();
    UpdateScrollBars();
    return 1;
}

void duMLEdit::Insert(const wchar_t* text)
{
    // Typed or pasted text is held to limit_. SetText and deletions pass false.
    ReplaceSel(text, static_cast<int>(std::wcslen(text)), true);
}

void duMLEdit::DeleteSelection()
{
    ReplaceSel(L"", 0, false);
}

// An empty selection leaves the clipboard alone.
void duMLEdit::Copy()
{
    const int start = std::min(selStart_, selEnd_);
    const int end = std::max(selStart_, selEnd_);
    if (start == end)
        return;
    duSetClipboardText(GetHwnd(), buffer_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

void duMLEdit::Paste()
{
    const std::wstring text = duGetClipboardText(GetHwnd());
    if (!text.empty())
        ReplaceSel(text.c_str(), static_cast<int>(text.size()), true);
}

// start -1 collapses the selection onto the caret. Other values are read as unsigned, so a
// negative end becomes huge and clamps to the length: SetSel(0, -1) selects all. Returns the text
// length.
int duMLEdit::SetSel(int start, int end, BOOL afterWrap)
{
    const unsigned length = static_cast<unsigned>(buffer_.size());
    if (start == -1) {
        selStart_ = selEnd_;
    } else {
        selStart_ = static_cast<int>(std::min(static_cast<unsigned>(start), length));
        selEnd_ = static_cast<int>(std::min(static_cast<unsigned>(end), length));
    }
    afterWrap_ = afterWrap != FALSE;
    pixels_.Changed();
    return static_cast<int>(length);
}

// Packs the high end into the upper 16 bits and the low end into the lower 16: low 3 and high 10
// give 0x000A0003.
int duMLEdit::GetSel(int* start, int* end)
{
    const int low = std::min(selStart_, selEnd_);
    const int high = std::max(selStart_, selEnd_);
    if (start)
        *start = low;
    if (end)
        *end = high;
    return static_cast<int>((static_cast<unsigned>(high) << 16) | (static_cast<unsigned>(low) & 0xFFFFu));
}

int duMLEdit::GetTextLength() { return static_cast<int>(buffer_.size()); }
LPCWSTR duMLEdit::GetText() { return buffer_.c_str(); }

// Replaces all text without the limit and always repaints the whole control. A null text empties
// it.
void duMLEdit::SetText(LPCWSTR text)
{
    selStart_ = 0;
    selEnd_ = static_cast<int>(buffer_.size());
    ReplaceSel(text ? text : L"", text ? static_cast<int>(std::wcslen(text)) : 0, false);
    UpdateScrollBars();
    PlaceCaret();
    MarkAll();
    RepaintNow();
}

// ---- Keys ----

const duEditKey<duMLEdit> duMLEdit::kKeys[] = {
    {VK_RETURN, &duMLEdit::KeyEnter}, {VK_PRIOR, &duMLEdit::KeyPageUp}, {VK_NEXT, &duMLEdit::KeyPageDown},
    {VK_HOME, &duMLEdit::KeyHome},    {VK_END, &duMLEdit::KeyEnd},      {VK_LEFT, &duMLEdit::KeyLeft},
    {VK_RIGHT, &duMLEdit::KeyRight},  {VK_UP, &duMLEdit::KeyUp},        {VK_DOWN, &duMLEdit::KeyDown},
    {VK_INSERT, &duMLEdit::KeyInsert}, {VK_DELETE, &duMLEdit::KeyDelete},
};

// The selection's ends are taken before the key is handled, so the rows whose selected part
// changed can be marked. Enter only sends a message to the parent, so nothing is repainted for it.
// A key not in kKeys, or any key with Alt, falls through untouched.
void duMLEdit::OnKeyDown(UINT key, UINT, UINT)
{
    const int low = std::min(selStart_, selEnd_);
    const int high = std::max(selStart_, selEnd_);
    if (duDispatchEditKey(*this, kKeys, key) && key != VK_RETURN && IsValidPlugin(this)) {
        // A caret move changes no pixel of the text; only the lines whose selected part changed
        // are painted again (edits and scrolls have marked theirs).
        MarkSelectionChange(low, high);
        RepaintNow();
    }
}

// Marks the rows between the old and new low ends and between the old and new high ends. Going
// from [5, 5) to [5, 20) marks nothing for the low ends and the lines of 5 to 20 for the high
// ends.
void duMLEdit::MarkSelectionChange(int low, int high)
{
    if (!hasFocus_)
        return;  // the selection is drawn only with the focus
    const int newLow = std::min(selStart_, selEnd_);
    const int newHigh = std::max(selStart_, selEnd_);
    const int length = static_cast<int>(buffer_.size());
    auto mark = [this, length](int a, int b) {
        if (a < b)
            MarkRows(LineFromChar(std::min(a, length)), LineFromChar(std::min(b, length)));
    };
    mark(std::min(low, newLow), std::max(low, newLow));
    mark(std::min(high, newHigh), std::max(high, newHigh));
}

// Enter sends DU_MLEDIT_ENTER_MESSAGE to the parent window; the line break itself comes through
// WM_CHAR in OnChar.
void duMLEdit::KeyEnter(bool, bool)
{
    HWND window = GetHwnd();
    HWND parent = window ? ::GetParent(window) : nullptr;
    if (parent)
        ::SendMessageW(parent, DU_MLEDIT_ENTER_MESSAGE, 0, 0);
}

// Takes the caret's point, moves it by the given pixels and maps it back, so the column follows
// the caret's x on each move. CharFromPos clamps the target to the first or last line.
void duMLEdit::MoveVertically(int pixels, bool shift)
{
    const POINT pos = PosFromChar(selEnd_, afterWrap_);
    bool afterWrap = false;
    const int index = CharFromPos(POINT{pos.x, pos.y + pixels}, &afterWrap);
    MoveCaret(index, afterWrap, shift);
}

// A page is the text rectangle's height: whole lines.
void duMLEdit::KeyPageUp(bool shift, bool) { MoveVertically(-(textRect_.bottom - textRect_.top), shift); }
void duMLEdit::KeyPageDown(bool shift, bool) { MoveVertically(textRect_.bottom - textRect_.top, shift); }
void duMLEdit::KeyUp(bool shift, bool) { MoveVertically(-lineHeight_, shift); }
void duMLEdit::KeyDown(bool shift, bool) { MoveVertically(lineHeight_, shift); }

// Ctrl+Home goes to the text's start and collapses the selection even with Shift. Home goes to the
// start of the row the caret is shown on.
void duMLEdit::KeyHome(bool shift, bool ctrl)
{
    if (ctrl)
        MoveCaret(0, false, false);
    else
        MoveCaret(lines_[CaretLine()].index, false, shift);
}

// On a wrapped row, End keeps the caret at that row's end through afterWrap instead of at the next
// row's start.
void duMLEdit::KeyEnd(bool shift, bool ctrl)
{
    if (ctrl) {
        MoveCaret(static_cast<int>(buffer_.size()), false, false);
        return;
    }
    const int line = CaretLine();
    MoveCaret(LineEnd(line), lines_[line].ending == DU_MLEDIT_END_WRAP, shift);
}

void duMLEdit::KeyLeft(bool shift, bool ctrl)
{
    MoveCaret(ctrl ? WordLeft(selEnd_) : StepLeft(selEnd_), false, shift);
}

void duMLEdit::KeyRight(bool shift, bool ctrl)
{
    MoveCaret(ctrl ? WordRight(selEnd_) : StepRight(selEnd_), false, shift);
}

// Shift+Insert pastes, Ctrl+Insert copies; Insert alone does nothing.
void duMLEdit::KeyInsert(bool shift, bool ctrl)
{
    if (shift)
        Paste();
    else if (ctrl)
        Copy();
}

// Shift+Ctrl+Delete does nothing. With a selection, Shift cuts it and plain Delete removes it.
// Without one, Shift deletes the step before the caret, Ctrl deletes to the end of the caret's
// row, and plain Delete deletes the step after it; a whole CRLF counts as one step.
void duMLEdit::KeyDelete(bool shift, bool ctrl)
{
    if (shift && ctrl)
        return;
    if (selStart_ != selEnd_) {
        if (shift)
            Copy();
        DeleteSelection();
        return;
    }
    // The caret becomes the anchor. The range may run backwards, and ReplaceSel orders it.
    selStart_ = selEnd_;
    if (shift)
        selEnd_ = StepLeft(selStart_);
    else if (ctrl)  // to the end of the line the caret is shown on (the wrapped line it ends)
        selEnd_ = std::max(selStart_, LineEnd(CaretLine()));
    else
        selEnd_ = StepRight(selStart_);
    DeleteSelection();
}

// ---- Characters ----

int duMLEdit::OnWndMessage(HWND, UINT message, WPARAM wParam, LPARAM)
{
    // Handles only WM_CHAR, and only while this control holds the host's focus. It always returns
    // 0.
    duWindowHost* host = GetHost();
    if (message != WM_CHAR || !host || host->Input().Focus() != this)
        return 0;
    OnChar(static_cast<wchar_t>(wParam));
    if (IsValidPlugin(this)) {
        PlaceCaret();
        RepaintNow();
    }
    return 0;
}

void duMLEdit::OnChar(wchar_t ch)
{
    switch (ch) {
    // Ctrl+A sets the anchor at 0 and extends to the end.
    case 1:  // Ctrl+A
        MarkAll();
        selStart_ = 0;
        MoveCaret(static_cast<int>(buffer_.size()), false, true);
        return;
    case 3:  // Ctrl+C
        Copy();
        return;
    case 8:  // Backspace
        // Ctrl+Backspace deletes nothing.
        if (duKeyHeld(VK_CONTROL))
            return;
        if (selStart_ == selEnd_)
            selEnd_ = StepLeft(selStart_);
        DeleteSelection();
        return;
    case 9:
        Insert(L"\t");
        return;
    // CR and LF each insert a CRLF pair, so typed line breaks always become DU_MLEDIT_END_CRLF
    // lines.
    case 10:
    case 13:
        Insert(L"\r\n");
        return;
    case 22:  // Ctrl+V
        Paste();
        return;
    case 24:  // Ctrl+X
        Copy();
        DeleteSelection();
        return;
    default:
        break;
    }
    // Other control characters and DEL are dropped.
    if (ch < 32 || ch == 127)
        return;
    // Null-terminated because Insert takes its length with wcslen.
    const wchar_t typed[2] = {ch, 0};
    Insert(typed);
}

// ---- Mouse ----

namespace {

// The point clamped into the rectangle (right and bottom edges excluded); the direction in which
// it lay outside, per axis.
POINT ClampInto(const RECT& rect, POINT pt, int* dx, int* dy)
{
    // With rect.left 2 and rect.right 100, x = 150 becomes 99 with dx = 1, and x = -5 becomes 2
    // with dx = -1.
    POINT clamped = {std::max(rect.left, std::min(pt.x, rect.right - 1)),
                     std::max(rect.top, std::min(pt.y, rect.bottom - 1))};
    if (dx)
        *dx = pt.x < rect.left ? -1 : (pt.x >= rect.right ? 1 : 0);
    if (dy)
        *dy = pt.y < rect.top ? -1 : (pt.y >= rect.bottom ? 1 : 0);
    return clamped;
}

}  // namespace

void duMLEdit::OnMouseLDown(POINT pt)
{
    // Starts a drag: the mouse is captured and the drag timer restarted, so holding the button
    // outside the text keeps scrolling.
    dragging_ = true;
    dragDx_ = dragDy_ = 0;
    if (IsValidPlugin(this))
        SetPluginCapture(this);
    bool afterWrap = false;
    const int index = CharFromPos(ClampInto(textRect_, duToLocal(this, pt), nullptr, nullptr), &afterWrap);
    // A click right of a wrapped line's end keeps the caret on that line.
    selStart_ = selEnd_ = index;
    afterWrap_ = afterWrap;
    KeepCaretVisible();
    // Killing before setting leaves at most one timer with this id.
    KillPluginTimer(this, timerId_);
    SetPluginTimer(this, timerId_, DU_MLEDIT_DRAG_PERIOD);
    if (hasFocus_)
        RecreateCaret();
    else if (HWND window = GetHwnd())
        ::SetFocus(window);
    MarkAll();
    RepaintNow();
}

void duMLEdit::OnMouseMove(POINT pt)
{
    // Only a drag this control still captures extends the selection; selStart_ stays as the anchor
    // set on the press.
    if (!dragging_ || GetCapturePlugin(this) != this)
        return;
    int dx = 0, dy = 0;
    const POINT local = ClampInto(textRect_, duToLocal(this, pt), &dx, &dy);
    // Outside the text area the drag timer scrolls on: sideways only when lines do not wrap.
    dragDx_ = wrap_ ? 0 : dx;
    dragDy_ = dy;
    bool afterWrap = false;
    selEnd_ = CharFromPos(local, &afterWrap);
    afterWrap_ = afterWrap;
    PlaceCaret();
    MarkAll();
    RepaintNow();
}

void duMLEdit::OnMouseLUp(POINT)
{
    // Ends the drag: the timer stops, the capture is released if held, and the control is
    // repainted.
    if (!dragging_)
        return;
    KillPluginTimer(this, timerId_);
    dragging_ = false;
    if (GetCapturePlugin(this) == this)
        ReleasePluginCapture(this);
    MarkAll();
    RepaintNow();
}

void duMLEdit::OnCaptureChanged(duPlugin* newCapture)
{
    // Losing the capture elsewhere ends the drag without a repaint.
    if (newCapture == this || !dragging_)
        return;
    KillPluginTimer(this, timerId_);
    dragging_ = false;
}

void duMLEdit::OnMouseRDown(POINT)
{
    // A right press focuses the control, or remakes the caret if it has the focus, without moving
    // the selection.
    if (hasFocus_)
        RecreateCaret();
    else if (HWND window = GetHwnd())
        ::SetFocus(window);
}

void duMLEdit::OnTimer(UINT id)
{
    // Each tick while the pointer is outside the text area moves the selection's end one line up
    // or down, or, when only sideways, one step left or right. Vertical movement takes precedence.
    if (id != timerId_ || !dragging_ || (dragDx_ == 0 && dragDy_ == 0))
        return;
    if (dragDy_ != 0) {
        MoveVertically(dragDy_ * lineHeight_, true);
    } else {
        MoveCaret(dragDx_ < 0 ? StepLeft(selEnd_) : StepRight(selEnd_), false, true);
    }
    MarkAll();
    RepaintNow();
}

void duMLEdit::OnMouseWheel(int keys, int delta, int x, int y)
{
    // Wheel input goes to the vertical bar when there is one.
    if (duScroll* vert = VertBar())
        vert->OnMouseWheel(keys, delta, x, y);
}

// A bar's position may be any integer: the view keeps a first line of the text and an offset
// within its width, as ScrollBy does.
void duMLEdit::OnVScroll(int code, int position)
{
    // The requested position is clamped to the range of first lines ScrollBy allows. A false
    // result from duTakeScrollPosition ends the handling before the caret moves or anything is
    // repainted.
    const int lastFirst = std::max(0, GetLineCount() - GetVisibleLineCount());
    const int before = firstLine_;
    if (!duTakeScrollPosition(code, std::max(0, std::min(position, lastFirst)), true, &firstLine_))
        return;
    PlaceCaretNow();
    // Rows an edit marked and has not painted yet would move as they were: repaint whole then.
    if (paintAll_ || paintFrom_ <= paintTo_)
        duRepaintScrolledOwner(this, VertBar());
    else
        pixels_.Scrolled(this, (firstLine_ - before) * lineHeight_, VertBar());
}

void duMLEdit::OnHScroll(int code, int position)
{
    // The offset is clamped to [0, textWidth_]. Horizontal scrolls always repaint the owner whole.
    if (!duTakeScrollPosition(code, std::max(0, std::min(position, textWidth_)), false, &xOffset_))
        return;
    PlaceCaretNow();
    duRepaintScrolledOwner(this, HorzBar());
}

int duMLEdit::OnSetCursor()
{
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    RECT window = {};
    ::GetWindowRect(GetHwnd(), &window);
    const RECT rect = duRectOf(this);
    // Converts the cursor to control coordinates through the window rectangle and the control's
    // rectangle, to test it against textRect_.
    const POINT local = {cursor.x - window.left - rect.left, cursor.y - window.top - rect.top};
    if (::PtInRect(&textRect_, local)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
        return 1;
    }
    // Outside the text the arrow is set and the previous cursor handle, as returned by SetCursor,
    // is passed back as an int.
    return static_cast<int>(reinterpret_cast<INT_PTR>(::SetCursor(::LoadCursorW(nullptr, IDC_ARROW))));
}

// ---- Focus ----

int duMLEdit::OnSetFocus(duPlugin*)
{
    // Without a host, focus is refused and no state changes.
    duWindowHost* host = GetHost();
    if (!host)
        return 0;
    // The selection is drawn only while hasFocus_ is set, and the caret is placed only while
    // caretShown_ is set.
    hasFocus_ = true;
    caretShown_ = true;
    pixels_.Changed();
    RecreateCaret();
    return 1;
}

int duMLEdit::OnKillFocus(duPlugin*)
{
    // The selection stops showing and the host's caret is destroyed.
    hasFocus_ = false;
    caretShown_ = false;
    pixels_.Changed();
    DestroyHostCaret(GetHost());
    return 1;
}

// ---- Creation ----

void duMLEdit::RegisterControlProperty()
{
    // Binds the bars' names, the font name and the three colours to the tag's properties; the bar
    // names are looked up later by VertBar and HorzBar.
    AddProperty(DU_PROP_STRING, L"vertscrollbar", vertBar_);
    AddProperty(DU_PROP_STRING, L"horzscrollbar", horzBar_);
    AddProperty(DU_PROP_FONT, L"font", fontName_);
    AddProperty(DU_PROP_COLOR, L"textcolor", &textColor_);
    AddProperty(DU_PROP_COLOR, L"selectcolor", &selectColor_);
    AddProperty(DU_PROP_COLOR, L"selecttextcolor", &selectTextColor_);
}

void duMLEdit::OnCreate()
{
    timerId_ = duTakeTimerId();
    duScroll* horz = HorzBar();
    // Lines wrap only when no visible horizontal bar is found; with a horizontal bar they scroll
    // sideways instead.
    wrap_ = !(horz && horz->IsVisible());
    limit_ = DU_MLEDIT_TEXT_LIMIT;
    buffer_.clear();
    selStart_ = selEnd_ = 0;
    font_ = duFontOrDefault(this, fontName_);
    {
        // The Measure is scoped so its window DC is released right after the metrics are read.
        // lineHeight_ and averageWidth_ are kept at least 1 because they are divided by.
        Measure measure(GetHwnd(), font_);
        TEXTMETRICW metrics = {};
        if (measure.dc() && ::GetTextMetricsW(measure.dc(), &metrics)) {
            lineHeight_ = std::max<int>(1, metrics.tmHeight);
            averageWidth_ = std::max<int>(1, metrics.tmAveCharWidth);
        }
    }
    // The order matters: the text rectangle needs the line height, the lines need the rectangle's
    // width for wrapping, and the bars need the line count.
    ComputeTextRect();
    RebuildAllLines();
    if (IsValidPlugin(this))
        RegisterMessageHook(this);
    UpdateScrollBars();
    // The lines move with the first visible line over the edit's own style.
    pixels_.Enable([this] { return LinesArea(); },
                   [this](HDC dc) {
                       const RECT rect = duRectOf(this);
                       const RECT local = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
                       if (duStyleGroup* style = GetStyleGroup())
                           style->Draw(dc, &local, GetState(), L"", GetAlpha());
                   });
}

// ---- Painting ----

int duMLEdit::PaintRun(HDC dc, const Measure& measure, const duMLEditLine& line, int x, int y, int a, int b,
                       duTextRunKind kind, int clipLeft, int clipRight)
{
    // Draws the buffer's characters [a, b) of one line at x. It returns the run's full width even
    // when nothing is drawn, so the caller's x still advances past it.
    const int count = b - a;
    if (count <= 0)
        return 0;
    const int from = a - line.index;
    const int width = SpanWidth(measure, line, from, from + count);
    if (x + width <= clipLeft || x >= clipRight)
        return width;
    // Only the characters that meet the clip are rendered: a line may be far wider than a bitmap.
    int skip = 0;
    int left = x;
    // Characters wholly left of the clip are skipped. With x = -300 and clipLeft 2, SpanFit counts
    // those within 302 pixels, and left moves to where the first partly visible character starts.
    if (x < clipLeft) {
        skip = SpanFit(measure, line, from, from + count, clipLeft - x);
        left += SpanWidth(measure, line, from, from + skip);
    }
    // A run that ends inside the clip is drawn whole without fitting it again.
    const bool whole = skip == 0 && x + width <= clipRight;
    // What fits between left and the right clip, plus one for a character cut by the edge, never
    // more than remain.
    const int shown =
        whole ? count : std::min(count - skip, SpanFit(measure, line, from + skip, from + count, clipRight - left) + 1);
    // Only the shown characters are expanded, so a tab inside them widens the drawn string.
    const std::wstring expanded = ExpandTabs(buffer_.c_str() + a + skip, shown);
    const bool selected = kind == duTextRunKind::Selected;
    // A short line's run without tabs was measured as GDI measures it: its width is not asked again.
    const bool measured = whole && !Advances(measure, line) && static_cast<int>(expanded.size()) == count;
    duDrawTextRun(dc, left, y, expanded.c_str(), static_cast<int>(expanded.size()), font_, lineHeight_, kind,
                  selected ? selectTextColor_ : textColor_, selectColor_, measured ? width : -1);
    return width;
}

// Draws the style background over the whole control, then, if there is text, the visible lines,
// clipped to LinesArea. pixels_.NotePaint gets the DC first.
void duMLEdit::DrawObject(HDC dc)
{
    const RECT rect = duRectOf(this);
    const RECT local = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    pixels_.NotePaint(this, dc);
    if (duStyleGroup* style = GetStyleGroup())
        style->Draw(dc, &local, GetState(), L"", GetAlpha());
    if (buffer_.empty())
        return;
    // The line below the last whole one shows as far as the client area reaches.
    const RECT clip = LinesArea();
    // A text rectangle with no area draws no lines.
    if (::IsRectEmpty(&textRect_))
        return;
    // SaveDC and RestoreDC put back the DC's clip after the lines' own clip is applied.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    Measure measure(dc, font_);
    const int low = std::min(selStart_, selEnd_);
    const int high = std::max(selStart_, selEnd_);
    // The selection shows only with the focus and a non-empty range.
    const bool showSelection = hasFocus_ && low != high;
    RECT box = {};
    ::GetClipBox(dc, &box);
    // One row past the whole ones is drawn, for the partial line, but never beyond the last line.
    const int last = std::min(firstLine_ + GetVisibleLineCount(), GetLineCount() - 1);
    for (int i = firstLine_; i <= last; ++i) {
        const duMLEditLine& line = lines_[i];
        const int y = textRect_.top + (i - firstLine_) * lineHeight_;
        // Rows outside the DC's clip box are skipped, so a repaint of a few rows draws only them.
        if (y + lineHeight_ <= box.top || y >= box.bottom)
            continue;  // a repaint of some rows only
        const int end = line.index + line.netLength;
        int x = textRect_.left - xOffset_;
        if (!showSelection) {
            PaintRun(dc, measure, line, x, y, line.index, end, duTextRunKind::Normal, clip.left, clip.right);
            continue;
        }
        // Splits the line into text before, inside and after the selection. Line [10, 20) with
        // selection [15, 30) gives 10 to 15 normal, 15 to 20 selected and an empty run after.
        const int selFrom = std::max(line.index, std::min(low, end));
        const int selTo = std::max(selFrom, std::min(high, end));
        x += PaintRun(dc, measure, line, x, y, line.index, selFrom, duTextRunKind::Normal, clip.left, clip.right);
        x += PaintRun(dc, measure, line, x, y, selFrom, selTo, duTextRunKind::Selected, clip.left, clip.right);
        PaintRun(dc, measure, line, x, y, selTo, end, duTextRunKind::Normal, clip.left, clip.right);
    }
    ::RestoreDC(dc, saved);
}
