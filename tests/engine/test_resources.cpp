// Images (decoding, frames, grey and scaled copies, colouring, icons), cursors and regions.
#include "resources/du_cursor.h"
#include "window/du_engine.h"
#include "paint/du_hls.h"
#include "resources/du_image_style.h"
#include "resources/du_rgn.h"
#include "resources/du_style_group.h"
#include "paint/du_surface.h"
#include "engine_test_support.h"
#include "paint/gif_file.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

const int kGifResource = 101;

class ResourceTest : public testing::Test {
protected:
    // InitDirectUI runs before the manager is made, and TearDown releases the manager before
    // UninitDirectUI, which is the reverse order; the manager reads skin files from files_, so
    // tests can add bytes under a path and resources will find them.
    void SetUp() override
    {
        InitDirectUI();
        manager_.reset(new duResManager);
        manager_->SetSkinFiles(&files_);
    }
    void TearDown() override
    {
        manager_.reset();
        UninitDirectUI();
    }
    // Images made here come from the manager but are held in images_, so each one lives until the
    // fixture is destroyed without the test managing it.
    duImage* NewImage()
    {
        auto* image = static_cast<duImage*>(manager_->CreateResObj(L"image", DU_RES_IMAGE));
        images_.emplace_back(image);
        return image;
    }

    TestSkinFiles files_;
    duObjectPtr<duResManager> manager_;
    std::vector<duObjectPtr<duImage>> images_;
};

// Compares two packed pixels one byte at a time, so each of the four channels may differ by up to
// tolerance; 0x80808080 against 0x7F808081 passes with the default 1, but a difference of 2 in any
// channel fails.
bool Near(uint32_t actual, uint32_t expected, int tolerance = 1)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) >
            tolerance)
            return false;
    }
    return true;
}

// Source pixels are straight ARGB, and the decoded bits are expected premultiplied and in top-down
// order, so bits[3] is the first pixel of the second row; 0x80FFFFFF becomes about 0x80808080
// because each colour channel is scaled by 128/255.
TEST_F(ResourceTest, PngDecodesIntoPremultipliedTopDownPixels)
{
    // Top row: opaque red, half-transparent white, transparent; bottom row: opaque position pixels.
    std::vector<uint32_t> argb = {0xFFFF0000u, 0x80FFFFFFu, 0x00123456u, 0xFF000001u, 0xFF000102u, 0xFF000203u};
    std::vector<BYTE> png = EncodePng(argb, 3, 2);
    ASSERT_FALSE(png.empty());

    duImage* image = NewImage();
    ASSERT_EQ(1, image->LoadFromMemory(png.data(), static_cast<int>(png.size())));
    ASSERT_EQ(3, image->GetWidth());
    ASSERT_EQ(2, image->GetHeight());
    EXPECT_EQ(1, image->GetFrameCount());
    DIBSECTION section = {};
    // GetObjectW fills a whole DIBSECTION only for a DIB section, so a full-size return shows the
    // bitmap is one and that GetBits points at its pixel memory.
    ASSERT_EQ(sizeof(section), static_cast<size_t>(GetObjectW(image->GetHBitmap(), sizeof(section), &section)));
    EXPECT_EQ(32, section.dsBm.bmBitsPixel);
    EXPECT_EQ(image->GetBits(), section.dsBm.bmBits);

    const uint32_t* bits = image->GetBits();
    EXPECT_EQ(0xFFFF0000u, bits[0]);
    EXPECT_TRUE(Near(bits[1], 0x80808080u)) << std::hex << bits[1];
    // Premultiplying by alpha 0 must clear the colour as well, leaving every channel near zero
    // whatever 0x123456 held.
    EXPECT_EQ(0u, bits[2] >> 24);
    EXPECT_TRUE(Near(bits[2], 0)) << std::hex << bits[2];
    EXPECT_EQ(0xFF000001u, bits[3]);
    EXPECT_EQ(0xFF000203u, bits[5]);
}

