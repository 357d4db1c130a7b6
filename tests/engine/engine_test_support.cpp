// Shared fixtures of the engine tests.
#include "engine_test_support.h"

#include "core/du_trace.h"

#include <algorithm>
using std::max;
using std::min;
#include <gdiplus.h>
#include <tinyxml.h>

#include <cstring>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Copies the named file into a fresh fixed global block and opens a stream on it that does not own
// the block; ReleaseSkinFile later frees both. Comparing handedOut against released lets a test
// check that every file handed out came back. An unknown or empty file yields null, with both
// outputs cleared.
BYTE* TestSkinFiles::GetSkinFile(LPCWSTR name, HGLOBAL* block, IStream** stream)
{
    *block = nullptr;
    *stream = nullptr;
    // A null name is looked up as the empty name.
    auto it = files_.find(name ? name : L"");
    if (it == files_.end() || it->second.empty())
        return nullptr;
    HGLOBAL memory = ::GlobalAlloc(GMEM_FIXED, it->second.size());
    std::memcpy(memory, it->second.data(), it->second.size());
    // FALSE keeps the block alive when the stream is released; on failure nothing is handed out,
    // so the block is freed here and handedOut is not counted.
    if (FAILED(::CreateStreamOnHGlobal(memory, FALSE, stream))) {
        ::GlobalFree(memory);
        return nullptr;
    }
    *block = memory;
    ++handedOut;
    return static_cast<BYTE*>(memory);
}

void TestSkinFiles::ReleaseSkinFile(HGLOBAL block, IStream* stream)
{
    if (stream)
        stream->Release();
    if (block)
        ::GlobalFree(block);
    // Counted on every call, even when both arguments are null.
    ++released;
}

std::vector<BYTE> EncodePng(const std::vector<uint32_t>& argb, int width, int height)
{
    // A mutable copy, because the bitmap is built over this buffer and uses it until it is
    // disposed; the stride is width * 4 for 32-bit pixels.
    std::vector<uint32_t> pixels(argb);
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppARGB,
                                  reinterpret_cast<BYTE*>(pixels.data()), &bitmap) != Ok)
        return {};
    // {557CF406-1A04-11D3-9A73-0000F81EF32E}
    const CLSID png = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    IStream* stream = nullptr;
    std::vector<BYTE> bytes;
    // TRUE lets the stream free its global memory when it is released.
    if (SUCCEEDED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
        GdipSaveImageToStream(bitmap, stream, &png, nullptr) == Ok) {
        HGLOBAL memory = nullptr;
        ::GetHGlobalFromStream(stream, &memory);
        STATSTG stat = {};
        // The stream's own size gives the byte count, not the global block's size, since the block
        // can be larger than what was written; any failure leaves the result empty.
        stream->Stat(&stat, STATFLAG_NONAME);
        auto* data = static_cast<BYTE*>(::GlobalLock(memory));
        bytes.assign(data, data + stat.cbSize.LowPart);
        ::GlobalUnlock(memory);
    }
    if (stream)
        stream->Release();
    GdipDisposeImage(bitmap);
    return bytes;
}

duImage* AddPositionImage(duResManager* manager, LPCWSTR name, int width, int height)
{
    auto* image = static_cast<duImage*>(manager->CreateResObj(name, DU_RES_IMAGE));
    image->CreateImage(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image->GetBits()[y * width + x] = PositionPixel(x, y);
    }
    manager->AddResObj(image);
    return image;
}

TiXmlElement* ParseXml(TiXmlDocument& document, const std::string& xml)
{
    document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return document.RootElement();
}

namespace {

std::vector<std::wstring> g_traceLines;

void CollectTrace(LPCWSTR line)
{
    std::wstring text = line;
    // Drops everything up to the first ']', so [3]Loaded is kept as Loaded; a line without one is
    // kept whole.
    size_t close = text.find(L']');
    g_traceLines.push_back(close == std::wstring::npos ? text : text.substr(close + 1));
}

}  // namespace

TraceCapture::TraceCapture()
{
    // One buffer serves every capture: constructing clears it, so only lines traced afterwards are
    // seen.
    g_traceLines.clear();
    DuTraceSetTestSink(CollectTrace);
}

TraceCapture::~TraceCapture()
{
    DuTraceSetTestSink(nullptr);
}

const std::vector<std::wstring>& TraceCapture::lines() const
{
    return g_traceLines;
}

int TraceCapture::Count(const std::wstring& message) const
{
    // Counts lines equal to the whole message, compared after their prefix was cut.
    return static_cast<int>(std::count(g_traceLines.begin(), g_traceLines.end(), message));
}

std::vector<BYTE> LoadTestResource(int id)
{
    // A null module means the executable itself; a missing resource gives an empty vector.
    HRSRC resource = ::FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!resource)
        return {};
    HGLOBAL loaded = ::LoadResource(nullptr, resource);
    const BYTE* data = static_cast<const BYTE*>(::LockResource(loaded));
    return std::vector<BYTE>(data, data + ::SizeofResource(nullptr, resource));
}
