// duTreeListItem: expand button and check box geometry, their painting, and their clicks.
#include "views/du_tree_list_item.h"

#include "widgets/du_button_parts.h"
#include "du_control_parts.h"
#include "views/du_header_ctrl.h"
#include "window/du_plugin_registry.h"
#include "views/du_tree_list_ctrl.h"

RECT duTreeListItem::ExpandRect()
{
    const RECT local = duLocalRect(this);
    // The button moves right by expandSpace_ for each level above 1. indentX_ 4, level 3,
    // expandSpace_ 16 and indentWidth_ 9 give x from 36 to 45. Vertically it is centred in the
    // item's height.
    const int x = indentX_ + (level_ - 1) * expandSpace_;
    const int y = (local.bottom - indentHeight_) / 2;
    return RECT{x, y, x + indentWidth_, y + indentHeight_};
}

RECT duTreeListItem::CheckBoxRect()
{
    const RECT local = duLocalRect(this);
    // The box starts indentSpace_ right of the button: with the numbers above and indentSpace_ 3,
    // at 48.
    const int x = ExpandRect().right + indentSpace_;
    const int y = (local.bottom - checkBoxHeight_) / 2;
    return RECT{x, y, x + checkBoxWidth_, y + checkBoxHeight_};
}

duTreeListCtrl* duTreeListItem::TreeList()
{
    // The item's parent is the row and the row's parent is the list. Outside a live tree list this
    // gives null, which disables clicks and the expand button.
    duPlugin* row = GetParent();
    duPlugin* list = IsValidPlugin(row) ? row->GetParent() : nullptr;
    return duIsLiveClass(list, L"duTreeListCtrl") ? static_cast<duTreeListCtrl*>(list) : nullptr;
}

void duTreeListItem::OnMouseLDown(POINT pt)
{
    duTreeListCtrl* list = TreeList();
    if (!node_ || !list)
        return;
    const POINT local = duToLocal(this, pt);
    const RECT expand = ExpandRect();
    // The button exists only for a node with children.
    if (::PtInRect(&expand, local)) {
        // A click in the button area is consumed even when the node has no children. GetChildItem
        // resolves node_, so a stale node also counts as childless.
        if (list->GetChildItem(node_)) {
            expanded_ = !expanded_;
            list->ExpandItem(node_, expanded_);
        }
        return;
    }
    const RECT box = CheckBoxRect();
    if (showCheckBox_ && ::PtInRect(&box, local)) {
        // Unchecked becomes checked, while checked and mixed become unchecked. The list then sets
        // the subtree and recomputes the ancestors.
        checkState_ = checkState_ == DU_CHECK_UNCHECKED ? DU_CHECK_CHECKED : DU_CHECK_UNCHECKED;
        list->OnItemChecked(node_, checkState_);
    }
}

void duTreeListItem::RegisterControlProperty()
{
    // Each property name binds to the field it fills; the string fields take their arrays
    // directly.
    AddProperty(DU_PROP_INT, L"indentx", &indentX_);
    AddProperty(DU_PROP_STYLE, L"indentstyle", indentStyle_);
    AddProperty(DU_PROP_INT, L"indentwidth", &indentWidth_);
    AddProperty(DU_PROP_INT, L"indentheight", &indentHeight_);
    AddProperty(DU_PROP_IMAGE, L"checkboximage", checkBoxImage_);
    AddProperty(DU_PROP_INT, L"checkboxwidth", &checkBoxWidth_);
    AddProperty(DU_PROP_INT, L"checkboxheight", &checkBoxHeight_);
    AddProperty(DU_PROP_INT, L"indentspace", &indentSpace_);
    AddProperty(DU_PROP_INT, L"checkboxspace", &checkBoxSpace_);
    AddProperty(DU_PROP_INT, L"expandspace", &expandSpace_);
}

void duTreeListItem::OnCreate() {}

void duTreeListItem::DrawObject(HDC dc)
{
    duDrawPluginStyle(this, dc);
    const int alpha = GetAlpha();
    duTreeListCtrl* list = TreeList();
    // The button is drawn only for a node with children: in the style's normal state when
    // expanded, and in its checked state when collapsed.
    if (node_ && list && list->GetChildItem(node_))
        duDrawNamedStyle(this, dc, indentStyle_, ExpandRect(), expanded_ ? DU_STATE_NORMAL : DU_STATE_CHECKED, nullptr,
                         alpha);
    if (showCheckBox_)
        duDrawCheckBoxFrame(this, dc, checkBoxImage_, checkState_, checkBoxWidth_, CheckBoxRect(), alpha);
}

int duTreeListItem::GetLevel() { return level_; }
void duTreeListItem::SetLevel(int level) { level_ = level; }
BOOL duTreeListItem::GetExpand() { return expanded_; }
void duTreeListItem::SetExpand(BOOL expand) { expanded_ = expand; }
BOOL duTreeListItem::GetShowCheckBox() { return showCheckBox_; }
void duTreeListItem::SetShowCheckBox(BOOL show) { showCheckBox_ = show; }
int duTreeListItem::GetCheckState() { return checkState_; }
void duTreeListItem::SetCheckState(int state) { checkState_ = state; }
duTreeListNode* duTreeListItem::GetNode() { return node_; }
void duTreeListItem::SetNode(duTreeListNode* node) { node_ = node; }

void duTreeListItem::UpdateLayout()
{
    duPlugin* content = GetFirstChild();
    if (!content)
        return;
    // This is the same x as the check box's left edge. With a box, checkBoxSpace_ and its width
    // are added: 4 + 32 + 9 + 3 = 48, and adding 4 and 13 gives 65.
    int left = indentX_ + (level_ - 1) * expandSpace_ + indentWidth_ + indentSpace_;
    if (showCheckBox_)
        left += checkBoxSpace_ + checkBoxWidth_;
    content->SetPosLeft(left);
    content->Resize(nullptr);
}