// The two failures differ: a null stream is refused before anything changes, while bytes that
// reach the decoder first discard the old image and leave width, bitmap, bits and frame count
// empty.
TEST_F(ResourceTest, FailedLoadsLeaveDefinedStates)
{
    std::vector<BYTE> png = EncodePng(std::vector<uint32_t>(4, 0xFF00FF00u), 2, 2);
    duImage* image = NewImage();
    ASSERT_EQ(1, image->LoadFromMemory(png.data(), static_cast<int>(png.size())));
    EXPECT_EQ(0, image->LoadFromStream(nullptr));
    EXPECT_EQ(2, image->GetWidth());  // a null stream keeps the contents

    const BYTE garbage[] = "not an image at all";
    EXPECT_EQ(0, image->LoadFromMemory(garbage, sizeof(garbage)));
    EXPECT_EQ(0, image->GetWidth());  // decoding replaced the contents and failed
    EXPECT_EQ(nullptr, image->GetHBitmap());
    EXPECT_EQ(nullptr, image->GetBits());
    EXPECT_EQ(0, image->GetFrameCount());

    // A zero length, null data, an empty or null path, a missing file and a zero-byte file each
    // return 0, and a good file loads afterwards, so no failure leaves the image unusable.
    EXPECT_EQ(0, image->LoadFromMemory(png.data(), 0));
    EXPECT_EQ(0, image->LoadFromMemory(nullptr, 10));
    EXPECT_EQ(0, image->LoadFromFile(L""));
    EXPECT_EQ(0, image->LoadFromFile(nullptr));
    TempFolder folder;
    EXPECT_EQ(0, image->LoadFromFile(folder.File(L"missing.png").c_str()));
    ASSERT_TRUE(WriteFileBytes(folder.File(L"empty.png"), {}));
    EXPECT_EQ(0, image->LoadFromFile(folder.File(L"empty.png").c_str()));
    ASSERT_TRUE(WriteFileBytes(folder.File(L"good.png"), std::vector<char>(png.begin(), png.end())));
    EXPECT_EQ(1, image->LoadFromFile(folder.File(L"good.png").c_str()));
    EXPECT_EQ(0xFF00FF00u, image->GetBits()[3]);

    // CreateImage refuses a zero or negative side; otherwise its pixels start at 0.
    EXPECT_EQ(0, image->CreateImage(0, 4));
    EXPECT_EQ(0, image->CreateImage(4, -1));
    EXPECT_EQ(1, image->CreateImage(3, 1));
    EXPECT_EQ(0u, image->GetBits()[2]);  // transparent
}

// A 1 x 1 GIF of that many frames, each shown for 10 hundredths of a second.
std::vector<BYTE> ManyFrameGif(int frames)
{
    // These 19 bytes are the signature, the screen descriptor and a two-entry global colour table;
    // later tests rely on the table filling bytes 13 to 18.
    std::vector<BYTE> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    const BYTE frame[] = {0x21, 0xF9, 4, 0, 10, 0, 0, 0,     // graphic control: delay 10
                          0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,  // image descriptor 1 x 1
                          2, 2, 0x44, 0x01, 0};             // one pixel of colour 0
    // Each repeat adds 23 bytes, so frame i starts at 19 + 23 * i; the 0x3B byte ends the file.
    for (int i = 0; i < frames; ++i)
        gif.insert(gif.end(), std::begin(frame), std::end(frame));
    gif.push_back(0x3B);
    return gif;
}

// With 300 frames only the first 256 are kept, and the last kept frame still reports its delay of
// 10 hundredths as 100 ms.
TEST_F(ResourceTest, AnimationsKeepAtMost256Frames)
{
    duImage* image = NewImage();
    for (int frames : {2, 300}) {
        std::vector<BYTE> gif = ManyFrameGif(frames);
        ASSERT_EQ(1, image->LoadFromMemory(gif.data(), static_cast<int>(gif.size()))) << frames;
        const int kept = std::min(frames, 256);
        EXPECT_EQ(kept, image->GetFrameCount()) << frames;
        EXPECT_EQ(100, image->GetFrameDelay(kept - 1)) << frames;
    }
}

// A small file can hold tens of thousands of extension blocks, each slow to decode: past the
// limit the file is refused before decoding.
TEST_F(ResourceTest, GifsWithTooManyBlocksAreRefused)
{
    // Each comment extension goes in at offset 19, after the colour table and before the first
    // frame, so n comments give n + 2 blocks.
    auto withComments = [](size_t comments) {
        std::vector<BYTE> gif = ManyFrameGif(1);  // two blocks
        const BYTE comment[] = {0x21, 0xFE, 1, 'x', 0};
        for (size_t i = 0; i < comments; ++i)
            gif.insert(gif.begin() + 19, std::begin(comment), std::end(comment));
        return gif;
    };
    const struct {
        size_t comments;
        int loaded;
    } kFiles[] = {{0, 1}, {kMaxGifBlocks - 2, 1}, {kMaxGifBlocks - 1, 0}, {3 * kMaxGifBlocks, 0}};
    duImage* image = NewImage();
    for (const auto& row : kFiles) {
        const std::vector<BYTE> gif = withComments(row.comments);
        // Counting is expected to stop one past the limit, so 3 * kMaxGifBlocks comments report
        // kMaxGifBlocks + 1 and not the full count.
        EXPECT_EQ(std::min(row.comments + 2, kMaxGifBlocks + 1), CountGifBlocks(gif.data(), gif.size()));
        EXPECT_EQ(row.loaded, image->LoadFromMemory(gif.data(), static_cast<int>(gif.size()))) << row.comments;
    }
    // Cut short anywhere, the count stays within the bytes.
    const std::vector<BYTE> gif = withComments(3);
    // Three comments give 5 blocks, and no shorter prefix may report more, so a cut block is never
    // counted from bytes past size.
    for (size_t size = 0; size < gif.size(); ++size)
        EXPECT_LE(CountGifBlocks(gif.data(), size), 5u) << size;
}

