// duStatic: the label's tooltip rule.
#include "widgets/du_static.h"

#include "widgets/du_button_parts.h"
#include "window/du_services.h"
#include "resources/du_style_group.h"
#include "resources/du_text_style.h"

void duStatic::OnMouseIn(POINT)
{
    // With showTooltip_ set, TextFits is never called; otherwise the tooltip appears only for text
    // that overflows.
    if (showTooltip_ || !TextFits())
        ShowTooltip(GetHost(), GetText());
}

void duStatic::OnMouseLeave(POINT)
{
    HideTooltip(GetHost());
}

bool duStatic::TextFits()
{
    if (text_.empty())
        return true;
    duStyleGroup* style = GetStyleGroup();
    if (!style)
        return true;
    // Only the first text item decides: the loop returns on it, and non-text or null items are
    // skipped.
    for (int i = 0; i < style->GetCount(); ++i) {
        duStyleBase* item = style->GetStyle(i);
        if (!item || item->GetType() != DU_STYLE_TEXT)
            continue;
        SIZE extent = {0, 0};
        static_cast<duTextStyle*>(item)->GetTextExtent(text_.c_str(), &extent);
        const RECT area = item->Place(duLocalRect(this));
        // The text's far corner, counted from the item's own corner, must lie inside the item.
        const POINT corner = {area.left + extent.cx, area.top + extent.cy};
        // PtInRect excludes the right and bottom edges. So with area left 0 and right 100, a
        // 100-wide text puts the corner at x 100 and counts as not fitting.
        return ::PtInRect(&area, corner) != FALSE;
    }
    return true;
}

void duStatic::RegisterControlProperty()
{
    AddProperty(DU_PROP_BOOL, L"showtooltip", &showTooltip_);
}

void duStatic::OnCreate() {}

void duStatic::DrawObject(HDC dc)
{
    duDrawPluginStyle(this, dc);
}

BOOL duStatic::IsShowTooltip() { return showTooltip_; }
void duStatic::SetShowTooltip(BOOL show) { showTooltip_ = show; }
