// duTabButton (tag "tabbutton"): one tab of a row of sibling tab buttons; the selected tab shows
// its page (the control named by tabpage) and the others hide theirs. The host window may refuse
// a selection by answering DUM_TBBSELECTED (1, 0) with a non-zero result.
#pragma once

#include "widgets/du_button_parts.h"
#include "window/du_plugin.h"

#include <vector>

class duTabButton : public duPlugin {
    DU_OBJECT_CLASS(duTabButton)

public:
    duTabButton() = default;

    void STDMETHODCALLTYPE OnMouseIn(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    // Selects this tab unless it is selected already or the host refuses.
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnTimer(UINT id) override;
    void STDMETHODCALLTYPE OnRedraw() override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    // Also shows or hides the page for the initial selection.
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-125.
    virtual BOOL STDMETHODCALLTYPE IsSelected();
    // Selects this tab and deselects its siblings without notifying or repainting.
    virtual void STDMETHODCALLTYPE Select();
    virtual BOOL STDMETHODCALLTYPE IsAutoSize();
    virtual void STDMETHODCALLTYPE SetAutoSize(BOOL autoSize);
    virtual int STDMETHODCALLTYPE GetFixLeft();
    virtual void STDMETHODCALLTYPE SetFixLeft(int value);
    virtual int STDMETHODCALLTYPE GetFixRight();
    virtual void STDMETHODCALLTYPE SetFixRight(int value);
    virtual int STDMETHODCALLTYPE GetIconX();
    virtual void STDMETHODCALLTYPE SetIconX(int value);
    virtual int STDMETHODCALLTYPE GetIconY();
    virtual void STDMETHODCALLTYPE SetIconY(int value);
    virtual int STDMETHODCALLTYPE GetIconWidth();
    virtual void STDMETHODCALLTYPE SetIconWidth(int value);
    virtual int STDMETHODCALLTYPE GetIconHeight();
    virtual void STDMETHODCALLTYPE SetIconHeight(int value);
    virtual LPCWSTR STDMETHODCALLTYPE GetIcon();
    virtual void STDMETHODCALLTYPE SetIcon(LPCWSTR name);
    virtual BOOL STDMETHODCALLTYPE IsFade();
    virtual void STDMETHODCALLTYPE SetFade(BOOL fade);
    virtual int STDMETHODCALLTYPE GetFadeInSpeed();
    virtual void STDMETHODCALLTYPE SetFadeInSpeed(int value);
    virtual int STDMETHODCALLTYPE GetFadeOutSpeed();
    virtual void STDMETHODCALLTYPE SetFadeOutSpeed(int value);
    virtual LPCWSTR STDMETHODCALLTYPE GetTooltip();
    virtual void STDMETHODCALLTYPE SetTooltip(LPCWSTR text);
    virtual LPCWSTR STDMETHODCALLTYPE GetTabPage();
    virtual void STDMETHODCALLTYPE SetTabPage(LPCWSTR name);

    const duFade& GetFadeState() const { return look_.fade; }

protected:
    ~duTabButton() = default;

private:
    void Change(UINT from, UINT to);
    // Stores the selected flag and shows or hides the page; nothing when the flag already has
    // that value.
    void SetSelected(BOOL selected);
    // The live tab buttons among this tab's siblings (this one included), in child order.
    std::vector<duTabButton*> Row();

    duButtonLook look_;
    wchar_t tabPage_[DU_NAME_CAPACITY] = {};
    BOOL selected_ = FALSE;
};
