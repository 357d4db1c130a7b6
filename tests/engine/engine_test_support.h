// Shared fixtures of the engine tests: skin files from memory, PNG encoding, images whose pixels
// tell their source position, XML parsing and trace capture.
#pragma once

#include "resources/du_image.h"
#include "resources/du_res_manager.h"
#include "skin/du_skin_files.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

// Skin files held in memory, handed out as the window manager does: a fixed global block and a
// stream over it that does not free it.
class TestSkinFiles : public duSkinFiles {
public:
    void Add(const std::wstring& name, std::vector<BYTE> bytes) { files_[name] = std::move(bytes); }
    BYTE* GetSkinFile(LPCWSTR name, HGLOBAL* block, IStream** stream) override;
    void ReleaseSkinFile(HGLOBAL block, IStream* stream) override;

    int handedOut = 0;
    int released = 0;

private:
    std::map<std::wstring, std::vector<BYTE>> files_;
};

// PNG bytes of straight-alpha ARGB pixels (0xAARRGGBB, top-down), encoded with GDI+ (which must
// be running: InitDirectUI starts it).
std::vector<BYTE> EncodePng(const std::vector<uint32_t>& argb, int width, int height);

// An opaque pixel that tells its source position: blue = x, green = y, red = tag.
inline uint32_t PositionPixel(int x, int y, int tag = 0x80)
{
    return 0xFF000000u | (static_cast<uint32_t>(tag & 0xFF) << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) |
           static_cast<uint32_t>(x & 0xFF);
}
inline int PixelX(uint32_t pixel) { return pixel & 0xFF; }
inline int PixelY(uint32_t pixel) { return (pixel >> 8) & 0xFF; }

// A registered image of that size whose pixels are PositionPixel(x, y).
duImage* AddPositionImage(duResManager* manager, LPCWSTR name, int width, int height);

// Parses UTF-8 XML into the document and returns its root element.
TiXmlElement* ParseXml(TiXmlDocument& document, const std::string& xml);

// Collects DuTrace lines while it exists.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    // Lines without their "[n]" prefix.
    const std::vector<std::wstring>& lines() const;
    int Count(const std::wstring& message) const;
};

// An RCDATA resource of the test executable.
std::vector<BYTE> LoadTestResource(int id);
