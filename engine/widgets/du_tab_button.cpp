// duTabButton: selection with the host's veto, its page, states and painting.
#include "widgets/du_tab_button.h"

#include "window/du_accessible.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "window/du_services.h"
#include "core/du_trace.h"

void duTabButton::Change(UINT from, UINT to)
{
    // Fading runs from the old state to the new one through look_.fade; without it the tab
    // repaints at once.
    if (look_.fadeEnabled)
        look_.fade.Start(this, from, to);
    else
        Redraw(this, TRUE);
}

void duTabButton::OnMouseIn(POINT)
{
    ShowTooltip(GetHost(), look_.tooltip);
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
    // The selected tab uses the checked family (checkedpress), others plain press.
    SetState(selected_ ? DU_STATE_CHECKEDPRESS : DU_STATE_PRESS);
    Redraw(this, TRUE);
}

void duTabButton::OnMouseLUp(POINT)
{
    // Releasing on the selected tab does nothing, so it stays in checkedpress until the mouse
    // leaves or enters again.
    if (selected_)
        return;
    // Handlers may delete tabs: nothing is freed before this returns.
    duLiveGuard guard(this);
    LRESULT refused = 0;
    if (!guard.Notify(DUM_TBBSELECTED, 1, 0, &refused))
        return;
    // A non-zero refused value from the host vetoes selection. A still-pressed tab reverts to over
    // and repaints; any other state is left as the handler made it.
    if (refused != 0) {
        if (GetState() == DU_STATE_PRESS) {
            SetState(DU_STATE_OVER);
            Redraw(this, TRUE);
        }
        return;
    }
    if (!IsValidPlugin(GetParent()))
        return;
    // Row is a copy taken before any notification, so each entry is checked for validity. This tab
    // is not selected here (see the early return), so it is only set to normal.
    for (duTabButton* tab : Row()) {
        if (!IsValidPlugin(tab))
            continue;
        tab->SetState(DU_STATE_NORMAL);
        if (!tab->selected_)
            continue;
        // The formerly selected tab gets DUM_TBBSELECTED with wParam 0 before it is deselected and
        // its page hidden.
        NotifyHost(tab, DUM_TBBSELECTED, 0, 0);
        if (!IsValidPlugin(tab)) {
            DuTrace(L"error: delete tabbutton in DUM_TBBSELECTED notify\n");
            // This path stops with no tab left selected.
            return;
        }
        tab->SetSelected(FALSE);
        if (!guard.Alive())
            return;
        // OnRedraw stops the deselected tab's fade.
        if (IsValidPlugin(tab))
            tab->OnRedraw();
    }
    // A handler may have deleted this tab or destroyed the window.
    if (!guard.Alive())
        return;
    SetSelected(TRUE);
    // The mouse is still over this tab after the click, hence checkedover; the whole window is
    // invalidated because pages were shown and hidden.
    SetState(DU_STATE_CHECKEDOVER);
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

// Selects without sending DUM_TBBSELECTED, so the host gets no veto, and nothing is repainted
// here.
void duTabButton::Select()
{
    // Showing and hiding pages notifies: a handler may delete tabs, this one or the window.
    duLiveGuard guard(this);
    for (duTabButton* tab : Row()) {
        if (tab == this || !IsValidPlugin(tab))
            continue;
        tab->SetState(DU_STATE_NORMAL);
        tab->SetSelected(FALSE);
        if (!guard.Alive())
            return;
    }
    SetSelected(TRUE);
    SetState(DU_STATE_CHECKEDOVER);
}

void duTabButton::SetSelected(BOOL selected)
{
    const BOOL value = selected ? TRUE : FALSE;
    // Any non-zero value counts as TRUE, so 2 after 1 is no change: no accessibility event and no
    // page show or hide is repeated.
    if (value == (selected_ ? TRUE : FALSE))
        return;
    selected_ = value;
    duAccessibleSelectedChanged(this, value != FALSE);
    // Without a page of that name, only the flag and the accessibility state change.
    if (duPlugin* page = ::GetPluginByName(hwnd_, tabPage_))
        ShowPlugin(page, value);
}

std::vector<duTabButton*> duTabButton::Row()
{
    std::vector<duTabButton*> row;
    duPlugin* parent = GetParent();
    // Without a parent the row is this tab alone.
    if (!parent)
        return {this};
    for (duPlugin* sibling = parent->GetFirstChild(); sibling; sibling = sibling->GetNextSibling()) {
        if (IsValidPlugin(sibling) && duEqualsNoCase(sibling->GetType(), L"tabbutton") &&
            duEqualsNoCase(sibling->GetClass(), L"duTabButton"))
            row.push_back(static_cast<duTabButton*>(sibling));
    }
    return row;
}

void duTabButton::OnTimer(UINT id)
{
    // Timer ticks go to look_, which drives the fade.
    look_.Tick(this, id);
}

void duTabButton::OnRedraw()
{
    look_.fade.Stop(this);
}

void duTabButton::RegisterControlProperty()
{
    // look_ registers its own fields through this callback, before the tab's own properties.
    look_.Bind([this](WORD type, LPCWSTR name, void* field) { AddProperty(type, name, field); });
    AddProperty(DU_PROP_STRING, L"tabpage", tabPage_);
    AddProperty(DU_PROP_BOOL, L"selected", &selected_);
}

void duTabButton::OnCreate()
{
    look_.Create(this);
    duPlugin* page = ::GetPluginByName(hwnd_, tabPage_);
    // Without a page found, the tab's state is not set to checked, even when selected_ is set.
    if (!page)
        return;
    if (selected_)
        SetState(DU_STATE_CHECKED);
    // Each tab shows its page if selected and hides it otherwise, so the skin's choice decides
    // which page starts visible.
    ShowPlugin(page, selected_ ? TRUE : FALSE);
}

void duTabButton::DrawObject(HDC dc)
{
    // The face is drawn through the fade, then the icon on top, centred by default.
    duDrawButtonFace(this, dc, look_.fade, false);
    duDrawImage(this, dc, look_.icon,
                duImageRect(look_.iconX, look_.iconY, look_.iconWidth, look_.iconHeight, duLocalRect(this), duImageAlign::Center),
                GetAlpha(), false);
}

BOOL duTabButton::IsSelected() { return selected_; }
BOOL duTabButton::IsAutoSize() { return look_.autoSize; }
void duTabButton::SetAutoSize(BOOL autoSize) { look_.autoSize = autoSize; }
int duTabButton::GetFixLeft() { return look_.fixLeft; }
void duTabButton::SetFixLeft(int value) { look_.fixLeft = value; }
int duTabButton::GetFixRight() { return look_.fixRight; }
void duTabButton::SetFixRight(int value) { look_.fixRight = value; }
int duTabButton::GetIconX() { return look_.iconX; }
void duTabButton::SetIconX(int value) { look_.iconX = value; }
int duTabButton::GetIconY() { return look_.iconY; }
void duTabButton::SetIconY(int value) { look_.iconY = value; }
int duTabButton::GetIconWidth() { return look_.iconWidth; }
void duTabButton::SetIconWidth(int value) { look_.iconWidth = value; }
int duTabButton::GetIconHeight() { return look_.iconHeight; }
void duTabButton::SetIconHeight(int value) { look_.iconHeight = value; }
LPCWSTR duTabButton::GetIcon() { return look_.icon; }
void duTabButton::SetIcon(LPCWSTR name) { duCopyString(look_.icon, name); }
BOOL duTabButton::IsFade() { return look_.fadeEnabled; }
void duTabButton::SetFade(BOOL fade) { look_.fadeEnabled = fade; }
int duTabButton::GetFadeInSpeed() { return look_.fadeInSpeed; }
void duTabButton::SetFadeInSpeed(int value) { look_.fadeInSpeed = value; }
int duTabButton::GetFadeOutSpeed() { return look_.fadeOutSpeed; }
void duTabButton::SetFadeOutSpeed(int value) { look_.fadeOutSpeed = value; }
LPCWSTR duTabButton::GetTooltip() { return look_.tooltip; }
void duTabButton::SetTooltip(LPCWSTR text) { duCopyString(look_.tooltip, text); }
LPCWSTR duTabButton::GetTabPage() { return tabPage_; }
void duTabButton::SetTabPage(LPCWSTR name) { duCopyString(tabPage_, name); }
