// Skin files as global memory blocks and streams; see skin_file.h.
#include "skin/skin_file.h"

#include "com_ptr.h"
#include "scoped_handle.h"

#include <cstring>
#include <cwchar>

BYTE* CreateSkinFileBlock(DWORD size, HGLOBAL* block, IStream** stream)
{
    // Both outputs are nulled first, so every later failure leaves them null.
    if (!block || !stream)
        return nullptr;
    *block = nullptr;
    *stream = nullptr;
    // ScopedGlobal frees the block on each early return; ownership passes to *block only on the
    // success path.
    ScopedGlobal memory(::GlobalAlloc(GMEM_FIXED, size));
    if (!memory)
        return nullptr;
    // over is declared after memory, so on failure the stream is released before the block is
    // freed.
    ComPtr<IStream> over;
    // The stream must not free the block: the caller frees it after the stream is gone.
    if (FAILED(::CreateStreamOnHGlobal(memory.get(), FALSE, over.put())))
        return nullptr;
    // For a fixed block, GlobalLock returns the block's own address.
    auto* bytes = static_cast<BYTE*>(::GlobalLock(memory.get()));
    if (!bytes)
        return nullptr;
    *block = memory.release();
    *stream = over.detach();
    return bytes;
}

void FreeSkinFileBlock(HGLOBAL block, IStream* stream)
{
    // The stream refers to the block, so it is released first.
    if (stream)
        stream->Release();
    if (block) {
        ::GlobalUnlock(block);
        ::GlobalFree(block);
    }
}

const BYTE* ReadSkinFolderFile(const wchar_t* folder, const wchar_t* name, HGLOBAL* block,
                               IStream** stream)
{
    if (block)
        *block = nullptr;
    if (stream)
        *stream = nullptr;
    if (!folder || !name || !block || !stream)
        return nullptr;
    size_t folderLength = std::wcslen(folder);
    size_t nameLength = std::wcslen(name);
    // Written so the subtraction cannot wrap. For example, a 200-character folder with a
    // 60-character name gives 60 >= 60 and is refused, while 59 passes (259 characters plus
    // terminator fit 260). The folder is joined as is, so it must end with its separator.
    if (folderLength >= kSkinFileNameMax || nameLength >= kSkinFileNameMax - folderLength)
        return nullptr;
    std::wstring path(folder);
    path += name;

    ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return nullptr;
    LARGE_INTEGER size = {};
    // Sizes above MAXLONG are refused, so the size fits a DWORD; empty files are refused as well.
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > MAXLONG)
        return nullptr;
    DWORD length = static_cast<DWORD>(size.QuadPart);

    HGLOBAL memory = nullptr;
    IStream* over = nullptr;
    BYTE* bytes = CreateSkinFileBlock(length, &memory, &over);
    if (!bytes)
        return nullptr;
    DWORD done = 0;
    // ReadFile may return less than asked, so reading loops; a read of 0 bytes before the end
    // leaves done short and the block is freed.
    while (done < length) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), bytes + done, length - done, &got, nullptr) || got == 0)
            break;
        done += got;
    }
    if (done != length) {
        FreeSkinFileBlock(memory, over);
        return nullptr;
    }
    *block = memory;
    *stream = over;
    return bytes;
}

std::wstring SkinTextFromBytes(const BYTE* bytes, size_t size)
{
    if (!bytes || size < 2)
        return std::wstring();
    // For example, 7 bytes give (7 - 2) / 2 = 2 characters; the odd last byte is dropped, and 2 or
    // 3 bytes give an empty string.
    size_t count = (size - 2) / sizeof(wchar_t);
    std::wstring text(count, L'\0');
    if (count)
        std::memcpy(&text[0], bytes + 2, count * sizeof(wchar_t));
    size_t end = text.find(L'\0');
    if (end != std::wstring::npos)
        text.resize(end);
    return text;
}
