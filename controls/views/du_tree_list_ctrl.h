// duTreeListCtrl (tag "treelistctrl"): a list control with a tree of nodes over its rows. Only the
// rows of visible nodes (every ancestor expanded) are in the row list, in visible order; a
// collapsed node's descendants keep their rows hidden outside it. Nodes carry three-state check
// boxes (through the tree list item that leads each row) that propagate through the tree and into
// the header's check box.
#pragma once

#include "views/du_list_ctrl.h"

#include <memory>
#include <unordered_map>
#include <vector>

class duTreeListItem;

// A node of the tree; handed to callers as an opaque handle and owned by its tree list.
struct duTreeListNode {
    duPlugin* row = nullptr;
    int level = 0;
    BOOL expanded = TRUE;
    duTreeListNode* parent = nullptr;
    duTreeListNode* next = nullptr;
    duTreeListNode* firstChild = nullptr;
};

// Handles accepted in place of a node: the root, and the insert-first and insert-last positions.
inline duTreeListNode* const DU_TREELIST_ROOT = reinterpret_cast<duTreeListNode*>(0xFFFF0000);
inline duTreeListNode* const DU_TREELIST_FIRST = reinterpret_cast<duTreeListNode*>(0xFFFF0001);
inline duTreeListNode* const DU_TREELIST_LAST = reinterpret_cast<duTreeListNode*>(0xFFFF0002);

class duTreeListCtrl : public duListCtrl {
    DU_OBJECT_CLASS(duTreeListCtrl)

public:
    duTreeListCtrl() = default;

    void STDMETHODCALLTYPE OnChildDelete(duPlugin* child) override;
    void STDMETHODCALLTYPE OnCreate() override;

    // Slots after the list control's. Node arguments that are not nodes of this tree count as null.
    virtual duTreeListNode* STDMETHODCALLTYPE GetRootItem();
    // The new node with its row cloned from the template, or null.
    virtual duTreeListNode* STDMETHODCALLTYPE InsertTreeItem(duTreeListNode* parent, duTreeListNode* insertAfter,
                                                            LPCWSTR templateName);
    // Null or the root deletes every node. 1.
    virtual int STDMETHODCALLTYPE DeleteTreeItem(duTreeListNode* node);
    // Row index, -1 when the node is not visible.
    virtual int STDMETHODCALLTYPE GetItemIndex(duTreeListNode* node);
    // Depth first over every node, expanded or not; the root gives its first child.
    virtual duTreeListNode* STDMETHODCALLTYPE GetNextItem(duTreeListNode* node);
    virtual int STDMETHODCALLTYPE ExpandItem(duTreeListNode* node, BOOL expand);
    virtual duTreeListNode* STDMETHODCALLTYPE GetNextVisibleItem(duTreeListNode* node);
    virtual duTreeListNode* STDMETHODCALLTYPE GetSelectedTreeItem();
    virtual int STDMETHODCALLTYPE SelectTreeItem(duTreeListNode* node);
    virtual duPlugin* STDMETHODCALLTYPE GetItemRow(duTreeListNode* node);
    virtual BOOL STDMETHODCALLTYPE IsItemExpand(duTreeListNode* node);
    virtual duTreeListNode* STDMETHODCALLTYPE GetParentItem(duTreeListNode* node);
    virtual duTreeListNode* STDMETHODCALLTYPE GetNextSiblingItem(duTreeListNode* node);
    virtual duTreeListNode* STDMETHODCALLTYPE GetChildItem(duTreeListNode* node);
    virtual void STDMETHODCALLTYPE SetItemCheck(duTreeListNode* node, BOOL checked, BOOL repaint);

    // ---- Not virtual ----
    // The tree list item leading the node's row, or null.
    duTreeListItem* ItemOf(duTreeListNode* node);
    // The node's check state as its item shows it (unchecked without an item).
    int CheckStateOf(duTreeListNode* node);
    // A click on a node's check box changed its state: propagate and report it.
    void OnItemChecked(duTreeListNode* node, int state);

protected:
    ~duTreeListCtrl() = default;

private:
    // The node itself, the root for its handle, null for anything that is not a live node.
    duTreeListNode* Resolve(duTreeListNode* handle);
    bool IsVisibleNode(duTreeListNode* node);
    // The node's descendants that show while it is expanded, in visible order.
    std::vector<duTreeListNode*> VisibleDescendants(duTreeListNode* node);
    void Link(duTreeListNode* node, duTreeListNode* parent, duTreeListNode* insertAfter);
    void Unlink(duTreeListNode* node);
    // Row index at which a visible node's row goes: after its visible predecessor.
    int RowIndexFor(duTreeListNode* node);
    // Deletes the subtree's rows and frees its nodes, children first.
    void FreeSubtree(duTreeListNode* node);
    void SetCheckOf(duTreeListNode* node, int state);
    // 2 or 1 when every child agrees on it, else 3.
    int Combined(duTreeListNode* firstChild);
    void RefreshRow(duTreeListNode* node);

    std::unique_ptr<duTreeListNode> root_;
    std::unordered_map<duTreeListNode*, std::unique_ptr<duTreeListNode>> nodes_;
    std::unordered_map<duPlugin*, duTreeListNode*> rowNodes_;
};