// A GIF whose blocks do not lead to the trailer is refused before decoding: the system decoder
// fails on it anyway and leaks what it had read. Whole files, extra bytes after the trailer
// included, still load.
TEST_F(ResourceTest, GifsCutShortAreRefused)
{
    // For each row, IsCompleteGifFile and LoadFromMemory must agree: a complete file loads and
    // returns 1, and any other returns 0.
    const std::vector<BYTE> gif = ManyFrameGif(2);
    std::vector<BYTE> trailing = gif;
    trailing.insert(trailing.end(), {0, 0, 0});
    std::vector<BYTE> brokenIntroducer = gif;
    brokenIntroducer[brokenIntroducer.size() - 1] = 0x00;  // the trailer's byte no introducer
    std::vector<BYTE> noImage = ManyFrameGif(1);
    // Keeping 19 bytes drops both frames, leaving only the header, the colour table and the
    // trailer.
    noImage.resize(19);  // header and colour table only
    noImage.push_back(0x3B);
    // Without the file's colour table, each image needs its own.
    std::vector<BYTE> noPalette = ManyFrameGif(2);
    // Clearing the screen's flags byte removes the global table flag, and erasing bytes 13 to 18
    // removes the table, so the frames now start at 13.
    noPalette[10] = 0;
    noPalette.erase(noPalette.begin() + 13, noPalette.begin() + 19);
    std::vector<BYTE> ownPalettes = noPalette;
    // The offsets follow from that layout: the first descriptor begins 8 bytes into its frame at
    // 21, with its flags 9 bytes later at 30; the second frame starts at 36 with flags at 53.
    // Inserting the later table first keeps 30 valid, because the insert at 54 lies after it.
    for (size_t at : {53u, 30u}) {  // each image descriptor's flags, the later one first
        ownPalettes[at] = 0x80;
        ownPalettes.insert(ownPalettes.begin() + at + 1, {0, 0, 0, 255, 255, 255});
    }
    std::vector<BYTE> oneWithout = ownPalettes;
    // After both inserts the second flags byte has moved 6 bytes to 59, and its table fills 60 to
    // 65, which are erased here.
    oneWithout[59] = 0;  // the second image's flags: no table of its own
    oneWithout.erase(oneWithout.begin() + 60, oneWithout.begin() + 66);
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        bool complete;
    } kFiles[] = {
        {"whole", gif, true},
        {"bytes after the trailer", trailing, true},
        {"trailer missing", std::vector<BYTE>(gif.begin(), gif.end() - 1), false},
        {"last block cut short", std::vector<BYTE>(gif.begin(), gif.end() - 3), false},
        {"broken introducer", brokenIntroducer, false},
        {"no image before the trailer", noImage, false},
        {"images without any colour table", noPalette, false},
        {"each image with its own colour table", ownPalettes, true},
        {"a later image without any colour table", oneWithout, false},
    };
    duImage* image = NewImage();
    for (const auto& row : kFiles) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.complete, IsCompleteGifFile(row.bytes.data(), row.bytes.size()));
        EXPECT_EQ(row.complete ? 1 : 0, image->LoadFromMemory(row.bytes.data(), static_cast<int>(row.bytes.size())));
    }
    // Each strict prefix of the two-frame file counts as incomplete, from the empty buffer up to
    // the one that lacks only the trailer.
    for (size_t size = 0; size < gif.size(); ++size)
        EXPECT_FALSE(IsCompleteGifFile(gif.data(), size)) << size;
}

// A chunk that claims more bytes than the file holds, or that is cut short, is refused before the
// decoder trusts it; bytes after the end chunk are no such claim.
TEST_F(ResourceTest, PngChunksLongerThanTheFileAreRefused)
{
    const std::vector<BYTE> png = EncodePng(std::vector<uint32_t>(4, 0xFF00FF00u), 2, 2);
    // The search finds the chunk type, and the four bytes before it hold the big-endian length, so
    // idat is where that length field starts.
    const size_t idat = std::search(png.begin(), png.end(), "IDAT", "IDAT" + 4) - png.begin() - 4;
    // Writes length most significant byte first, the order PNG uses for chunk lengths.
    auto withLength = [&](size_t at, uint32_t length) {
        std::vector<BYTE> bytes = png;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<BYTE>(length >> (24 - 8 * i));
        return bytes;
    };
    std::vector<BYTE> trailing = png;
    // These bytes look like a chunk header that claims 255 bytes; after the end chunk they must
    // not be checked as a claim.
    trailing.insert(trailing.end(), {0, 0, 0, 0xFF, 'z', 'z', 'z', 'z'});
    // Length, type and CRC take 12 bytes, so the most the IDAT field can claim and still fit in
    // the file is png.size() - idat - 12, and one more overruns it by a byte. Offset 8 is the
    // header chunk's length, just after the 8-byte signature, and dropping the last 4 bytes cuts
    // off the end chunk's CRC.
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        int loaded;
    } kFiles[] = {
        {"sound", png, 1},
        {"data chunk past the end", withLength(idat, 0x7FFFFFF0u), 0},
        {"data chunk one byte too long", withLength(idat, static_cast<uint32_t>(png.size() - idat - 12 + 1)), 0},
        {"header chunk past the end", withLength(8, 0xFFFFFFFFu), 0},
        {"bytes after the end chunk", trailing, 1},
        {"end chunk cut short", std::vector<BYTE>(png.begin(), png.end() - 4), 0},
    };
    duImage* image = NewImage();
    for (const auto& row : kFiles)
        EXPECT_EQ(row.loaded, image->LoadFromMemory(row.bytes.data(), static_cast<int>(row.bytes.size()))) << row.what;
}

