// duImage: a named picture of the skin, decoded once into DIB sections in the engine's
// premultiplied 32-bit top-down format (du_surface.h), so that painting only blends. A skin's image
// keeps its file's bytes from the load and is decoded when its pixels or size are first asked for.
// Animated GIFs keep one DIB section and one delay per frame; the current bitmap is frame 0.
// The image owns every bitmap and the optional hue/lightness/saturation working copy.
#pragma once

#include "paint/du_hls.h"
#include "resources/du_res_base.h"
#include "scoped_handle.h"

#include <objidl.h>

#include <cstdint>
#include <vector>

class duImage : public duResBase {
    DU_OBJECT_CLASS(duImage)

public:
    duImage() = default;

    int STDMETHODCALLTYPE GetType() override { return DU_RES_IMAGE; }
    // Reads `value` (the file inside the skin); its bytes are decoded on first use. A missing file
    // leaves the image empty with the trace "failed to loading image[%s]" at once, a file that does
    // not decode the same at its first use. Returns 1 either way.
    int STDMETHODCALLTYPE LoadFromXml(const TiXmlElement* element) override;

    // Slots 13-32.
    // Replaces the contents with a transparent image of that size (both > 0).
    virtual int STDMETHODCALLTYPE CreateImage(int width, int height);
    virtual int STDMETHODCALLTYPE LoadFromFile(LPCWSTR path);
    virtual int STDMETHODCALLTYPE LoadFromMemory(const BYTE* bytes, int size);
    // A null stream fails and keeps the contents; otherwise the contents are replaced (and stay
    // empty when decoding fails). Each decode trims the process's working set.
    virtual int STDMETHODCALLTYPE LoadFromStream(IStream* stream);
    virtual uint32_t* STDMETHODCALLTYPE GetBits();
    virtual HBITMAP STDMETHODCALLTYPE GetHBitmap();
    virtual int STDMETHODCALLTYPE GetWidth();
    virtual int STDMETHODCALLTYPE GetHeight();
    virtual int STDMETHODCALLTYPE GetFrameCount();
    // Frame getters give 0 for an index outside 0 .. frame count - 1.
    virtual HBITMAP STDMETHODCALLTYPE GetFrameBitmap(int index);
    virtual uint32_t* STDMETHODCALLTYPE GetFrameBits(int index);
    virtual int STDMETHODCALLTYPE GetFrameDelay(int index);
    // Builds the hue/lightness/saturation working copy once.
    virtual int STDMETHODCALLTYPE PrepareHLS();
    // Rewrites blue, green and red from the working copy shifted by the offsets (alpha stays);
    // calls do not accumulate. 0 without a working copy.
    virtual int STDMETHODCALLTYPE AdjustHLS(int hue, int saturation, int lightness);
    virtual void STDMETHODCALLTYPE Reserved();
    virtual LPCWSTR STDMETHODCALLTYPE GetValue();
    virtual void STDMETHODCALLTYPE SetValue(LPCWSTR value);
    // New unregistered images with a random 100-character name, owned by the caller.
    virtual duImage* STDMETHODCALLTYPE CreateGrayImage();
    virtual duImage* STDMETHODCALLTYPE CreateScaledImage(int width, int height);
    // Replaces the contents with the icon's colour bitmap, keeping its alpha.
    virtual int STDMETHODCALLTYPE LoadFromIcon(HICON icon);

    // The picture as drawn at `dpi` (not a slot: engine-internal). Its pixel grid is the image's
    // scaled to dpi / 96 with duScaleValue: a skin variant made for that scale ("name@2x.png",
    // "name@1.5x.png" beside "name.png") when the skin holds one, else the sharpest variant (or
    // the image) resampled with high-quality bicubic interpolation, separately between the cuts
    // (image columns and rows where a selection or a part of a nine-part image begins or ends),
    // so that no part blurs into its neighbour. Made on first use and kept until the pixels
    // change. At 96 DPI it is the image itself. False without a bitmap.
    struct Picture {
        HBITMAP bitmap = nullptr;
        const uint32_t* bits = nullptr;
        int width = 0;
        int height = 0;
    };
    bool GetPicture(int dpi, Picture* picture) { return GetPicture(dpi, {}, {}, picture); }
    // A grey copy of the image (CreateGrayImage), for drawing in grey: made on first use and kept,
    // owned by the image, until its pixels are replaced or recoloured. Null without pixels.
    duImage* GetGrayCopy();
    bool GetPicture(int dpi, const std::vector<int>& cutsX, const std::vector<int>& cutsY, Picture* picture);

protected:
    ~duImage() = default;

private:
    struct Frame {
        ScopedBitmap bitmap;
        uint32_t* bits = nullptr;
        int delay = 0;
    };
    struct Variant {
        int dpi = 0;  // the DPI it was made for
        Frame frame;
        int width = 0;
        int height = 0;
        std::vector<int> cutsX, cutsY;  // pictures made by resampling: where they were cut
        bool copied = false;            // the skin's own picture for that scale: serves any cuts
    };
    // Reads the skin's variants of this image once (a colouring of the image hides them).
    void LoadVariants();
    // Decodes the bytes kept by LoadFromXml, once.
    void DecodePending();
    bool MakePicture(int dpi, Variant* made);
    void Clear();
    duImage* CreateSibling(int width, int height);

    std::vector<BYTE> pending_;  // the file's bytes until the first use decodes them
    std::vector<Frame> frames_;  // empty, one still image, or the frames of an animation
    int width_ = 0;
    int height_ = 0;
    wchar_t value_[DU_NAME_CAPACITY] = {};
    std::vector<duHls> hls_;
    bool variantsRead_ = false;
    std::vector<Variant> variants_;  // the skin's own, read at the first scaled draw
    std::vector<Variant> pictures_;  // made per DPI
    duObjectPtr<duImage> gray_;      // the kept grey copy
};
