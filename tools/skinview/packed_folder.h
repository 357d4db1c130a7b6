// PackedFolder: a temporary copy of a skin folder whose UTF-8 text members (config.xml, scripts)
// are converted to what the build's packer stores (packed_text.h), so that the engine reads a
// UTF-8 folder as the program reads the packed skin. The copy is removed with the object.
#pragma once

#include <string>

class PackedFolder {
public:
    PackedFolder() = default;
    ~PackedFolder();
    PackedFolder(const PackedFolder&) = delete;
    PackedFolder& operator=(const PackedFolder&) = delete;

    // Copies `source` (files and subfolders). Text members already UTF-16LE (mark FF FE), and
    // those that are not UTF-8, are copied unchanged. False when the copy cannot be made.
    bool Make(const std::wstring& source);
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};
