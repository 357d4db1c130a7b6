// duTreeCtrl (tag "treectrl"): a tree of text items under an invisible root, drawn as one row per
// visible item in a scroll view, with expand buttons, icons, hit parts and a hover tooltip. The
// data views' tags (treectrl, reportview) are registered from du_tree_ctrl.cpp.
//
// Design: items are handed out as opaque handles (their addresses) and every handle a caller
// passes in is checked against the set of live items, so a stale handle does nothing. The number
// of visible rows and the widths of the visible rows are kept up to date on every change, so
// inserting stays linear and the scroll bars never walk the tree; the visible order itself is a
// vector rebuilt only after a change that is not an append, so painting and hit testing find a
// row by index whatever the item count.
#pragma once

#include "scrolling/du_scroll_view.h"
#include "scoped_handle.h"

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

struct duTreeItem;

// The special handles: the root, and where InsertItem puts a new item among its siblings.
duTreeItem* const DU_TVI_ROOT = reinterpret_cast<duTreeItem*>(static_cast<UINT_PTR>(0xFFFF0000u));
duTreeItem* const DU_TVI_FIRST = reinterpret_cast<duTreeItem*>(static_cast<UINT_PTR>(0xFFFF0001u));
duTreeItem* const DU_TVI_LAST = reinterpret_cast<duTreeItem*>(static_cast<UINT_PTR>(0xFFFF0002u));

// Hit parts of the tree (the hit part of the last pointer position and the notifications' param2).
enum : int {
    DU_TREE_HIT_ROW = 1,
    DU_TREE_HIT_BUTTON = 3,
    DU_TREE_HIT_ICON = 5,
    DU_TREE_HIT_TEXT = 7,
};

struct duTreeItem {
    std::wstring text;
    int textWidth = 0;  // 0: not measured
    std::wstring image;
    int level = 0;
    BOOL expanded = TRUE;
    duTreeItem* parent = nullptr;
    duTreeItem* prevSibling = nullptr;
    duTreeItem* nextSibling = nullptr;
    duTreeItem* firstChild = nullptr;
    duTreeItem* lastChild = nullptr;
    UINT data = 0;
};

