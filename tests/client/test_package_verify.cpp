// A downloaded package before it may be started: the job's two downloads against the digest the
// answer promised, and the Authenticode signature of packages signed at build time with a
// throw-away certificate (sign_package.py): signed, signed and then changed, unsigned.
#include "package_verify.h"
#include "service_fixture.h"

#include "missing_prerequisite.h"
#include "trusted_root.h"

namespace {

// SHA-256 of "abc".
const wchar_t kAbcDigest[] = L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Upper-cases each character with towupper. The tests use it to show that digest and pin
// comparisons ignore case.
std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towupper(c));
    return text;
}

// Adds a TempFolder to ServiceTest, so each test's downloads land in a folder of their own.
class PackageDigestTest : public ServiceTest {
protected:
    TempFolder folder;
};

}  // namespace

// FileSha256 gives lower-case hex, as the expected digest shows, and an empty string for a file
// that cannot be read.
TEST(PackageDigestFileTest, Sha256OfAFile)
{
    TempFolder folder;
    const std::wstring file = folder.File(L"abc.bin");
    ASSERT_TRUE(WriteFileBytes(file, {'a', 'b', 'c'}));
    EXPECT_EQ(kAbcDigest, FileSha256(file));
    EXPECT_EQ(L"", FileSha256(folder.File(L"missing.bin")));
}

TEST_F(PackageDigestTest, JobDownloadsKeepOnlyAPackageThatMatchesItsDigest)
{
    std::vector<char> installer;
    ASSERT_TRUE(ReadFileBytes(L"fake-installer.exe", installer));
    Serve(Body(std::string(installer.begin(), installer.end())));
    const std::wstring digest = FileSha256(L"fake-installer.exe");
    // 64 hex characters are the 32 bytes of a SHA-256.
    ASSERT_EQ(64u, digest.size());
    std::wstring other = digest;
    // Changes only the last hex digit and keeps the text valid hex. A digest ending in '0' ends in
    // '1' instead, and any other ending becomes '0'. The result looks like a real digest but
    // belongs to no package.
    other.back() = other.back() == L'0' ? L'1' : L'0';
    const struct {
        const char* name;
        std::wstring digest;
        bool accepted;
    } cases[] = {
        {"no digest", L"", true},
        {"matching", digest, true},
        {"matching in upper case", Upper(digest), true},
        {"another package's digest", other, false},
        {"not a digest", L"abc", false},
    };
    // Every digest case runs through both download paths, streamed with null progress callbacks
    // and in memory. This shows that they apply the same check.
    for (const auto& c : cases) {
        for (bool silent : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (silent ? ", in-memory download" : ", streamed download"));
            UpdateJob job;
            job.url = WideUrl("/files/setup.exe");
            job.packagePath = folder.File(L"setup.exe");
            job.sha256 = c.digest;
            bool ok = silent ? job.DownloadSilently() : job.DownloadWithProgress(nullptr, nullptr);
            EXPECT_EQ(c.accepted, ok);
            EXPECT_EQ(c.accepted, FileExists(job.packagePath));  // a refused package is deleted
            // Removes an accepted package so that the next case starts with no file at that path.
            DeleteFileW(job.packagePath.c_str());
        }
    }
}

// Needs the signer certificate made at build time. The test is skipped outside Wine, where
// trusting a new root would ask the user.
TEST(PackageSignatureTest, SignedTamperedAndUnsignedPackages)
{
    std::vector<char> signer;
    if (!ReadFileBytes(L"package-signer.der", signer))
        MISSING_PREREQUISITE("no signed packages: the build had no openssl or osslsigncode");
    if (!RunsUnderWine())
        GTEST_SKIP() << "trusts its signer without asking only under Wine";
    // The test goes on only if the TrustedRoot built from the signer certificate reports success.
    TrustedRoot root(signer);
    ASSERT_TRUE(root);
    using Hash = PackageVerdict::Hash;
    using Signature = PackageVerdict::Signature;
    // The digest of the changed bytes lets one case stand for a server that vouches for those
    // bytes.
    const std::wstring tamperedDigest = FileSha256(L"tampered-installer.exe");
    ASSERT_EQ(64u, tamperedDigest.size());
    const struct {
        const char* name;
        const wchar_t* file;
        std::wstring digest;
        Hash hash;
        Signature signature;
        bool accepted;
    } cases[] = {
        {"unsigned", L"fake-installer.exe", L"", Hash::NotGiven, Signature::Unsigned, true},
        {"signed", L"signed-installer.exe", L"", Hash::NotGiven, Signature::Valid, true},
        {"signed with its digest", L"signed-installer.exe", FileSha256(L"signed-installer.exe"), Hash::Matched,
         Signature::Valid, true},
        {"changed after signing", L"tampered-installer.exe", L"", Hash::NotGiven, Signature::Refused, false},
        // A server that vouches for the changed bytes does not make the signature good.
        {"changed, digest of the change", L"tampered-installer.exe", tamperedDigest, Hash::Matched,
         Signature::Refused, false},
        {"signed, another digest", L"signed-installer.exe", tamperedDigest, Hash::Mismatched, Signature::Valid,
         false},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring copy = folder.File(L"setup.exe");
        // Works on a copy, because a refused package is deleted and the files in the working
        // folder must survive for later cases. FALSE lets the copy overwrite the previous case's
        // file.
        ASSERT_TRUE(CopyFileW(c.file, copy.c_str(), FALSE));
        PackageVerdict verdict;
        // An empty digest gives Hash::NotGiven and does not block acceptance. A mismatch refuses
        // the package even when its signature is valid.
        EXPECT_EQ(c.accepted, AcceptDownloadedPackage(copy, c.digest, &verdict));
        EXPECT_EQ(c.hash, verdict.hash);
        EXPECT_EQ(c.signature, verdict.signature);
        EXPECT_EQ(c.accepted, FileExists(copy));
        DeleteFileW(copy.c_str());
    }
}

