// The bare GDI drawing of the control benchmarks' windows (bare_scene.h): beside the style of every
// control, the rows in view of a list box (its item style per row), the columns of a header and the
// thumb of each scroll bar.
#include "bare_controls_window.h"

#include "bare_scene.h"
#include "lists/du_list_box.h"
#include "views/du_header_ctrl.h"
#include "resources/du_res_manager.h"
#include "resources/du_style_group.h"
#include "scrolling/du_scroll.h"
#include "skin/du_xml.h"
#include "window/du_plugin.h"
#include "window/du_window_host.h"

#include <algorithm>
#include <string>

namespace {

duStyleGroup* StyleNamed(duPlugin* plugin, const std::wstring& name)
{
    duResManager* resources = plugin->GetResManager();
    // Gives null when the plugin has no resource manager; otherwise it looks up the style group by
    // name.
    return resources ? static_cast<duStyleGroup*>(resources->GetResObj(name.c_str(), DU_RES_STYLEGROUP)) : nullptr;
}

void AddListRows(BareScene& scene, duListBox* list)
{
    const int height = list->GetItemHeight();
    // A zero row height would divide by zero below, and an empty list has no rows to draw.
    if (height <= 0 || list->GetItemCount() == 0)
        return;
    duStyleGroup* style = StyleNamed(list, duXmlAttribute(list->GetElement(), "itemstyle"));
    RECT rect;
    list->GetRect(&rect);
    // A negative scroll position is treated as 0.
    const int position = std::max(0, list->GetScrollPosition());
    // Example: position 45, list 280 high, rows 20: the last row is (45 + 280) / 20 = 16, or the
    // last item if that is smaller.
    const int last = std::min(static_cast<int>(position + (rect.bottom - rect.top)) / height, list->GetItemCount() - 1);
    // Starts at the row holding the scroll position: 45 / 20 = row 2. That row's top is rect.top +
    // 40 - 45, 5 pixels above the list.
    for (int i = position / height; i <= last; ++i) {
        const int top = rect.top + i * height - position;
        // Only the bottom is cut to the list, so a partly shown last row ends at the list's edge.
        const RECT row = {rect.left, top, rect.right, std::min<LONG>(top + height, rect.bottom)};
        scene.AddStyle(style, row, DU_STATE_NORMAL, list->GetItemText(i), list->GetAlpha());
    }
}

void AddThumb(BareScene& scene, duScroll* bar)
{
    // The thumb part comes relative to the bar, so the next step moves it by the bar's own
    // top-left.
    RECT rect, thumb = bar->GetPartRect(DU_SCROLL_PART_THUMB);
    bar->GetRect(&rect);
    ::OffsetRect(&thumb, rect.left, rect.top);
    scene.AddStyle(StyleNamed(bar, bar->GetThumbStyle()), thumb, DU_STATE_NORMAL, nullptr, bar->GetAlpha());
}

void AddColumns(BareScene& scene, duHeaderCtrl* header)
{
    RECT rect;
    header->GetRect(&rect);
    duStyleGroup* style = StyleNamed(header, header->GetItemStyle());
    // The first column starts left of the header by the horizontal scroll. The loop stops at the
    // first column that begins at or past the right edge, and each column is cut there.
    int x = rect.left - header->GetXOffset();
    for (int i = 0; i < header->GetColumnCount() && x < rect.right; ++i) {
        const int width = header->GetColumnWidth(i);
        const RECT column = {x, rect.top, std::min<LONG>(x + width, rect.right), rect.bottom};
        scene.AddStyle(style, column, DU_STATE_NORMAL, header->GetColumnText(i), header->GetAlpha());
        x += width;
    }
}

}  // namespace

void AddControlsWindowParts(BareScene& scene, duPlugin* plugin)
{
    // A plugin gets at most one of the three drawings, tried in this order. Any other plugin adds
    // nothing.
    if (auto* list = dynamic_cast<duListBox*>(plugin))
        AddListRows(scene, list);
    else if (auto* header = dynamic_cast<duHeaderCtrl*>(plugin))
        AddColumns(scene, header);
    else if (auto* bar = dynamic_cast<duScroll*>(plugin))
        AddThumb(scene, bar);
}

void PrintControlsWindowAgainstBare(duWindowHost* host, const char* window, int repaints)
{
    BareScene scene;
    scene.withoutOwnStyle = {L"duListCtrl"};
    scene.AddWindow(host, &AddControlsWindowParts);
    PrintBareComparison(window, CompareWithBare(host, scene, repaints));
    PrintPaintProfile(host, 15);
}
