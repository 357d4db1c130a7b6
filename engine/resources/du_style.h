// duStyleBase: a style item, one drawing step of a style group (image, text, rectangle, line).
// Also the control states that select items and the placement of an item inside the control.
//
// Drawing: items paint into a DC whose bitmap is a 32-bit premultiplied DIB section (du_surface.h)
// for a control rectangle in that DC's coordinates. Items hold no GDI objects between draws; the
// image or font they use is looked up by name in the skin's resource manager at every draw.
#pragma once

#include "core/du_object.h"
#include "core/du_values.h"

#include <cstdint>

class TiXmlElement;
class duResManager;

// Style item type codes.
enum : int {
    DU_STYLE_IMAGE = 1,
    DU_STYLE_TEXT = 2,
    DU_STYLE_RECT = 3,
    DU_STYLE_LINE = 4,
};

// Control states; an item is drawn when its state mask shares a bit with the control's state.
enum : UINT {
    DU_STATE_NORMAL = 0x1,
    DU_STATE_OVER = 0x2,
    DU_STATE_PRESS = 0x4,
    DU_STATE_FOCUS = 0x8,
    DU_STATE_DISABLE = 0x10,
    DU_STATE_NORMALALL = 0x1F,
    DU_STATE_CHECKED = 0x100,
    DU_STATE_CHECKEDOVER = 0x400,  // 0x200 is not used
    DU_STATE_CHECKEDPRESS = 0x800,
    DU_STATE_CHECKEDFOCUS = 0x1000,
    DU_STATE_CHECKEDDISABLE = 0x2000,
    DU_STATE_CHECKEDALL = 0x3D00,
    DU_STATE_ALL = 0x3D1F,
};

// The mask named in a `state` attribute ("normal", "over", ..., "all"; any case). A missing,
// empty or unknown name means normal.
UINT duParseStateName(LPCWSTR name);

// Placement of an item inside the control rectangle: negative left/top count from the control's
// right/bottom edge, right/bottom are offsets from the control's right/bottom, a non-zero width or
// height fixes the size, and a result that is a single point becomes the whole control. The six
// values are skin pixels, scaled to `dpi` edge by edge (du_dpi.h).
RECT duPlaceItem(const RECT& control, int left, int top, int right, int bottom, int width, int height,
                 int dpi = 96);

// GDI+ dash style of a border or line type name (solid, dash, dot, dashdot, dashnotdot; any case);
// anything else is solid (0).
int duDashStyle(LPCWSTR name);

// 0xAARRGGBB from a COLORREF and an alpha (clamped to 0-255), as GDI+ takes colours.
inline uint32_t duArgb(COLORREF color, int alpha)
{
    BYTE a = static_cast<BYTE>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(GetRValue(color)) << 16) |
           (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

// Grey of a colour: (red * 306 + green * 601 + blue * 117) >> 10 in all three components.
COLORREF duGrayColor(COLORREF color);

class duStyleBase : public duObject {
public:
    // Slots 9-25, after duObject's nine.
    virtual int STDMETHODCALLTYPE GetType() = 0;
    // Paints the item for the control rectangle; `text` is the control's text, `alpha` its
    // constant alpha (0-255). The item does not test its own state: the group does.
    virtual void STDMETHODCALLTYPE Draw(HDC dc, const RECT* rect, LPCWSTR text, int alpha) = 0;
    // Reads the common attributes (left, top, right, bottom, width, height, state); each class
    // then reads its own. Returns 1.
    virtual int STDMETHODCALLTYPE LoadFromXml(const TiXmlElement* element);
    virtual int STDMETHODCALLTYPE GetLeft();
    virtual void STDMETHODCALLTYPE SetLeft(int left);
    virtual int STDMETHODCALLTYPE GetTop();
    virtual void STDMETHODCALLTYPE SetTop(int top);
    virtual int STDMETHODCALLTYPE GetRight();
    virtual void STDMETHODCALLTYPE SetRight(int right);
    virtual int STDMETHODCALLTYPE GetBottom();
    virtual void STDMETHODCALLTYPE SetBottom(int bottom);
    virtual int STDMETHODCALLTYPE GetWidth();
    virtual void STDMETHODCALLTYPE SetWidth(int width);
    virtual int STDMETHODCALLTYPE GetHeight();
    virtual void STDMETHODCALLTYPE SetHeight(int height);
    virtual UINT STDMETHODCALLTYPE GetState();
    virtual void STDMETHODCALLTYPE SetState(UINT state);

    // The skin's resource manager (not owned), where images and fonts are looked up.
    duResManager* GetOwner() const { return owner_; }
    void SetOwner(duResManager* owner) { owner_ = owner; }
    // The item's rectangle inside that control rectangle, at the DPI being painted at.
    RECT Place(const RECT& control) const;
    // Copies the state and the six placement values (used by cloning).
    void CopyBaseFrom(const duStyleBase& other);

protected:
    duStyleBase() = default;
    ~duStyleBase() = default;

private:
    int left_ = 0;
    int top_ = 0;
    int right_ = 0;
    int bottom_ = 0;
    int width_ = 0;
    int height_ = 0;
    UINT state_ = DU_STATE_NORMAL;
    duResManager* owner_ = nullptr;
};
