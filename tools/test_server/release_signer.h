// Signed check answers for tests and benchmarks: release records written from fields and signed
// in minisign's format with the test keys of tests/keys (whose public halves the test build
// trusts) or with a key made for the test that no build trusts.
#pragma once

#include <array>
#include <string>

struct TestRelease {
    std::string version = "2.0.52.0";
    std::string url = "http://127.0.0.1/files/setup.exe";
    std::string sha256 = std::string(64, 'a');
    std::string size = "1000";
    std::string type = "1";
    std::string channel = "*";
    std::string expires = ExpiresIn(30 * 24 * 3600);
    std::string note = "note";  // the answer's version_explain, not part of the record

    // The record's expiry as "YYYY-MM-DDTHH:MM:SSZ", seconds from now (negative: in the past).
    static std::string ExpiresIn(long long seconds);
    std::string Record() const;
};

class TestReleaseKey {
public:
    static const TestReleaseKey& First();   // tests/keys/test-release-key-1
    static const TestReleaseKey& Second();  // tests/keys/test-release-key-2
    static TestReleaseKey Untrusted();      // made now; no build trusts it

    // The text of a minisign signature file over bytes: prehashed ("ED") or legacy ("Ed").
    std::string Sign(const std::string& bytes, bool legacy = false,
                     const std::string& trustedComment = "timestamp:1700000000\tfile:release.txt\thashed") const;

private:
    std::array<unsigned char, 8> id_{};
    std::array<unsigned char, 64> secret_{};
    static TestReleaseKey FromMinisignSecretKey(const char* base64);
};

// A JSON text member: the text escaped for a JSON string, in quotes.
std::string JsonText(const std::string& text);

// The check answer a signed release gets: the plain members repeating the record, then
// release_record and release_signature. extra is inserted before the closing brace.
std::string SignedAnswer(const TestRelease& release, const TestReleaseKey& key = TestReleaseKey::First(),
                         const std::string& extra = std::string());
// The same with the record and signature given (for changed bytes or signatures).
std::string AnswerWith(const TestRelease& plain, const std::string& record, const std::string& signature,
                       const std::string& extra = std::string());
