// PNG files of 32-bit pictures through the Windows Imaging Component, and the conversion from the
// engine's premultiplied back buffer. Pixels here are straight (not premultiplied) BGRA in one
// uint32_t each (0xAARRGGBB), top-down rows without padding. COM must be initialised.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Straight alpha from premultiplied pixels: each colour scaled by 255 / alpha, rounded; fully
// transparent pixels become 0.
Picture UnpremultipliedPicture(const uint32_t* premultiplied, int width, int height);

// Writes a PNG with its alpha channel; false when the file cannot be written.
bool WritePng(const std::wstring& path, const Picture& picture);
// Reads any PNG into straight BGRA; false when it cannot be read or decoded.
bool ReadPng(const std::wstring& path, Picture* picture);
