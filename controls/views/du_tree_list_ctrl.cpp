// duTreeListCtrl: nodes over the list's rows, inserting and deleting them, expanding and
// collapsing (moving rows in and out of the row list), selection by node, and check propagation.
#include "views/du_tree_list_ctrl.h"

#include "du_control_parts.h"
#include "views/du_header_ctrl.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "window/du_services.h"
#include "views/du_tree_list_item.h"

#include <algorithm>

namespace {

// Copies the child list into a vector, so a caller can free or relink the children while walking
// it. DeleteTreeItem relies on this, because FreeSubtree destroys each child whose next pointer a
// live walk would still read.
std::vector<duTreeListNode*> ChildrenOf(duTreeListNode* node)
{
    std::vector<duTreeListNode*> children;
    for (duTreeListNode* child = node->firstChild; child; child = child->next)
        children.push_back(child);
    return children;
}

}  // namespace

// The root exists only after the base creation. Until then InsertTreeItem and Resolve see no
// root_, and every node call gives null, 0 or nothing.
void duTreeListCtrl::OnCreate()
{
    duListCtrl::OnCreate();
    root_ = std::make_unique<duTreeListNode>();
}

void duTreeListCtrl::OnChildDelete(duPlugin* child)
{
    // A row deleted from outside leaves its node in the tree with no row. Clearing the pointer
    // keeps ItemOf, RefreshRow and row counting from reaching the deleted plugin through the node.
    const auto found = rowNodes_.find(child);
    if (found != rowNodes_.end()) {
        found->second->row = nullptr;
        rowNodes_.erase(found);
    }
    duListCtrl::OnChildDelete(child);
}

// Only pointers that are keys of nodes_ pass, so a stale or foreign handle becomes null without
// being read. The DU_TREELIST_ROOT handle and the root's own address both give the root, which is
// not in nodes_.
duTreeListNode* duTreeListCtrl::Resolve(duTreeListNode* handle)
{
    if (!handle || !root_)
        return nullptr;
    if (handle == DU_TREELIST_ROOT || handle == root_.get())
        return root_.get();
    return nodes_.count(handle) ? handle : nullptr;
}

duTreeListItem* duTreeListCtrl::ItemOf(duTreeListNode* node)
{
    if (!node || !IsValidPlugin(node->row))
        return nullptr;
    // The item is the row's first child, accepted only when it is a live duTreeListItem whose type
    // is treelistitem. Rows from other templates give null, so check, expand and level updates
    // skip them.
    duPlugin* first = node->row->GetFirstChild();
    return duIsLiveClass(first, L"duTreeListItem") && duEqualsNoCase(first->GetType(), L"treelistitem")
               ? static_cast<duTreeListItem*>(first)
               : nullptr;
}

int duTreeListCtrl::CheckStateOf(duTreeListNode* node)
{
    duTreeListItem* item = ItemOf(node);
    // A node without an item counts as unchecked, which is how Combined weighs it.
    return item ? item->GetCheckState() : DU_CHECK_UNCHECKED;
}

// The root has no row and is never visible. A node's own expanded flag is not read, only its
// ancestors'. With A collapsed over B over C, A is visible and B and C are not.
bool duTreeListCtrl::IsVisibleNode(duTreeListNode* node)
{
    if (!node || node == root_.get())
        return false;
    for (duTreeListNode* up = node->parent; up && up != root_.get(); up = up->parent) {
        if (!up->expanded)
            return false;
    }
    return true;
}

// Pre-order with an explicit stack. Children are pushed in reverse so the first child pops first,
// and a child's children are pushed only while it is expanded. The node's own flag is not read, so
// ExpandItem gets the same list before and after flipping it. With children a (expanded, over a1
// and a2) and b (collapsed, over b1), the order is a, a1, a2, b.
std::vector<duTreeListNode*> duTreeListCtrl::VisibleDescendants(duTreeListNode* node)
{
    std::vector<duTreeListNode*> order;
    std::vector<duTreeListNode*> pending;
    auto push = [&pending](duTreeListNode* parent) {
        const std::vector<duTreeListNode*> children = ChildrenOf(parent);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    };
    push(node);
    while (!pending.empty()) {
        duTreeListNode* next = pending.back();
        pending.pop_back();
        order.push_back(next);
        if (next->expanded)
            push(next);
    }
    return order;
}

