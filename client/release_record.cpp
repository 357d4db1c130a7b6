// Reading and checking signed release records; see release_record.h.
#include "release_record.h"

#include "package_verify.h"
#include "update_check.h"
#include "update_job.h"

#include <windows.h>

#include <cstring>

namespace {

bool IsDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Decimal digits only, below the limit; no sign, no blanks.
bool ReadNumber(const std::string& text, unsigned long long limit, unsigned long long& value)
{
    // At most 18 digits keeps the value below 10^18, well inside unsigned long long, so the
    // conversion cannot overflow before the limit is checked.
    if (!IsDigits(text) || text.size() > 18)
        return false;
    value = std::stoull(text);
    return value <= limit;
}

std::wstring Widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

bool ReadVersion(const std::string& text, ReleaseRecord& record)
{
    // One to four numbers separated by single dots.
    size_t parts = 0, start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // An empty part fails, so "1..2", ".1" and "1." are refused; "1.2.3.4.5" fails on its
        // fifth part. Each part has at most 9 digits.
        if (!IsDigits(part) || part.size() > 9 || ++parts > 4)
            return false;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // The text is kept as written, with no normalising, so PlainMembersAgree later needs "01.2" on
    // both sides.
    record.version = Widen(text);
    return true;
}

bool HasSchemePrefix(const std::string& url, const char* scheme)
{
    size_t length = std::strlen(scheme);
    return url.size() > length && _strnicmp(url.c_str(), scheme, length) == 0;
}

bool ReadUrl(const std::string& text, ReleaseRecord& record)
{
    if (!HasSchemePrefix(text, "http://") && !HasSchemePrefix(text, "https://"))
        return false;
    for (char c : text)
        if (c == ' ')
            return false;
    record.url = Widen(text);
    return true;
}

bool ReadSha256(const std::string& text, ReleaseRecord& record)
{
    record.sha256 = Widen(text);
    return IsSha256Text(record.sha256);
}

bool ReadSize(const std::string& text, ReleaseRecord& record)
{
    // Sizes run from 1 to 2^53; zero is refused.
    return ReadNumber(text, 1ULL << 53, record.size) && record.size > 0;
}

bool ReadType(const std::string& text, ReleaseRecord& record)
{
    unsigned long long type = 0;
    // The limit keeps the type within int.
    if (!ReadNumber(text, 0x7FFFFFFF, type))
        return false;
    record.updateType = static_cast<int>(type);
    return true;
}

bool ReadChannels(const std::string& text, ReleaseRecord& record)
{
    // "*" leaves channels empty, which ForChannel treats as matching any channel.
    if (text == "*")
        return true;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        unsigned long long code = 0;
        // Each comma-separated code must be digits; "" or "1,,2" fails.
        if (!ReadNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                        0x7FFFFFFF, code))
            return false;
        record.channels.push_back(static_cast<int>(code));
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, unsigned month, unsigned day)
{
    // Counting years from March puts the leap day at a year's end. Each era holds 146097 days. For
    // 1970-01-01 the year becomes 1969, era 4, yearOfEra 369 and dayOfYear 306, so dayOfEra is
    // 135080, and 584388 + 135080 − 719468 = 0.
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// "YYYY-MM-DDTHH:MM:SSZ" exactly.
bool ReadExpiry(const std::string& text, ReleaseRecord& record)
{
    static const char kShape[] = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != sizeof kShape - 1)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (kShape[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != kShape[i])
            return false;
    // Every field was checked to be digits, so stoi cannot throw here.
    auto field = [&](size_t at, size_t length) { return std::stoi(text.substr(at, length)); };
    int year = field(0, 4), month = field(5, 2), day = field(8, 2);
    int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    static const int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1] || hour > 23 || minute > 59 ||
        second > 59)
        return false;
    // This gives seconds since 1970 in UTC; for example, 1970-01-02T00:00:00Z gives 86400.
    record.expires = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                     hour * 3600 + minute * 60 + second;
    return true;
}

// Field names are matched against this table in order, and seen[] uses the same index;
// ParseReleaseRecord requires every entry exactly once.
const struct {
    const char* name;
    bool (*read)(const std::string& value, ReleaseRecord& record);
} kRecordFields[] = {
    {"version", ReadVersion}, {"url", ReadUrl},           {"sha256", ReadSha256},  {"size", ReadSize},
    {"type", ReadType},       {"channel", ReadChannels}, {"expires", ReadExpiry},
};
constexpr size_t kFieldCount = sizeof kRecordFields / sizeof kRecordFields[0];

bool ForChannel(const ReleaseRecord& record, int channel)
{
    // An empty list, as "*" leaves it, matches every channel.
    if (record.channels.empty())
        return true;
    for (int code : record.channels)
        if (code == channel)
            return true;
    return false;
}

// Obvious fault mended: an https:// check followed an http:// package, open to a swap on the way.
bool SchemeAtLeastCheck(const ReleaseRecord& record, const std::string& checkUrl)
{
    // When the check itself went over http, a record URL of either scheme is accepted.
    if (!HasSchemePrefix(checkUrl, "https://"))
        return true;  // every record URL is http:// or https://
    std::string url(record.url.begin(), record.url.end());
    return HasSchemePrefix(url, "https://");
}

