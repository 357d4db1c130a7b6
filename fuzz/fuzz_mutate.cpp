// Mutations of corpus inputs; see fuzz_mutate.h.
#include "fuzz_mutate.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

// Number texts that ReplaceNumber, ReplaceQuoted and InsertIniLine put into inputs; LimitNumber
// reads each one with strtod, so under small limits an entry is judged by the value strtod gives
// it, and "NaN" fails both range comparisons and is never chosen then.
const char* const kLimitNumbers[] = {
    "0",          "-1",          "1",           "2147483647", "-2147483648",          "2147483648",
    "4294967295", "4294967296",  "65535",       "65536",      "-65536",               "268435455",
    "32767",      "-32768",      "255",         "256",        "99999999999999999999", "1e308",
    "-1e308",     "1e-308",      "0.5",         "-0",         "0x7fffffff",           "NaN",
    "1000000",    "-2147483647", "16777216",    "4000",       "100000",
};
const size_t kLimitNumberCount = sizeof(kLimitNumbers) / sizeof(kLimitNumbers[0]);

const char* const kOddTexts[] = {
    "", " ", "*", "?", "%s%s%s%s%n", "%d%x%p", "RGB(-1,-1,-1)", "RGB(2147483647,256,-2147483648)", "RGB(",
    "RGB(1,2)", "true", "false", "all", "normal", "over", "press", "focus", "disable", "checked", "tile",
    "stretch", "stretchpartall", "center", "roundrect", "ellipse", "rect", "solid", "dash", "left", "right",
    "bottom", "top", "logo", "close_btn", "box_9", "menu_item_background", "default", "content", "corner",
    "update_window_style", "update_window", "traymenu_window", "close_btn_style", "install_btn", "exit_btn",
    "..\\..\\..\\windows\\win.ini", "C:\\nonexistent\\x.png", "\\\\?\\C:\\", "con", "nul:", "\xE5\xBE\xAE",
    "\xED\xA0\x80", "\xF0\x9F\x98\x80", "&amp;&lt;&#0;&#x10FFFF;",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
};
const size_t kOddTextCount = sizeof(kOddTexts) / sizeof(kOddTexts[0]);