void duTreeListCtrl::Link(duTreeListNode* node, duTreeListNode* parent, duTreeListNode* insertAfter)
{
    node->parent = parent;
    // Head insertion serves the insert-first handle, and also an empty parent whatever insertAfter
    // holds.
    if (insertAfter == DU_TREELIST_FIRST || !parent->firstChild) {
        node->next = parent->firstChild;
        parent->firstChild = node;
        return;
    }
    duTreeListNode* last = parent->firstChild;
    for (duTreeListNode* child = parent->firstChild; child; child = child->next) {
        if (child == insertAfter) {
            node->next = child->next;
            child->next = node;
            return;
        }
        last = child;
    }
    // The insert-last handle, or a sibling that is not among the parent's children.
    last->next = node;
}

void duTreeListCtrl::Unlink(duTreeListNode* node)
{
    // Only the sibling links change; the node's row and descendants stay as they are. A node
    // missing from its parent's list just has its two links cleared.
    duTreeListNode* parent = node->parent;
    if (!parent)
        return;
    if (parent->firstChild == node) {
        parent->firstChild = node->next;
    } else {
        for (duTreeListNode* child = parent->firstChild; child; child = child->next) {
            if (child->next == node) {
                child->next = node->next;
                break;
            }
        }
    }
    node->next = nullptr;
    node->parent = nullptr;
}

int duTreeListCtrl::RowIndexFor(duTreeListNode* node)
{
    // The visible predecessor: the previous sibling's last visible descendant, or the parent.
    duTreeListNode* previous = nullptr;
    // Needs node->parent set, so the node must be linked first. From the previous sibling the walk
    // descends to the last child while each node is expanded. With a sibling a expanded over a1
    // and a2, and a2 collapsed, the predecessor is a2 and the row goes at a2's index plus one.
    // Without a previous sibling the parent is the predecessor.
    for (duTreeListNode* child = node->parent->firstChild; child && child != node; child = child->next)
        previous = child;
    duTreeListNode* predecessor = node->parent;
    if (previous) {
        predecessor = previous;
        while (predecessor->expanded && predecessor->firstChild) {
            duTreeListNode* last = predecessor->firstChild;
            while (last->next)
                last = last->next;
            predecessor = last;
        }
    }
    // The root has no row, so a visible node with no visible predecessor but the root goes to row
    // 0.
    if (predecessor == root_.get())
        return 0;
    const int index = GetIndexOf(predecessor->row);
    if (index >= 0)
        return index + 1;
    // The predecessor has lost its row: count the rows of the visible nodes before this one.
    int count = 0;
    for (duTreeListNode* n = GetNextVisibleItem(root_.get()); n && n != node; n = GetNextVisibleItem(n)) {
        // Nodes whose rows are gone are skipped, so the count matches the rows actually in the
        // list.
        if (GetIndexOf(n->row) >= 0)
            ++count;
    }
    return count;
}

void duTreeListCtrl::FreeSubtree(duTreeListNode* node)
{
    // Depth first, then freed in reverse: every node's descendants go before it.
    std::vector<duTreeListNode*> order = {node};
    for (size_t i = 0; i < order.size(); ++i) {
        for (duTreeListNode* child = order[i]->firstChild; child; child = child->next)
            order.push_back(child);
    }
    // The vector is filled level by level, each node's children appended after it, so walking it
    // backwards frees every descendant before its ancestor. The parent's firstChild and the
    // subtree root's next are left alone; callers unlink or clear them.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        duTreeListNode* member = *it;
        if (duPlugin* row = member->row) {
            // The row maps are cleared before DeletePlugin, so OnChildDelete, when it runs for
            // this row, finds no entry.
            member->row = nullptr;
            rowNodes_.erase(row);
            ForgetRow(row);
            DeletePlugin(row);
            // Deleting a row can destroy the control itself; nothing of this object is touched
            // after that.
            if (!IsValidPlugin(this))
                return;
        }
        // Erasing the owning entry frees the node; its descendants were already freed earlier in
        // the walk.
        nodes_.erase(member);
    }
}

