// Named pictures: decoding, frames, grey and scaled copies, icons and skin colouring.
#include "resources/du_image.h"

#include "paint/du_dpi.h"
#include "paint/du_gdiplus.h"
#include "resources/du_res_manager.h"
#include "skin/du_skin_files.h"
#include "paint/du_surface.h"
#include "core/du_trace.h"
#include "skin/du_xml.h"
#include "com_ptr.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>
#include <random>

namespace {

// 100 characters from the 62-letter alphabet. Seeded with the time at each call; the call count
// is mixed in so that two calls within one second still differ.
std::wstring RandomImageName()
{
    static const wchar_t kAlphabet[] = L"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static unsigned calls = 0;
    // The seed mixes the time, the tick count and the call count multiplied by a constant, so
    // back-to-back calls get different seeds.
    std::mt19937 random(static_cast<unsigned>(std::time(nullptr)) ^ (++calls * 2654435761u) ^ ::GetTickCount());
    std::uniform_int_distribution<int> pick(0, 61);
    // The 100 characters are each drawn from the 62 letters of kAlphabet (indices 0 to 61).
    std::wstring name(100, L'0');
    for (wchar_t& c : name)
        c = kAlphabet[pick(random)];
    return name;
}

// A stream over a fixed global copy of the bytes; the stream frees the block.
ComPtr<IStream> StreamOverCopy(const BYTE* bytes, size_t size)
{
    ComPtr<IStream> stream;
    // The block is copied into and not kept by the caller, so the stream does not depend on the
    // caller's bytes staying alive.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return stream;
    void* target = ::GlobalLock(block);
    if (!target) {
        ::GlobalFree(block);
        return stream;
    }
    std::memcpy(target, bytes, size);
    ::GlobalUnlock(block);
    // With fDeleteOnRelease TRUE the stream frees the block when it is released; only when
    // creation fails must the block be freed here.
    if (FAILED(::CreateStreamOnHGlobal(block, TRUE, stream.put())))
        ::GlobalFree(block);
    return stream;
}

}  // namespace

void duImage::Clear()
{
    // Pending bytes, frames, colouring data, scaled pictures, variants and the grey copy all go;
    // variantsRead_ is reset so the variants are looked up again.
    pending_.clear();
    frames_.clear();
    hls_.clear();
    width_ = height_ = 0;
    pictures_.clear();
    variants_.clear();
    variantsRead_ = false;
    gray_.reset();
}

namespace {

// The variants a skin may hold for an image, with the DPI each was drawn for.
const struct {
    const wchar_t* suffix;
    int dpi;
} kVariants[] = {{L"@2x", 192}, {L"@1.5x", 144}};

// "folder\name.png" -> "folder\name@2x.png"; a name without extension gets the suffix at its end.
std::wstring VariantName(const std::wstring& value, const wchar_t* suffix)
{
    const size_t slash = value.find_last_of(L"\\/");
    const size_t dot = value.rfind(L'.');
    const size_t at = dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) ? value.size() : dot;
    return value.substr(0, at) + suffix + value.substr(at);
}

}  // namespace

void duImage::LoadVariants()
{
    if (variantsRead_)
        return;
    // The flag is set before the early returns, so a missing owner, name or file is never retried
    // until Clear.
    variantsRead_ = true;
    duSkinFiles* files = GetOwner() ? GetOwner()->GetSkinFiles() : nullptr;
    // Once PrepareHLS has run, variants are not read: AdjustHLS recolours only the image's own
    // pixels, and scaled pictures are then made from those.
    if (!files || !value_[0] || !hls_.empty())
        return;
    for (const auto& kind : kVariants) {
        const std::wstring name = VariantName(value_, kind.suffix);
        // Names too long for the name buffer are skipped.
        if (name.size() >= DU_NAME_CAPACITY)
            continue;
        HGLOBAL block = nullptr;
        IStream* stream = nullptr;
        // The return value is not used; the stream is checked instead.
        files->GetSkinFile(name.c_str(), &block, &stream);
        duDecodedImage decoded;
        if (stream && duDecodeImage(stream, &decoded) && !decoded.frames.empty()) {
            Variant variant;
            variant.dpi = kind.dpi;
            // Only the first frame of a variant is kept.
            variant.frame.bitmap = std::move(decoded.frames[0].bitmap);
            variant.frame.bits = decoded.frames[0].bits;
            variant.width = decoded.width;
            variant.height = decoded.height;
            variants_.push_back(std::move(variant));
        }
        files->ReleaseSkinFile(block, stream);
    }
}