namespace {

const uint32_t kLimitWords[] = {0,      1,      0x7F,       0x80,       0xFF,       0x100,      0x7FFF,
                                0x8000, 0xFFFF, 0x10000,    0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE,
                                0x3FFF, 4000,   0x0FFFFFFF, 0x40000000};

// Set only through UseSmallLimits and read only by LimitNumber, so it changes which numbers are
// chosen from the next call on.
bool g_smallLimits = false;

// A limit number, or with small limits only one whose magnitude is at most 65536.
const char* LimitNumber(FuzzRandom& random)
{
    // Retries until an entry passes; it ends because entries such as "0" always pass. Each retry
    // draws again, so turning small limits on also shifts every later draw of the stream.
    for (;;) {
        const char* number = kLimitNumbers[random.Below(kLimitNumberCount)];
        double value = std::strtod(number, nullptr);
        if (!g_smallLimits || (value >= -65536.0 && value <= 65536.0))
            return number;
    }
}

using Mutator = void (*)(std::string& data, const std::vector<std::string>& corpus, FuzzRandom& random);

// A position from 0 to size inclusive, so an insert there may append; on empty data it is always
// 0.
size_t Position(const std::string& data, FuzzRandom& random) { return random.Below(data.size() + 1); }

void FlipBit(std::string& data, const std::vector<std::string>&, FuzzRandom& random)
{
    if (!data.empty())
        data[random.Below(data.size())] ^= static_cast<char>(1u << random.Below(8));
}

void SetByte(std::string& data, const std::vector<std::string>&, FuzzRandom& random)
{
    static const unsigned char kBytes[] = {0, 0xFF, 0x7F, 0x80, '<', '>', '"', '\'', '{', '}', '[', ']', '=', '\n'};
    if (data.empty())
        return;
    size_t at = random.Below(data.size());
    // Half the time a byte from kBytes, otherwise the low byte of a fresh random value.
    data[at] = random.OneIn(2) ? static_cast<char>(random.Pick(kBytes)) : static_cast<char>(random.Next());
}

void InsertBytes(std::string& data, const std::vector<std::string>&, FuzzRandom& random)
{
    // One to sixteen random bytes, inserted at any position including the end.
    size_t count = 1 + random.Below(16);
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes += static_cast<char>(random.Next());
    data.insert(Position(data, random), bytes);
}

void EraseRange(std::string& data, const std::vector<std::string>&, FuzzRandom& random)
{
    if (data.empty())
        return;
    size_t at = random.Below(data.size());
    // Removes 1 to min(remaining, 256) bytes from at, so the range never runs past the end.
    data.erase(at, 1 + random.Below(std::min<size_t>(data.size() - at, 256)));
}

// A slice of the input repeated a huge number of times (within the size cap).
void RepeatRange(std::string& data, const std::vector<std::string>&, FuzzRandom& random)
{
    if (data.empty())
        return;
    size_t at = random.Below(data.size());
    // substr clamps the slice at the end of data; it is 1 to 200 bytes and never empty, so the
    // division below cannot be by zero.
    std::string slice = data.substr(at, 1 + random.Below(std::min<size_t>(data.size() - at, 200)));
    static const size_t kCounts[] = {2, 16, 256, 4096, 65536};
    // The count is cut so the block stays near half of kMaxInputSize: with a 100-byte slice it is
    // at most (kMaxInputSize / 2) / 100 + 1. Mutate truncates whatever still overflows.
    size_t count = std::min(random.Pick(kCounts), (kMaxInputSize / 2) / slice.size() + 1);
    std::string repeated;
    repeated.reserve(slice.size() * count);
    for (size_t i = 0; i < count; ++i)
        repeated += slice;
    // Inserted before at, so the original slice follows its copies.
    data.insert(at, repeated);
}

// The head of this input with the tail of another corpus member.
void Splice(std::string& data, const std::vector<std::string>& corpus, FuzzRandom& random)
{
    if (corpus.empty())
        return;
    const std::string& other = corpus[random.Below(corpus.size())];
    // Both cut points include the ends, so the result may be just this input's head, just the
    // other member's tail, or empty.
    data = data.substr(0, Position(data, random)) + other.substr(random.Below(other.size() + 1));
}

// A 1-, 2- or 4-byte field overwritten with a limit value, little- or big-endian.
void OverwriteWord(std::string& data, const std::vector<std::string>&, FuzzRandom& random)
{
    static const size_t kWidths[] = {1, 2, 4};
    size_t width = random.Pick(kWidths);
    if (data.size() < width)
        return;
    uint32_t value = random.OneIn(4) ? static_cast<uint32_t>(random.Next()) : random.Pick(kLimitWords);
    // Negation wraps modulo 2^32: 1 becomes 0xFFFFFFFF and 0x80000000 stays 0x80000000.
    if (random.OneIn(3))
        value = 0u - value;
    size_t at = random.Below(data.size() - width + 1);
    bool bigEndian = random.OneIn(2);
    for (size_t i = 0; i < width; ++i) {
        // Only the low width bytes of value are written; 0x12345678 in two bytes gives 78 56
        // little-endian and 56 78 big-endian.
        size_t shift = 8 * (bigEndian ? width - 1 - i : i);
        data[at + i] = static_cast<char>((value >> shift) & 0xFF);
    }
}

// A start is a digit with no digit, '-' or '.' before it; the scan from there takes the following
// digits, '-' and '.', so in "x=12.5;" the whole "12.5" is replaced.
bool IsNumberChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }

// A decimal number of the text replaced by a number at a limit.
void ReplaceNumber(std::string& data, const std::vector<std::string>&, FuzzRandom& random)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < data.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(data[i])) && (i == 0 || !IsNumberChar(data[i - 1])))
            starts.push_back(i);
    const char* number = LimitNumber(random);
    // Text without any digit gets the number inserted at a random position instead.
    if (starts.empty()) {
        data.insert(Position(data, random), number);
        return;
    }
    size_t start = starts[random.Below(starts.size())];
    size_t end = start;
    while (end < data.size() && IsNumberChar(data[end]))
        ++end;
    data.replace(start, end - start, number);
}

