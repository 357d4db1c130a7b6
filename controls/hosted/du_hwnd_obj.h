// duHwndObj (tag "hwndobj"): hosts a native child window over the control's rectangle, shown only
// while the control and all its ancestors are, with focus and enabling passed to it. The hosted
// family's tags (hwndobj, flash, remotectrl) are registered from du_hwnd_obj.cpp.
#pragma once

#include "window/du_plugin.h"

class duHwndObj : public duPlugin {
    DU_OBJECT_CLASS(duHwndObj)

public:
    duHwndObj() = default;

    BOOL STDMETHODCALLTYPE IsFocus() override;
    BOOL STDMETHODCALLTYPE IsDisable() override;
    void STDMETHODCALLTYPE SetFocus(BOOL focus) override;
    void STDMETHODCALLTYPE SetDisable(BOOL disable) override;
    void STDMETHODCALLTYPE Resize(const RECT* parent) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override {}
    void STDMETHODCALLTYPE OnCreate() override {}
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-100. AttachHwnd: 0 unless the handle is a window. The hosted window is never
    // destroyed by the control.
    virtual int STDMETHODCALLTYPE AttachHwnd(HWND hwnd);
    virtual HWND STDMETHODCALLTYPE GetHostedHwnd();
    virtual HWND STDMETHODCALLTYPE DetachHwnd();

protected:
    ~duHwndObj() = default;

    // Moves the hosted window over the control's rectangle, z-order untouched.
    void PlaceHosted(UINT extraFlags);
};
