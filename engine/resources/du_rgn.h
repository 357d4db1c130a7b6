// duRgn: a named window region of the skin, made on request for a given window size: a rounded
// rectangle, one rounded only at the top, or the opaque shape of a style's image scaled like the
// image's paint mode would scale it.
#pragma once

#include "resources/du_res_base.h"
#include "scoped_handle.h"

class duRgn : public duResBase {
    DU_OBJECT_CLASS(duRgn)

public:
    duRgn() = default;

    int STDMETHODCALLTYPE GetType() override { return DU_RES_RGN; }
    // Reads type, roundx, roundy and style. Returns 1.
    int STDMETHODCALLTYPE LoadFromXml(const TiXmlElement* element) override;

    // Slots 13-21.
    virtual LPCWSTR STDMETHODCALLTYPE GetRgnType();
    virtual void STDMETHODCALLTYPE SetRgnType(LPCWSTR type);
    virtual int STDMETHODCALLTYPE GetRoundX();
    virtual void STDMETHODCALLTYPE SetRoundX(int value);
    virtual int STDMETHODCALLTYPE GetRoundY();
    virtual void STDMETHODCALLTYPE SetRoundY(int value);
    virtual LPCWSTR STDMETHODCALLTYPE GetStyleName();
    virtual void STDMETHODCALLTYPE SetStyleName(LPCWSTR name);
    // A new region for a window of that size, owned by the caller (usually handed to
    // SetWindowRgn); null for an unknown type or when the shape cannot be made.
    virtual HRGN STDMETHODCALLTYPE CreateRegion(int width, int height);

protected:
    ~duRgn() = default;

private:
    HRGN CreateRoundRect(int width, int height) const;
    HRGN CreateHalfRoundRect(int width, int height) const;
    HRGN CreateFromStyle(int width, int height);

    wchar_t type_[DU_NAME_CAPACITY] = {};
    int roundX_ = 0;
    int roundY_ = 0;
    wchar_t style_[DU_NAME_CAPACITY] = {};
    // The opaque pixels of the style's image, made on first use.
    ScopedRegion base_;
    int baseWidth_ = 0;
    int baseHeight_ = 0;
};
