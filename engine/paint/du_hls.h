// Integer hue/lightness/saturation conversion for skin colouring, with HLSMAX = RGBMAX = 255:
// every component fits a byte, and grey has hue 170 (two thirds of the range) and saturation 0.
#pragma once

#include <windows.h>

struct duHls {
    BYTE hue;
    BYTE lightness;
    BYTE saturation;
};

duHls duRgbToHls(BYTE red, BYTE green, BYTE blue);
// hue may lie outside 0..255 (an offset was added); lightness and saturation are 0..255.
COLORREF duHlsToRgb(int hue, int lightness, int saturation);
