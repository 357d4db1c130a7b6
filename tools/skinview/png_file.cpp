// PNG reading and writing with the Windows Imaging Component.
#include "png_file.h"

#include "com_ptr.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>

namespace {

// Returns an empty pointer when CoCreateInstance fails, for example when COM is not initialised on
// this thread. Each caller tests it before use.
ComPtr<IWICImagingFactory> CreateFactory()
{
    ComPtr<IWICImagingFactory> factory;
    ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                       reinterpret_cast<void**>(factory.put()));
    return factory;
}

// Divides each colour by alpha with rounding: colour = (c*255 + a/2) / a, capped at 255. For
// 0x80400000, alpha is 128 and red 0x40 = 64, so (16320 + 64) / 128 = 128 and the result is
// 0x80800000.
uint32_t Unpremultiply(uint32_t pixel)
{
    const uint32_t alpha = pixel >> 24;
    // A fully transparent pixel has no colour to recover, and the zero also keeps the division
    // below from dividing by zero.
    if (alpha == 0)
        return 0;
    uint32_t result = alpha << 24;
    // Shifts 0, 8 and 16 are blue, green and red; the alpha byte is copied over unchanged.
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t channel = (pixel >> shift) & 0xFF;
        result |= std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha) << shift;
    }
    return result;
}

}  // namespace

// The buffer must hold width*height pixels, top-down with no row padding. They are copied and then
// converted in place.
Picture UnpremultipliedPicture(const uint32_t* premultiplied, int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(premultiplied, premultiplied + static_cast<size_t>(width) * height);
    std::transform(picture.pixels.begin(), picture.pixels.end(), picture.pixels.begin(), &Unpremultiply);
    return picture;
}

bool WritePng(const std::wstring& path, const Picture& picture)
{
    // Empty pictures, and pixel counts that disagree with the size, are refused before any file is
    // touched.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
        return false;
    ComPtr<IWICImagingFactory> factory = CreateFactory();
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    // The steps run in order: a stream on the file, a PNG encoder on that stream, one frame with
    // default options, then the frame's size. The first failure returns false, and the ComPtrs
    // release whatever was made.
    if (!factory || FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put())) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.put(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(picture.width, picture.height)))
        return false;
    // SetPixelFormat takes the wanted format and hands back the closest one the encoder supports.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    // An encoder that cannot keep the alpha channel offers another format: refuse it.
    if (FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA))
        return false;
    // Rows are packed tightly at four bytes per pixel. A picture 10 wide therefore has a stride of
    // 40 and 40*height bytes in all.
    const UINT stride = static_cast<UINT>(picture.width) * 4;
    // The frame is committed before the encoder, which finishes the file.
    return SUCCEEDED(frame->WritePixels(picture.height, stride, stride * picture.height,
                                        reinterpret_cast<BYTE*>(const_cast<uint32_t*>(picture.pixels.data())))) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

// Decodes only the first frame and runs it through a format converter to 32bppBGRA. PNGs in any
// pixel format come back in the same layout.
bool ReadPng(const std::wstring& path, Picture* picture)
{
    ComPtr<IWICImagingFactory> factory = CreateFactory();
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    // The 16384 limit keeps width*height*4 at or below 2^30, so the byte count passed to
    // CopyPixels fits in a UINT.
    if (!factory ||
        FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) || FAILED(frame->GetSize(&width, &height)) ||
        FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)) ||
        width == 0 || height == 0 || width > 16384 || height > 16384)
        return false;
    // Fills a local picture so that *picture stays untouched when copying the pixels fails.
    Picture read;
    read.width = static_cast<int>(width);
    read.height = static_cast<int>(height);
    read.pixels.resize(static_cast<size_t>(width) * height);
    if (FAILED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                     reinterpret_cast<BYTE*>(read.pixels.data()))))
        return false;
    *picture = std::move(read);
    return true;
}
