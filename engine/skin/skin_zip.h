// A skin archive opened over the caller's bytes: members are found by name ignoring the case of
// a-z (with "\" and "/" equal) and inflated into skin file blocks (skin_file.h).
// The only user of minizip; its headers stay in skin_zip.cpp.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstddef>
#include <memory>

class SkinArchive {
public:
    // Null when data is null, size is 0 or the bytes are not a ZIP archive. The bytes are not copied
    // and must stay valid and unchanged while the archive is open.
    static std::unique_ptr<SkinArchive> Open(const void* data, size_t size);
    ~SkinArchive();
    SkinArchive(const SkinArchive&) = delete;
    SkinArchive& operator=(const SkinArchive&) = delete;

    // Inflates the member into a new skin file block of exactly its size and returns its bytes; the
    // caller frees block and stream with FreeSkinFileBlock. Null, with both outputs null, when the
    // name is null, longer than kSkinFileNameMax - 1 in the ANSI code page or not in the archive,
    // or when the member is empty, unreadable or fails its checksum.
    const BYTE* ReadMember(const wchar_t* name, HGLOBAL* block, IStream** stream);

    struct Source;  // the caller's bytes as the reader sees them (skin_zip.cpp)

private:
    SkinArchive(std::unique_ptr<Source> source, void* zip);
    bool Locate(const char* name, size_t length);

    std::unique_ptr<Source> source_;
    void* zip_;
};
