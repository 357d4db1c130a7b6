// Structure-aware mutation of corpus inputs: byte-level changes for every input, plus numbers at
// their limits, attribute value replacement, deep nesting and huge repeats for text formats.
#pragma once

#include "fuzz_random.h"

#include <string>
#include <vector>

// How the bytes of a target's input are shaped, which picks the mutations that fit them.
enum class InputKind {
    Binary,  // archives and images; PNG chunk checksums are mended after a change
    Json,
    Ini,
    Xml,
    Script,  // made by the target's own generator; mutations only as a second pass
};

// Inputs are kept below this size so that a case stays short.
constexpr size_t kMaxInputSize = 1 << 20;

// One to four stacked mutations of a corpus member (another member may be spliced in).
std::string Mutate(const std::vector<std::string>& corpus, InputKind kind, FuzzRandom& random);

// Text numbers at limits kept within +-65536 (no 2^31 or 2^32 edges): for runs that must not meet
// the overflows of skin integers that are still open.
void UseSmallLimits(bool small);

// Numbers at the edges of the types that skins, answers and settings carry, as text.
extern const char* const kLimitNumbers[];
extern const size_t kLimitNumberCount;
// Odd strings: empty, long, format directives, paths, names that exist in the product's skin.
extern const char* const kOddTexts[];
extern const size_t kOddTextCount;