// Each frame has its own bitmap, three distinct handles in all; frame 0 is also the image's main
// bitmap and bits, and indexes outside 0..2 give null and a delay of 0.
TEST_F(ResourceTest, AnimatedGifKeepsEveryFrameAndItsDelay)
{
    std::vector<BYTE> gif = LoadTestResource(kGifResource);
    ASSERT_FALSE(gif.empty());
    duImage* image = NewImage();
    ASSERT_EQ(1, image->LoadFromMemory(gif.data(), static_cast<int>(gif.size())));
    ASSERT_EQ(3, image->GetFrameCount());
    EXPECT_EQ(4, image->GetWidth());
    EXPECT_EQ(3, image->GetHeight());

    const struct {
        int delay;
        uint32_t pixel;
    } frames[] = {{100, 0xFFFF0000u}, {250, 0xFF0000FFu}, {100, 0xFF00FF00u}};
    std::set<HBITMAP> bitmaps;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].delay, image->GetFrameDelay(i)) << i;
        ASSERT_NE(nullptr, image->GetFrameBits(i));
        // Pixel 5 is column 1 of row 1 in a 4-wide frame.
        EXPECT_EQ(frames[i].pixel, image->GetFrameBits(i)[5]) << i;
        bitmaps.insert(image->GetFrameBitmap(i));
    }
    EXPECT_EQ(3u, bitmaps.size());
    EXPECT_EQ(image->GetFrameBitmap(0), image->GetHBitmap());
    EXPECT_EQ(image->GetFrameBits(0), image->GetBits());
    for (int index : {-1, 3}) {
        EXPECT_EQ(nullptr, image->GetFrameBitmap(index));
        EXPECT_EQ(nullptr, image->GetFrameBits(index));
        EXPECT_EQ(0, image->GetFrameDelay(index));
    }
}

