// duRadio: states, groups and painting.
#include "widgets/du_radio.h"

#include "widgets/du_button_parts.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "window/du_services.h"
#include "resources/du_style_group.h"

#include <vector>

void duRadio::OnMouseIn(POINT)
{
    ShowTooltip(GetHost(), tooltip_);
    // A checked radio shows checkedover on entry and checked on leave, so hovering never loses the
    // check.
    SetState(IsChecked() ? DU_STATE_CHECKEDOVER : DU_STATE_OVER);
    Redraw(this, TRUE);
}

void duRadio::OnMouseLeave(POINT)
{
    HideTooltip(GetHost());
    SetState(IsChecked() ? DU_STATE_CHECKED : DU_STATE_NORMAL);
    Redraw(this, TRUE);
}

void duRadio::OnMouseLDown(POINT)
{
    // Only the low 16 bits are compared: states below checked are the unchecked family and get
    // press, the rest get checkedpress.
    SetState((GetState() & 0xFFFF) < DU_STATE_CHECKED ? DU_STATE_PRESS : DU_STATE_CHECKEDPRESS);
    Redraw(this, TRUE);
}

void duRadio::OnMouseLUp(POINT)
{
    // A checked radio stays as it is (checkedpress) until the mouse next leaves or enters.
    if (GetState() != DU_STATE_PRESS)
        return;
    duLiveGuard guard(this);
    // Only when Notify returns true does the radio go on to check itself; the guard spans the
    // handler's run.
    if (!guard.Notify(DUM_RADIOCLICK, 1, 0))
        return;
    // The state is set to checked before SetCheck, so SetCheck sees IsChecked true and skips this
    // radio while clearing the others. It then sets checked again.
    SetState(DU_STATE_CHECKED);
    SetCheck(TRUE);
    Redraw(this, TRUE);
}

void duRadio::RegisterControlProperty()
{
    AddProperty(DU_PROP_INT, L"groupid", &groupId_);
    AddProperty(DU_PROP_INT, L"iconx", &iconX_);
    AddProperty(DU_PROP_INT, L"icony", &iconY_);
    AddProperty(DU_PROP_INT, L"iconwidth", &iconWidth_);
    AddProperty(DU_PROP_INT, L"iconheight", &iconHeight_);
    AddProperty(DU_PROP_IMAGE, L"icon", icon_);
    AddProperty(DU_PROP_STRING, L"tooltip", tooltip_);
    AddProperty(DU_PROP_BOOL, L"checked", &checked_);
}

void duRadio::OnCreate()
{
    // Going through SetCheck means a skin-checked radio also clears the radios of its group
    // already under the parent.
    if (checked_)
        SetCheck(TRUE);
}

void duRadio::DrawObject(HDC dc)
{
    const RECT local = duLocalRect(this);
    if (duStyleGroup* style = GetStyleGroup())
        style->Draw(dc, &local, GetState(), GetText(), GetAlpha());
    // The icon is drawn after the style, so it lies on top of the face and text.
    duDrawImage(this, dc, icon_, duImageRect(iconX_, iconY_, iconWidth_, iconHeight_, local, duImageAlign::Center),
                GetAlpha(), false);
}

BOOL duRadio::IsChecked()
{
    return (GetState() & 0xFF00) != 0;
}

void duRadio::SetCheck(BOOL check)
{
    // The group: radios (by tag and class) under the same parent with the same group id; this
    // radio is one of them even without a parent.
    duRoutingScope scope;
    std::vector<duRadio*> group;
    if (duPlugin* parent = GetParent()) {
        for (duPlugin* sibling = parent->GetFirstChild(); sibling; sibling = sibling->GetNextSibling()) {
            // Both tag and class must match before the cast, so another control with a "radio" tag
            // is never treated as a duRadio.
            if (duEqualsNoCase(sibling->GetType(), L"radio") && duEqualsNoCase(sibling->GetClass(), L"duRadio") &&
                static_cast<duRadio*>(sibling)->groupId_ == groupId_)
                group.push_back(static_cast<duRadio*>(sibling));
        }
    } else {
        group.push_back(this);
    }
    for (duRadio* radio : group) {
        // The radio being checked keeps its check: unchecking it first reported two more changes.
        if (!IsValidPlugin(radio) || (radio == this && check && IsChecked()))
            continue;
        const bool wasChecked = radio->GetState() > 0xFF;
        // Every other group member drops to normal, but only those that were checked are
        // repainted.
        radio->SetState(DU_STATE_NORMAL);
        if (wasChecked)
            Redraw(radio, TRUE);
    }
    // This radio's state is set only while it is still a valid plugin; it is not repainted here.
    if (IsValidPlugin(this))
        SetState(check ? DU_STATE_CHECKED : DU_STATE_NORMAL);
}

int duRadio::GetGroupId() { return groupId_; }
int duRadio::GetIconX() { return iconX_; }
void duRadio::SetIconX(int value) { iconX_ = value; }
int duRadio::GetIconY() { return iconY_; }
void duRadio::SetIconY(int value) { iconY_ = value; }
int duRadio::GetIconWidth() { return iconWidth_; }
void duRadio::SetIconWidth(int value) { iconWidth_ = value; }
int duRadio::GetIconHeight() { return iconHeight_; }
void duRadio::SetIconHeight(int value) { iconHeight_ = value; }
LPCWSTR duRadio::GetIcon() { return icon_; }
void duRadio::SetIcon(LPCWSTR name) { duCopyString(icon_, name); }
LPCWSTR duRadio::GetTooltip() { return tooltip_; }
void duRadio::SetTooltip(LPCWSTR text) { duCopyString(tooltip_, text); }
