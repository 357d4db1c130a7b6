// GIF files checked before the system decoder reads them: a small file can hold tens of
// thousands of extension blocks, each of which Wine's decoder handles slowly, so a file with
// more blocks than any real animation needs is refused; so is a file whose blocks do not reach
// the trailer, which that decoder fails on after leaking what it had read.
#pragma once

#include <windows.h>

#include <cstddef>

// The most extension and image blocks a GIF file may hold.
const size_t kMaxGifBlocks = 4096;

// True when the bytes start like a GIF file ("GIF87a" or "GIF89a").
bool LooksLikeGifFile(const BYTE* bytes, size_t size);

// The number of extension and image blocks up to the trailer or the end of the bytes; stops
// counting at kMaxGifBlocks + 1.
size_t CountGifBlocks(const BYTE* bytes, size_t size);

// True when the blocks, each one whole, lead to the trailer, with at least one image among them,
// every image with a colour table (its own or the file's), and no more than kMaxGifBlocks in all.
bool IsCompleteGifFile(const BYTE* bytes, size_t size);