// The gray and scaled copies are owned by the same manager, but the image count stays 1, so making
// them adds nothing to it.
TEST_F(ResourceTest, GrayAndScaledCopiesAreNewUnregisteredImages)
{
    duImage* source = AddPositionImage(manager_.get(), L"source", 4, 2);
    source->GetBits()[0] = 0xFF0A141Eu;  // red 10, green 20, blue 30
    source->GetBits()[1] = duPremultiply(200, 100, 50, 128);

    duObjectPtr<duImage> gray(source->CreateGrayImage());
    ASSERT_TRUE(gray);
    EXPECT_EQ(1, manager_->GetResObjCount(DU_RES_IMAGE));
    EXPECT_EQ(manager_.get(), gray->GetOwner());
    std::wstring name = gray->GetName();
    // Each copy gets a 100-character alphanumeric name, and a second gray copy of the same source
    // gets a different one.
    ASSERT_EQ(100u, name.size());
    EXPECT_EQ(std::wstring::npos,
              name.find_first_not_of(L"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    EXPECT_EQ(4, gray->GetWidth());
    // The gray level weights the channels 306, 601 and 117, which sum to 1024: 10 * 306 + 20 * 601
    // + 30 * 117 = 18590, and shifting right by 10 gives 18, so the pixel becomes 0xFF121212.
    uint32_t level = (10 * 306 + 20 * 601 + 30 * 117) >> 10;
    EXPECT_EQ(0xFF000000u | level << 16 | level << 8 | level, gray->GetBits()[0]);
    // For a premultiplied pixel the weights apply to the channels as they are stored, and the
    // alpha byte is copied unchanged.
    uint32_t half = source->GetBits()[1];
    uint32_t halfLevel = (((half >> 16) & 0xFF) * 306 + ((half >> 8) & 0xFF) * 601 + (half & 0xFF) * 117) >> 10;
    EXPECT_EQ((half & 0xFF000000u) | halfLevel << 16 | halfLevel << 8 | halfLevel, gray->GetBits()[1]);

    duObjectPtr<duImage> second(source->CreateGrayImage());
    EXPECT_STRNE(gray->GetName(), second->GetName());

    // A zero side gives null, while 8 x 6 from a 4 x 2 source is allowed even though the aspect
    // ratio changes.
    EXPECT_EQ(nullptr, source->CreateScaledImage(0, 4));
    duObjectPtr<duImage> scaled(source->CreateScaledImage(8, 6));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(8, scaled->GetWidth());
    EXPECT_EQ(6, scaled->GetHeight());
    EXPECT_EQ(100u, std::wcslen(scaled->GetName()));
    EXPECT_EQ(1, manager_->GetResObjCount(DU_RES_IMAGE));

    // An image with no pixels cannot be copied, so both conversions return null.
    duObjectPtr<duImage> empty(static_cast<duImage*>(manager_->CreateResObj(L"empty", DU_RES_IMAGE)));
    EXPECT_EQ(nullptr, empty->CreateGrayImage());
    EXPECT_EQ(nullptr, empty->CreateScaledImage(2, 2));
}

TEST_F(ResourceTest, ScalingKeepsPremultipliedColours)
{
    // A uniform half-transparent red: scaling must not premultiply it a second time.
    duImage* source = NewImage();
    source->CreateImage(4, 4);
    uint32_t pixel = duPremultiply(255, 0, 0, 128);
    for (int i = 0; i < 16; ++i)
        source->GetBits()[i] = pixel;
    duObjectPtr<duImage> scaled(source->CreateScaledImage(8, 8));
    ASSERT_TRUE(scaled);
    // Pixel (4, 4) of the 8 x 8 copy lies inside the uniform area, where resampling must give back
    // the input within 2 per channel.
    EXPECT_TRUE(Near(scaled->GetBits()[4 * 8 + 4], pixel, 2)) << std::hex << scaled->GetBits()[36];
}

// Hue, lightness and saturation each run from 0 to 255, so green sits at hue 85 and blue at 170;
// black, white and grey have saturation 0 and report hue 170. Converting back must land within 2
// of each input channel.
TEST(HlsTest, ConversionTable)
{
    const struct {
        BYTE r, g, b;
        duHls hls;
    } cases[] = {
        {255, 0, 0, {0, 128, 255}},     {0, 255, 0, {85, 128, 255}},  {0, 0, 255, {170, 128, 255}},
        {128, 128, 128, {170, 128, 0}}, {0, 0, 0, {170, 0, 0}},       {255, 255, 255, {170, 255, 0}},
        {255, 255, 0, {42, 128, 255}},
    };
    for (const auto& c : cases) {
        duHls hls = duRgbToHls(c.r, c.g, c.b);
        EXPECT_EQ(c.hls.hue, hls.hue) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(c.hls.lightness, hls.lightness) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(c.hls.saturation, hls.saturation) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        COLORREF back = duHlsToRgb(hls.hue, hls.lightness, hls.saturation);
        EXPECT_LE(std::abs(GetRValue(back) - c.r), 2);
        EXPECT_LE(std::abs(GetGValue(back) - c.g), 2);
        EXPECT_LE(std::abs(GetBValue(back) - c.b), 2);
    }
}

// AdjustHLS returns 0 until PrepareHLS has saved a working copy. Each later call works from that
// copy, so repeating a shift of 85 stays green instead of moving on to blue, and a zero shift
// brings back red.
TEST_F(ResourceTest, AdjustHlsWorksFromTheWorkingCopyAndKeepsAlpha)
{
    duImage* image = NewImage();
    image->CreateImage(2, 1);
    image->GetBits()[0] = 0xFFFF0000u;  // red
    image->GetBits()[1] = 0x80808080u;  // half-transparent grey
    EXPECT_EQ(0, image->AdjustHLS(85, 0, 0));  // no working copy yet
    EXPECT_EQ(0xFFFF0000u, image->GetBits()[0]);

    ASSERT_EQ(1, image->PrepareHLS());
    ASSERT_EQ(1, image->AdjustHLS(85, 0, 0));
    EXPECT_TRUE(Near(image->GetBits()[0], 0xFF00FF00u, 2)) << std::hex << image->GetBits()[0];  // red to green
    ASSERT_EQ(1, image->AdjustHLS(85, 0, 0));  // from the copy again, not from green
    EXPECT_TRUE(Near(image->GetBits()[0], 0xFF00FF00u, 2)) << std::hex << image->GetBits()[0];
    EXPECT_EQ(0x80u, image->GetBits()[1] >> 24);

    // Both pixels go black but keep their alpha, so the half-transparent grey becomes 0x80000000.
    ASSERT_EQ(1, image->AdjustHLS(0, 0, -255));  // lightness clamps at 0
    EXPECT_EQ(0xFF000000u, image->GetBits()[0]);
    EXPECT_EQ(0x80000000u, image->GetBits()[1]);
    ASSERT_EQ(1, image->AdjustHLS(0, 0, 0));
    EXPECT_TRUE(Near(image->GetBits()[0], 0xFFFF0000u, 2));
    ASSERT_EQ(1, image->AdjustHLS(30000, 300, 300));  // far outside: clamped, no fault
}

// The first icon has alpha, so its straight-alpha pixels come out premultiplied and its blank mask
// is not applied; 0x80FFFFFF becomes about 0x80808080.
TEST_F(ResourceTest, IconsKeepTheirAlphaOrUseTheirMask)
{
    uint32_t* colorBits = nullptr;
    // CreateIconIndirect copies the bitmaps, so the first icon keeps its pixels when colorBits is
    // rewritten for the second.
    ScopedBitmap color(duCreateDib32(2, 2, &colorBits));
    ScopedBitmap mask(CreateBitmap(2, 2, 1, 1, nullptr));
    colorBits[0] = 0xFFFF0000u;
    colorBits[1] = 0x80FFFFFFu;  // straight alpha, as icons store it
    colorBits[2] = 0x00000000u;
    colorBits[3] = 0xFF0000FFu;
    ICONINFO info = {TRUE, 0, 0, mask.get(), color.get()};
    ScopedIcon icon(CreateIconIndirect(&info));
    ASSERT_TRUE(icon);
    duImage* image = NewImage();
    ASSERT_EQ(1, image->LoadFromIcon(icon.get()));
    ASSERT_EQ(2, image->GetWidth());
    EXPECT_EQ(0xFFFF0000u, image->GetBits()[0]);
    EXPECT_TRUE(Near(image->GetBits()[1], 0x80808080u)) << std::hex << image->GetBits()[1];
    EXPECT_EQ(0u, image->GetBits()[2]);

    // No alpha at all: the mask decides (set bits are transparent).
    colorBits[0] = 0x00FF0000u;
    colorBits[1] = 0x0000FF00u;
    colorBits[2] = 0x000000FFu;
    colorBits[3] = 0x00FFFFFFu;
    // Rows of a monochrome bitmap are padded to 2 bytes, so bytes 0 and 2 start rows 0 and 1; the
    // top bit is column 0, which makes 0x40 column 1 of row 0 and 0x80 column 0 of row 1.
    const BYTE maskRows[] = {0x40, 0, 0x80, 0};  // (1, 0) and (0, 1) transparent
    ScopedBitmap maskWithHoles(CreateBitmap(2, 2, 1, 1, maskRows));
    ICONINFO plainInfo = {TRUE, 0, 0, maskWithHoles.get(), color.get()};
    ScopedIcon plain(CreateIconIndirect(&plainInfo));
    ASSERT_EQ(1, image->LoadFromIcon(plain.get()));
    // Pixels under clear mask bits become opaque, so 0x00FFFFFF turns into 0xFFFFFFFF.
    EXPECT_EQ(0xFFFF0000u, image->GetBits()[0]);
    EXPECT_EQ(0u, image->GetBits()[1] >> 24);
    EXPECT_EQ(0u, image->GetBits()[2] >> 24);
    EXPECT_EQ(0xFFFFFFFFu, image->GetBits()[3]);

    EXPECT_EQ(0, image->LoadFromIcon(nullptr));
}

// A 32 x 32 cursor file with a 32-bit colour image.
std::vector<BYTE> CursorFile()
{
    // The file is a 6-byte header, one 16-byte directory entry and the image at offset 22. The
    // image holds the bitmap header, 32 rows of 4-byte pixels and a 1-bit mask of 4 bytes per row.
    const int size = 32;
    const DWORD imageBytes = sizeof(BITMAPINFOHEADER) + size * size * 4 + size * 4;
    std::vector<BYTE> bytes(6 + 16 + imageBytes, 0);
    BYTE* p = bytes.data();
    p[2] = 2;  // cursor
    p[4] = 1;  // one image
    p[6] = size;
    p[7] = size;
    p[10] = 3;  // hot spot (3, 4)
    p[12] = 4;
    std::memcpy(p + 14, &imageBytes, 4);
    const DWORD offset = 22;
    std::memcpy(p + 18, &offset, 4);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = size;
    // The height counts colour and mask rows together, so it is twice the size.
    header.biHeight = size * 2;
    header.biPlanes = 1;
    header.biBitCount = 32;
    std::memcpy(p + offset, &header, sizeof(header));
    auto* pixels = reinterpret_cast<uint32_t*>(p + offset + sizeof(header));
    for (int i = 0; i < size * size; ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
    return bytes;
}

// Counts files named CUR*.tmp in the temp folder, or 0 if none match; comparing the count before
// and after a load shows any such file left behind.
int CountTempCursorFiles()
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((std::wstring(folder) + L"CUR*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do
        ++count;
    while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

// The value names a path in the skin files and is resolved through files_; reading hot spot (3, 4)
// back from the handle shows the file's directory entry was used.
TEST_F(ResourceTest, CursorsLoadThroughATemporaryFileThatIsRemoved)
{
    int before = CountTempCursorFiles();
    std::vector<BYTE> file = CursorFile();
    files_.Add(L"cursors\\hand.cur", file);
    TiXmlDocument document;
    duObjectPtr<duCursor> cursor(static_cast<duCursor*>(manager_->CreateResObj(L"hand", DU_RES_CURSOR)));
    cursor->LoadFromXml(ParseXml(document, "<cursor name='hand' value='cursors\\hand.cur'/>"));
    EXPECT_STREQ(L"cursors\\hand.cur", cursor->GetValue());
    HCURSOR handle = cursor->GetHCursor();
    ASSERT_NE(nullptr, handle);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(handle, &info));
    EXPECT_EQ(3u, info.xHotspot);
    EXPECT_EQ(4u, info.yHotspot);
    // GetIconInfo makes both bitmaps for the caller, who must delete them.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(before, CountTempCursorFiles());

    const BYTE garbage[] = "garbage";
    // A failed load clears the earlier cursor, and neither failure leaves a matching temporary
    // file.
    EXPECT_EQ(0, cursor->LoadFromMemory(garbage, sizeof(garbage)));
    EXPECT_EQ(nullptr, cursor->GetHCursor());
    EXPECT_EQ(0, cursor->LoadFromMemory(file.data(), 0));
    EXPECT_EQ(before, CountTempCursorFiles());

    TempFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder.File(L"x.cur"), std::vector<char>(file.begin(), file.end())));
    EXPECT_EQ(1, cursor->LoadFromFile(folder.File(L"x.cur").c_str()));
    EXPECT_EQ(0, cursor->LoadFromFile(folder.File(L"none.cur").c_str()));
}

// Files the system's loader would read past or divide by (a zero height crashes Wine's) are
// refused before they reach it; each row spoils one field of the sound file.
TEST_F(ResourceTest, BrokenCursorFilesAreRefusedBeforeTheSystemReadsThem)
{
    // Offsets 2 and 4 are the type and the image count, 14 and 18 are the entry's image length and
    // image offset, and 22 + n are bitmap header fields: width at 4, height at 8, bit count at 14,
    // compression at 16 and colours used at 32. For masks cut short, the length covers the header
    // and colour pixels but not the 128 mask bytes.
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
        int width;  // bytes written
    } kSpoiled[] = {
        {"no images", 4, 0, 2},
        {"not a cursor type", 2, 3, 2},
        {"image beyond the file", 18, 0x10000, 4},
        {"image longer than the file", 14, 0x10000, 4},
        {"zero height", 22 + 8, 0, 4},
        {"negative width", 22 + 4, 0xFFFFFFFF, 4},
        {"odd bit count", 22 + 14, 3, 2},
        {"compressed", 22 + 16, BI_RLE8, 4},
        {"huge palette", 22 + 32, 0x10000000, 4},
        {"masks cut short", 14, sizeof(BITMAPINFOHEADER) + 32 * 32 * 4, 4},
    };
    duObjectPtr<duCursor> cursor(static_cast<duCursor*>(manager_->CreateResObj(L"hand", DU_RES_CURSOR)));
    for (const auto& row : kSpoiled) {
        // Each row starts from a fresh sound file and writes width bytes of value, little-endian,
        // at at, so only one field is wrong at a time; the reused cursor must hold no handle after
        // every row.
        std::vector<BYTE> file = CursorFile();
        std::memcpy(file.data() + row.at, &row.value, static_cast<size_t>(row.width));
        EXPECT_EQ(0, cursor->LoadFromMemory(file.data(), static_cast<int>(file.size()))) << row.what;
        EXPECT_EQ(nullptr, cursor->GetHCursor()) << row.what;
    }
    // The sound file still loads after all the refusals, so they leave the object usable.
    std::vector<BYTE> sound = CursorFile();
    EXPECT_EQ(1, cursor->LoadFromMemory(sound.data(), static_cast<int>(sound.size())));
}

// Icon files decode through the same checks before the image decoder reads them.
TEST_F(ResourceTest, BrokenIconFilesAreRefusedBeforeDecoding)
{
    // Changing the type from 2 to 1 makes the same bytes an icon file, so the same field offsets
    // apply.
    std::vector<BYTE> icon = CursorFile();
    icon[2] = 1;  // an icon
    std::vector<BYTE> empty = icon;
    empty[4] = 0;  // no entries
    std::vector<BYTE> flat = icon;
    std::memset(flat.data() + 22 + 8, 0, 4);  // zero height
    const struct {
        const char* what;
        const std::vector<BYTE>& bytes;
        int loaded;
    } kFiles[] = {{"sound", icon, 1}, {"no entries", empty, 0}, {"zero height", flat, 0}};
    duImage* image = NewImage();
    for (const auto& row : kFiles)
        EXPECT_EQ(row.loaded, image->LoadFromMemory(row.bytes.data(), static_cast<int>(row.bytes.size()))) << row.what;
}

bool Inside(HRGN region, int x, int y)
{
    return PtInRegion(region, x, y) != FALSE;
}

// CreateRegion makes a new region on each call, so the two handles differ. For 198 x 80 with 15 x
// 15 corners it equals CreateRoundRectRgn(0, 0, 199, 81, 15, 15): column 198 and row 80 are
// inside, and column 199 is not.
TEST_F(ResourceTest, RoundRegions)
{
    duObjectPtr<duRgn> rgn(static_cast<duRgn*>(manager_->CreateResObj(L"corner", DU_RES_RGN)));
    TiXmlDocument document;
    rgn->LoadFromXml(ParseXml(document, "<rgn name='corner' type='RoundRect' roundx='15' roundy='15'/>"));
    ScopedRegion round(rgn->CreateRegion(198, 80));
    ScopedRegion again(rgn->CreateRegion(198, 80));
    ASSERT_TRUE(round);
    EXPECT_NE(round.get(), again.get());
    ScopedRegion expected(CreateRoundRectRgn(0, 0, 199, 81, 15, 15));
    EXPECT_TRUE(EqualRgn(round.get(), expected.get()));

    rgn->SetRgnType(L"halfroundrect");
    ScopedRegion half(rgn->CreateRegion(198, 80));
    ASSERT_TRUE(half);
    const struct {
        int x, y;
        // halfroundrect rounds only the top corners, so (0, 80) and (198, 80) are inside it but
        // outside the fully round region, while (0, 0) and (198, 0) are outside both.
        bool round, half;
    } points[] = {{0, 0, false, false},   {198, 0, false, false}, {0, 80, false, true}, {198, 80, false, true},
                  {99, 40, true, true},   {7, 0, true, true},     {0, 40, true, true},  {199, 40, false, false}};
    for (const auto& p : points) {
        EXPECT_EQ(p.round, Inside(round.get(), p.x, p.y)) << p.x << "," << p.y;
        EXPECT_EQ(p.half, Inside(half.get(), p.x, p.y)) << p.x << "," << p.y;
    }

    rgn->SetRgnType(L"ellipse");
    // An ellipse type gives no region.
    EXPECT_EQ(nullptr, rgn->CreateRegion(198, 80));
}

// The region covers the opaque pixels of the image as the item's paint mode lays it out at the
// requested size.
TEST_F(ResourceTest, StyleRegionsFollowTheImageAlphaAndPaintMode)
{
    // 10 x 6, transparent in column 0, column 5, row 0 and row 3.
    duImage* shape = static_cast<duImage*>(manager_->CreateResObj(L"shape", DU_RES_IMAGE));
    shape->CreateImage(10, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x)
            shape->GetBits()[y * 10 + x] = (x == 0 || x == 5 || y == 0 || y == 3) ? 0 : 0xFF000000u;
    }
    manager_->AddResObj(shape);

    TiXmlDocument document;
    auto* group = static_cast<duStyleGroup*>(manager_->CreateResObj(L"shaped", DU_RES_STYLEGROUP));
    group->LoadFromXml(ParseXml(document,
                                "<style><image picfile='shape' state='over' paintmode='stretch'/>"
                                "<image picfile='shape' state='normalall' paintmode='normal' left_part='2'"
                                " right_part='2' top_part='1' bottom_part='1'/></style>"));
    manager_->AddResObj(group);
    // Style 1 is the normalall item with edge parts of 2, 2, 1 and 1, and its paint mode changes
    // below; style 0 applies only to the over state.
    auto* item = static_cast<duImageStyle*>(group->GetStyle(1));

    duObjectPtr<duRgn> rgn(static_cast<duRgn*>(manager_->CreateResObj(L"r", DU_RES_RGN)));
    rgn->SetRgnType(L"style");
    rgn->SetStyleName(L"shaped");

    // Horizontal coverage along row y of each mode, as "in" x ranges.
    struct Case {
        LPCWSTR mode;
        int width, height, row;
        std::vector<int> in, out;
    };
    // Each checked row must be opaque in the output. Stretch doubles the height, so output rows 0
    // and 1 come from the transparent source row 0, and row 2 is checked instead.
    const Case cases[] = {
        // normal: the base limited to the size
        {L"normal", 7, 6, 1, {1, 4, 6}, {0, 5, 7, 9}},
        // stretch: scaled by 2
        {L"stretch", 20, 12, 2, {2, 9, 12, 19}, {0, 1, 10, 11, 20}},
        // stretchhorz: edges 1 stays, 5 -> 2 + trunc(16/6 * 3) = 10, 6 -> 12, 10 -> 20
        {L"stretchhorz", 20, 6, 1, {1, 9, 12, 19}, {0, 10, 11, 20}},
        // stretchvert keeps x
        {L"stretchvert", 20, 12, 1, {1, 4, 6, 9}, {0, 5, 10}},
        {L"StretchPartAll", 20, 12, 1, {1, 9, 12, 19}, {0, 10, 11, 20}},
    };
    for (const Case& c : cases) {
        item->SetPaintMode(c.mode);
        ScopedRegion region(rgn->CreateRegion(c.width, c.height));
        ASSERT_TRUE(region) << c.mode;
        for (int x : c.in)
            EXPECT_TRUE(Inside(region.get(), x, c.row)) << c.mode << " x " << x;
        for (int x : c.out)
            EXPECT_FALSE(Inside(region.get(), x, c.row)) << c.mode << " x " << x;
        EXPECT_FALSE(Inside(region.get(), 2, 0)) << c.mode;  // row 0 is transparent everywhere
    }

    // Vertical edges: rows 0 and 3 transparent, top/bottom parts 1; height 12 moves edge 3 to
    // 1 + trunc(10/4 * 2) = 6 and edge 4 to 1 + trunc(10/4 * 3) = 8, edge 6 to 12.
    item->SetPaintMode(L"stretchvert");
    ScopedRegion vertical(rgn->CreateRegion(10, 12));
    for (int y : {1, 5, 8, 11})
        EXPECT_TRUE(Inside(vertical.get(), 2, y)) << y;
    for (int y : {0, 6, 7, 12})
        EXPECT_FALSE(Inside(vertical.get(), 2, y)) << y;

    // Tile mode gives no region. Then the item moves to the over state and style 0 to the press
    // state, so no item covers the normal state and the result is null, just as it is for an
    // unknown style name.
    item->SetPaintMode(L"tile");
    EXPECT_EQ(nullptr, rgn->CreateRegion(20, 12));
    item->SetState(DU_STATE_OVER);  // no image item for the normal state any more
    item->SetPaintMode(L"normal");
    group->GetStyle(0)->SetState(DU_STATE_PRESS);
    EXPECT_EQ(nullptr, rgn->CreateRegion(20, 12));
    rgn->SetStyleName(L"no_such_style");
    EXPECT_EQ(nullptr, rgn->CreateRegion(20, 12));
}

}  // namespace