// The value of one attribute (or JSON string) replaced by a limit number or an odd text.
void ReplaceQuoted(std::string& data, const std::vector<std::string>&, FuzzRandom& random)
{
    std::vector<size_t> opens;
    // Records the offset just after each quote that follows '=', ':' or a space; the value then
    // runs to the next quote, and for an empty value "" the replacement is a plain insertion.
    for (size_t i = 1; i < data.size(); ++i)
        if (data[i] == '"' && (data[i - 1] == '=' || data[i - 1] == ':' || data[i - 1] == ' '))
            opens.push_back(i + 1);
    if (opens.empty())
        return;
    size_t start = opens[random.Below(opens.size())];
    size_t end = data.find('"', start);
    if (end == std::string::npos)
        return;
    // The limit-number or odd-text choice is drawn even when the one-in-eight run of 1000 to 20999
    // 'W's replaces it.
    std::string value = random.OneIn(2) ? LimitNumber(random) : kOddTexts[random.Below(kOddTextCount)];
    if (random.OneIn(8))
        value.assign(1000 + random.Below(20000), 'W');
    data.replace(start, end - start, value);
}

size_t NestingDepth(FuzzRandom& random)
{
    static const size_t kDepths[] = {2, 8, 64, 512, 4096, 20000};
    return random.Pick(kDepths);
}

// Arrays or objects opened (and sometimes closed) many levels deep at one place.
void NestJson(std::string& data, const std::vector<std::string>&, FuzzRandom& random)
{
    // No size cap here: 20000 object levels come to about 100000 bytes, and Mutate truncates them.
    size_t depth = NestingDepth(random);
    bool objects = random.OneIn(2);
    std::string open, close;
    for (size_t i = 0; i < depth; ++i) {
        open += objects ? "{\"a\":" : "[";
        close += objects ? "}" : "]";
    }
    size_t at = Position(data, random);
    // Half the time the levels are closed after a "1", otherwise they are left open.
    data.insert(at, open + (random.OneIn(2) ? "1" + close : std::string()));
}

// One element wrapped in many levels of a container element.
void NestXml(std::string& data, const std::vector<std::string>&, FuzzRandom& random)
{
    static const char* const kTags[] = {"layout", "static", "button", "duwindow", "style", "gridlayout", "x"};
    std::vector<size_t> starts;
    for (size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] == '<' && std::isalpha(static_cast<unsigned char>(data[i + 1])))
            starts.push_back(i);
    if (starts.empty())
        return;
    size_t start = starts[random.Below(starts.size())];
    size_t nameEnd = start + 1;
    // The name takes only letters and digits, so "<a-b>" yields "a".
    while (nameEnd < data.size() && std::isalnum(static_cast<unsigned char>(data[nameEnd])))
        ++nameEnd;
    std::string name = data.substr(start + 1, nameEnd - start - 1);
    size_t tagEnd = data.find('>', start);
    if (tagEnd == std::string::npos)
        return;
    size_t end = tagEnd + 1;
    // tagEnd is at least start + 2, because data[start + 1] is a letter, so reading tagEnd - 1
    // stays inside the element's own text.
    if (data[tagEnd - 1] != '/') {
        // Takes the first matching closing tag after the start tag, which for same-named nested
        // elements is the inner one's.
        size_t closing = data.find("</" + name + ">", tagEnd);
        if (closing == std::string::npos)
            return;
        // Just past "</name>", whose length is name.size() + 3.
        end = closing + name.size() + 3;
    }
    std::string tag = random.Pick(kTags);
    std::string attributes = random.OneIn(2) ? " name=\"n\" left=\"1\" top=\"1\" width=\"2\" height=\"2\"" : "";
    size_t depth = NestingDepth(random);
    std::string open, close;
    // Stops growing once the opening tags reach half of kMaxInputSize.
    for (size_t i = 0; i < depth && open.size() < kMaxInputSize / 2; ++i) {
        open += "<" + tag + attributes + ">";
        close += "</" + tag + ">";
    }
    // The closing tags go in first because end lies after start; inserting at start first would
    // move the end offset.
    data.insert(end, close);
    data.insert(start, open);
}

// For INI text: a line of a section or key with a limit number or odd text.
void InsertIniLine(std::string& data, const std::vector<std::string>&, FuzzRandom& random)
{
    static const char* const kLines[] = {"[config]\n", "code=", "[", "]\n", "code", "=\n", ";", "#", "\n\n", "\r\n"};
    std::string line = random.Pick(kLines);
    // Appends a limit number or an odd text to the chosen line, then a newline ends it.
    line += random.OneIn(2) ? LimitNumber(random) : kOddTexts[random.Below(kOddTextCount)];
    data.insert(Position(data, random), line + "\n");
}

