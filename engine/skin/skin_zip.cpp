// Skin archive over memory with minizip; see skin_zip.h.
#include "skin/skin_zip.h"

#include "ansi_text.h"
#include "skin/skin_file.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

// The archive's bytes as minizip sees them: one source, one read position per opened stream.
struct SkinArchive::Source {
    // Only the caller's pointer is stored, not a copy, so those bytes must stay valid while the
    // archive lives.
    const unsigned char* data;
    ZPOS64_T size;
};

namespace {

// One per open; shortRead stays set once any read falls short.
struct MemoryStream {
    const SkinArchive::Source* source;
    ZPOS64_T position;
    bool shortRead;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int mode)
{
    // Write modes are refused, and a failed allocation returns null, which minizip treats as a
    // failed open.
    if (mode & ZLIB_FILEFUNC_MODE_WRITE)
        return nullptr;
    return new (std::nothrow) MemoryStream{static_cast<const SkinArchive::Source*>(opaque), 0, false};
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* memory = static_cast<MemoryStream*>(stream);
    // SeekMemory never moves position past size, so this difference cannot wrap.
    ZPOS64_T left = memory->source->size - memory->position;
    uLong count = static_cast<uLong>(std::min<ZPOS64_T>(size, left));
    std::memcpy(buffer, memory->source->data + memory->position, count);
    memory->position += count;
    // For example, with size 100 at position 90, a read of 20 copies 10 bytes and marks the stream
    // short.
    if (count < size)
        memory->shortRead = true;
    return count;
}

// Writes always report 0 bytes written.
uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* memory = static_cast<MemoryStream*>(stream);
    ZPOS64_T size = memory->source->size;
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = memory->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = size; break;
    default: return -1;
    }
    // Every seek is forward from its base and must stay within the data. For example, with size
    // 100 and position 40, SEEK_CUR by 70 fails (70 > 60), while 60 lands exactly at the end.
    if (offset > size - base)
        return -1;
    memory->position = base + offset;
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf stream)
{
    delete static_cast<MemoryStream*>(stream);
    return 0;
}

// minizip takes a short read for a valid zero unless the stream reports an error (its EOF code is
// the same as its OK code), so reading past the end must count as an error.
int ZCALLBACK ErrorMemory(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->shortRead ? 1 : 0; }

// Member names compare ignoring the case of a-z only, with "\" and "/" as the same separator.
char FoldNameByte(char c)
{
    // For example, "Images\Bg.PNG" folds to "images/bg.png"; bytes outside A-Z pass through
    // unchanged.
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c == '\\' ? '/' : c;
}

// Exactly length bytes are compared; the caller has already checked that both names have that
// length.
bool SameMemberName(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (FoldNameByte(a[i]) != FoldNameByte(b[i]))
            return false;
    }
    return true;
}

}  // namespace

SkinArchive::SkinArchive(std::unique_ptr<Source> source, void* zip) : source_(std::move(source)), zip_(zip) {}

// The destructor body closes the zip before source_ is destroyed, because minizip's callbacks
// still point at it until then.
SkinArchive::~SkinArchive() { unzClose(zip_); }

std::unique_ptr<SkinArchive> SkinArchive::Open(const void* data, size_t size)
{
    if (!data || size == 0)
        return nullptr;
    std::unique_ptr<Source> source(new (std::nothrow) Source{static_cast<const unsigned char*>(data), size});
    if (!source)
        return nullptr;
    // The fields are, in order, open, read, write, tell, seek, close, error and the opaque pointer
    // that OpenMemory receives; the "skin" file name is ignored.
    zlib_filefunc64_def functions = {OpenMemory, ReadMemory, WriteMemory, TellMemory,
                                     SeekMemory, CloseMemory, ErrorMemory, source.get()};
    unzFile zip = unzOpen2_64("skin", &functions);
    if (!zip)
        return nullptr;
    // If the archive cannot be allocated, the zip is closed here while source is still alive.
    std::unique_ptr<SkinArchive> archive(new (std::nothrow) SkinArchive(std::move(source), zip));
    if (!archive)
        unzClose(zip);
    return archive;
}

bool SkinArchive::Locate(const char* name, size_t length)
{
    // The buffer has one byte more than the name limit, so a name that can match fits whole.
    char stored[kSkinFileNameMax + 1];
    // Each call walks the whole directory from the first member and leaves the matching member
    // current.
    for (int result = unzGoToFirstFile(zip_); result == UNZ_OK; result = unzGoToNextFile(zip_)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip_, &info, stored, sizeof(stored), nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        // size_filename is the stored name's full length. Since length is below kSkinFileNameMax,
        // a name of equal length fits the buffer whole, and longer names fail the length test
        // before any compare.
        if (info.size_filename == length && SameMemberName(stored, name, length))
            return true;
    }
    return false;
}

const BYTE* SkinArchive::ReadMember(const wchar_t* name, HGLOBAL* block, IStream** stream)
{
    if (block)
        *block = nullptr;
    if (stream)
        *stream = nullptr;
    if (!name || !block || !stream)
        return nullptr;
    std::wstring slashed(name);
    // Backslashes become slashes before the conversion; the byte fold in the compare makes both
    // separators equal anyway.
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    std::string ansi = WideToAnsi(slashed);
    // An empty result, whether from an empty name or a failed conversion, is refused like an
    // unknown member.
    if (ansi.empty() || ansi.size() >= kSkinFileNameMax || !Locate(ansi.data(), ansi.size()))
        return nullptr;

    unz_file_info64 info;
    // This reads the member that Locate left current; empty members and members larger than
    // MAXLONG are refused.
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size == 0 || info.uncompressed_size > MAXLONG)
        return nullptr;
    DWORD size = static_cast<DWORD>(info.uncompressed_size);
    if (unzOpenCurrentFile(zip_) != UNZ_OK)
        return nullptr;
    HGLOBAL memory = nullptr;
    IStream* over = nullptr;
    BYTE* bytes = CreateSkinFileBlock(size, &memory, &over);
    // The whole member is inflated in one call; the size is at most MAXLONG, so the int cast
    // holds.
    bool inflated = bytes && unzReadCurrentFile(zip_, bytes, size) == static_cast<int>(size);
    // Closing checks the CRC once the whole member was read.
    if (unzCloseCurrentFile(zip_) != UNZ_OK)
        inflated = false;
    if (!inflated) {
        // On failure the outputs are null or a block not yet handed out, and FreeSkinFileBlock
        // accepts both.
        FreeSkinFileBlock(memory, over);
        return nullptr;
    }
    *block = memory;
    *stream = over;
    return bytes;
}