bool duImage::MakePicture(int dpi, Variant* made)
{
    // A scale that rounds a side down to 0 gives no picture.
    const int width = duScaleValue(width_, dpi), height = duScaleValue(height_, dpi);
    if (width <= 0 || height <= 0)
        return false;
    LoadVariants();
    // The variant made for this scale, else the smallest one above it (shrinking keeps detail),
    // else the largest, else the image.
    auto better = [dpi](const Variant& candidate, const Variant* best) {
        if (!best)
            return true;
        const bool candidateAbove = candidate.dpi >= dpi, bestAbove = best->dpi >= dpi;
        if (candidateAbove != bestAbove)
            return candidateAbove;
        return candidateAbove ? candidate.dpi < best->dpi : candidate.dpi > best->dpi;
    };
    const Variant* best = nullptr;
    for (const Variant& variant : variants_) {
        if (better(variant, best))
            best = &variant;
    }
    // With no variant, frame 0 of the image itself is the source.
    const uint32_t* source = best ? best->frame.bits : GetBits();
    const int sourceWidth = best ? best->width : width_, sourceHeight = best ? best->height : height_;
    made->dpi = dpi;
    made->width = width;
    made->height = height;
    // When the source already has the target size, its pixels are copied without resampling;
    // copied marks the picture as valid for any cuts.
    if (sourceWidth == width && sourceHeight == height) {
        made->frame.bitmap.reset(duCreateDib32(width, height, &made->frame.bits));
        if (!made->frame.bitmap)
            return false;
        ::GdiFlush();
        std::memcpy(made->frame.bits, source, static_cast<size_t>(width) * height * sizeof(uint32_t));
        made->copied = true;
        return true;
    }
    // Cuts in the image's pixels, at their place in the source and in the new picture.
    duResampleCuts cuts;
    auto place = [](const std::vector<int>& at, int size, int sourceSize, int dpi, std::vector<int>* inSource,
                    std::vector<int>* inTarget) {
        for (int cut : at) {
            // Maps the cut into the source with rounding to nearest: width_ 30, source 45 and cut
            // 7 give (630 + 30) / 60 = 11, which is 10.5 rounded up.
            inSource->push_back(static_cast<int>((2LL * cut * sourceSize + size) / (2LL * size)));
            inTarget->push_back(static_cast<int>(duScaleEdge(cut, dpi)));
        }
    };
    // made->cutsX and made->cutsY were filled in by GetPicture before this call.
    place(made->cutsX, width_, sourceWidth, dpi, &cuts.sourceX, &cuts.targetX);
    place(made->cutsY, height_, sourceHeight, dpi, &cuts.sourceY, &cuts.targetY);
    made->frame.bitmap.reset(
        duResampleImage(source, sourceWidth, sourceHeight, width, height, cuts, &made->frame.bits));
    return static_cast<bool>(made->frame.bitmap);
}

bool duImage::GetPicture(int dpi, const std::vector<int>& cutsX, const std::vector<int>& cutsY, Picture* picture)
{
    // GetHBitmap decodes pending bytes first, so an image that does not decode gives false here.
    if (!picture || !GetHBitmap())
        return false;
    // At the default DPI the image's own bitmap and size are handed out and nothing is cached.
    if (dpi == DU_DEFAULT_DPI) {
        *picture = Picture{GetHBitmap(), GetBits(), width_, height_};
        return true;
    }
    // Only cuts strictly inside the image count, each once and in order.
    auto inside = [](const std::vector<int>& cuts, int size) {
        std::vector<int> kept;
        for (int cut : cuts) {
            if (cut > 0 && cut < size)
                kept.push_back(cut);
        }
        std::sort(kept.begin(), kept.end());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        return kept;
    };
    Variant made;
    made.cutsX = inside(cutsX, width_);
    made.cutsY = inside(cutsY, height_);
    for (const Variant& cached : pictures_) {
        // A copied picture matches any cuts, since none were used to make it; a resampled one
        // needs the same cuts.
        if (cached.dpi == dpi && (cached.copied || (cached.cutsX == made.cutsX && cached.cutsY == made.cutsY))) {
            *picture = Picture{cached.frame.bitmap.get(), cached.frame.bits, cached.width, cached.height};
            return true;
        }
    }
    if (!MakePicture(dpi, &made))
        return false;
    *picture = Picture{made.frame.bitmap.get(), made.frame.bits, made.width, made.height};
    // The Picture handed out points into the Variant's frame, which pictures_ keeps until Clear or
    // AdjustHLS empties it.
    pictures_.push_back(std::move(made));
    return true;
}

