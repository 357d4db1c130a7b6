// duTabButton: selection with the host's veto, its page, states and painting.
#include "du_tab_button.h"

#include "du_notify.h"
#include "du_plugin_registry.h"
#include "du_services.h"
#include "du_trace.h"

// Runs a state change as a fade when fading is on, otherwise as an immediate redraw.
void duTabButton::Change(UINT from, UINT to)
{
    if (fadeEnabled_)
        fade_.Start(this, from, to);
    else
        Redraw(this, TRUE);
}

void duTabButton::OnMouseIn(POINT)
{
    ShowTooltip(GetHost(), tooltip_);
    // The look follows selected_ rather than the current state, so a tab left pressed still gets
    // the matching over look.
    if (selected_) {
        SetState(DU_STATE_CHECKEDOVER);
        Change(DU_STATE_CHECKED, DU_STATE_CHECKEDOVER);
    } else {
        SetState(DU_STATE_OVER);
        Change(DU_STATE_NORMAL, DU_STATE_OVER);
    }
}

void duTabButton::OnMouseLeave(POINT)
{
    HideTooltip(GetHost());
    if (selected_) {
        SetState(DU_STATE_CHECKED);
        Change(DU_STATE_CHECKEDOVER, DU_STATE_CHECKED);
    } else {
        SetState(DU_STATE_NORMAL);
        Change(DU_STATE_OVER, DU_STATE_NORMAL);
    }
}

void duTabButton::OnMouseLDown(POINT)
{
    // Only records the press; selection changes on release.
    SetState(selected_ ? DU_STATE_CHECKEDPRESS : DU_STATE_PRESS);
    Redraw(this, TRUE);
}

