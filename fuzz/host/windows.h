// The few Windows names that the host build of the byte checks needs; the host engine compiles
// only code that reads bytes and calls nothing of Windows.
#pragma once

#include <cstdint>

typedef std::uint8_t BYTE;
#define BI_RGB 0L