void duTreeListCtrl::RefreshRow(duTreeListNode* node)
{
    // Only a live, visible row is redrawn. InsertTreeItem uses this so the parent draws its expand
    // button once it has a child.
    if (node && IsValidPlugin(node->row) && node->row->IsVisible())
        Redraw(node->row, TRUE);
}

duTreeListNode* duTreeListCtrl::GetRootItem() { return root_.get(); }

duTreeListNode* duTreeListCtrl::InsertTreeItem(duTreeListNode* parent, duTreeListNode* insertAfter,
                                               LPCWSTR templateName)
{
    if (!templateName || !*templateName || !root_)
        return nullptr;
    // A null parent means the root; a non-null parent that is not a live node fails.
    duTreeListNode* owner = parent ? Resolve(parent) : root_.get();
    if (!owner)
        return nullptr;
    // Both position handles pass as they are. Any other insertAfter is resolved, and one that is
    // not a live node becomes null, which Link treats as insert-last.
    if (insertAfter != DU_TREELIST_FIRST && insertAfter != DU_TREELIST_LAST)
        insertAfter = Resolve(insertAfter);
    auto created = std::make_unique<duTreeListNode>();
    duTreeListNode* node = created.get();
    // The root is level 0, so top-level nodes are level 1 and get no extra indent in the item.
    node->level = owner->level + 1;
    // Linked before the row exists, since IsVisibleNode and RowIndexFor walk its parent and
    // siblings.
    Link(node, owner, insertAfter);
    // A node under a collapsed ancestor gets its row hidden and outside the row list until the
    // ancestors expand.
    duPlugin* row = IsVisibleNode(node) ? InsertItem(RowIndexFor(node), templateName) : CloneRow(templateName);
    // On failure the node is unlinked and freed with created. It joins nodes_ only after its row
    // exists, so Resolve rejects it until then.
    if (!row || !IsValidPlugin(this)) {
        Unlink(node);
        return nullptr;
    }
    node->row = row;
    rowNodes_[row] = node;
    nodes_.emplace(node, std::move(created));
    // The item's setters only store, so UpdateLayout comes last to place the content for the new
    // level and check box.
    if (duTreeListItem* item = ItemOf(node)) {
        item->SetLevel(node->level);
        item->SetExpand(node->expanded);
        item->SetShowCheckBox(TRUE);
        item->SetNode(node);
        item->UpdateLayout();
    }
    RefreshRow(owner);
    return node;
}

int duTreeListCtrl::DeleteTreeItem(duTreeListNode* node)
{
    // Null means the root; a non-null handle that is not a live node gives 0.
    duTreeListNode* target = node ? Resolve(node) : root_.get();
    if (!target)
        return node ? 0 : 1;
    // For the root, each top-level subtree is freed from a snapshot and firstChild is cleared; the
    // root node itself stays. Any other node is unlinked before freeing, so no sibling or parent
    // points at freed memory.
    if (target == root_.get()) {
        for (duTreeListNode* child : ChildrenOf(target)) {
            FreeSubtree(child);
            // If the control is destroyed midway, 1 is returned without layout or repaint.
            if (!IsValidPlugin(this))
                return 1;
        }
        target->firstChild = nullptr;
    } else {
        Unlink(target);
        FreeSubtree(target);
        if (!IsValidPlugin(this))
            return 1;
    }
    UpdateBars();
    LayoutAll();
    Repaint();
    return 1;
}

