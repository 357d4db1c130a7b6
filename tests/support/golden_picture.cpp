// Golden-picture comparison.
#include "golden_picture.h"

#include "skin/skin_xml.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Returns the absolute difference of the 8-bit channel that starts at bit shift.
int ChannelDelta(uint32_t a, uint32_t b, int shift)
{
    return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
}

// Takes the largest difference over all four bytes, alpha included. For example, 0xFF102030
// against 0xFF10283A gives 10, 8, 0 and 0, so the result is 10.
int LargestChannelDelta(uint32_t a, uint32_t b)
{
    int delta = 0;
    for (int shift = 0; shift < 32; shift += 8)
        delta = std::max(delta, ChannelDelta(a, b, shift));
    return delta;
}

}  // namespace

void ExpectMatchesGolden(const Picture& actual, const std::wstring& goldenPath, const std::wstring& name,
                         const std::wstring& outputFolder)
{
    // FAIL returns from this function, so the picture is written but never compared.
    if (std::getenv("QUARROW_UPDATE_GOLDEN")) {
        ASSERT_TRUE(WritePng(goldenPath, actual)) << WideToUtf8(goldenPath);
        FAIL() << WideToUtf8(name) << ": golden picture written to " << WideToUtf8(goldenPath)
               << " (QUARROW_UPDATE_GOLDEN is set); look at it, then run again without the variable";
    }
    Picture golden;
    ASSERT_TRUE(ReadPng(goldenPath, &golden)) << "cannot read the golden picture " << WideToUtf8(goldenPath);
    CreateDirectoryW(outputFolder.c_str(), nullptr);
    const std::wstring keptPath = outputFolder + L"\\" + name + L".png";
    // The pixel loop below indexes both pictures with the same i, so it runs only once their sizes
    // agree.
    if (actual.width != golden.width || actual.height != golden.height) {
        WritePng(keptPath, actual);
        FAIL() << WideToUtf8(name) << ": " << actual.width << "x" << actual.height << " instead of " << golden.width
               << "x" << golden.height << " (picture: " << WideToUtf8(keptPath) << ")";
    }
    Picture difference = golden;
    int mismatched = 0, worst = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        const int delta = LargestChannelDelta(actual.pixels[i], golden.pixels[i]);
        worst = std::max(worst, delta);
        const bool bad = delta > kGoldenTolerance;
        mismatched += bad;
        // The faded grey comes from the golden pixel's second byte: 0xC0 plus a quarter of it. So
        // 0x80 gives 0xE0, and the value stays between 0xC0 and 0xFF.
        const uint32_t grey = 0xC0 + ((golden.pixels[i] >> 8) & 0xFF) / 4;
        difference.pixels[i] = bad ? 0xFFFF0000u : (0xFF000000u | grey << 16 | grey << 8 | grey);
    }
    // ADD_FAILURE does not return. The picture and difference are written only when some pixel is
    // over the tolerance.
    if (mismatched) {
        const std::wstring differencePath = outputFolder + L"\\" + name + L".diff.png";
        WritePng(keptPath, actual);
        WritePng(differencePath, difference);
        ADD_FAILURE() << WideToUtf8(name) << ": " << mismatched << " pixels differ by more than " << kGoldenTolerance
                      << " (largest " << worst << "); picture: " << WideToUtf8(keptPath)
                      << ", difference: " << WideToUtf8(differencePath);
    }
}
