// Named cursors.
#include "du_cursor.h"

#include "du_res_manager.h"
#include "du_skin_files.h"
#include "du_xml.h"
#include "scoped_handle.h"

#include <cstdint>
#include <cstring>

namespace {

// Little-endian reads, as icon and cursor files store their fields; Read32 joins two 16-bit
// halves, low half first.
uint32_t Read16(const BYTE* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const BYTE* p) { return Read16(p) | (Read16(p + 2) << 16); }

// One image of an icon or cursor file: a PNG, or a bitmap header whose XOR and AND masks (and
// palette) lie inside the image's bytes.
bool IsSoundCursorImage(const BYTE* image, size_t size)
{
    // A PNG image is accepted on its signature alone.
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= sizeof(kPng) && std::memcmp(image, kPng, sizeof(kPng)) == 0)
        return true;
    // 40 bytes is the smallest bitmap info header, and every field read below lies within it.
    if (size < 40)
        return false;
    uint32_t headerSize = Read32(image);
    int32_t width = static_cast<int32_t>(Read32(image + 4));
    int32_t height = static_cast<int32_t>(Read32(image + 8));  // both masks
    uint32_t planes = Read16(image + 12), bits = Read16(image + 14);
    uint32_t colorsUsed = Read32(image + 32);
    // Bounds on width and height keep the size arithmetic below small; only uncompressed bitmaps
    // with at most 256 palette entries pass.
    if (headerSize < 40 || headerSize > size || width <= 0 || width > 1024 || height <= 1 || height > 2048 ||
        planes != 1 || Read32(image + 16) != BI_RGB || colorsUsed > 256)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // Palette entries are 4 bytes; at 8 bits or fewer with colorsUsed 0 the full 1 << bits palette
    // is assumed, e.g. 256 entries (1024 bytes) at 8 bits.
    uint64_t colors = bits <= 8 ? (colorsUsed ? colorsUsed : 1u << bits) : 0;
    uint64_t rows = static_cast<uint64_t>(height) / 2;
    // Rows are padded to 4 bytes: a 32-pixel-wide, 32-bit image has 128-byte colour rows and
    // 4-byte mask rows, so with height 64 (32 rows) it needs 40 + 132 * 32 = 4264 bytes.
    uint64_t colorRow = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    uint64_t maskRow = (static_cast<uint64_t>(width) + 31) / 32 * 4;
    return headerSize + colors * 4 + (colorRow + maskRow) * rows <= size;
}

// The system's loaders trust what an icon or cursor file says (under Wine a zero height divides
// by zero), so a file is handed over only when its directory and every image it names are
// sound. Animated cursors (RIFF) pass as they are.
bool IsSoundCursorFile(const BYTE* bytes, size_t size)
{
    // An animated cursor goes to the loader without any check.
    if (size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0)
        return true;
    // The directory header is a reserved 0, a type of 1 or 2, and an image count; 16-byte entries
    // follow from offset 6.
    if (size < 6 || Read16(bytes) != 0 || (Read16(bytes + 2) != 1 && Read16(bytes + 2) != 2))
        return false;
    size_t count = Read16(bytes + 4);
    if (count == 0 || 6 + 16 * count > size)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const BYTE* entry = bytes + 6 + 16 * i;
        uint32_t length = Read32(entry + 8), offset = Read32(entry + 12);
        // The length is compared against the bytes left after the offset, so offset plus length is
        // never formed and cannot wrap.
        if (offset > size || length > size - offset || !IsSoundCursorImage(bytes + offset, length))
            return false;
    }
    return true;
}

}  // namespace

duCursor::~duCursor()
{
    // Passing null through SetHCursor destroys the cursor still held.
    SetHCursor(nullptr);
}

int duCursor::LoadFromXml(const TiXmlElement* element)
{
    duCopyString(value_, duXmlAttribute(element, "value").c_str());
    duSkinFiles* files = GetOwner() ? GetOwner()->GetSkinFiles() : nullptr;
    if (!files)
        return 1;
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    // The skin file is released whether or not it was found; a failed load leaves no cursor and
    // the method still returns 1.
    if (BYTE* bytes = files->GetSkinFile(value_, &block, &stream))
        LoadFromMemory(bytes, static_cast<int>(::GlobalSize(block)));
    files->ReleaseSkinFile(block, stream);
    return 1;
}

LPCWSTR duCursor::GetValue() { return value_; }
void duCursor::SetValue(LPCWSTR value) { duCopyString(value_, value); }
HCURSOR duCursor::GetHCursor() { return cursor_; }

void duCursor::SetHCursor(HCURSOR cursor)
{
    // Storing the handle already held does not destroy it, while any other value destroys the
    // previous one, so the object owns whatever handle it holds.
    if (cursor_ && cursor_ != cursor)
        ::DestroyCursor(cursor_);
    cursor_ = cursor;
}

int duCursor::LoadFromFile(LPCWSTR path)
{
    if (!path || !*path)
        return 0;
    // A failed load stores null, so the old cursor is gone either way.
    SetHCursor(static_cast<HCURSOR>(
        ::LoadImageW(nullptr, path, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE)));
    return cursor_ ? 1 : 0;
}

int duCursor::LoadFromMemory(const BYTE* bytes, int size)
{
    // Cleared first, so every failure below leaves no cursor.
    SetHCursor(nullptr);
    if (!bytes || size <= 0 || !IsSoundCursorFile(bytes, static_cast<size_t>(size)))
        return 0;
    wchar_t folder[MAX_PATH] = {};
    wchar_t path[MAX_PATH] = {};
    DWORD length = ::GetTempPathW(MAX_PATH, folder);
    // GetTempPathW returns the needed size when the buffer is too small, hence the upper bound;
    // GetTempFileNameW with 0 creates the empty file itself.
    if (length == 0 || length >= MAX_PATH || !::GetTempFileNameW(folder, L"CUR", 0, path))
        return 0;
    bool written = false;
    {
        // Opened with no sharing, so the handle is closed at the end of this block, before
        // LoadImageW reads the file.
        ScopedHandle file(::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
        DWORD done = 0;
        written = file && ::WriteFile(file.get(), bytes, static_cast<DWORD>(size), &done, nullptr) &&
                  done == static_cast<DWORD>(size);
    }
    // The temporary file is deleted after the attempt, whether loading worked or not.
    int result = written ? LoadFromFile(path) : 0;
    ::DeleteFileW(path);
    return result;
}
