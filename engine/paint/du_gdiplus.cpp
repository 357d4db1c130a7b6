// GDI+ glue through the flat API: start-up, decoding into DIB sections, scaling, vector drawing.
#include "paint/du_gdiplus.h"

#include "paint/du_surface.h"
#include "paint/gif_file.h"
#include "paint/icon_file.h"

#include <algorithm>
using std::max;  // the GDI+ headers of some SDKs expect min and max in scope
using std::min;
#include <gdiplus.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// An image keeps at most this many frames, and all of its frames together at most this many
// pixels (128 MiB of bitmaps): a small file must not claim gigabytes. An animation beyond either
// keeps its first frames; a single frame beyond the pixel cap does not load.
const unsigned long long kMaxFrames = 256;
const unsigned long long kMaxImagePixels = 32ULL * 1024 * 1024;

// Owners for the flat API's objects.
template <typename T, GpStatus(WINGDIPAPI* Free)(T*)>
class GpHolder {
public:
    GpHolder() = default;
    ~GpHolder()
    {
        if (object_)
            Free(object_);
    }
    GpHolder(const GpHolder&) = delete;
    GpHolder& operator=(const GpHolder&) = delete;
    T* get() const { return object_; }
    T** put() { return &object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

GpStatus WINGDIPAPI DisposeBitmap(GpBitmap* bitmap)
{
    return GdipDisposeImage(bitmap);
}

using GpImageHolder = GpHolder<GpImage, GdipDisposeImage>;
using GpBitmapHolder = GpHolder<GpBitmap, DisposeBitmap>;
using GpGraphicsHolder = GpHolder<GpGraphics, GdipDeleteGraphics>;
using GpBrushHolder = GpHolder<GpBrush, GdipDeleteBrush>;
using GpPenHolder = GpHolder<GpPen, GdipDeletePen>;

// Copies the active frame of a raster image into the DIB as premultiplied pixels.
bool CopyFrameBits(GpImage* image, int width, int height, uint32_t* bits)
{
    ImageType type = ImageTypeUnknown;
    GdipGetImageType(image, &type);
    if (type == ImageTypeBitmap) {
        GpRect rect(0, 0, width, height);
        BitmapData data = {};
        if (GdipBitmapLockBits(static_cast<GpBitmap*>(image), &rect, ImageLockModeRead,
                               PixelFormat32bppPARGB, &data) != Ok)
            return false;
        for (int y = 0; y < height; ++y)
            std::memcpy(bits + y * width, static_cast<BYTE*>(data.Scan0) + y * data.Stride, width * 4);
        GdipBitmapUnlockBits(static_cast<GpBitmap*>(image), &data);
        return true;
    }
    // Vector images are drawn into a bitmap over the DIB's own pixels.
    GpBitmapHolder target;
    if (GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(bits),
                                  target.put()) != Ok)
        return false;
    GpGraphicsHolder graphics;
    if (GdipGetImageGraphicsContext(target.get(), graphics.put()) != Ok)
        return false;
    return GdipDrawImageRectI(graphics.get(), image, 0, 0, width, height) == Ok;
}

std::vector<int> FrameDelays(GpImage* image, UINT frames)
{
    std::vector<int> delays(frames, 0);
    UINT size = 0;
    if (GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &size) != Ok || size < sizeof(PropertyItem))
        return delays;
    std::vector<BYTE> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    if (GdipGetPropertyItem(image, PropertyTagFrameDelay, size, item) != Ok || !item->value)
        return delays;
    UINT values = item->length / 4;
    const BYTE* value = static_cast<const BYTE*>(item->value);
    for (UINT i = 0; i < frames && i < values; ++i) {
        LONG hundredths = 0;
        std::memcpy(&hundredths, value + i * 4, 4);
        delays[i] = static_cast<int>(std::min<long long>(INT_MAX, std::max<long long>(0, hundredths * 10LL)));
    }
    return delays;
}

