// duLink (tag "link"): a style that lights up under the pointer and, when clicked, opens its URL
// through the system shell and sends DUM_LKCLICK. The rich statics family's tags (link, xmlstatic,
// staticex) are registered from du_link.cpp.
#pragma once

#include "window/du_plugin.h"

// Characters of the URL field, terminator included.
const size_t DU_URL_CAPACITY = 1024;

class duLink : public duPlugin {
    DU_OBJECT_CLASS(duLink)

public:
    duLink() = default;

    void STDMETHODCALLTYPE OnMouseIn(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-100.
    virtual LPCWSTR STDMETHODCALLTYPE GetUrl();
    // Keeps at most 1023 characters; null is ignored.
    virtual void STDMETHODCALLTYPE SetUrl(LPCWSTR url);
    // The shell's "open" of the URL, shown normally; its result (above 32 for success). An empty
    // URL is not handed to the shell: 0.
    virtual int STDMETHODCALLTYPE OpenUrl();

protected:
    ~duLink() = default;

private:
    void Show(UINT state);

    wchar_t url_[DU_URL_CAPACITY] = {};
};
