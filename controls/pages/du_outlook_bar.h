// duOutlookBar (tag "outlookbar"): a stack of bands with clickable headers; the headers up to the
// open band sit at the top, the rest at the bottom, and the open band's pane fills the space between.
// The navigation family's tags (outlookbar, page) are registered from du_outlook_bar.cpp.
#pragma once

#include "window/du_plugin.h"

#include <string>
#include <vector>

class duOutlookBar : public duPlugin {
    DU_OBJECT_CLASS(duOutlookBar)

public:
    duOutlookBar() = default;

    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override {}
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;

    // Slots 98-107. Indexes out of range: getters give null, setters and DeleteBand do nothing (0).
    virtual int STDMETHODCALLTYPE GetBandCount();
    // 0 <= index <= count inserts a closed band before index; else 0. Nothing is shown or painted.
    virtual int STDMETHODCALLTYPE InsertBand(int index, LPCWSTR text, duPlugin* pane);
    virtual LPCWSTR STDMETHODCALLTYPE GetBandText(int index);
    virtual void STDMETHODCALLTYPE SetBandText(int index, LPCWSTR text);
    virtual duPlugin* STDMETHODCALLTYPE GetBandPane(int index);
    virtual void STDMETHODCALLTYPE SetBandPane(int index, duPlugin* pane);
    virtual int STDMETHODCALLTYPE DeleteBand(int index);
    virtual int STDMETHODCALLTYPE GetOpenBand();
    // Closes every band and hides its pane, then opens the band at index and places its pane.
    virtual void STDMETHODCALLTYPE OpenBand(int index);

    // ---- Not virtual ----
    UINT GetBandState(int index) const;
    // The header of a band in control-local coordinates (empty for a bad index).
    RECT GetHeaderRect(int index);

protected:
    ~duOutlookBar() = default;

private:
    struct Band {
        std::wstring text;
        UINT state;
        duPlugin* pane;
        bool open;
    };

    int HeaderHeight() const;
    Band* Find(int index);
    // The band whose header contains a client point of the host window, or -1.
    int HeaderAt(POINT pt);
    void ShowPane(duPlugin* pane, BOOL show);

    wchar_t itemStyle_[DU_NAME_CAPACITY] = {};
    int itemHeight_ = 0;
    std::vector<Band> bands_;
};