// A PNG whose chunks claim more bytes than the file holds, or whose last chunk is cut short, is
// refused before decoding: a decoder that trusts the lengths reads past its buffer (Wine's does). Other formats pass; the stream is
// left at its start.
bool IsSoundPngStream(IStream* stream)
{
    static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    STATSTG stat = {};
    LARGE_INTEGER start = {};
    BYTE head[8] = {};
    ULONG read = 0;
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) ||
        FAILED(stream->Read(head, sizeof(head), &read)) || read != sizeof(head) ||
        std::memcmp(head, kSignature, sizeof(head)) != 0) {
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        return true;
    }
    const ULONGLONG size = stat.cbSize.QuadPart;
    ULONGLONG at = sizeof(kSignature);
    bool sound = true;
    while (at + 12 <= size) {
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(at);
        if (FAILED(stream->Seek(position, STREAM_SEEK_SET, nullptr)) || FAILED(stream->Read(head, 8, &read)) || read != 8)
            break;
        ULONGLONG length = (ULONGLONG{head[0]} << 24) | (ULONGLONG{head[1]} << 16) | (ULONGLONG{head[2]} << 8) | head[3];
        if (length > size - at - 12) {
            sound = false;
            break;
        }
        if (std::memcmp(head + 4, "IEND", 4) == 0)
            break;
        at += 12 + length;
    }
    // Without the end chunk, the file must end where a chunk ends: a chunk cut short is read past
    // its end as well.
    if (sound && at + 12 > size && at != size)
        sound = false;
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return sound;
}

// A file of one kind (known by its first bytes) goes to the decoder only when `sound` accepts
// its first `cap` bytes (`whole` tells whether that is all of it); other files pass. The stream
// is left at its start.
bool IsSoundStreamOfKind(IStream* stream, ULONG headSize, ULONGLONG cap, bool (*looksLike)(const BYTE*, size_t),
                         bool (*sound)(const BYTE*, size_t, bool whole))
{
    STATSTG stat = {};
    LARGE_INTEGER start = {};
    BYTE head[8] = {};
    ULONG read = 0;
    bool result = true;
    if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) && SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) &&
        SUCCEEDED(stream->Read(head, std::min<ULONG>(headSize, sizeof(head)), &read)) && looksLike(head, read)) {
        std::vector<BYTE> bytes(static_cast<size_t>(std::min(stat.cbSize.QuadPart, cap)));
        result = SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) &&
                 SUCCEEDED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) &&
                 read == bytes.size() && sound(bytes.data(), bytes.size(), stat.cbSize.QuadPart <= cap);
    }
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return result;
}

// Icons and cursors must be whole and sound (icon_file.h).
bool IsSoundIconStream(IStream* stream)
{
    return IsSoundStreamOfKind(stream, 4, 16u << 20, &LooksLikeIconFile, [](const BYTE* bytes, size_t size, bool whole) {
        return whole && IsSoundIconFile(bytes, size);
    });
}

// A GIF with too many blocks or cut short is refused (gif_file.h).
bool IsSoundGifStream(IStream* stream)
{
    return IsSoundStreamOfKind(stream, 6, 64u << 20, &LooksLikeGifFile, [](const BYTE* bytes, size_t size, bool) {
        return IsCompleteGifFile(bytes, size);
    });
}

}  // namespace

bool duGdiplusStartup(ULONG_PTR* token)
{
    GdiplusStartupInput input;  // version 1, no debug callback, background thread and codecs on
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = FALSE;
    input.SuppressExternalCodecs = FALSE;
    return GdiplusStartup(token, &input, nullptr) == Ok;
}

void duGdiplusShutdown(ULONG_PTR token)
{
    GdiplusShutdown(token);
}

// The frames kept of one image: all of them within the caps, else the first ones that fit.
static UINT KeptFrames(UINT frames, UINT width, UINT height)
{
    const unsigned long long pixels = static_cast<unsigned long long>(width) * height;
    const unsigned long long fit = kMaxImagePixels / pixels;
    return static_cast<UINT>(std::min<unsigned long long>({frames, kMaxFrames, fit}));
}

