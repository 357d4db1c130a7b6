// The bare GDI drawing of the data views benchmark's window (bare_scene.h): beside the style of
// every control and the bars' thumbs, the rows in view of the tree (row style, expand button,
// text) and of the report view (line style, cells), and the report view's header columns. Rows
// are cut to the view, as the controls clip them.
#include "bare_views_window.h"

#include "bare_controls_window.h"
#include "bare_scene.h"
#include "du_control_parts.h"
#include "resources/du_style_group.h"
#include "resources/du_text_style.h"
#include "skin/du_xml.h"
#include "views/du_report_view.h"
#include "views/du_tree_ctrl.h"
#include "window/du_plugin.h"

#include <algorithm>
#include <string>

namespace {

RECT Offset(RECT rect, const RECT& by)
{
    ::OffsetRect(&rect, by.left, by.top);
    return rect;
}

RECT Cut(const RECT& rect, const RECT& to)
{
    RECT cut = {};
    ::IntersectRect(&cut, &rect, &to);
    return cut;
}

// Cells are cut only at the sides where they can: cut at the top their centring would move, and
// what shows above the rows there is covered by the header, drawn after them.
RECT CutAcross(const RECT& rect, const RECT& to)
{
    return RECT{std::max(rect.left, to.left), rect.top, std::min(rect.right, to.right), rect.bottom};
}

COLORREF TextColorOf(duStyleGroup* style, UINT state)
{
    for (int i = 0; style && i < style->GetCount(); ++i) {
        duStyleBase* item = style->GetStyle(i);
        if (item->GetType() == DU_STYLE_TEXT && (item->GetState() & state))
            return static_cast<duTextStyle*>(item)->GetTextColor();
    }
    return RGB(0, 0, 0);
}

// A left-aligned, vertically centred line of text placed like the engine places it (the measured
// box cut to the rectangle and centred in it), drawn with ExtTextOutW clipped to the box and view.
void AddLeftCentredText(BareScene& scene, const std::wstring& text, const RECT& rect, const RECT& view, COLORREF color,
                        HFONT font)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(dc, font);
    RECT measured = {0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    const LONG width = std::min(rect.right - rect.left, measured.right);
    const LONG height = std::min(rect.bottom - rect.top, measured.bottom);
    const LONG top = rect.top + (rect.bottom - rect.top - height) / 2;
    BareOp op;
    op.kind = BareOp::Run;
    op.rect = Cut(RECT{rect.left, top, rect.left + width, top + height}, view);
    op.origin = POINT{rect.left, top};
    op.color = color;
    op.font = font;
    op.text = text;
    if (!::IsRectEmpty(&op.rect))
        scene.ops.push_back(op);
}

void AddTreeRows(BareScene& scene, duTreeCtrl* tree)
{
    const int height = tree->GetItemHeight();
    if (height <= 0 || tree->GetVisibleCount() <= 0)
        return;
    RECT rect;
    tree->GetRect(&rect);
    const RECT area = Offset(tree->GetViewArea(), rect);
    duStyleGroup* itemStyle = duFindStyleGroup(tree, tree->GetItemStyle());
    HFONT font = duFontOrDefault(tree, tree->GetFont());
    for (int row = std::max(0, tree->GetYOffset()) / height; row < tree->GetVisibleCount(); ++row) {
        duTreeItem* item = tree->GetVisibleItem(row);
        const duTreeCtrl::RowLayout layout = tree->LayoutRow(item, row);
        const RECT line = Offset(layout.row, rect);
        if (line.top >= area.bottom)
            break;
        const UINT state = item == tree->GetSelectedItem() ? DU_STATE_PRESS
                           : item == tree->GetHotItem()   ? DU_STATE_OVER
                                                          : DU_STATE_NORMAL;
        scene.AddStyle(itemStyle, Cut(line, area), state, nullptr, tree->GetAlpha());
        if (item->firstChild)
            scene.AddStyle(duFindStyleGroup(tree, tree->GetIndentStyle()), Offset(layout.button, rect),
                           item->expanded ? DU_STATE_NORMAL : DU_STATE_CHECKED, nullptr, tree->GetAlpha());
        if (!item->text.empty())
            AddLeftCentredText(scene, item->text, Offset(layout.text, rect), area, TextColorOf(itemStyle, state), font);
    }
}

void AddReportRows(BareScene& scene, duReportView* report)
{
    RECT rect;
    report->GetRect(&rect);
    const RECT area = Offset(report->GetViewArea(), rect);
    const RECT rows = {area.left, area.top + std::max(0, report->GetHeaderHeight()), area.right, area.bottom};
    duStyleGroup* lineStyle = duFindStyleGroup(report, report->GetLineStyle());
    for (int i = 0; i < report->GetRowCount(); ++i) {
        const RECT row = Offset(report->RowRect(i), rect);
        if (row.bottom <= rows.top)
            continue;
        if (row.top >= rows.bottom)
            break;
        const UINT state = report->IsRowSelected(i) ? DU_STATE_PRESS
                           : i == report->GetHotRow()  ? DU_STATE_OVER
                                                       : DU_STATE_NORMAL;
        scene.AddStyle(lineStyle, Cut(row, rows), state, nullptr, report->GetAlpha());
        LONG left = row.left;
        for (int c = 0; c < report->GetColumnCount() && left < rows.right; ++c) {
            const RECT cell = {left, row.top, left + report->GetColumnWidth(c), row.bottom};
            // A row cut by the view's bottom keeps its text inside the view.
            const RECT box = row.bottom > rows.bottom ? Cut(cell, rows) : CutAcross(cell, rows);
            scene.AddStyle(duFindStyleGroup(report, report->GetCellStyle(i, c)), box, state,
                           report->GetCellText(i, c), report->GetAlpha());
            left = cell.right;
        }
    }
    // The header strip over the rows: one box per column, the last one to the strip's end.
    const int height = std::min<int>(std::max(0, report->GetHeaderHeight()), area.bottom - area.top);
    duStyleGroup* headerStyle = duFindStyleGroup(report, duXmlAttribute(report->GetElement(), "headerstyle").c_str());
    RECT strip;
    report->GetHeaderRect(&strip);
    LONG left = area.left - report->GetXOffset();
    const LONG stripRight = left + strip.right;
    for (int c = 0; c < report->GetColumnCount() && height > 0; ++c) {
        const LONG right = c + 1 == report->GetColumnCount() ? std::max<LONG>(stripRight, left + report->GetColumnWidth(c))
                                                             : left + report->GetColumnWidth(c);
        const RECT box = {left, area.top, right, area.top + height};
        scene.AddStyle(headerStyle, Cut(box, area), report->GetColumnState(c), report->GetColumnText(c),
                       report->GetAlpha());
        left = right;
    }
}

void AddViewsWindowParts(BareScene& scene, duPlugin* plugin)
{
    if (auto* tree = dynamic_cast<duTreeCtrl*>(plugin))
        AddTreeRows(scene, tree);
    else if (auto* report = dynamic_cast<duReportView*>(plugin))
        AddReportRows(scene, report);
    else
        AddControlsWindowParts(scene, plugin);
}

}  // namespace

void PrintViewsWindowAgainstBare(duWindowHost* host, const char* window, int repaints)
{
    BareScene scene;
    scene.AddWindow(host, &AddViewsWindowParts);
    PrintBareComparison(window, CompareWithBare(host, scene, repaints));
    PrintPaintProfile(host, 15);
}
