// duIMPanelNode: press and release states, and the group it shows or hides.
#include "lists/du_im_panel_node.h"

#include "du_control_parts.h"
#include "lists/du_list_box_ex.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "window/du_services.h"

#include <vector>

namespace {

// Any state with a bit inside this mask counts as checked, whichever of those bits it is.
const UINT kCheckedBits = 0xFF00;

bool IsChecked(UINT state)
{
    return (state & kCheckedBits) != 0;
}

}  // namespace

void duIMPanelNode::OnMouseLDown(POINT)
{
    // Pressing a checked node keeps the checked mark in the pressed state, so the release can tell
    // whether to show or hide the group.
    SetState(IsChecked(state_) ? DU_STATE_CHECKEDPRESS : DU_STATE_PRESS);
    Redraw(this, TRUE);
}

void duIMPanelNode::OnMouseLUp(POINT)
{
    const UINT state = state_;
    // Tested before IsChecked, so a press that began on a checked node shows the group and clears
    // the mark even if that state carries checked bits; a plain press hides the group instead.
    if (state == DU_STATE_CHECKEDPRESS) {
        SetState(DU_STATE_NORMAL);
        Expand(TRUE);
    } else if (IsChecked(state)) {
        SetState(DU_STATE_CHECKED);
    } else if (state == DU_STATE_PRESS) {
        SetState(DU_STATE_CHECKED);
        Expand(FALSE);
    } else {
        SetState(DU_STATE_NORMAL);
    }
    // Expand may run handlers that delete this node, so it is redrawn only while it is still
    // valid.
    if (IsValidPlugin(this))
        Redraw(this, TRUE);
}

void duIMPanelNode::OnMouseDbClick(POINT)
{
    if (IsChecked(state_)) {
        SetState(DU_STATE_NORMAL);
        Expand(TRUE);
    } else {
        SetState(DU_STATE_CHECKED);
        Expand(FALSE);
    }
    if (IsValidPlugin(this))
        Redraw(this, TRUE);
}

void duIMPanelNode::Expand(BOOL show)
{
    // The group is taken before the first show: a handler may delete any of its members.
    std::vector<duPlugin*> group;
    // The group runs to the next panel node of this level; nodes of other levels and their rows
    // belong to it, and scroll bars among the siblings are never shown or hidden with it.
    for (duPlugin* sibling = GetNextSibling(); IsValidPlugin(sibling); sibling = sibling->GetNextSibling()) {
        if (duIsLiveClass(sibling, L"duIMPanelNode") &&
            static_cast<duIMPanelNode*>(sibling)->GetLevel() == level_)
            break;
        if (!duIsLiveClass(sibling, L"duScroll"))
            group.push_back(sibling);
    }
    duLiveGuard guard(this);
    for (duPlugin* member : group) {
        duShowIfChanged(member, show);
        if (!guard.Alive())
            return;
    }
    // The checked state is set again after the members' handlers have run.
    if (!show)
        SetState(DU_STATE_CHECKED);
    duPlugin* parent = GetParent();
    // The list box restacks its rows so hidden members leave no gap before it repaints.
    if (duIsLiveClass(parent, L"duListBoxEx")) {
        static_cast<duListBoxEx*>(parent)->Relayout();
        if (!guard.Alive())
            return;
        Redraw(parent, TRUE);
    }
    if (guard.Alive())
        guard.Notify(DUM_IMPEXPAND, show ? 1 : 0, 0);
}

BOOL duIMPanelNode::IsExpand() { return expand_; }
int duIMPanelNode::GetLevel() { return level_; }

void duIMPanelNode::RegisterControlProperty()
{
    AddProperty(DU_PROP_INT, L"level", &level_);
    AddProperty(DU_PROP_BOOL, L"expand", &expand_);
}

void duIMPanelNode::OnCreate() {}

void duIMPanelNode::DrawObject(HDC dc)
{
    duDrawPluginStyle(this, dc);
}