static bool DecodeImage(IStream* stream, duDecodedImage* result)
{
    GpImageHolder image;
    if (!stream || !IsSoundPngStream(stream) || !IsSoundIconStream(stream) || !IsSoundGifStream(stream) ||
        GdipLoadImageFromStream(stream, image.put()) != Ok)
        return false;
    UINT width = 0, height = 0;
    GdipGetImageWidth(image.get(), &width);
    GdipGetImageHeight(image.get(), &height);
    if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF ||
        static_cast<unsigned long long>(width) * height > kMaxImagePixels)
        return false;

    UINT frames = 1;
    GUID dimension = FrameDimensionPage;
    UINT dimensions = 0;
    if (GdipImageGetFrameDimensionsCount(image.get(), &dimensions) == Ok && dimensions > 0) {
        std::vector<GUID> list(dimensions);
        if (GdipImageGetFrameDimensionsList(image.get(), list.data(), dimensions) == Ok) {
            dimension = list[0];
            if (GdipImageGetFrameCount(image.get(), &dimension, &frames) != Ok || frames == 0)
                frames = 1;
        }
    }
    const bool animated = frames > 1;
    frames = KeptFrames(frames, width, height);
    std::vector<int> delays = animated ? FrameDelays(image.get(), frames) : std::vector<int>(frames, 0);

    result->width = static_cast<int>(width);
    result->height = static_cast<int>(height);
    result->frames.resize(frames);
    for (UINT i = 0; i < frames; ++i) {
        duDecodedFrame& frame = result->frames[i];
        bool selected = frames == 1 || GdipImageSelectActiveFrame(image.get(), &dimension, i) == Ok;
        if (selected)
            frame.bitmap.reset(duCreateDib32(result->width, result->height, &frame.bits));
        if (!selected || !frame.bitmap || !CopyFrameBits(image.get(), result->width, result->height, frame.bits)) {
            *result = duDecodedImage();
            return false;
        }
        frame.delay = delays[i];
    }
    return true;
}

bool duDecodeImage(IStream* stream, duDecodedImage* result)
{
    *result = duDecodedImage();
    try {
        return DecodeImage(stream, result);
    } catch (const std::bad_alloc&) {
        *result = duDecodedImage();
        return false;
    }
}

HBITMAP duScaleImage(const uint32_t* bits, int width, int height, int newWidth, int newHeight, uint32_t** newBits)
{
    *newBits = nullptr;
    if (!bits || width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0)
        return nullptr;
    uint32_t* targetBits = nullptr;
    ScopedBitmap result(duCreateDib32(newWidth, newHeight, &targetBits));
    if (!result)
        return nullptr;
    ::GdiFlush();
    GpBitmapHolder source, target;
    if (GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                  reinterpret_cast<BYTE*>(const_cast<uint32_t*>(bits)), source.put()) != Ok ||
        GdipCreateBitmapFromScan0(newWidth, newHeight, newWidth * 4, PixelFormat32bppPARGB,
                                  reinterpret_cast<BYTE*>(targetBits), target.put()) != Ok)
        return nullptr;
    GpGraphicsHolder graphics;
    if (GdipGetImageGraphicsContext(target.get(), graphics.put()) != Ok)
        return nullptr;
    GdipSetSmoothingMode(graphics.get(), SmoothingModeHighQuality);
    if (GdipDrawImageRectI(graphics.get(), source.get(), 0, 0, newWidth, newHeight) != Ok)
        return nullptr;
    *newBits = targetBits;
    return result.release();
}

