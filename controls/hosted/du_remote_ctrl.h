// duRemoteCtrl (tag "remotectrl"): the scroll frame of a remote surface larger than the hosted
// window that shows it; keeps two scroll bars on the remote size and reports the offsets.
#pragma once

#include "window/du_plugin.h"

class duHwndObj;
class duScroll;

class duRemoteCtrl : public duPlugin {
    DU_OBJECT_CLASS(duRemoteCtrl)

public:
    duRemoteCtrl() = default;

    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override {}
    void STDMETHODCALLTYPE Resize(const RECT* parent) override;
    void STDMETHODCALLTYPE OnVScroll(int code, int position) override;
    void STDMETHODCALLTYPE OnHScroll(int code, int position) override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-106.
    virtual LPCWSTR STDMETHODCALLTYPE GetHorzScrollBar();
    virtual void STDMETHODCALLTYPE SetHorzScrollBar(LPCWSTR name);
    virtual LPCWSTR STDMETHODCALLTYPE GetVertScrollBar();
    virtual void STDMETHODCALLTYPE SetVertScrollBar(LPCWSTR name);
    virtual LPCWSTR STDMETHODCALLTYPE GetHwndObj();
    virtual void STDMETHODCALLTYPE SetHwndObj(LPCWSTR name);
    virtual int STDMETHODCALLTYPE GetRemoteWidth();
    virtual int STDMETHODCALLTYPE GetRemoteHeight();
    // Negative sizes become 0; the bars follow and DUM_REMOTECTRL reports the offsets.
    virtual void STDMETHODCALLTYPE SetRemoteSize(int width, int height);

    // ---- Not virtual ----
    int GetOffsetX() const { return offsetX_; }
    int GetOffsetY() const { return offsetY_; }

protected:
    ~duRemoteCtrl() = default;

private:
    // Sets one bar to the remote extent with the visible extent as page; returns its position
    // (the previous offset when the bar is missing).
    int FitBar(duScroll* bar, int extent, int page, int offset);
    void OnScroll(int code, int position, int* offset);

    wchar_t vertBar_[DU_NAME_CAPACITY] = {};
    wchar_t horzBar_[DU_NAME_CAPACITY] = {};
    wchar_t hwndObj_[DU_NAME_CAPACITY] = {};
    int offsetX_ = 0;
    int offsetY_ = 0;
    int remoteWidth_ = 0;
    int remoteHeight_ = 0;
};
