// duSkinFiles: how resources read the files of their skin (image and cursor files). The window
// manager implements it over its archive or folder and hands it to its resource manager; tests
// use a table of files of their own.
#pragma once

#include <windows.h>
#include <objidl.h>

class duSkinFiles {
public:
    // On success: the file's bytes, *block = a fixed global memory block holding exactly those
    // bytes (GlobalSize gives the file size) and *stream = a stream over the block that does not
    // free it. On failure: null with both outputs null. Either way the caller hands both outputs
    // to ReleaseSkinFile.
    virtual BYTE* GetSkinFile(LPCWSTR name, HGLOBAL* block, IStream** stream) = 0;
    // Releases the stream, then unlocks and frees the block (nulls are ignored).
    virtual void ReleaseSkinFile(HGLOBAL block, IStream* stream) = 0;

protected:
    ~duSkinFiles() = default;
};