namespace {

// Draws a whole premultiplied picture into another of any size: high-quality bicubic, the edge
// pixels mirrored beyond the border so that the edges keep their colour.
bool ResampleWhole(const uint32_t* bits, int width, int height, uint32_t* target, int targetWidth, int targetHeight)
{
    GpBitmapHolder source, destination;
    if (GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                  reinterpret_cast<BYTE*>(const_cast<uint32_t*>(bits)), source.put()) != Ok ||
        GdipCreateBitmapFromScan0(targetWidth, targetHeight, targetWidth * 4, PixelFormat32bppPARGB,
                                  reinterpret_cast<BYTE*>(target), destination.put()) != Ok)
        return false;
    // Pixels for pixels whatever the display's DPI (GDI+ gives new bitmaps the screen's resolution).
    GdipBitmapSetResolution(source.get(), 96.0f, 96.0f);
    GdipBitmapSetResolution(destination.get(), 96.0f, 96.0f);
    GpGraphicsHolder graphics;
    if (GdipGetImageGraphicsContext(destination.get(), graphics.put()) != Ok)
        return false;
    GdipSetPageUnit(graphics.get(), UnitPixel);
    GdipSetCompositingMode(graphics.get(), CompositingModeSourceCopy);
    GdipSetInterpolationMode(graphics.get(), InterpolationModeHighQualityBicubic);
    GdipSetPixelOffsetMode(graphics.get(), PixelOffsetModeHalf);
    GpImageAttributes* attributes = nullptr;
    if (GdipCreateImageAttributes(&attributes) != Ok)
        return false;
    GdipSetImageAttributesWrapMode(attributes, WrapModeTileFlipXY, 0, FALSE);
    const GpStatus drawn = GdipDrawImageRectRectI(graphics.get(), source.get(), 0, 0, targetWidth, targetHeight, 0, 0,
                                                  width, height, UnitPixel, attributes, nullptr, nullptr);
    GdipDisposeImageAttributes(attributes);
    return drawn == Ok;
}

}  // namespace

