// Comparing a rendered picture with its golden PNG in the source tree. Font rasterisation may move
// a glyph's edge pixels by a few levels between systems, so each channel has a tolerance.
//
// QUARROW_UPDATE_GOLDEN=1 in the environment writes the rendered picture over the golden file, and
// the comparison still fails naming the file written: the switch is for making pictures, and a
// run with it left set can never pass.
#pragma once

#include "png_file.h"

#include <string>

constexpr int kGoldenTolerance = 24;

// Fails the running test when the picture differs from the golden file (size, or any channel of a
// pixel by more than kGoldenTolerance) or the golden file cannot be read. On a mismatch the picture
// and a difference image (red where a pixel differs, the golden picture faded elsewhere) are
// written to outputFolder as <name>.png and <name>.diff.png, and the failure names both.
void ExpectMatchesGolden(const Picture& actual, const std::wstring& goldenPath, const std::wstring& name,
                         const std::wstring& outputFolder);
