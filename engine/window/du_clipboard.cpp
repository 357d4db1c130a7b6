// Clipboard text through the system's global memory blocks.
#include "window/du_clipboard.h"

#include <cstring>
#include <cwchar>

namespace {

// Opens the clipboard for the scope of one operation.
class ClipboardScope {
public:
    // OpenClipboard fails while another window holds the clipboard, so open_ records the outcome
    // and the destructor closes only a clipboard this scope opened.
    explicit ClipboardScope(HWND owner) : open_(::OpenClipboard(owner) != FALSE) {}
    ~ClipboardScope()
    {
        if (open_)
            ::CloseClipboard();
    }
    // Copies are deleted so that exactly one scope closes the clipboard it opened.
    ClipboardScope(const ClipboardScope&) = delete;
    ClipboardScope& operator=(const ClipboardScope&) = delete;
    bool IsOpen() const { return open_; }

private:
    bool open_;
};

}  // namespace

int duSetClipboardText(HWND owner, const std::wstring& text)
{
    // The terminator is counted as well: "ab" needs (2 + 1) * 2 = 6 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block)
        return 0;
    if (void* data = ::GlobalLock(block)) {
        std::memcpy(data, text.c_str(), bytes);
        ::GlobalUnlock(block);
    }
    ClipboardScope clipboard(owner);
    // Until SetClipboardData succeeds the block is still this function's to free; after that it
    // must never be freed here.
    if (!clipboard.IsOpen() || !::EmptyClipboard() || !::SetClipboardData(CF_UNICODETEXT, block)) {
        ::GlobalFree(block);
        return 0;
    }
    return 1;  // the clipboard owns the block now
}

std::wstring duGetClipboardText(HWND owner)
{
    ClipboardScope clipboard(owner);
    if (!clipboard.IsOpen())
        return {};
    // The handle belongs to the clipboard: it is only locked and read, never freed.
    HANDLE block = ::GetClipboardData(CF_UNICODETEXT);
    if (!block)
        return {};
    std::wstring text;
    if (const auto* data = static_cast<const wchar_t*>(::GlobalLock(block))) {
        // The block's size bounds the scan, so text without a terminator stops at the block's end.
        const size_t limit = ::GlobalSize(block) / sizeof(wchar_t);
        text.assign(data, wcsnlen(data, limit));
        ::GlobalUnlock(block);
    }
    return text;
}