HBITMAP duResampleImage(const uint32_t* bits, int width, int height, int newWidth, int newHeight,
                        const duResampleCuts& cuts, uint32_t** newBits)
{
    *newBits = nullptr;
    if (!bits || width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0 ||
        cuts.sourceX.size() != cuts.targetX.size() || cuts.sourceY.size() != cuts.targetY.size())
        return nullptr;
    uint32_t* targetBits = nullptr;
    ScopedBitmap result(duCreateDib32(newWidth, newHeight, &targetBits));
    if (!result)
        return nullptr;
    ::GdiFlush();
    // Whole-picture bounds around the cuts: cell i spans edges i and i + 1. Each cell is copied
    // out and resampled as a picture of its own, so nothing beyond its border reaches it.
    auto edges = [](const std::vector<int>& inner, int size) {
        std::vector<int> all = {0};
        all.insert(all.end(), inner.begin(), inner.end());
        all.push_back(size);
        return all;
    };
    const std::vector<int> sx = edges(cuts.sourceX, width), sy = edges(cuts.sourceY, height);
    const std::vector<int> tx = edges(cuts.targetX, newWidth), ty = edges(cuts.targetY, newHeight);
    std::vector<uint32_t> cell, scaled;
    try {
        for (size_t j = 0; j + 1 < sy.size(); ++j) {
            for (size_t i = 0; i + 1 < sx.size(); ++i) {
                const int sw = sx[i + 1] - sx[i], sh = sy[j + 1] - sy[j];
                const int tw = tx[i + 1] - tx[i], th = ty[j + 1] - ty[j];
                if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0 || tx[i] < 0 || ty[j] < 0 || tx[i + 1] > newWidth ||
                    ty[j + 1] > newHeight)
                    continue;
                cell.assign(static_cast<size_t>(sw) * sh, 0);
                for (int y = 0; y < sh; ++y)
                    std::memcpy(&cell[static_cast<size_t>(y) * sw], bits + static_cast<size_t>(sy[j] + y) * width + sx[i],
                                static_cast<size_t>(sw) * 4);
                scaled.assign(static_cast<size_t>(tw) * th, 0);
                if (!ResampleWhole(cell.data(), sw, sh, scaled.data(), tw, th))
                    return nullptr;
                for (int y = 0; y < th; ++y)
                    std::memcpy(targetBits + static_cast<size_t>(ty[j] + y) * newWidth + tx[i],
                                &scaled[static_cast<size_t>(y) * tw], static_cast<size_t>(tw) * 4);
            }
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    *newBits = targetBits;
    return result.release();
}

bool duPremultiplyArgb(uint32_t* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return false;
    GpBitmapHolder source;
    if (GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels),
                                  source.put()) != Ok)
        return false;
    GpRect rect(0, 0, width, height);
    BitmapData data = {};
    if (GdipBitmapLockBits(source.get(), &rect, ImageLockModeRead, PixelFormat32bppPARGB, &data) != Ok)
        return false;
    std::vector<uint32_t> converted;
    try {
        converted.resize(static_cast<size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        GdipBitmapUnlockBits(source.get(), &data);
        return false;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(&converted[static_cast<size_t>(y) * width], static_cast<BYTE*>(data.Scan0) + y * data.Stride,
                    width * 4);
    GdipBitmapUnlockBits(source.get(), &data);
    std::memcpy(pixels, converted.data(), converted.size() * 4);
    return true;
}

namespace {

struct duFloatBox {
    double left, top, right, bottom;
};

// The length of one repeat of a GDI+ dash style, in pen widths (0 for solid).
double DashPeriod(int dashStyle)
{
    static const double kPeriods[] = {0, 4, 2, 6, 8};
    return dashStyle >= 0 && dashStyle < 5 ? kPeriods[dashStyle] : 0;
}

// Draws the segment cut to `box` (Liang-Barsky), its start moved only by whole repeats of the
// dash pattern (`period` pixels, 0 for solid) so that the pixels inside the box are unchanged,
// while GDI+ no longer walks every dash of a segment up to a billion pixels long.
void DrawClippedSegment(GpGraphics* graphics, GpPen* pen, double x1, double y1, double x2, double y2, double period,
                        const duFloatBox& box)
{
    const double dx = x2 - x1, dy = y2 - y1;
    double enter = 0, leave = 1;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {x1 - box.left, box.right - x1, y1 - box.top, box.bottom - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    if (enter > leave)
        return;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (period > 0 && length > 0)
        enter = std::floor(enter * length / period) * period / length;
    GdipDrawLine(graphics, pen, static_cast<REAL>(x1 + enter * dx), static_cast<REAL>(y1 + enter * dy),
                 static_cast<REAL>(x1 + leave * dx), static_cast<REAL>(y1 + leave * dy));
}

// How far an edge at `from` may move towards `limit` by whole repeats of `period` pixels.
double WholeRepeats(double from, double limit, double period)
{
    const double gap = std::abs(limit - from);
    return period > 0 ? std::floor(gap / period) * period : gap;
}

// The clip box of the DC with a margin for the pen and antialiasing; false when nothing can be
// drawn. A DC without a clip box gets a box round everything.
bool DrawingBox(HDC dc, float penWidth, duFloatBox* box)
{
    RECT clip;
    const int kind = ::GetClipBox(dc, &clip);
    if (kind == NULLREGION)
        return false;
    if (kind == ERROR) {
        *box = {-1e12, -1e12, 1e12, 1e12};
        return true;
    }
    const double margin = std::abs(penWidth) + 2;
    *box = {clip.left - margin, clip.top - margin, clip.right + margin, clip.bottom + margin};
    return true;
}

// Pens are drawn at most this wide: far wider than any window, while the system's path widening
// takes seconds at 64K pixels and does not finish at a million.
const float kMaxPenWidth = 4096;

float SanePenWidth(float penWidth)
{
    return penWidth > kMaxPenWidth ? kMaxPenWidth : penWidth;
}

// A pen's dash units are pen widths, with thin pens counted as one pixel.
double PenUnit(float penWidth)
{
    return penWidth > 1 ? penWidth : 1;
}

// ---- Opaque fills and one-pixel solid frames without GDI+ ----
//
// A gradient between two equal opaque colours writes that colour with alpha 255 through the DC's
// clip and viewport: the pixels GDI+ gives an opaque solid fill of whole pixels, and the four
// one-pixel strips its one-pixel solid pen draws round (x, y, width - 1, height - 1), at a
// fraction of the cost (GDI+ renders into a private ARGB buffer and blends it back).

bool IsWhole(float value)
{
    return value == std::floor(value) && std::fabs(value) < 1e9f;
}

bool HasWholePixels(const duRectPaint& paint)
{
    return IsWhole(paint.x) && IsWhole(paint.y) && IsWhole(paint.width) && IsWhole(paint.height);
}

bool IsOpaque(uint32_t argb)
{
    return (argb >> 24) == 0xFF;
}

void FillOpaque(HDC dc, RECT rect, const duFloatBox& box, uint32_t argb)
{
    const RECT clip = {static_cast<LONG>(std::max(box.left, -1e9)), static_cast<LONG>(std::max(box.top, -1e9)),
                       static_cast<LONG>(std::min(box.right, 1e9)), static_cast<LONG>(std::min(box.bottom, 1e9))};
    if (!::IntersectRect(&rect, &rect, &clip))
        return;
    const COLOR16 red = static_cast<COLOR16>(((argb >> 16) & 0xFF) << 8);
    const COLOR16 green = static_cast<COLOR16>(((argb >> 8) & 0xFF) << 8);
    const COLOR16 blue = static_cast<COLOR16>((argb & 0xFF) << 8);
    TRIVERTEX corners[2] = {{rect.left, rect.top, red, green, blue, 0xFF00},
                            {rect.right, rect.bottom, red, green, blue, 0xFF00}};
    GRADIENT_RECT gradient = {0, 1};
    ::GradientFill(dc, corners, 2, &gradient, 1, GRADIENT_FILL_RECT_H);
}

void FrameOpaque(HDC dc, const RECT& rect, const duFloatBox& box, uint32_t argb)
{
    const RECT strips[] = {{rect.left, rect.top, rect.right, rect.top + 1},
                           {rect.left, rect.bottom - 1, rect.right, rect.bottom},
                           {rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1},
                           {rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}};
    for (const RECT& strip : strips)
        FillOpaque(dc, strip, box, argb);
}

}  // namespace

void duPaintRectangle(HDC dc, const duRectPaint& requested)
{
    duRectPaint paint = requested;
    paint.penWidth = SanePenWidth(paint.penWidth);
    duFloatBox box;
    if ((!paint.fill && !paint.border) || !DrawingBox(dc, paint.penWidth, &box))
        return;
    const bool whole = HasWholePixels(paint);
    const RECT rect = {static_cast<LONG>(paint.x), static_cast<LONG>(paint.y),
                       static_cast<LONG>(static_cast<double>(paint.x) + paint.width),
                       static_cast<LONG>(static_cast<double>(paint.y) + paint.height)};
    if (whole && paint.fill && IsOpaque(paint.fillArgb)) {
        FillOpaque(dc, rect, box, paint.fillArgb);
        paint.fill = false;
    }
    const bool plainFrame = whole && paint.border && IsOpaque(paint.borderArgb) && paint.dashStyle == 0 &&
                            paint.penWidth == 1.0f && paint.width >= 2 && paint.height >= 2;
    if (plainFrame && !paint.fill) {
        FrameOpaque(dc, rect, box, paint.borderArgb);
        return;
    }
    GpGraphicsHolder graphics;
    if ((!paint.fill && !paint.border) || GdipCreateFromHDC(dc, graphics.put()) != Ok)
        return;
    GpBrushHolder brush;
    if (paint.fill && GdipCreateSolidFill(paint.fillArgb, reinterpret_cast<GpSolidFill**>(brush.put())) == Ok) {
        const double left = std::max<double>(paint.x, box.left), top = std::max<double>(paint.y, box.top);
        const double right = std::min<double>(paint.x + paint.width, box.right);
        const double bottom = std::min<double>(paint.y + paint.height, box.bottom);
        if (right > left && bottom > top)
            GdipFillRectangle(graphics.get(), brush.get(), static_cast<REAL>(left), static_cast<REAL>(top),
                              static_cast<REAL>(right - left), static_cast<REAL>(bottom - top));
    }
    GpPenHolder pen;
    if (!paint.border || GdipCreatePen1(paint.borderArgb, paint.penWidth, UnitWorld, pen.put()) != Ok)
        return;
    GdipSetPenDashStyle(pen.get(), static_cast<DashStyle>(paint.dashStyle));
    const double x = paint.x, y = paint.y, right = x + paint.width - 1, bottom = y + paint.height - 1;
    if (x >= box.left && y >= box.top && right <= box.right && bottom <= box.bottom) {
        GdipDrawRectangle(graphics.get(), pen.get(), paint.x, paint.y, paint.width - 1, paint.height - 1);
        return;
    }
    // Each side outside the box moves in by whole repeats of the dash pattern: the dashes of the
    // sides inside keep their places, whether the pattern runs on round the corners or not.
    if (right < box.left || x > box.right || bottom < box.top || y > box.bottom)
        return;
    const double period = std::max(DashPeriod(paint.dashStyle), 1.0) * PenUnit(paint.penWidth);
    const double left = x < box.left ? x + WholeRepeats(x, box.left, period) : x;
    const double top = y < box.top ? y + WholeRepeats(y, box.top, period) : y;
    const double newRight = right > box.right ? right - WholeRepeats(right, box.right, period) : right;
    const double newBottom = bottom > box.bottom ? bottom - WholeRepeats(bottom, box.bottom, period) : bottom;
    GdipDrawRectangle(graphics.get(), pen.get(), static_cast<REAL>(left), static_cast<REAL>(top),
                      static_cast<REAL>(newRight - left), static_cast<REAL>(newBottom - top));
}

void duDrawLine(HDC dc, float x1, float y1, float x2, float y2, uint32_t argb, float penWidth, int dashStyle)
{
    penWidth = SanePenWidth(penWidth);
    GpGraphicsHolder graphics;
    GpPenHolder pen;
    duFloatBox box;
    if (!DrawingBox(dc, penWidth, &box) || GdipCreateFromHDC(dc, graphics.put()) != Ok ||
        GdipCreatePen1(argb, penWidth, UnitWorld, pen.put()) != Ok)
        return;
    GdipSetPenDashStyle(pen.get(), static_cast<DashStyle>(dashStyle));
    // Only lines far longer than any window are cut: a cut diagonal starts between pixels and may
    // step differently by a pixel.
    const double kLongLine = 32768;
    if (std::abs(x2 - x1) + std::abs(y2 - y1) < kLongLine) {
        GdipDrawLine(graphics.get(), pen.get(), x1, y1, x2, y2);
        return;
    }
    DrawClippedSegment(graphics.get(), pen.get(), x1, y1, x2, y2, DashPeriod(dashStyle) * PenUnit(penWidth), box);
}

void duFillPie(HDC dc, float x, float y, float width, float height, uint32_t wholeArgb, uint32_t sliceArgb,
               float startAngle, float sweepAngle)
{
    GpGraphicsHolder graphics;
    if (width <= 0 || height <= 0 || GdipCreateFromHDC(dc, graphics.put()) != Ok)
        return;
    GdipSetSmoothingMode(graphics.get(), SmoothingModeHighQuality);
    GpBrushHolder whole;
    if (GdipCreateSolidFill(wholeArgb, reinterpret_cast<GpSolidFill**>(whole.put())) == Ok)
        GdipFillEllipse(graphics.get(), whole.get(), x, y, width, height);
    GpBrushHolder slice;
    if (sweepAngle != 0 && GdipCreateSolidFill(sliceArgb, reinterpret_cast<GpSolidFill**>(slice.put())) == Ok)
        GdipFillPie(graphics.get(), slice.get(), x, y, width, height, startAngle, sweepAngle);
}
