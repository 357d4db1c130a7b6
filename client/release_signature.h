// Signatures of release records in minisign's format (Ed25519 through libsodium): the publisher's
// public keys and the verification of a detached signature file over a record's bytes.
//
// A public key is the base64 line of a minisign .pub file: "Ed", an 8-byte key id and the 32-byte
// Ed25519 key. A signature file has four lines: an untrusted comment, the base64 of the algorithm
// ("ED": the signature covers the BLAKE2b-512 digest of the bytes, minisign's default; "Ed": the
// bytes themselves, its legacy form), the signer's key id and the 64-byte signature; then
// "trusted comment: " and its text; last the base64 of a second signature over the first one
// followed by the trusted comment's text, so that the comment cannot be changed either.
#pragma once

#include <array>
#include <string>
#include <vector>

struct ReleasePublicKey {
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, 32> key{};
};

// False when the text is not the base64 line of an Ed25519 minisign public key (blanks around it
// are ignored).
bool ParseReleasePublicKey(const std::string& text, ReleasePublicKey& key);

// The key id as minisign prints it: 16 upper-case hexadecimal digits, most significant byte first.
std::string KeyIdText(const std::array<unsigned char, 8>& id);

enum class SignatureCheck {
    Valid,
    Missing,      // no signature text at all
    Malformed,    // not a minisign signature file
    UnknownKey,   // signed by a key that is not trusted
    Invalid,      // the bytes or the trusted comment were changed, or the signature is forged
};

struct SignatureResult {
    SignatureCheck check = SignatureCheck::Missing;
    std::array<unsigned char, 8> keyId{};  // the signer's key id once the signature parsed
};

// Verifies signature (the signature file's text) over message against the trusted keys.
SignatureResult VerifyReleaseSignature(const std::string& message, const std::string& signature,
                                       const std::vector<ReleasePublicKey>& trusted);

// The trusted keys compiled into the client (CMake setting QUARROW_RELEASE_KEYS); empty when the
// build serves unsigned releases (QUARROW_ALLOW_UNSIGNED_SERVER).
const std::vector<ReleasePublicKey>& CompiledReleaseKeys();
