// duFont: a named font of the skin and the GDI font made from it, kept from load to destruction.
// The height is in skin pixels; windows drawn at another DPI get a copy made at the scaled height,
// kept beside the first until the font changes.
#pragma once

#include "resources/du_res_base.h"
#include "scoped_handle.h"

#include <map>

// Font heights beyond this (either sign) are made at this height.
constexpr int kMaxFontHeight = 1024;

class duFont : public duResBase {
    DU_OBJECT_CLASS(duFont)

public:
    duFont() = default;

    int STDMETHODCALLTYPE GetType() override { return DU_RES_FONT; }
    // height and weight are always read (missing gives 0); italic, underline, strikeout ("true" or
    // "false" in any case) and fontface only when present. Then makes the GDI font.
    int STDMETHODCALLTYPE LoadFromXml(const TiXmlElement* element) override;

    // Slots 13-27.
    virtual int STDMETHODCALLTYPE GetHeight();
    virtual void STDMETHODCALLTYPE SetHeight(int height);
    virtual int STDMETHODCALLTYPE GetWeight();
    virtual void STDMETHODCALLTYPE SetWeight(int weight);
    virtual BOOL STDMETHODCALLTYPE GetItalic();
    virtual void STDMETHODCALLTYPE SetItalic(BOOL italic);
    virtual BOOL STDMETHODCALLTYPE GetUnderline();
    virtual void STDMETHODCALLTYPE SetUnderline(BOOL underline);
    virtual BOOL STDMETHODCALLTYPE GetStrikeOut();
    virtual void STDMETHODCALLTYPE SetStrikeOut(BOOL strikeOut);
    virtual LPCWSTR STDMETHODCALLTYPE GetFontFace();
    virtual void STDMETHODCALLTYPE SetFontFace(LPCWSTR face);
    // The font at the DPI being painted at (du_dpi.h): the font itself at 96 DPI.
    virtual HFONT STDMETHODCALLTYPE GetHFont();
    // Takes ownership; the previous font and its scaled copies are deleted.
    virtual void STDMETHODCALLTYPE SetHFont(HFONT font);
    // Replaces the GDI font with one made from the fields (height negated and kept within
    // kMaxFontHeight, GB2312 character set, string precision, character clipping, default
    // quality, variable pitch Swiss family).
    // Returns 1 when a font was made. (windows.h turns the name into CreateFontW everywhere.)
    virtual int STDMETHODCALLTYPE CreateFont();

protected:
    ~duFont();

private:
    int height_ = 12;
    int weight_ = 400;
    BOOL italic_ = FALSE;
    BOOL underline_ = FALSE;
    BOOL strikeOut_ = FALSE;
    wchar_t face_[DU_NAME_CAPACITY] = {};
    ScopedFont font_;
    std::map<int, ScopedFont> scaled_;  // by DPI
};
