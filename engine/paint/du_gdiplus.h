// GDI+ glue: decoding, scaling and the vector drawing of style items. This pair is the only
// place that includes the GDI+ headers; everything it hands out is plain Win32 (DIB sections in
// the engine's premultiplied format, see du_surface.h).
#pragma once

#include "scoped_handle.h"

#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <vector>

bool duGdiplusStartup(ULONG_PTR* token);
void duGdiplusShutdown(ULONG_PTR token);

// One decoded frame: a 32-bit top-down premultiplied DIB section (owned) and its delay.
struct duDecodedFrame {
    ScopedBitmap bitmap;
    uint32_t* bits = nullptr;
    int delay = 0;  // milliseconds; 0 for a still image
};

struct duDecodedImage {
    int width = 0;
    int height = 0;
    std::vector<duDecodedFrame> frames;  // one for a still image, one per frame of an animation
};

// Decodes any format GDI+ reads. Frame delays come from the frame-delay property (hundredths of a
// second) of animations. False when the stream does not decode or a bitmap cannot be made.
bool duDecodeImage(IStream* stream, duDecodedImage* image);

// Draws premultiplied pixels scaled into a new DIB section (high-quality smoothing, default
// interpolation). Null when either size is not positive.
HBITMAP duScaleImage(const uint32_t* bits, int width, int height, int newWidth, int newHeight,
                     uint32_t** newBits);

// The same with high-quality bicubic interpolation, cell by cell: the source is cut at the
// columns `sourceX` and rows `sourceY` (ascending, inside the image) and each cell lands between
// the matching `targetX`/`targetY` cuts of the new picture, its edge pixels repeated beyond its
// border. No colour crosses a cut (the parts of a nine-part image, the frames of a strip) and no
// dark fringe appears at the picture's edges. Pictures drawn at a display scale other than 100 %.
struct duResampleCuts {
    std::vector<int> sourceX, sourceY, targetX, targetY;
};
HBITMAP duResampleImage(const uint32_t* bits, int width, int height, int newWidth, int newHeight,
                        const duResampleCuts& cuts, uint32_t** newBits);

// Converts straight-alpha ARGB pixels into the engine's premultiplied format in place.
bool duPremultiplyArgb(uint32_t* pixels, int width, int height);

// Vector drawing on a DC through a GDI+ graphics object; colours are 0xAARRGGBB. dashStyle is
// the GDI+ dash style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot). Pens wider than 4096
// pixels are drawn 4096 wide.
struct duRectPaint {
    float x = 0, y = 0, width = 0, height = 0;
    bool fill = false;
    uint32_t fillArgb = 0;
    bool border = false;
    uint32_t borderArgb = 0;
    float penWidth = 1;
    int dashStyle = 0;
};
// Fills (x, y, width, height), then draws the border over (x, y, width - 1, height - 1).
void duPaintRectangle(HDC dc, const duRectPaint& paint);
void duDrawLine(HDC dc, float x1, float y1, float x2, float y2, uint32_t argb, float penWidth, int dashStyle);
// An ellipse in (x, y, width, height) filled with wholeArgb, then the slice of it from startAngle
// sweeping sweepAngle degrees (clockwise from 3 o'clock) filled with sliceArgb; high-quality
// smoothing. No slice for a sweep of 0.
void duFillPie(HDC dc, float x, float y, float width, float height, uint32_t wholeArgb, uint32_t sliceArgb,
               float startAngle, float sweepAngle);
