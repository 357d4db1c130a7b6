// Files of a skin handed out as a fixed global memory block with a stream over it, the folder-mode
// read of such a file, and the UTF-16 text of a skin file that starts with its byte-order mark.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstddef>
#include <string>

// Skin file names (and the folder path joined with a name) must fit a MAX_PATH buffer with its
// terminator.
constexpr size_t kSkinFileNameMax = MAX_PATH;

// A fixed global block of exactly `size` bytes (GlobalSize reports `size`) and a stream over it that
// leaves the block alone when released. Returns the block's bytes, or null with both outputs null.
BYTE* CreateSkinFileBlock(DWORD size, HGLOBAL* block, IStream** stream);

// Releases what CreateSkinFileBlock handed out: the stream, then the block. Either may be null.
void FreeSkinFileBlock(HGLOBAL block, IStream* stream);

// Reads folder + name (sharing read, write and delete) into a new block. Null, with both outputs
// null, when an argument is null, the joined path does not fit kSkinFileNameMax, the file cannot be
// opened or read, or it is empty.
const BYTE* ReadSkinFolderFile(const wchar_t* folder, const wchar_t* name, HGLOBAL* block,
                               IStream** stream);

// The text of a UTF-16LE skin file: the two leading bytes (the byte-order mark, not checked) are
// skipped and the text ends at the first 16-bit zero or at the last whole character.
std::wstring SkinTextFromBytes(const BYTE* bytes, size_t size);
