// The bare GDI drawing of the multi-line edit benchmark's window (bare_scene.h): beside the style
// of every control and the bars' thumbs, each edit's lines in view, one ExtTextOutW per line of
// the characters that meet the text area (a program that knows its own layout draws no more).
#include "bare_edit_window.h"

#include "bare_controls_window.h"
#include "bare_scene.h"
#include "scrolling/du_scroll.h"
#include "text_entry/du_ml_edit.h"
#include "window/du_plugin.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Where an edit's lines show, in window coordinates: the text area's columns, from its top down to
// the bottom of the client area (above a shown horizontal bar), as the edit clips them.
RECT LinesClip(duMLEdit* edit, const RECT& rect)
{
    const RECT& text = edit->GetTextRect();
    LONG bottom = rect.bottom;
    for (duPlugin* child = edit->GetFirstChild(); child; child = child->GetNextSibling()) {
        RECT bar;
        child->GetRect(&bar);
        if (dynamic_cast<duScroll*>(child) && child->IsVisible() && bar.right - bar.left > bar.bottom - bar.top)
            bottom -= bar.bottom - bar.top;
    }
    return RECT{rect.left + text.left, rect.top + text.top, rect.left + text.right,
                std::max<LONG>(rect.top + text.bottom, bottom)};
}

// The characters of [start, start + length) whose cells meet [left, right) when the line starts at
// x; *first is the index of the first of them and *firstX its left edge.
std::wstring VisiblePart(HDC dc, const wchar_t* line, int length, int x, int left, int right, int* first,
                         int* firstX)
{
    std::vector<INT> ends(static_cast<size_t>(length) + 1, 0);
    SIZE size = {};
    if (length > 0)
        ::GetTextExtentExPointW(dc, line, length, INT_MAX, nullptr, ends.data(), &size);
    int a = 0;
    while (a < length && x + ends[a] <= left)
        ++a;
    int b = a;
    while (b < length && x + (b > 0 ? ends[b - 1] : 0) < right)
        ++b;
    *first = a;
    *firstX = x + (a > 0 ? ends[a - 1] : 0);
    return std::wstring(line + a, static_cast<size_t>(b - a));
}

void AddLines(BareScene& scene, duMLEdit* edit)
{
    const std::vector<duMLEditLine>& lines = edit->GetLines();
    if (lines.empty() || edit->GetTextLength() == 0)
        return;
    RECT rect;
    edit->GetRect(&rect);
    const RECT clip = LinesClip(edit, rect);
    const RECT& text = edit->GetTextRect();
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(dc, edit->GetFontHandle());
    const LPCWSTR buffer = edit->GetText();
    const int last = std::min(edit->GetFirstVisibleLine() + edit->GetVisibleLineCount(), edit->GetLineCount() - 1);
    for (int i = edit->GetFirstVisibleLine(); i <= last; ++i) {
        const duMLEditLine& line = lines[static_cast<size_t>(i)];
        const int y = clip.top + (i - edit->GetFirstVisibleLine()) * edit->GetLineHeight();
        if (y >= clip.bottom)
            break;
        BareOp op;
        op.kind = BareOp::Run;
        op.rect = clip;
        op.font = edit->GetFontHandle();
        op.color = edit->GetLineTextColor();
        int first = 0, x = 0;
        op.text = VisiblePart(dc, buffer + line.index, line.netLength, rect.left + text.left - edit->GetXOffset(),
                              clip.left, clip.right, &first, &x);
        op.origin = POINT{x, y};
        if (!op.text.empty())
            scene.ops.push_back(op);
    }
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
}

void AddEditWindowParts(BareScene& scene, duPlugin* plugin)
{
    if (auto* edit = dynamic_cast<duMLEdit*>(plugin))
        AddLines(scene, edit);
    else
        AddControlsWindowParts(scene, plugin);
}

}  // namespace

void PrintEditWindowAgainstBare(duWindowHost* host, const char* window, int repaints)
{
    BareScene scene;
    scene.AddWindow(host, &AddEditWindowParts);
    PrintBareComparison(window, CompareWithBare(host, scene, repaints));
    PrintPaintProfile(host, 15);
}
