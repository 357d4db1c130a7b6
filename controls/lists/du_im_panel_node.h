// duIMPanelNode (tag "impanelnode"): a group header among a listboxex's rows; a click collapses
// or expands the siblings that follow it, up to the next node of the same level.
#pragma once

#include "window/du_plugin.h"

class duIMPanelNode : public duPlugin {
    DU_OBJECT_CLASS(duIMPanelNode)

public:
    duIMPanelNode() = default;

    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseDbClick(POINT pt) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-100. Expand shows (1) or hides (0) the group, then DUM_IMPEXPAND.
    virtual void STDMETHODCALLTYPE Expand(BOOL show);
    // The "expand" attribute as stored; the group's visibility does not change it.
    virtual BOOL STDMETHODCALLTYPE IsExpand();
    virtual int STDMETHODCALLTYPE GetLevel();

protected:
    ~duIMPanelNode() = default;

private:
    BOOL expand_ = FALSE;
    int level_ = 0;
};
