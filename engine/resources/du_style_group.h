// duStyleGroup: a named style, the ordered list of style items that paints a control for its
// state. The group owns its items; list order is drawing order.
#pragma once

#include "resources/du_res_base.h"

#include <vector>

class duStyleBase;

class duStyleGroup : public duResBase {
    DU_OBJECT_CLASS(duStyleGroup)

public:
    duStyleGroup() = default;

    int STDMETHODCALLTYPE GetType() override { return DU_RES_STYLEGROUP; }
    // Creates one item per child element by tag (image, text, rect, line; any case), in document
    // order; other tags are skipped. Returns 1.
    int STDMETHODCALLTYPE LoadFromXml(const TiXmlElement* element) override;

    // Slots 13-23. The drawing operations take the control rectangle, the control's state, text
    // and alpha, and draw every item whose state mask shares a bit with `state`.
    virtual void STDMETHODCALLTYPE Draw(HDC dc, const RECT* rect, UINT state, LPCWSTR text, int alpha);
    // Every matching item except text items.
    virtual void STDMETHODCALLTYPE DrawBack(HDC dc, const RECT* rect, UINT state, LPCWSTR text, int alpha);
    // Only the matching text items. (windows.h turns the name into DrawTextW everywhere.)
    virtual void STDMETHODCALLTYPE DrawText(HDC dc, const RECT* rect, UINT state, LPCWSTR text, int alpha);
    // Every matching item in grey: colours are replaced by their grey value and images by a grey
    // copy registered for the moment of the draw; every replaced value is restored afterwards.
    virtual void STDMETHODCALLTYPE DrawGray(HDC dc, const RECT* rect, UINT state, LPCWSTR text, int alpha);
    virtual int STDMETHODCALLTYPE GetCount();
    // Appends; the group takes ownership. 0 for null.
    virtual int STDMETHODCALLTYPE AddStyle(duStyleBase* item);
    // Removes and destroys; 0 for an index out of range.
    virtual int STDMETHODCALLTYPE DeleteStyle(int index);
    virtual duStyleBase* STDMETHODCALLTYPE GetStyle(int index);
    // The extent of the text measured by the first text item matching `state`; (0, 0) without
    // one. Does nothing for a null text or size.
    virtual void STDMETHODCALLTYPE GetTextExtent(UINT state, LPCWSTR text, SIZE* size);
    // Swap with the previous (valid for 1 .. count - 1) or next item (0 .. count - 2); 0 otherwise.
    virtual int STDMETHODCALLTYPE MoveUp(int index);
    virtual int STDMETHODCALLTYPE MoveDown(int index);

protected:
    ~duStyleGroup();

private:
    enum class Pass { All, Back, Text };
    void DrawPass(Pass pass, HDC dc, const RECT* rect, UINT state, LPCWSTR text, int alpha);
    void DrawItemGray(duStyleBase* item, HDC dc, const RECT* rect, LPCWSTR text, int alpha);

    std::vector<duStyleBase*> items_;
};