namespace {

// The whole stream's bytes, or false when it cannot be read.
bool ReadStream(IStream* stream, std::vector<BYTE>* bytes)
{
    STATSTG stat = {};
    LARGE_INTEGER start = {};
    // An empty stream, one over 0x7FFFFFFF bytes, or one that cannot seek to its start is refused
    // before any allocation.
    if (!stream || FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart == 0 ||
        stat.cbSize.QuadPart > 0x7FFFFFFF || FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return false;
    try {
        // A size too large to allocate gives false instead of throwing out of the loader.
        bytes->resize(static_cast<size_t>(stat.cbSize.QuadPart));
    } catch (const std::bad_alloc&) {
        return false;
    }
    ULONG read = 0;
    // The whole stream must come back in one Read; a short read counts as failure.
    const bool whole = SUCCEEDED(stream->Read(bytes->data(), static_cast<ULONG>(bytes->size()), &read)) &&
                       read == bytes->size();
    // The stream is rewound whatever the outcome, leaving it at its start for the caller.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return whole;
}

}  // namespace

int duImage::LoadFromXml(const TiXmlElement* element)
{
    duCopyString(value_, duXmlAttribute(element, "value").c_str());
    duSkinFiles* files = GetOwner() ? GetOwner()->GetSkinFiles() : nullptr;
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    if (files)
        files->GetSkinFile(value_, &block, &stream);
    // Only the file's bytes are kept now; they are decoded when the picture is first asked for
    // (most images of a skin belong to windows that are never opened). A file that is not there
    // is reported now, one that does not decode when it is first used; either way the image
    // stays empty and draws nothing.
    Clear();
    // With no skin files, or no such file, the stream is null, ReadStream fails and the image
    // stays empty.
    if (!ReadStream(stream, &pending_))
        DuTrace(L"failed to loading image[%ls]\n", value_);
    if (files)
        files->ReleaseSkinFile(block, stream);
    return 1;
}

void duImage::DecodePending()
{
    if (pending_.empty())
        return;
    // The bytes are moved out before decoding, so a failed decode is traced once and later getters
    // find nothing pending instead of decoding again; LoadFromStream's Clear would empty pending_
    // anyway.
    const std::vector<BYTE> bytes = std::move(pending_);
    pending_.clear();
    ComPtr<IStream> stream = StreamOverCopy(bytes.data(), bytes.size());
    if (!stream || !LoadFromStream(stream.get()))
        DuTrace(L"failed to loading image[%ls]\n", value_);
}

int duImage::CreateImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    Frame frame;
    // The bitmap is made before Clear, so a failure leaves the previous image untouched.
    frame.bitmap.reset(duCreateDib32(width, height, &frame.bits));
    if (!frame.bitmap)
        return 0;
    Clear();
    frames_.push_back(std::move(frame));
    width_ = width;
    height_ = height;
    return 1;
}

int duImage::LoadFromFile(LPCWSTR path)
{
    if (!path || !*path)
        return 0;
    // The sharing flags let other processes keep writing, renaming or deleting the file while it
    // is read.
    ScopedHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    // Empty files and files over 0x7FFFFFFF bytes are refused; the size must fit in the int passed
    // on below.
    if (!file || !::GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > 0x7FFFFFFF)
        return 0;
    std::vector<BYTE> bytes;
    try {
        bytes.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    DWORD read = 0;
    if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
        return 0;
    // LoadFromMemory copies the bytes once more into a global block for the stream.
    return LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()));
}

int duImage::LoadFromMemory(const BYTE* bytes, int size)
{
    if (!bytes || size <= 0)
        return 0;
    ComPtr<IStream> stream = StreamOverCopy(bytes, static_cast<size_t>(size));
    return stream ? LoadFromStream(stream.get()) : 0;
}

