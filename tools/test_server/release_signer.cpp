// Test signing of release records; see release_signer.h.
#include "release_signer.h"

#include <sodium.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace {

// sodium_base64_encoded_len counts the terminating NUL, so the string is cut back to the encoded
// characters. For example, 74 bytes encode to 100 characters in a buffer of 101.
std::string Base64(const unsigned char* bytes, size_t size)
{
    std::string text(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(&text[0], text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// FILETIME counts 100-nanosecond ticks, so dividing by ten million gives whole seconds before the
// constant offset is taken off.
long long Now()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    return static_cast<long long>(ticks.QuadPart / 10000000ULL) - 11644473600LL;
}

}  // namespace

std::string TestRelease::ExpiresIn(long long seconds)
{
    // A negative seconds value gives an expiry already in the past; the text is always written in
    // UTC.
    std::time_t when = static_cast<std::time_t>(Now() + seconds);
    std::tm parts = *std::gmtime(&when);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string TestRelease::Record() const
{
    return "version=" + version + "\nurl=" + url + "\nsha256=" + sha256 + "\nsize=" + size + "\ntype=" + type +
           "\nchannel=" + channel + "\nexpires=" + expires + "\n";
}

TestReleaseKey TestReleaseKey::FromMinisignSecretKey(const char* base64)
{
    // An unencrypted minisign secret key: "Ed", no KDF, "B2", salt, limits, key id, secret key
    // (seed and public key), checksum.
    unsigned char bytes[158];
    size_t length = 0;
    // sodium_init runs before any other libsodium call. The decoded key must be exactly 158 bytes
    // long, so both shorter and longer input is refused.
    if (sodium_init() < 0 ||
        sodium_base642bin(bytes, sizeof bytes, base64, std::strlen(base64), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != sizeof bytes || std::memcmp(bytes, "Ed\0\0B2", 6) != 0)
        throw std::runtime_error("not an unencrypted minisign secret key");
    TestReleaseKey key;
    // Only the 8-byte key id and the 64-byte secret key are kept; the salt, limits and checksum
    // are not checked.
    std::memcpy(key.id_.data(), bytes + 54, 8);
    std::memcpy(key.secret_.data(), bytes + 62, 64);
    return key;
}

const TestReleaseKey& TestReleaseKey::First()
{
    // Each key is decoded once, on first use, and then kept for the life of the program; a bad
    // value throws from that first call.
    static const TestReleaseKey key = FromMinisignSecretKey(QUARROW_TEST_RELEASE_SECRET_1);
    return key;
}

const TestReleaseKey& TestReleaseKey::Second()
{
    static const TestReleaseKey key = FromMinisignSecretKey(QUARROW_TEST_RELEASE_SECRET_2);
    return key;
}

TestReleaseKey TestReleaseKey::Untrusted()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium did not start");
    TestReleaseKey key;
    unsigned char publicKey[32];
    // The public half is discarded, and the key id is drawn at random.
    crypto_sign_keypair(publicKey, key.secret_.data());
    randombytes_buf(key.id_.data(), key.id_.size());
    return key;
}

std::string TestReleaseKey::Sign(const std::string& bytes, bool legacy, const std::string& trustedComment) const
{
    unsigned char message[crypto_generichash_BYTES_MAX];
    const unsigned char* signedBytes = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t signedSize = bytes.size();
    // The default "ED" form signs the 64-byte unkeyed BLAKE2b hash of the bytes; the legacy "Ed"
    // form signs the bytes themselves.
    if (!legacy) {
        crypto_generichash(message, sizeof message, signedBytes, signedSize, nullptr, 0);
        signedBytes = message;
        signedSize = sizeof message;
    }
    // The signature line holds two algorithm bytes, the key id and the 64-byte signature: 74 bytes
    // in all.
    unsigned char first[2 + 8 + 64] = {'E', static_cast<unsigned char>(legacy ? 'd' : 'D')};
    std::memcpy(first + 2, id_.data(), 8);
    crypto_sign_detached(first + 10, nullptr, signedBytes, signedSize, secret_.data());
    // The global signature covers the first signature followed by the trusted comment, so that
    // comment cannot be altered without the secret key.
    std::string global(reinterpret_cast<const char*>(first + 10), 64);
    global += trustedComment;
    unsigned char globalSignature[64];
    crypto_sign_detached(globalSignature, nullptr, reinterpret_cast<const unsigned char*>(global.data()),
                         global.size(), secret_.data());
    return "untrusted comment: signature from minisign secret key\n" + Base64(first, sizeof first) +
           "\ntrusted comment: " + trustedComment + "\n" + Base64(globalSignature, sizeof globalSignature) + "\n";
}

std::string JsonText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string AnswerWith(const TestRelease& plain, const std::string& record, const std::string& signature,
                       const std::string& extra)
{
    // extra is pasted raw right after the release_signature value. It must therefore begin with a
    // comma, as in ",\"x\":1", for the JSON to stay valid.
    return "{\"version_number\":" + JsonText(plain.version) + ",\"version_explain\":" + JsonText(plain.note) +
           ",\"update_type\":" + JsonText(plain.type) + ",\"file_32\":" + JsonText(plain.url) +
           ",\"file_32_sha256\":" + JsonText(plain.sha256) + ",\"release_record\":" + JsonText(record) +
           ",\"release_signature\":" + JsonText(signature) + extra + "}";
}

std::string SignedAnswer(const TestRelease& release, const TestReleaseKey& key, const std::string& extra)
{
    // The record is built once, so the release_record member and the signed bytes are the same
    // text.
    std::string record = release.Record();
    return AnswerWith(release, record, key.Sign(record), extra);
}