void duTabButton::OnMouseLUp(POINT)
{
    // A selected tab ignores the release; its state stays DU_STATE_CHECKEDPRESS until another
    // handler sets one.
    if (selected_)
        return;
    // Handlers may delete tabs: nothing is freed before this returns.
    duRoutingScope scope;
    // A nonzero reply to wParam 1 vetoes the selection before any tab changes.
    if (NotifyHost(this, DUM_TBBSELECTED, 1, 0) != 0) {
        // Refused by the host.
        if (IsValidPlugin(this) && GetState() == DU_STATE_PRESS) {
            SetState(DU_STATE_OVER);
            Redraw(this, TRUE);
        }
        return;
    }
    if (!IsValidPlugin(this) || !IsValidPlugin(GetParent()))
        return;
    // Row includes this tab, so it is reset to normal here too and made checked-over after the
    // loop.
    for (duTabButton* tab : Row()) {
        if (!IsValidPlugin(tab))
            continue;
        tab->SetState(DU_STATE_NORMAL);
        if (!tab->selected_)
            continue;
        // Only the tab that was selected is told, with wParam 0, before SetSelected clears it and
        // passes FALSE to ShowPlugin for its page.
        NotifyHost(tab, DUM_TBBSELECTED, 0, 0);
        if (!IsValidPlugin(tab)) {
            DuTrace(L"error: delete tabbutton in DUM_TBBSELECTED notify\n");
            return;
        }
        tab->SetSelected(FALSE);
        // Stops that tab's fade so it does not continue toward its old state.
        tab->OnRedraw();
    }
    // A handler may have deleted this tab or destroyed the window.
    if (!IsValidPlugin(this))
        return;
    // SetSelected shows this tab's page; the whole window is then invalidated because pages
    // changed visibility.
    SetSelected(TRUE);
    SetState(DU_STATE_CHECKEDOVER);
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

// Selects with no NotifyHost or redraw call of its own; other tabs are deselected through
// SetSelected, which updates their pages.
void duTabButton::Select()
{
    for (duTabButton* tab : Row()) {
        if (tab == this || !IsValidPlugin(tab))
            continue;
        tab->SetState(DU_STATE_NORMAL);
        tab->SetSelected(FALSE);
    }
    if (!IsValidPlugin(this))
        return;
    SetSelected(TRUE);
    SetState(DU_STATE_CHECKEDOVER);
}

void duTabButton::SetSelected(BOOL selected)
{
    // Any nonzero value counts as TRUE; an unchanged value returns early so the page is not shown
    // or hidden again.
    const BOOL value = selected ? TRUE : FALSE;
    if (value == (selected_ ? TRUE : FALSE))
        return;
    selected_ = value;
    // When no plugin carries the page name, only the flag changes.
    if (duPlugin* page = ::GetPluginByName(hwnd_, tabPage_))
        ShowPlugin(page, value);
}

std::vector<duTabButton*> duTabButton::Row()
{
    std::vector<duTabButton*> row;
    duPlugin* parent = GetParent();
    // A tab without a parent forms a row of its own.
    if (!parent)
        return {this};
    for (duPlugin* sibling = parent->GetFirstChild(); sibling; sibling = sibling->GetNextSibling()) {
        // A sibling counts only when both type and class match, ignoring case; the row includes
        // this tab, in child order.
        if (IsValidPlugin(sibling) && duEqualsNoCase(sibling->GetType(), L"tabbutton") &&
            duEqualsNoCase(sibling->GetClass(), L"duTabButton"))
            row.push_back(static_cast<duTabButton*>(sibling));
    }
    return row;
}

void duTabButton::OnTimer(UINT id)
{
    fade_.Tick(this, id, fadeEnabled_, fadeInSpeed_, fadeOutSpeed_);
}

void duTabButton::OnRedraw()
{
    fade_.Stop(this);
}

void duTabButton::RegisterControlProperty()
{
    AddProperty(DU_PROP_STRING, L"icon", icon_);
    AddProperty(DU_PROP_STRING, L"tabpage", tabPage_);
    AddProperty(DU_PROP_BOOL, L"autosize", &autoSize_);
    AddProperty(DU_PROP_INT, L"fixleft", &fixLeft_);
    AddProperty(DU_PROP_INT, L"fixright", &fixRight_);
    AddProperty(DU_PROP_INT, L"iconx", &iconX_);
    AddProperty(DU_PROP_INT, L"icony", &iconY_);
    AddProperty(DU_PROP_INT, L"iconwidth", &iconWidth_);
    AddProperty(DU_PROP_INT, L"iconheight", &iconHeight_);
    AddProperty(DU_PROP_BOOL, L"fade", &fadeEnabled_);
    AddProperty(DU_PROP_INT, L"fadeinspeed", &fadeInSpeed_);
    AddProperty(DU_PROP_INT, L"fadeoutspeed", &fadeOutSpeed_);
    AddProperty(DU_PROP_STRING, L"tooltip", tooltip_);
    // `selected` writes selected_ directly; OnCreate then applies it to the page and the state.
    AddProperty(DU_PROP_BOOL, L"selected", &selected_);
}

void duTabButton::OnCreate()
{
    duApplyFadeSpeedDefaults(&fadeInSpeed_, &fadeOutSpeed_);
    fade_.timerId = duTakeTimerId();
    if (autoSize_)
        duAutoSize(this, GetText(), fixLeft_, fixRight_);
    // Without a page under that name, neither the selected look nor page visibility is set.
    duPlugin* page = ::GetPluginByName(hwnd_, tabPage_);
    if (!page)
        return;
    if (selected_)
        SetState(DU_STATE_CHECKED);
    // Every tab with a page sets its visibility at creation, so only selected tabs' pages start
    // shown.
    ShowPlugin(page, selected_ ? TRUE : FALSE);
}

void duTabButton::DrawObject(HDC dc)
{
    duDrawButtonFace(this, dc, fade_, false);
    duDrawImage(this, dc, icon_,
                duImageRect(iconX_, iconY_, iconWidth_, iconHeight_, duLocalRect(this), duImageAlign::Center),
                GetAlpha(), false);
}

BOOL duTabButton::IsSelected() { return selected_; }
BOOL duTabButton::IsAutoSize() { return autoSize_; }
void duTabButton::SetAutoSize(BOOL autoSize) { autoSize_ = autoSize; }
int duTabButton::GetFixLeft() { return fixLeft_; }
void duTabButton::SetFixLeft(int value) { fixLeft_ = value; }
int duTabButton::GetFixRight() { return fixRight_; }
void duTabButton::SetFixRight(int value) { fixRight_ = value; }
int duTabButton::GetIconX() { return iconX_; }
void duTabButton::SetIconX(int value) { iconX_ = value; }
int duTabButton::GetIconY() { return iconY_; }
void duTabButton::SetIconY(int value) { iconY_ = value; }
int duTabButton::GetIconWidth() { return iconWidth_; }
void duTabButton::SetIconWidth(int value) { iconWidth_ = value; }
int duTabButton::GetIconHeight() { return iconHeight_; }
void duTabButton::SetIconHeight(int value) { iconHeight_ = value; }
LPCWSTR duTabButton::GetIcon() { return icon_; }
void duTabButton::SetIcon(LPCWSTR name) { duCopyString(icon_, name); }
BOOL duTabButton::IsFade() { return fadeEnabled_; }
void duTabButton::SetFade(BOOL fade) { fadeEnabled_ = fade; }
int duTabButton::GetFadeInSpeed() { return fadeInSpeed_; }
void duTabButton::SetFadeInSpeed(int value) { fadeInSpeed_ = value; }
int duTabButton::GetFadeOutSpeed() { return fadeOutSpeed_; }
void duTabButton::SetFadeOutSpeed(int value) { fadeOutSpeed_ = value; }
LPCWSTR duTabButton::GetTooltip() { return tooltip_; }
void duTabButton::SetTooltip(LPCWSTR text) { duCopyString(tooltip_, text); }
LPCWSTR duTabButton::GetTabPage() { return tabPage_; }
void duTabButton::SetTabPage(LPCWSTR name) { duCopyString(tabPage_, name); }