int duImage::LoadFromStream(IStream* stream)
{
    if (!stream)
        return 0;
    // Clear runs first, so a stream that does not decode leaves the image empty.
    Clear();
    duDecodedImage decoded;
    bool ok = duDecodeImage(stream, &decoded);
    // Success or not, the working set is trimmed right after this; both limits at -1 ask the
    // system to page out as much as it can.
    if (ok) {
        width_ = decoded.width;
        height_ = decoded.height;
        for (duDecodedFrame& source : decoded.frames) {
            Frame frame;
            frame.bitmap = std::move(source.bitmap);
            frame.bits = source.bits;
            frame.delay = source.delay;
            frames_.push_back(std::move(frame));
        }
    }
    ::SetProcessWorkingSetSize(::GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
    return ok ? 1 : 0;
}

uint32_t* duImage::GetBits()
{
    // Every getter decodes pending bytes first, so the first use of an image loaded from XML is
    // what decodes it.
    DecodePending();
    return frames_.empty() ? nullptr : frames_[0].bits;
}

HBITMAP duImage::GetHBitmap()
{
    DecodePending();
    return frames_.empty() ? nullptr : frames_[0].bitmap.get();
}

int duImage::GetWidth()
{
    DecodePending();
    return width_;
}

int duImage::GetHeight()
{
    DecodePending();
    return height_;
}

int duImage::GetFrameCount()
{
    DecodePending();
    return static_cast<int>(frames_.size());
}

HBITMAP duImage::GetFrameBitmap(int index)
{
    // GetFrameCount decodes first, so the index is checked against the decoded frames.
    return index >= 0 && index < GetFrameCount() ? frames_[index].bitmap.get() : nullptr;
}

uint32_t* duImage::GetFrameBits(int index)
{
    return index >= 0 && index < GetFrameCount() ? frames_[index].bits : nullptr;
}

int duImage::GetFrameDelay(int index)
{
    return index >= 0 && index < GetFrameCount() ? frames_[index].delay : 0;
}

int duImage::PrepareHLS()
{
    uint32_t* bits = GetBits();
    if (!bits)
        return 0;
    // The HLS values are computed once; later calls keep the first ones, so colouring always
    // starts from the pixels as they were then.
    if (!hls_.empty())
        return 1;
    ::GdiFlush();
    size_t count = static_cast<size_t>(width_) * height_;
    try {
        hls_.resize(count);
    } catch (const std::bad_alloc&) {
        hls_.clear();
        return 0;
    }
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel = bits[i];
        // Each pixel is read as 0xAARRGGBB: red from bits 16 to 23, green from 8 to 15, blue from
        // 0 to 7.
        hls_[i] = duRgbToHls(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
    }
    return 1;
}

// The offsets apply to the stored original HLS values, not to the current pixels, so calling twice
// with hue 10 gives the same result as calling once.
int duImage::AdjustHLS(int hue, int saturation, int lightness)
{
    uint32_t* bits = GetBits();
    // PrepareHLS must have run first; otherwise nothing changes and 0 is returned.
    if (!bits || hls_.empty())
        return 0;
    auto clamp = [](int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); };
    ::GdiFlush();
    // The colouring shows at every scale: scaled pictures are made again from the coloured pixels.
    pictures_.clear();
    variants_.clear();
    gray_.reset();
    for (size_t i = 0; i < hls_.size(); ++i) {
        const duHls& source = hls_[i];
        // Hue may leave 0..255: a stored hue of 170 with an offset of 100 is passed on as 270.
        int shiftedHue = static_cast<SHORT>(source.hue + hue);  // 16-bit arithmetic
        // Lightness and saturation are clamped: 200 + 100 becomes 255, and 20 - 50 becomes 0.
        COLORREF color = duHlsToRgb(shiftedHue, clamp(source.lightness + lightness), clamp(source.saturation + saturation));
        // Only red, green and blue are replaced; each pixel keeps its alpha byte.
        bits[i] = (bits[i] & 0xFF000000u) | (static_cast<uint32_t>(GetRValue(color)) << 16) |
                  (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
    }
    return 1;
}

void duImage::Reserved() {}

LPCWSTR duImage::GetValue() { return value_; }
void duImage::SetValue(LPCWSTR value) { duCopyString(value_, value); }

duImage* duImage::CreateSibling(int width, int height)
{
    std::wstring name = RandomImageName();
    duImage* image = nullptr;
    if (GetOwner()) {
        // With an owner, the sibling is registered under the random name; without one, it stands
        // alone with its own type information.
        image = static_cast<duImage*>(GetOwner()->CreateResObj(name.c_str(), DU_RES_IMAGE));
    } else {
        image = new duImage;
        duAssignTypeInfo(image);
        image->SetName(name.c_str());
    }
    // A size of 0 skips making a bitmap, as CreateScaledImage needs; a failed bitmap destroys the
    // sibling and gives null.
    if (image && width > 0 && height > 0 && !image->CreateImage(width, height)) {
        image->Destroy();
        return nullptr;
    }
    return image;
}

duImage* duImage::CreateGrayImage()
{
    uint32_t* source = GetBits();
    if (!source)
        return nullptr;
    duImage* gray = CreateSibling(width_, height_);
    if (!gray)
        return nullptr;
    ::GdiFlush();
    uint32_t* target = gray->GetBits();
    for (size_t i = 0; i < static_cast<size_t>(width_) * height_; ++i) {
        uint32_t pixel = source[i];
        uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
        // The weights add up to 1024, so white stays 255, and a weighted average never exceeds the
        // largest channel, which keeps premultiplied pixels within their alpha.
        uint32_t value = (red * 306 + green * 601 + blue * 117) >> 10;
        // Alpha is kept; all three colour channels take the grey value.
        target[i] = (pixel & 0xFF000000u) | (value << 16) | (value << 8) | value;
    }
    return gray;
}

duImage* duImage::GetGrayCopy()
{
    if (!gray_)
        gray_.reset(CreateGrayImage());
    return gray_.get();
}

duImage* duImage::CreateScaledImage(int width, int height)
{
    uint32_t* source = GetBits();
    if (!source || width <= 0 || height <= 0)
        return nullptr;
    // An empty sibling is made, and the scaled frame is attached to it directly.
    duImage* scaled = CreateSibling(0, 0);
    if (!scaled)
        return nullptr;
    Frame frame;
    frame.bitmap.reset(duScaleImage(source, width_, height_, width, height, &frame.bits));
    if (!frame.bitmap) {
        scaled->Destroy();
        return nullptr;
    }
    scaled->frames_.push_back(std::move(frame));
    scaled->width_ = width;
    scaled->height_ = height;
    return scaled;
}

int duImage::LoadFromIcon(HICON icon)
{
    ICONINFO info = {};
    if (!icon || !::GetIconInfo(icon, &info))
        return 0;
    // GetIconInfo hands back new colour and mask bitmaps; the scoped handles delete both on every
    // return.
    ScopedBitmap color(info.hbmColor), mask(info.hbmMask);
    BITMAP bitmap = {};
    // A monochrome icon has no colour bitmap and is refused.
    if (!color || !::GetObjectW(color.get(), sizeof(bitmap), &bitmap) || bitmap.bmWidth <= 0 || bitmap.bmHeight <= 0)
        return 0;
    int width = bitmap.bmWidth, height = bitmap.bmHeight;

    BITMAPINFO request = {};
    request.bmiHeader.biSize = sizeof(request.bmiHeader);
    request.bmiHeader.biWidth = width;
    request.bmiHeader.biHeight = -height;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    ScopedWindowDC screen(nullptr);
    // GetDIBits converts the colour bitmap to the 32-bit top-down layout requested, whatever its
    // own format.
    if (!::GetDIBits(screen.get(), color.get(), 0, height, pixels.data(), &request, DIB_RGB_COLORS))
        return 0;
    bool hasAlpha = false;
    // Any nonzero alpha byte means the icon carries its own alpha channel, which is then used as
    // it is.
    for (uint32_t pixel : pixels)
        hasAlpha = hasAlpha || (pixel >> 24) != 0;
    if (!hasAlpha) {
        // An icon without an alpha channel: its mask says which pixels show.
        std::vector<uint32_t> maskPixels(pixels.size());
        BITMAPINFO maskRequest = request;
        bool haveMask = mask && ::GetDIBits(screen.get(), mask.get(), 0, height, maskPixels.data(), &maskRequest,
                                            DIB_RGB_COLORS);
        for (size_t i = 0; i < pixels.size(); ++i) {
            // A black mask pixel means the colour shows (opaque); a white one means transparent.
            // When the mask cannot be read, every pixel shows.
            bool shows = !haveMask || (maskPixels[i] & 0xFFFFFF) == 0;
            pixels[i] = (pixels[i] & 0xFFFFFF) | (shows ? 0xFF000000u : 0);
        }
    }
    // Pixels are premultiplied before CreateImage, so a failure returns before the current image
    // is cleared.
    if (!duPremultiplyArgb(pixels.data(), width, height) || !CreateImage(width, height))
        return 0;
    // Clear inside CreateImage emptied pending_, so GetBits returns the new frame without
    // decoding.
    std::memcpy(GetBits(), pixels.data(), pixels.size() * 4);
    return 1;
}