class duTreeCtrl : public duScrollView {
    DU_OBJECT_CLASS(duTreeCtrl)

public:
    duTreeCtrl();

    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseRDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseHover(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseDbClick(POINT pt) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;
    void STDMETHODCALLTYPE GetViewSize(int* width, int* height) override;

    // Slots 113-164. Handles given as null (or stale) return 0, null or -1 and change nothing.
    virtual duTreeItem* STDMETHODCALLTYPE GetRootItem();
    // Parent null or DU_TVI_ROOT: a top-level item. `after` is DU_TVI_FIRST, DU_TVI_LAST or a
    // sibling (a handle that is not one of the parent's children puts the item last).
    virtual duTreeItem* STDMETHODCALLTYPE InsertItem(LPCWSTR text, LPCWSTR image, duTreeItem* parent, duTreeItem* after);
    // Null or the root deletes every item.
    virtual BOOL STDMETHODCALLTYPE DeleteItem(duTreeItem* item);
    virtual BOOL STDMETHODCALLTYPE ItemHasChildren(duTreeItem* item);
    virtual LPCWSTR STDMETHODCALLTYPE GetItemStyle();
    virtual void STDMETHODCALLTYPE SetItemStyle(LPCWSTR style);
    virtual LPCWSTR STDMETHODCALLTYPE GetIndentStyle();
    virtual void STDMETHODCALLTYPE SetIndentStyle(LPCWSTR style);
    virtual LPCWSTR STDMETHODCALLTYPE GetFont();
    // Only the name of an existing font resource is taken; the rows are measured again.
    virtual void STDMETHODCALLTYPE SetFont(LPCWSTR font);
    virtual int STDMETHODCALLTYPE GetIndentWidth();
    virtual void STDMETHODCALLTYPE SetIndentWidth(int width);
    virtual int STDMETHODCALLTYPE GetIndentHeight();
    virtual void STDMETHODCALLTYPE SetIndentHeight(int height);
    virtual int STDMETHODCALLTYPE GetItemHeight();
    // Values below 1 are ignored.
    virtual void STDMETHODCALLTYPE SetItemHeight(int height);
    virtual int STDMETHODCALLTYPE GetIconWidth();
    virtual void STDMETHODCALLTYPE SetIconWidth(int width);
    virtual int STDMETHODCALLTYPE GetIconHeight();
    virtual void STDMETHODCALLTYPE SetIconHeight(int height);
    virtual int STDMETHODCALLTYPE GetIndentIconSpace();
    virtual void STDMETHODCALLTYPE SetIndentIconSpace(int space);
    virtual int STDMETHODCALLTYPE GetIconTextSpace();
    virtual void STDMETHODCALLTYPE SetIconTextSpace(int space);
    virtual int STDMETHODCALLTYPE GetUserValue();
    virtual void STDMETHODCALLTYPE SetUserValue(int value);
    virtual int STDMETHODCALLTYPE GetHitPart();
    // Depth first through every item, collapsed or not; the root gives the first top-level item.
    virtual duTreeItem* STDMETHODCALLTYPE GetNextItem(duTreeItem* item);
    virtual LPCWSTR STDMETHODCALLTYPE GetItemText(duTreeItem* item);
    virtual BOOL STDMETHODCALLTYPE SetItemText(duTreeItem* item, LPCWSTR text);
    virtual LPCWSTR STDMETHODCALLTYPE GetItemImage(duTreeItem* item);
    virtual BOOL STDMETHODCALLTYPE SetItemImage(duTreeItem* item, LPCWSTR image);
    virtual int STDMETHODCALLTYPE GetItemLevel(duTreeItem* item);
    virtual BOOL STDMETHODCALLTYPE IsItemExpand(duTreeItem* item);
    virtual BOOL STDMETHODCALLTYPE SetItemExpand(duTreeItem* item, BOOL expand);
    virtual duTreeItem* STDMETHODCALLTYPE GetParentItem(duTreeItem* item);
    virtual duTreeItem* STDMETHODCALLTYPE GetNextSiblingItem(duTreeItem* item);
    virtual duTreeItem* STDMETHODCALLTYPE GetChildItem(duTreeItem* item);
    virtual duTreeItem* STDMETHODCALLTYPE GetSelectedItem();
    virtual void STDMETHODCALLTYPE DeleteAllItems();
    virtual UINT STDMETHODCALLTYPE GetItemData(duTreeItem* item);
    virtual BOOL STDMETHODCALLTYPE SetItemData(duTreeItem* item, UINT data);
    virtual BOOL STDMETHODCALLTYPE IsToolTip();
    virtual void STDMETHODCALLTYPE SetToolTip(BOOL tooltip);
    // The item of the row under a client point of the host window, or null.
    virtual duTreeItem* STDMETHODCALLTYPE HitTestItem(POINT pt);

    // ---- Not virtual ----
    duTreeItem* GetHotItem() const { return hot_; }
    int GetItemCount() const { return count_; }
    int GetVisibleCount() const { return visibleCount_; }
    bool IsTooltipShown() const { return tooltipShown_ != FALSE; }
    // The item of visible row `row` (null out of range).
    duTreeItem* GetVisibleItem(int row);
    // The parts of the row at document row index `row`, in control-local coordinates.
    struct RowLayout {
        RECT row;
        RECT button;  // empty for an item without children
        RECT icon;
        RECT text;
    };
    RowLayout LayoutRow(duTreeItem* item, int row);
    // The hit part a control-local point has on the row of that layout (0 when on no part).
    static int HitPartAt(const RowLayout& layout, POINT local);
    // The rows that meet the view area, drawn on the control's private surface.
    void DrawRows(HDC canvas, const RECT& area);

protected:
    ~duTreeCtrl();

private:
    // The live item of a handle (the root handle gives the root), else null.
    duTreeItem* Resolve(duTreeItem* handle) const;
    // The next item in visible order, or null.
    static duTreeItem* NextVisible(duTreeItem* item);
    // True when every ancestor up to the root is expanded.
    bool IsShown(duTreeItem* item) const;
    // Adds (sign 1) or removes (sign -1) the rows under a shown, expanded item from the counts.
    void CountDescendants(duTreeItem* item, int sign);
    void CountRow(duTreeItem* item, int sign);
    int RowWidthKey(duTreeItem* item);
    int TextWidth(duTreeItem* item);
    void RebuildWidths();
    void RebuildOrder();
    // The row under a client point: its item (or null) and layout.
    duTreeItem* RowAt(POINT pt, RowLayout* layout);
    void Unlink(duTreeItem* item);
    void FreeSubtree(duTreeItem* item);
    void ToggleExpand(duTreeItem* item);
    void SetHot(duTreeItem* item);
    void HideShownTooltip();
    void ButtonDown(UINT code);
    int DocumentWidth();

    duTreeItem root_;
    duTreeItem* hot_ = nullptr;
    duTreeItem* selected_ = nullptr;
    int count_ = 0;
    wchar_t itemStyle_[DU_NAME_CAPACITY] = {};
    wchar_t indentStyle_[DU_NAME_CAPACITY] = {};
    wchar_t font_[DU_NAME_CAPACITY] = {};
    int itemHeight_ = 18;
    int indentWidth_ = 0;
    int indentHeight_ = 0;
    int iconWidth_ = 16;
    int iconHeight_ = 16;
    int indentIconSpace_ = 0;
    int iconTextSpace_ = 0;
    int userValue_ = 0;
    BOOL tooltip_ = FALSE;
    BOOL tooltipShown_ = FALSE;
    int hitPart_ = DU_TREE_HIT_ROW;

    std::unordered_set<duTreeItem*> live_;
    int visibleCount_ = 0;
    // Widths of the shown rows (indent x level + text width) with their number of rows.
    std::map<int, int> widths_;
    bool widthsDirty_ = false;
    std::vector<duTreeItem*> order_;
    bool orderDirty_ = false;
    ScopedMemoryDC measureDc_;
    // The widths of the characters 32-255 in the rows' font, when they add up as a text's extent.
    static const int kCharWidths = 256;
    void TakeCharWidths(HFONT font);
    HFONT charWidthsFont_ = nullptr;
    bool charWidthsUsable_ = false;
    int charWidths_[kCharWidths] = {};
};
