// The signed release record: the few facts about a release that the client trusts only under the
// publisher's signature, and the checks that decide whether a check answer's record may be used.
//
// The record is ASCII text, one "name=value" line per fact, each of these names exactly once and
// no other (blank lines and a final line break are allowed):
//   version=2.0.52.0                          dotted numbers, as the answer's version_number
//   url=https://downloads.example.com/...     the package URL (http:// or https://)
//   sha256=<64 hexadecimal digits>            the package's digest
//   size=1048576                              the package's size in bytes, at least 1
//   type=1                                    the update type (2: silent)
//   channel=6000                              channel codes it is for, comma-separated, or "*"
//   expires=2027-01-31T00:00:00Z              UTC; refused after this time plus kClockSkewSeconds
// The check answer carries it unchanged as the text member release_record, with the text of its
// minisign signature file as release_signature.
#pragma once

#include "release_signature.h"

#include <string>
#include <vector>

struct UpdateInfo;

struct ReleaseRecord {
    std::wstring version;
    std::wstring url;
    std::wstring sha256;
    unsigned long long size = 0;
    int updateType = 0;
    std::vector<int> channels;  // empty: any channel ("*")
    long long expires = 0;      // seconds since 1970-01-01 UTC
};

// A client whose clock runs fast by up to a day (a wrong time zone) still takes a release until
// its expiry; a replayed record stops working at most this long after it expired.
constexpr long long kClockSkewSeconds = 24 * 60 * 60;

// False when the text is not a record by the rules above.
bool ParseReleaseRecord(const std::string& text, ReleaseRecord& record);

// What the client found in an answer's record, in the order of the checks.
enum class ReleaseVerdict {
    Verified,
    NotRequired,         // the build trusts no key: unsigned answers are taken as they are
    NoRelease,           // neither record nor signature, and the answer offers nothing newer
    Unsigned,            // an offer without a record or without a signature
    MalformedSignature,
    UnknownKey,
    BadSignature,        // changed bytes or trusted comment, or a forged signature
    MalformedRecord,
    Expired,
    OtherChannel,
    Contradicted,        // a plain member says something else than the record
    WeakerScheme,        // an http:// package under an https:// check
};

// The verdict's name as the deployment tool prints it ("verified", "unknown-key", ...).
const char* ReleaseVerdictName(ReleaseVerdict verdict);

struct ReleaseCheckInput {
    const std::vector<ReleasePublicKey>* keys = nullptr;
    long long now = 0;           // seconds since 1970-01-01 UTC
    int channel = 0;             // the client's channel code
    std::string checkUrl;        // the check's own URL: its scheme is the weakest a package may use
    std::wstring clientVersion;  // an unsigned answer must not offer more than this
};

struct ReleaseCheck {
    ReleaseVerdict verdict = ReleaseVerdict::NoRelease;
    ReleaseRecord record;                  // filled when Verified
    std::array<unsigned char, 8> keyId{};  // the signer, once the signature parsed
};

// Checks the answer's record: its signature against the keys, then its expiry, channel, scheme
// and agreement with the plain members.
ReleaseCheck CheckRelease(const UpdateInfo& answer, const ReleaseCheckInput& input);

// The system clock as seconds since 1970-01-01 UTC.
long long CurrentUnixTime();
