// duOutlookBar, and the registration of the navigation family's tags (outlookbar, page).
#include "pages/du_outlook_bar.h"

#include "window/du_control_factory.h"
#include "du_control_library.h"
#include "du_control_parts.h"
#include "window/du_plugin_registry.h"
#include "pages/du_page.h"
#include "window/du_services.h"

#include <algorithm>
#include <vector>

// Maps the "outlookbar" and "page" tags to factories that each return a new instance.
void duRegisterNavigationControls()
{
    duRegisterControl(L"outlookbar", []() -> duPlugin* { return new duOutlookBar; });
    duRegisterControl(L"page", []() -> duPlugin* { return new duPage; });
}

// "itemstyle" names the style drawn for every band header; "itemheight" is the header height in
// pixels, read through HeaderHeight.
void duOutlookBar::RegisterControlProperty()
{
    AddProperty(DU_PROP_STYLE, L"itemstyle", itemStyle_);
    AddProperty(DU_PROP_INT, L"itemheight", &itemHeight_);
}

int duOutlookBar::HeaderHeight() const
{
    // A negative height from the skin counts as no header at all.
    return itemHeight_ > 0 ? itemHeight_ : 0;
}

duOutlookBar::Band* duOutlookBar::Find(int index)
{
    // The pointer refers into bands_, so it stays valid only until the next insertion or erasure.
    return index >= 0 && index < static_cast<int>(bands_.size()) ? &bands_[index] : nullptr;
}

UINT duOutlookBar::GetBandState(int index) const
{
    return index >= 0 && index < static_cast<int>(bands_.size()) ? bands_[index].state : 0;
}

RECT duOutlookBar::GetHeaderRect(int index)
{
    if (!Find(index))
        return RECT{};
    const RECT bar = duRectOf(this);
    const int width = bar.right - bar.left;
    const int height = bar.bottom - bar.top;
    const int count = static_cast<int>(bands_.size());
    const int header = HeaderHeight();
    int top = 0;
    // Headers before the open band stack down from the top; the open band and the ones after it
    // are packed against the bottom. With 4 bands, header 20, height 200 and band 1 open: band 0
    // at 0, band 1 at 20, band 2 at 200-20*2 = 160, band 3 at 180. With no band open, every header
    // stacks from the top.
    for (int i = 0; i < index; ++i)
        top = bands_[i].open ? height - header * (count - 1 - i) : top + header;
    return RECT{0, top, width, top + header};
}

int duOutlookBar::HeaderAt(POINT pt)
{
    // pt is in host client coordinates and is made control-local to compare with the header
    // rectangles; the first match wins.
    const POINT local = duToLocal(this, pt);
    for (int i = 0; i < static_cast<int>(bands_.size()); ++i) {
        const RECT header = GetHeaderRect(i);
        if (::PtInRect(&header, local))
            return i;
    }
    return -1;
}

void duOutlookBar::DrawObject(HDC dc)
{
    const RECT bar = duRectOf(this);
    // The background uses DU_STATE_ALL and the control's text; each header is then drawn with its
    // band's own state and text.
    duDrawNamedStyle(this, dc, GetStyle(), RECT{0, 0, bar.right - bar.left, bar.bottom - bar.top}, DU_STATE_ALL,
                     GetText(), GetAlpha());
    for (int i = 0; i < static_cast<int>(bands_.size()); ++i)
        duDrawNamedStyle(this, dc, itemStyle_, GetHeaderRect(i), bands_[i].state, bands_[i].text.c_str(), GetAlpha());
}

void duOutlookBar::OnMouseMove(POINT pt)
{
    const int hot = HeaderAt(pt);
    bool changed = false;
    for (int i = 0; i < static_cast<int>(bands_.size()); ++i) {
        UINT& state = bands_[i].state;
        // The hot header turns from normal to over but keeps an over or pressed state it already
        // has, while every other header returns to normal.
        const UINT wanted = i == hot ? (state == DU_STATE_NORMAL ? DU_STATE_OVER : state) : DU_STATE_NORMAL;
        changed |= wanted != state;
        state = wanted;
    }
    if (changed)
        Redraw(this, TRUE);
}

