// minisign signature files over release records; see release_signature.h.
#include "release_signature.h"

#include "release_keys.h"

#include <sodium.h>

#include <cstring>

// Only libsodium's portable code is used here (Ed25519 verification, SHA-512, BLAKE2b, base64),
// which needs no sodium_init(): that call picks each primitive's code for the processor and seeds
// the random generator, which would link X25519, Argon2, Poly1305 and the stream ciphers into a
// program that only verifies.
namespace {

constexpr size_t kSignatureBytes = crypto_sign_BYTES;  // 64

// Removes spaces, tabs, CRs and LFs at both ends, so all-blank text gives an empty string; for "
// ab\n", begin is 2 and the last non-blank is 3, so 3 - 2 + 1 = 2 characters are kept.
std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// Strict base64 (original alphabet, padding required) into exactly size bytes.
bool DecodeBase64(const std::string& text, unsigned char* out, size_t size)
{
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out, size, text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    return length == size && end == text.data() + text.size();
}

// Splits at each LF and drops one CR before it, so "a\r\nb\n" gives "a" and "b". A final line
// break adds no empty line, but an empty line inside the text is kept as one.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

struct SignatureFile {
    unsigned char algorithm[2];
    std::array<unsigned char, 8> keyId;
    unsigned char signature[kSignatureBytes];
    std::string trustedComment;
    unsigned char globalSignature[kSignatureBytes];
};

// The file must be exactly four lines once trailing empty lines are dropped, so a blank line
// between them makes it malformed.
bool ParseSignatureFile(const std::string& text, SignatureFile& file)
{
    static const char kUntrusted[] = "untrusted comment:";
    static const char kTrusted[] = "trusted comment: ";
    std::vector<std::string> lines = Lines(text);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (lines.size() != 4 || !StartsWith(lines[0], kUntrusted) || !StartsWith(lines[2], kTrusted))
        return false;
    // The second line holds 2 algorithm bytes, the 8-byte key id and the 64-byte signature, 74
    // bytes in all.
    unsigned char first[2 + 8 + kSignatureBytes];
    if (!DecodeBase64(lines[1], first, sizeof first) || !DecodeBase64(lines[3], file.globalSignature, kSignatureBytes))
        return false;
    std::memcpy(file.algorithm, first, 2);
    std::memcpy(file.keyId.data(), first + 2, 8);
    std::memcpy(file.signature, first + 10, kSignatureBytes);
    // Subtracting one leaves the terminating NUL out, so the comment's text starts just after
    // "trusted comment: " (17 characters).
    file.trustedComment = lines[2].substr(sizeof kTrusted - 1);
    // "ED": prehashed with BLAKE2b-512; "Ed": the legacy signature over the bytes themselves.
    return (file.algorithm[0] == 'E' && (file.algorithm[1] == 'D' || file.algorithm[1] == 'd'));
}

bool Verify(const unsigned char* signature, const unsigned char* message, size_t size, const ReleasePublicKey& key)
{
    return crypto_sign_verify_detached(signature, message, size, key.key.data()) == 0;
}

}  // namespace

// A key line decodes to 42 bytes: "Ed", the 8-byte id and the 32-byte key; any other algorithm is
// refused.
bool ParseReleasePublicKey(const std::string& text, ReleasePublicKey& key)
{
    unsigned char bytes[2 + 8 + 32];
    if (!DecodeBase64(Trim(text), bytes, sizeof bytes) || bytes[0] != 'E' || bytes[1] != 'd')
        return false;
    std::memcpy(key.id.data(), bytes + 2, 8);
    std::memcpy(key.key.data(), bytes + 10, 32);
    return true;
}

std::string KeyIdText(const std::array<unsigned char, 8>& id)
{
    // minisign stores the id little-endian and prints it as one 64-bit number.
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // The loop walks from the last byte down to the first, so id {0x34, 0x12, 0, 0, 0, 0, 0, 0}
    // prints as "0000000000001234".
    for (size_t i = id.size(); i-- > 0;) {
        text += kDigits[id[i] >> 4];
        text += kDigits[id[i] & 15];
    }
    return text;
}

SignatureResult VerifyReleaseSignature(const std::string& message, const std::string& signature,
                                       const std::vector<ReleasePublicKey>& trusted)
{
    SignatureResult result;
    // Returns Missing with an all-zero key id.
    if (signature.empty())
        return result;
    SignatureFile file;
    if (!ParseSignatureFile(signature, file)) {
        result.check = SignatureCheck::Malformed;
        return result;
    }
    // The id is taken before the lookup, so an UnknownKey result still names the signer.
    result.keyId = file.keyId;
    const ReleasePublicKey* key = nullptr;
    // When two trusted keys share an id, the last one in the list is used.
    for (const ReleasePublicKey& candidate : trusted)
        if (candidate.id == file.keyId)
            key = &candidate;
    if (!key) {
        result.check = SignatureCheck::UnknownKey;
        return result;
    }
    bool signedBytes;
    if (file.algorithm[1] == 'D') {
        // The prehash is unkeyed BLAKE2b with its largest output, 64 bytes, and the signature is
        // checked over those bytes.
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(message.data()),
                           message.size(), nullptr, 0);
        signedBytes = Verify(file.signature, digest, sizeof digest, *key);
    } else {
        signedBytes = Verify(file.signature, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                             *key);
    }
    // The global message is the 64 signature bytes followed by the comment's text. Both checks
    // run, and Valid needs both to pass.
    std::string global(reinterpret_cast<const char*>(file.signature), kSignatureBytes);
    global += file.trustedComment;
    bool signedComment =
        Verify(file.globalSignature, reinterpret_cast<const unsigned char*>(global.data()), global.size(), *key);
    result.check = signedBytes && signedComment ? SignatureCheck::Valid : SignatureCheck::Invalid;
    return result;
}

const std::vector<ReleasePublicKey>& CompiledReleaseKeys()
{
    // Configure-time checks made sure every compiled-in key parses.
    static const std::vector<ReleasePublicKey> keys = [] {
        std::vector<ReleasePublicKey> parsed;
        std::string list = QUARROW_RELEASE_KEYS;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(';', start);
            if (end == std::string::npos)
                end = list.size();
            ReleasePublicKey key;
            if (ParseReleasePublicKey(list.substr(start, end - start), key))
                parsed.push_back(key);
            start = end + 1;
        }
        return parsed;
    }();
    return keys;
}
