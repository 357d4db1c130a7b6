// The second engine: libFuzzer with AddressSanitizer on the host, for the checks that read raw
// bytes before a system decoder does (GIF blocks, icon and cursor directories) and the name
// matching of notifications. It finds the reads past a buffer that a crash under Wine does not
// show. One target per build, chosen by QUARROW_HOST_TARGET.
#include "paint/gif_file.h"
#include "paint/icon_file.h"
#include "core/wildcard_match.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#define QUARROW_GIF 1
#define QUARROW_ICON 2
#define QUARROW_WILDCARD 3

namespace {

// The input in a buffer of exactly its size, so that any read past it is caught.
std::vector<BYTE> Exact(const uint8_t* data, size_t size)
{
    return std::vector<BYTE>(data, data + size);
}

// Pattern and text split at the first zero byte, each byte one character.
void RunWildcard(const uint8_t* data, size_t size)
{
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    size_t patternLength = split ? static_cast<size_t>(split - data) : size;
    std::vector<wchar_t> pattern(data, data + patternLength);
    pattern.push_back(0);
    std::vector<wchar_t> text(split ? split + 1 : data + size, data + size);
    text.push_back(0);
    for (wchar_t& c : text)
        if (c == 0)
            c = L'.';
    text.back() = 0;
    int match = WildcardMatch(pattern.data(), text.data());
    // Every text matches "*" and itself.
    if (!WildcardMatch(L"*", text.data()) || !WildcardMatch(text.data(), text.data()))
        __builtin_trap();
    (void)match;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#if QUARROW_HOST_TARGET == QUARROW_GIF
    std::vector<BYTE> bytes = Exact(data, size);
    if (LooksLikeGifFile(bytes.data(), bytes.size())) {
        size_t blocks = CountGifBlocks(bytes.data(), bytes.size());
        if (IsCompleteGifFile(bytes.data(), bytes.size()) && (blocks == 0 || blocks > kMaxGifBlocks))
            __builtin_trap();  // a complete file has an image and stays within the block limit
    }
#elif QUARROW_HOST_TARGET == QUARROW_ICON
    std::vector<BYTE> bytes = Exact(data, size);
    LooksLikeIconFile(bytes.data(), bytes.size());
    IsSoundIconFile(bytes.data(), bytes.size());
#elif QUARROW_HOST_TARGET == QUARROW_WILDCARD
    RunWildcard(data, size);
#else
#error QUARROW_HOST_TARGET names no target
#endif
    return 0;
}