void duOutlookBar::OnMouseLeave(POINT)
{
    bool changed = false;
    for (Band& band : bands_) {
        changed |= band.state != DU_STATE_NORMAL;
        band.state = DU_STATE_NORMAL;
    }
    if (changed)
        Redraw(this, TRUE);
}

void duOutlookBar::OnMouseLDown(POINT pt)
{
    // Only a header already lit by OnMouseMove becomes pressed; the bar is redrawn either way.
    Band* band = Find(HeaderAt(pt));
    if (band && band->state == DU_STATE_OVER)
        band->state = DU_STATE_PRESS;
    Redraw(this, TRUE);
}

void duOutlookBar::OnMouseLUp(POINT pt)
{
    const int index = HeaderAt(pt);
    Band* band = Find(index);
    // A click completes only when released over the header that was pressed; releasing over the
    // open band's header just clears the press.
    if (band && band->state == DU_STATE_PRESS) {
        band->state = DU_STATE_NORMAL;
        if (!band->open)
            OpenBand(index);
    }
    Redraw(this, TRUE);
}

int duOutlookBar::GetBandCount()
{
    return static_cast<int>(bands_.size());
}

int duOutlookBar::InsertBand(int index, LPCWSTR text, duPlugin* pane)
{
    if (index < 0 || index > static_cast<int>(bands_.size()))
        return 0;
    // A null text is stored as empty.
    bands_.insert(bands_.begin() + index, Band{text ? text : L"", DU_STATE_NORMAL, pane, false});
    return 1;
}

LPCWSTR duOutlookBar::GetBandText(int index)
{
    Band* band = Find(index);
    return band ? band->text.c_str() : nullptr;
}

void duOutlookBar::SetBandText(int index, LPCWSTR text)
{
    if (Band* band = Find(index))
        band->text = text ? text : L"";
}

duPlugin* duOutlookBar::GetBandPane(int index)
{
    Band* band = Find(index);
    return band ? band->pane : nullptr;
}

void duOutlookBar::SetBandPane(int index, duPlugin* pane)
{
    if (Band* band = Find(index))
        band->pane = pane;
}

void duOutlookBar::ShowPane(duPlugin* pane, BOOL show)
{
    // Through ShowPlugin, so that hosted windows, focus, hot and capture follow the pane. A pane
    // deleted meanwhile is skipped; the bar does not own its panes.
    duShowIfChanged(pane, show);
}

int duOutlookBar::DeleteBand(int index)
{
    Band* band = Find(index);
    if (!band)
        return 0;
    // Removed before its pane is hidden: a handler of the hiding may change the bands.
    duPlugin* pane = band->pane;
    bands_.erase(bands_.begin() + index);
    ShowPane(pane, FALSE);
    return 1;
}

int duOutlookBar::GetOpenBand()
{
    for (size_t i = 0; i < bands_.size(); ++i) {
        if (bands_[i].open)
            return static_cast<int>(i);
    }
    return -1;
}

void duOutlookBar::OpenBand(int index)
{
    // Pane pointers are copied first, so the hiding pass does not depend on bands_ if a handler
    // changes it.
    std::vector<duPlugin*> panes;
    for (Band& band : bands_) {
        band.open = false;
        panes.push_back(band.pane);
    }
    Band* band = Find(index);
    duPlugin* opened = band ? band->pane : nullptr;
    if (band)
        band->open = true;
    // The showing notifies: a handler may delete panes or the bar, or change the bands.
    duLiveGuard guard(this);
    // The pane being opened is not hidden, and the walk stops as soon as the bar is gone.
    for (duPlugin* pane : panes) {
        if (pane != opened)
            ShowPane(pane, FALSE);
        if (!guard.Alive())
            return;
    }
    // This covers a null pane, a bad index, and a pane deleted by a handler.
    if (!IsValidPlugin(opened))
        return;
    const RECT bar = duRectOf(this);
    const int count = static_cast<int>(bands_.size());
    // The pane sits below the headers up to the open band and takes the height the headers leave;
    // in the example above, band 1's pane spans 40 to 160. The height is clamped at 0 when the
    // headers fill the bar.
    opened->SetPosTop((index + 1) * HeaderHeight());
    opened->SetPosHeight(std::max(0, static_cast<int>(bar.bottom - bar.top) - count * HeaderHeight()));
    opened->Resize(&bar);
    ShowPane(opened, TRUE);
}
