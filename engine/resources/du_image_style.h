// duImageStyle: the image item of a style, which blends a selection of an image resource into the
// item's rectangle by one of six paint modes. Each piece is one AlphaBlend of the image's
// premultiplied DIB section with its per-pixel alpha and the control's constant alpha; only pieces
// inside the DC's clip are built, and a small tile over a large area is composed into one bitmap
// of the visible part and blended once. The pieces of the edge-keeping modes (a nine-part frame)
// are composed once into a kept bitmap of the item's size (du_piece_cache.h) and blended as one.
#pragma once

#include "paint/du_piece_cache.h"
#include "resources/du_style.h"

#include <vector>

class duImage;

enum class duPaintMode { None, Normal, Stretch, Tile, StretchHorz, StretchVert, StretchPartAll };

// normal, tile, stretch, stretchvert, stretchhorz, stretchpartall in any case; anything else None.
duPaintMode duParsePaintMode(LPCWSTR name);

// One AlphaBlend: destination and source as position and size.
using duImagePiece = duBlendPiece;

struct duImageParts {
    int left, top, right, bottom;
};

// The pieces that one draw blends, in drawing order: dest and source are (x, y, width, height);
// pieces with a non-positive size or a source not wholly inside the image are left out. With a
// clip, pieces outside it are left out too and unscaled pieces (normal, tile) are cut to it. A tile
// that would need more than a few thousand pieces gives none (the draw composes it instead).
std::vector<duImagePiece> duImagePieces(duPaintMode mode, const RECT& dest, const RECT& source,
                                        const duImageParts& parts, int imageWidth, int imageHeight,
                                        const RECT* clip = nullptr);

class duImageStyle : public duStyleBase {
    DU_OBJECT_CLASS(duImageStyle)

public:
    duImageStyle() = default;

    int STDMETHODCALLTYPE GetType() override { return DU_STYLE_IMAGE; }
    // Nothing is drawn for a null DC or rectangle, alpha 0, a missing image or one without a bitmap.
    void STDMETHODCALLTYPE Draw(HDC dc, const RECT* rect, LPCWSTR text, int alpha) override;
    int STDMETHODCALLTYPE LoadFromXml(const TiXmlElement* element) override;

    // Slots 26-45.
    virtual int STDMETHODCALLTYPE GetLeftPart();
    virtual void STDMETHODCALLTYPE SetLeftPart(int value);
    virtual int STDMETHODCALLTYPE GetTopPart();
    virtual void STDMETHODCALLTYPE SetTopPart(int value);
    virtual int STDMETHODCALLTYPE GetRightPart();
    virtual void STDMETHODCALLTYPE SetRightPart(int value);
    virtual int STDMETHODCALLTYPE GetBottomPart();
    virtual void STDMETHODCALLTYPE SetBottomPart(int value);
    virtual int STDMETHODCALLTYPE GetSelectLeft();
    virtual void STDMETHODCALLTYPE SetSelectLeft(int value);
    virtual int STDMETHODCALLTYPE GetSelectTop();
    virtual void STDMETHODCALLTYPE SetSelectTop(int value);
    virtual int STDMETHODCALLTYPE GetSelectWidth();
    virtual void STDMETHODCALLTYPE SetSelectWidth(int value);
    virtual int STDMETHODCALLTYPE GetSelectHeight();
    virtual void STDMETHODCALLTYPE SetSelectHeight(int value);
    virtual LPCWSTR STDMETHODCALLTYPE GetPicFile();
    virtual void STDMETHODCALLTYPE SetPicFile(LPCWSTR name);
    virtual LPCWSTR STDMETHODCALLTYPE GetPaintMode();
    virtual void STDMETHODCALLTYPE SetPaintMode(LPCWSTR mode);

    void CopyFrom(const duImageStyle& other);
    // Draws as Draw does, with `image` in place of the named picture (a grey copy).
    void DrawImage(HDC dc, const RECT* rect, int alpha, duImage* image);

protected:
    ~duImageStyle() = default;

private:
    int leftPart_ = 0;
    int rightPart_ = 0;
    int topPart_ = 0;
    int bottomPart_ = 0;
    int selectLeft_ = 0;
    int selectTop_ = 0;
    int selectWidth_ = 0;
    int selectHeight_ = 0;
    wchar_t picFile_[DU_NAME_CAPACITY] = {};
    wchar_t paintMode_[DU_NAME_CAPACITY] = {};
};