namespace {

// Pins the publishers for the test's duration.
class ScopedPins {
public:
    // SetPinnedPublishers returns the pins it replaces. Keeping them lets the destructor restore
    // them, so one case's pins never leak into the next.
    explicit ScopedPins(const std::vector<std::wstring>& keys) : previous_(SetPinnedPublishers(keys)) {}
    ~ScopedPins() { SetPinnedPublishers(previous_); }

private:
    std::vector<std::wstring> previous_;
};

}  // namespace

// Two throw-away publishers, both trusted by the system: with the first one pinned, only its
// signature opens the door; without a pin any trusted signer still does.
TEST(PackageSignatureTest, PinnedPublisherRefusesEveryOtherPackage)
{
    std::vector<char> signer, other, pin;
    if (!ReadFileBytes(L"package-signer.der", signer) || !ReadFileBytes(L"other-signer.der", other) ||
        !ReadFileBytes(L"package-signer.pin", pin))
        MISSING_PREREQUISITE("no signed packages: the build had no openssl or osslsigncode");
    if (!RunsUnderWine())
        GTEST_SKIP() << "trusts its signers without asking only under Wine";
    TrustedRoot root(signer), otherRoot(other);
    ASSERT_TRUE(root);
    ASSERT_TRUE(otherRoot);
    // The pin file's bytes are widened one by one into text. The text must be SHA-256 hex to be
    // usable as a pin.
    const std::wstring publisher(pin.begin(), pin.end());
    ASSERT_TRUE(IsSha256Text(publisher));
    // A well-formed pin that is not the signer's, used to show that a match later in the list
    // still counts.
    const std::wstring unrelated(64, L'7');
    using Signature = PackageVerdict::Signature;
    using Publisher = PackageVerdict::Publisher;
    const struct {
        const char* name;
        std::vector<std::wstring> pins;
        const wchar_t* file;
        Signature signature;
        Publisher publisher;
        bool accepted;
    } cases[] = {
        {"pinned publisher", {publisher}, L"signed-installer.exe", Signature::Valid, Publisher::Pinned, true},
        {"second of two pins (rotation)", {unrelated, Upper(publisher)}, L"signed-installer.exe", Signature::Valid,
         Publisher::Pinned, true},
        {"another trusted publisher", {publisher}, L"other-signed-installer.exe", Signature::Valid, Publisher::Other,
         false},
        {"unsigned", {publisher}, L"fake-installer.exe", Signature::Unsigned, Publisher::Other, false},
        {"changed after signing", {publisher}, L"tampered-installer.exe", Signature::Refused, Publisher::Other, false},
        {"no pin: any trusted publisher", {}, L"other-signed-installer.exe", Signature::Valid, Publisher::NotPinned,
         true},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created inside the loop, so each case starts with its own pins and they are undone when
        // the iteration ends.
        ScopedPins pins(c.pins);
        const std::wstring copy = folder.File(L"setup.exe");
        ASSERT_TRUE(CopyFileW(c.file, copy.c_str(), FALSE));
        PackageVerdict verdict;
        // Each case passes its file's correct digest, so only the signature and the publisher
        // decide the verdict.
        EXPECT_EQ(c.accepted, AcceptDownloadedPackage(copy, FileSha256(c.file), &verdict));
        EXPECT_EQ(c.signature, verdict.signature);
        EXPECT_EQ(c.publisher, verdict.publisher);
        EXPECT_EQ(c.accepted, FileExists(copy));  // refused: deleted
        DeleteFileW(copy.c_str());
    }
}
