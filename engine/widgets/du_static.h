// duStatic (tag "static"): a text label painted from its style, which shows its text as a tooltip
// when the text does not fit (or always, with showtooltip).
#pragma once

#include "window/du_plugin.h"

class duStatic : public duPlugin {
    DU_OBJECT_CLASS(duStatic)

public:
    duStatic() = default;

    void STDMETHODCALLTYPE OnMouseIn(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-99.
    virtual BOOL STDMETHODCALLTYPE IsShowTooltip();
    virtual void STDMETHODCALLTYPE SetShowTooltip(BOOL show);

    // Whether the text fits the first text item of the style (true without text or text item).
    bool TextFits();

protected:
    ~duStatic() = default;

private:
    BOOL showTooltip_ = FALSE;
};
