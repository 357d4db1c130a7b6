// Integer hue/lightness/saturation conversion.
#include "paint/du_hls.h"

#include <algorithm>

namespace {

// Hue, lightness and saturation all run from 0 to kHlsMax; a grey gets kUndefinedHue, 255 * 2 / 3
// = 170.
const int kHlsMax = 255;
const int kRgbMax = 255;
const int kUndefinedHue = kHlsMax * 2 / 3;

// One colour channel from the two magic values and a hue that is one third of the range away
// from the channel's own; a hue outside the range is brought back once.
int HueToChannel(int n1, int n2, int hue)
{
    // The wrap is applied once, which covers a hue in range shifted by kHlsMax / 3 as duHlsToRgb
    // passes it.
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    // kHlsMax / 6 is 42 and kHlsMax / 12 is 21, so the ramp rounds to nearest: hue 21 with n1 0
    // and n2 255 gives (255 * 21 + 21) / 42 = 128.
    if (hue < kHlsMax / 6)
        return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

BYTE ClampByte(int value)
{
    return static_cast<BYTE>(std::min(255, std::max(0, value)));
}

}  // namespace

duHls duRgbToHls(BYTE red, BYTE green, BYTE blue)
{
    int r = red, g = green, b = blue;
    int high = std::max(std::max(r, g), b);
    int low = std::min(std::min(r, g), b);
    // Rounded midpoint of the extremes: pure red gives (255 * 255 + 255) / 510 = 128.
    int lightness = ((high + low) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    if (high == low)
        return duHls{static_cast<BYTE>(kUndefinedHue), ClampByte(lightness), 0};

    int spread = high - low;
    // Neither divisor can be zero here, since high > low makes high + low positive and keeps it
    // below 2 * kRgbMax.
    int saturation = lightness <= kHlsMax / 2
                         ? (spread * kHlsMax + (high + low) / 2) / (high + low)
                         : (spread * kHlsMax + (2 * kRgbMax - high - low) / 2) / (2 * kRgbMax - high - low);
    int redDelta = ((high - r) * (kHlsMax / 6) + spread / 2) / spread;
    int greenDelta = ((high - g) * (kHlsMax / 6) + spread / 2) / spread;
    int blueDelta = ((high - b) * (kHlsMax / 6) + spread / 2) / spread;
    int hue;
    // For pure red both greenDelta and blueDelta are 42, so hue is 0.
    if (r == high)
        hue = blueDelta - greenDelta;
    else if (g == high)
        hue = kHlsMax / 3 + redDelta - blueDelta;
    else
        hue = kHlsMax * 2 / 3 + greenDelta - redDelta;
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    return duHls{ClampByte(hue), ClampByte(lightness), ClampByte(saturation)};
}

COLORREF duHlsToRgb(int hue, int lightness, int saturation)
{
    // Without saturation the hue is ignored and only lightness sets the grey.
    if (saturation == 0) {
        BYTE grey = ClampByte(lightness * kRgbMax / kHlsMax);
        return RGB(grey, grey, grey);
    }
    int magic2 = lightness <= kHlsMax / 2 ? (lightness * (kHlsMax + saturation) + kHlsMax / 2) / kHlsMax
                                          : lightness + saturation - (lightness * saturation + kHlsMax / 2) / kHlsMax;
    // magic1 mirrors magic2 about lightness; red reads the hue a third ahead, blue a third behind.
    int magic1 = 2 * lightness - magic2;
    int red = (HueToChannel(magic1, magic2, hue + kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
    int green = (HueToChannel(magic1, magic2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax;
    int blue = (HueToChannel(magic1, magic2, hue - kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
    // Inputs are not range-checked, so the channels are clamped.
    return RGB(ClampByte(red), ClampByte(green), ClampByte(blue));
}