bool SameDigest(const std::wstring& a, const std::wstring& b)
{
    // Equal lengths are compared ignoring case, so upper-case and lower-case hex spellings of one
    // digest agree.
    return a.size() == b.size() && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                                        static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The plain members repeat the record: older clients read them, so they must not say otherwise.
bool PlainMembersAgree(const UpdateInfo& answer, const ReleaseRecord& record)
{
    // Version and URL must match the record's text exactly. A missing plain digest is accepted; a
    // present one must match.
    return answer.version_number == record.version && answer.file_32 == record.url &&
           answer.update_type == record.updateType &&
           (answer.file_32_sha256.empty() || SameDigest(answer.file_32_sha256, record.sha256));
}

ReleaseVerdict FromSignature(SignatureCheck check)
{
    switch (check) {
    case SignatureCheck::Valid:
        return ReleaseVerdict::Verified;
    case SignatureCheck::Missing:
        return ReleaseVerdict::Unsigned;
    case SignatureCheck::Malformed:
        return ReleaseVerdict::MalformedSignature;
    case SignatureCheck::UnknownKey:
        return ReleaseVerdict::UnknownKey;
    case SignatureCheck::Invalid:
        break;
    }
    // Invalid, and any value the switch does not list, becomes BadSignature.
    return ReleaseVerdict::BadSignature;
}

}  // namespace

bool ParseReleaseRecord(const std::string& text, ReleaseRecord& record)
{
    // The record is parsed into a local copy, so the caller's record changes only on success.
    ReleaseRecord parsed;
    bool seen[kFieldCount] = {};
    size_t start = 0;
    try {
        while (start < text.size()) {
            // Lines may end in "\n" or "\r\n", and the last needs no ending. Blank lines are
            // skipped; an unknown name, a repeated name or a line without "=" refuses the whole
            // text.
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            for (char c : line)
                if (c < 0x20 || c > 0x7E)
                    return false;
            size_t equals = line.find('=');
            if (equals == std::string::npos)
                return false;
            std::string name = line.substr(0, equals);
            size_t field = 0;
            // Names match exactly and case-sensitively; the value is everything after the first
            // "=".
            while (field < kFieldCount && name != kRecordFields[field].name)
                ++field;
            if (field == kFieldCount || seen[field] || !kRecordFields[field].read(line.substr(equals + 1), parsed))
                return false;
            seen[field] = true;
        }
    } catch (const std::exception&) {
        return false;  // a number the conversions refuse
    }
    for (bool found : seen)
        if (!found)
            return false;
    record = parsed;
    return true;
}

const char* ReleaseVerdictName(ReleaseVerdict verdict)
{
    static const char* const kNames[] = {
        "verified",      "not-required",  "none",    "unsigned",      "malformed-signature", "unknown-key",
        "bad-signature", "malformed-record", "expired", "other-channel", "contradicted",        "weaker-scheme",
    };
    // The array is indexed by the enum's value, so its twelve names must follow the enum's order.
    return kNames[static_cast<int>(verdict)];
}

ReleaseCheck CheckRelease(const UpdateInfo& answer, const ReleaseCheckInput& input)
{
    ReleaseCheck result;
    // Without keys nothing is checked and no record is returned.
    if (!input.keys || input.keys->empty()) {
        result.verdict = ReleaseVerdict::NotRequired;
        return result;
    }
    // An answer with neither record nor signature whose version is not newer than the client's
    // passes as NoRelease.
    if (answer.release_record.empty() && answer.release_signature.empty() &&
        CompareVersions(answer.version_number, input.clientVersion) <= 0) {
        result.verdict = ReleaseVerdict::NoRelease;  // "no update" needs no signature
        return result;
    }
    // A missing record is Unsigned even when a signature came with it, or when the version is
    // newer.
    if (answer.release_record.empty()) {
        result.verdict = ReleaseVerdict::Unsigned;
        return result;
    }
    SignatureResult signature = VerifyReleaseSignature(answer.release_record, answer.release_signature, *input.keys);
    // The key id is reported even when the signature check fails.
    result.keyId = signature.keyId;
    result.verdict = FromSignature(signature.check);
    if (result.verdict != ReleaseVerdict::Verified)
        return result;
    ReleaseRecord record;
    // The checks run in this order, and the first that fails decides the verdict. The record is
    // returned only when all of them pass.
    if (!ParseReleaseRecord(answer.release_record, record))
        result.verdict = ReleaseVerdict::MalformedRecord;
    else if (input.now > record.expires + kClockSkewSeconds)
        result.verdict = ReleaseVerdict::Expired;
    else if (!ForChannel(record, input.channel))
        result.verdict = ReleaseVerdict::OtherChannel;
    else if (!SchemeAtLeastCheck(record, input.checkUrl))
        result.verdict = ReleaseVerdict::WeakerScheme;
    else if (!PlainMembersAgree(answer, record))
        result.verdict = ReleaseVerdict::Contradicted;
    else
        result.record = record;
    return result;
}

long long CurrentUnixTime()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // FILETIME counts 100-nanosecond ticks in UTC; joining its halves and dividing by 10^7 gives
    // whole seconds, truncated.
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    return static_cast<long long>(ticks.QuadPart / 10000000ULL) - 11644473600LL;  // 1601 -> 1970
}