// Chunk checksums recomputed, so that a decoder reads past them into the changed fields.
void MendPngChecksums(std::string& data)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // Only data that begins with the 8-byte PNG signature is touched.
    if (data.size() < 8 || std::memcmp(data.data(), kSignature, 8) != 0)
        return;
    size_t at = 8;
    while (at + 12 <= data.size()) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + at;
        // Each chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC over
        // the type and data. For a length of 13 the CRC covers 17 bytes from at + 4, is written at
        // at + 21, and the next chunk starts at at + 25.
        uint32_t length = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
        // Stops at the first chunk that would run past the end; at + 12 <= size keeps the
        // subtraction from wrapping.
        if (length > data.size() - at - 12)
            return;
        uLong crc = crc32(0, p + 4, static_cast<uInt>(length + 4));
        for (int i = 0; i < 4; ++i)
            data[at + 8 + length + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
        at += 12 + length;
    }
}

struct WeightedMutator {
    Mutator mutate;
    // A mutator applies to a kind only when the bit Bit(kind) is set in this mask.
    unsigned kinds;  // bit per InputKind
    int weight;
};

constexpr unsigned Bit(InputKind kind) { return 1u << static_cast<unsigned>(kind); }
constexpr unsigned kAll = Bit(InputKind::Binary) | Bit(InputKind::Json) | Bit(InputKind::Ini) |
                          Bit(InputKind::Xml) | Bit(InputKind::Script);

// For Binary inputs the weights total 17, so OverwriteWord is picked 6 times in 17 and InsertBytes
// once in 17.
const WeightedMutator kMutators[] = {
    {FlipBit, kAll, 3},
    {SetByte, kAll, 3},
    {InsertBytes, kAll, 1},
    {EraseRange, kAll, 2},
    {RepeatRange, kAll, 1},
    {Splice, kAll, 1},
    {OverwriteWord, Bit(InputKind::Binary), 6},
    // Not in scripts: a loop bound at a limit is a script that runs for ever by its own design.
    {ReplaceNumber, Bit(InputKind::Json) | Bit(InputKind::Ini) | Bit(InputKind::Xml), 5},
    {ReplaceQuoted, Bit(InputKind::Json) | Bit(InputKind::Xml) | Bit(InputKind::Script), 6},
    {NestJson, Bit(InputKind::Json), 1},
    {NestXml, Bit(InputKind::Xml), 1},
    {InsertIniLine, Bit(InputKind::Ini), 3},
};

Mutator PickMutator(InputKind kind, FuzzRandom& random)
{
    int total = 0;
    for (const auto& m : kMutators)
        if (m.kinds & Bit(kind))
            total += m.weight;
    // Walks the eligible mutators, subtracting each weight from the ticket. For Binary, tickets 0
    // to 2 give FlipBit, 3 to 5 SetByte, 6 InsertBytes, 7 and 8 EraseRange, 9 RepeatRange, 10
    // Splice and 11 to 16 OverwriteWord.
    int ticket = static_cast<int>(random.Below(static_cast<size_t>(total)));
    for (const auto& m : kMutators) {
        if (!(m.kinds & Bit(kind)))
            continue;
        if (ticket < m.weight)
            return m.mutate;
        ticket -= m.weight;
    }
    return FlipBit;
}

}  // namespace

void UseSmallLimits(bool small) { g_smallLimits = small; }

std::string Mutate(const std::vector<std::string>& corpus, InputKind kind, FuzzRandom& random)
{
    // Starts from one random corpus member, or from empty text when the corpus is empty.
    std::string data = corpus.empty() ? std::string() : corpus[random.Below(corpus.size())];
    size_t rounds = 1 + random.Below(4);
    for (size_t i = 0; i < rounds; ++i) {
        PickMutator(kind, random)(data, corpus, random);
        // Truncates after each round, so each mutator receives at most kMaxInputSize bytes.
        if (data.size() > kMaxInputSize)
            data.resize(kMaxInputSize);
    }
    // Three in four binary results get their PNG checksums recomputed; data that is not PNG is
    // left unchanged.
    if (kind == InputKind::Binary && !random.OneIn(4))
        MendPngChecksums(data);
    return data;
}