int duTreeListCtrl::GetItemIndex(duTreeListNode* node)
{
    duTreeListNode* n = Resolve(node);
    // Gives -1 for the root, a hidden node or an unknown handle, and also for a visible node whose
    // row has left the list.
    return IsVisibleNode(n) ? GetIndexOf(n->row) : -1;
}

duTreeListNode* duTreeListCtrl::GetNextItem(duTreeListNode* node)
{
    duTreeListNode* n = Resolve(node);
    if (!n)
        return nullptr;
    // Pre-order: the first child, else the next sibling of the nearest node, up to the root, that
    // has one. With A over A1, then B: A gives A1, A1 gives B, and B gives null.
    if (n->firstChild)
        return n->firstChild;
    for (; n && n != root_.get(); n = n->parent) {
        if (n->next)
            return n->next;
    }
    return nullptr;
}

duTreeListNode* duTreeListCtrl::GetNextVisibleItem(duTreeListNode* node)
{
    duTreeListNode* n = Resolve(node);
    if (!n)
        return nullptr;
    // As GetNextItem, but children are entered only under an expanded node. The root is always
    // entered, whatever its flag.
    if (n->firstChild && (n->expanded || n == root_.get()))
        return n->firstChild;
    for (; n && n != root_.get(); n = n->parent) {
        if (n->next)
            return n->next;
    }
    return nullptr;
}

int duTreeListCtrl::ExpandItem(duTreeListNode* node, BOOL expand)
{
    duTreeListNode* n = Resolve(node);
    const BOOL flag = expand ? TRUE : FALSE;
    // Gives 0 for the root, a leaf, an unknown handle, or a request that matches the current
    // state.
    if (!n || n == root_.get() || !n->firstChild || n->expanded == flag)
        return 0;
    if (IsVisibleNode(n)) {
        const int own = GetIndexOf(n->row);
        // The descendants' rows sit directly after the node's own row. If its own row is missing,
        // they start where that row would go.
        const int start = own >= 0 ? own + 1 : RowIndexFor(n);
        if (flag) {
            n->expanded = TRUE;
            std::vector<duPlugin*> rows;
            // Expanding inserts the rows of the descendants that now show, skipping nodes that
            // lost their rows.
            for (duTreeListNode* shown : VisibleDescendants(n)) {
                if (IsValidPlugin(shown->row))
                    rows.push_back(shown->row);
            }
            AddRows(start, rows);
        } else {
            // Collapsing removes, in one block from start, as many rows as the showing descendants
            // still have in the list. A node at row 4 over a, a1 and b takes rows 5 to 7.
            int count = 0;
            for (duTreeListNode* hidden : VisibleDescendants(n)) {
                if (GetIndexOf(hidden->row) >= 0)
                    ++count;
            }
            TakeRows(start, count);
            n->expanded = FALSE;
        }
    } else {
        // Under a collapsed ancestor: the flag decides what shows when the ancestors expand.
        n->expanded = flag;
    }
    UpdateBars();
    LayoutAll();
    // The item's flag follows the node's; OnMouseLDown has already flipped it before calling here.
    if (duTreeListItem* item = ItemOf(n))
        item->SetExpand(flag);
    Repaint();
    return 1;
}

duTreeListNode* duTreeListCtrl::GetSelectedTreeItem()
{
    // Maps the selected row back to its node. Gives null when nothing is selected or the row has
    // no node.
    const auto found = rowNodes_.find(GetSelectedRow());
    return found == rowNodes_.end() ? nullptr : found->second;
}

int duTreeListCtrl::SelectTreeItem(duTreeListNode* node)
{
    duTreeListNode* n = Resolve(node);
    // The root and unknown non-null handles give 0. A null handle clears the selection, and so
    // does a node without a row.
    if (n == root_.get() || (node && !n))
        return 0;
    duPlugin* row = n ? n->row : nullptr;
    // Selecting the row that is already selected gives 0.
    if (row && row == GetSelectedRow())
        return 0;
    SelectRow(row);
    return 1;
}

