// duTreeListItem (tag "treelistitem"): the control that leads each row of a tree list. It draws its
// node's expand button and check box, indents the row's content by the node's level, and turns
// clicks on the button or the box into expanding or checking through its tree list.
#pragma once

#include "window/du_plugin.h"

struct duTreeListNode;
class duTreeListCtrl;

class duTreeListItem : public duPlugin {
    DU_OBJECT_CLASS(duTreeListItem)

public:
    duTreeListItem() = default;

    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98 onwards; the setters store only.
    virtual int STDMETHODCALLTYPE GetLevel();
    virtual void STDMETHODCALLTYPE SetLevel(int level);
    virtual BOOL STDMETHODCALLTYPE GetExpand();
    virtual void STDMETHODCALLTYPE SetExpand(BOOL expand);
    virtual BOOL STDMETHODCALLTYPE GetShowCheckBox();
    virtual void STDMETHODCALLTYPE SetShowCheckBox(BOOL show);
    virtual int STDMETHODCALLTYPE GetCheckState();
    virtual void STDMETHODCALLTYPE SetCheckState(int state);
    virtual duTreeListNode* STDMETHODCALLTYPE GetNode();
    virtual void STDMETHODCALLTYPE SetNode(duTreeListNode* node);
    // Moves the first child right of the expand button and the check box, and places it.
    virtual void STDMETHODCALLTYPE UpdateLayout();

    // ---- Not virtual: geometry in the item's own coordinates ----
    RECT ExpandRect();
    RECT CheckBoxRect();

protected:
    ~duTreeListItem() = default;

private:
    duTreeListCtrl* TreeList();

    int indentX_ = 0;
    wchar_t indentStyle_[DU_NAME_CAPACITY] = {};
    int indentWidth_ = 0;
    int indentHeight_ = 0;
    wchar_t checkBoxImage_[DU_NAME_CAPACITY] = {};
    int checkBoxWidth_ = 0;
    int checkBoxHeight_ = 0;
    int indentSpace_ = 0;
    int checkBoxSpace_ = 0;
    int expandSpace_ = 0;
    int level_ = 0;
    BOOL expanded_ = FALSE;
    BOOL showCheckBox_ = FALSE;
    int checkState_ = 1;
    duTreeListNode* node_ = nullptr;
};