duPlugin* duTreeListCtrl::GetItemRow(duTreeListNode* node)
{
    duTreeListNode* n = Resolve(node);
    return n ? n->row : nullptr;
}

BOOL duTreeListCtrl::IsItemExpand(duTreeListNode* node)
{
    duTreeListNode* n = Resolve(node);
    return n ? n->expanded : FALSE;
}

duTreeListNode* duTreeListCtrl::GetParentItem(duTreeListNode* node)
{
    duTreeListNode* n = Resolve(node);
    // A top-level node gives the root's own address, which Resolve accepts as the root.
    return n ? n->parent : nullptr;
}

duTreeListNode* duTreeListCtrl::GetNextSiblingItem(duTreeListNode* node)
{
    duTreeListNode* n = Resolve(node);
    return n ? n->next : nullptr;
}

duTreeListNode* duTreeListCtrl::GetChildItem(duTreeListNode* node)
{
    duTreeListNode* n = Resolve(node);
    return n ? n->firstChild : nullptr;
}

void duTreeListCtrl::SetCheckOf(duTreeListNode* node, int state)
{
    // Stores only, without a redraw; nodes without an item are skipped.
    if (duTreeListItem* item = ItemOf(node))
        item->SetCheckState(state);
}

int duTreeListCtrl::Combined(duTreeListNode* firstChild)
{
    bool allChecked = true;
    bool allUnchecked = true;
    // An empty list leaves both flags true and gives checked, and any mixed child leaves both
    // false. For example, one checked and one unchecked child give mixed.
    for (duTreeListNode* child = firstChild; child; child = child->next) {
        const int state = CheckStateOf(child);
        allChecked = allChecked && state == DU_CHECK_CHECKED;
        allUnchecked = allUnchecked && state == DU_CHECK_UNCHECKED;
    }
    return allChecked ? DU_CHECK_CHECKED : allUnchecked ? DU_CHECK_UNCHECKED : DU_CHECK_MIXED;
}

void duTreeListCtrl::SetItemCheck(duTreeListNode* node, BOOL checked, BOOL repaint)
{
    duTreeListNode* n = Resolve(node);
    // The root and unknown handles are ignored.
    if (!n || n == root_.get())
        return;
    const int state = checked ? DU_CHECK_CHECKED : DU_CHECK_UNCHECKED;
    // The node and its subtree first, so that every ancestor is judged on its children's new
    // states, a mixed child keeping the ancestor mixed (old states or mixed counted as unchecked
    // give ancestors wrong check states: an obvious fault).
    std::vector<duTreeListNode*> subtree = {n};
    // Every node of the subtree is set, collapsed or not.
    for (size_t i = 0; i < subtree.size(); ++i) {
        SetCheckOf(subtree[i], state);
        for (duTreeListNode* child = subtree[i]->firstChild; child; child = child->next)
            subtree.push_back(child);
    }
    // Runs bottom up, so each ancestor combines children that were already recomputed. The loop
    // stops below the root, which has no item.
    for (duTreeListNode* up = n->parent; up && up != root_.get(); up = up->parent)
        SetCheckOf(up, Combined(up->firstChild));
    if (duHeaderCtrl* header = GetHeader()) {
        // The header shows the combination of the top-level nodes.
        header->SetCheckState(Combined(root_->firstChild));
        Redraw(header, TRUE);
    }
    if (repaint)
        Repaint();
}

void duTreeListCtrl::OnItemChecked(duTreeListNode* node, int state)
{
    // The guard tells whether the control survived SetItemCheck. The notification is sent only
    // then, and only if the node is still live, with the node as its parameter.
    duLiveGuard guard(this);
    SetItemCheck(node, state == DU_CHECK_CHECKED, TRUE);
    if (guard.Alive() && Resolve(node))
        guard.Notify(DUM_TREELISTITEMCHECKED, reinterpret_cast<INT_PTR>(node), state);
}
