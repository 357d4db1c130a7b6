// Signed release records: minisign's signature files as the real tool writes them, the record's
// format, and the table of attacks on the check answer run through the test server against the
// update job's check (nothing of a refused offer reaches the job, so nothing is downloaded).
#include "release_record.h"
#include "service_fixture.h"

#include "client_config.h"
#include "data_folders.h"
#include "release_signer.h"

#include <sstream>

namespace {

// Reads a fixture from the source tree as raw bytes, with no line-end translation, so signatures
// are checked over exactly the bytes that were signed. The read's result is ignored; the first
// test guards against an unread fixture with ASSERT_FALSE(record.empty()).
std::string SourceFile(const std::wstring& relative)
{
    std::vector<char> bytes;
    ReadFileBytes(std::wstring(QUARROW_SOURCE_DIR) + L"/" + relative, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// Replaces only the first occurrence of `from`. If `from` does not occur, the text comes back
// unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Replaces every occurrence of `from`, never rescanning inserted text.
std::string ReplacedAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // matched again. For "\n" to "\r\n", a newline at 5 becomes "\r\n" at 5-6, and the next search
    // starts at 7, past the new "\n".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The base64 line of a signature file with one bit of its byte at `offset` flipped.
std::string FlipSignatureByte(const std::string& signature, size_t line, size_t offset)
{
    // Splits the four lines of a minisign signature file: untrusted comment, base64 signature,
    // trusted comment and base64 global signature.
    std::istringstream in(signature);
    std::string lines[4], out;
    for (std::string& l : lines)
        std::getline(in, l);
    char& c = lines[line][offset];
    // Both 'A' and 'B' are base64 characters, so the line still decodes and only its content
    // changes.
    c = c == 'A' ? 'B' : 'A';
    // Rejoins the lines with "\n", ending the last line with one whether or not the input did.
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

}  // namespace

// Files made by minisign 0.11 itself with the test keys: its default prehashed signature and the
// legacy one, each verified with its trusted comment; any change is caught.
TEST(ReleaseSignatureTest, SignatureFilesOfTheMinisignTool)
{
    const std::string record = SourceFile(L"tests/client/release_fixtures/release.txt");
    const std::string prehashed = SourceFile(L"tests/client/release_fixtures/release.txt.minisig");
    const std::string legacy = SourceFile(L"tests/client/release_fixtures/release.txt.legacy.minisig");
    ASSERT_FALSE(record.empty());
    // Every case verifies against the same compiled key list, so a valid result means the signer's
    // key is one of these two.
    const std::vector<ReleasePublicKey>& keys = CompiledReleaseKeys();
    ASSERT_EQ(2u, keys.size());  // both test keys: the one in use and the next

    const struct {
        const char* name;
        std::string message, signature;
        SignatureCheck expected;
    } cases[] = {
        {"prehashed (ED)", record, prehashed, SignatureCheck::Valid},
        {"legacy (Ed), the second key", record, legacy, SignatureCheck::Valid},
        {"CRLF line ends in the signature file", record, ReplacedAll(prehashed, "\n", "\r\n"),
         SignatureCheck::Valid},
        {"one byte of the record changed", Replaced(record, "size=1048576", "size=1048577"), prehashed,
         SignatureCheck::Invalid},
        {"record cut short", record.substr(0, record.size() - 1), legacy, SignatureCheck::Invalid},
        {"trusted comment changed", record, Replaced(prehashed, "Quarrow 2.0.52.0", "Quarrow 2.0.52.1"),
         SignatureCheck::Invalid},
        {"signature bytes changed", record, FlipSignatureByte(prehashed, 1, 40), SignatureCheck::Invalid},
        {"comment signature changed", record, FlipSignatureByte(prehashed, 3, 20), SignatureCheck::Invalid},
        {"key id changed", record, FlipSignatureByte(prehashed, 1, 5), SignatureCheck::UnknownKey},
        {"no signature", record, "", SignatureCheck::Missing},
        {"three lines", record, prehashed.substr(0, prehashed.rfind("trusted comment")), SignatureCheck::Malformed},
        {"not base64", record, Replaced(prehashed, "RUQ", "R*Q"), SignatureCheck::Malformed},
        {"unknown algorithm", record, FlipSignatureByte(prehashed, 1, 1), SignatureCheck::Malformed},
        {"a public key in its place", record, SourceFile(L"tests/keys/test-release-key-1.pub"),
         SignatureCheck::Malformed},
    };
    // SCOPED_TRACE names the failing row, since all rows share one EXPECT.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, VerifyReleaseSignature(c.message, c.signature, keys).check);
    }
    // The test signer writes what the tool writes.
    EXPECT_EQ(SignatureCheck::Valid, VerifyReleaseSignature(record, TestReleaseKey::Second().Sign(record), keys).check);
    EXPECT_EQ(SignatureCheck::UnknownKey,
              VerifyReleaseSignature(record, TestReleaseKey::Untrusted().Sign(record), keys).check);
}

TEST(ReleaseSignatureTest, PublicKeysAndTheirIds)
{
    ReleasePublicKey key;
    // The leading blank and the trailing newline around the base64 key are accepted.
    ASSERT_TRUE(ParseReleasePublicKey(" RWQjiLlJRlBQKDuys+67+/i2prR554Pqekv7ZpPBr+xVF8jbYaXhIZFa\n", key));
    EXPECT_EQ("2850504649B98823", KeyIdText(key.id));  // as minisign prints it
    // The rejected keys are: empty, one character short, and one differing only in its second
    // character, which lies in the algorithm bytes.
    for (const char* bad : {"", "RWQjiLlJRlBQKDuys+67+/i2prR554Pqekv7ZpPBr+xVF8jbYaXhIZF",
                            "RUQjiLlJRlBQKDuys+67+/i2prR554Pqekv7ZpPBr+xVF8jbYaXhIZFa"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseReleasePublicKey(bad, key));
    }
}

TEST(ReleaseRecordTest, FormatRules)
{
    const std::string good = SourceFile(L"tests/client/release_fixtures/release.txt");
    ReleaseRecord record;
    // The fixture must parse before the table below means anything, since each bad case is one
    // edit of it.
    ASSERT_TRUE(ParseReleaseRecord(good, record));
    EXPECT_EQ(L"2.0.52.0", record.version);
    EXPECT_EQ(L"https://downloads.example.com/quarrow/2.0.52.0/QuarrowSetup.exe", record.url);
    EXPECT_EQ(1048576u, record.size);
    EXPECT_EQ(1, record.updateType);
    EXPECT_EQ((std::vector<int>{6000, 6001}), record.channels);
    EXPECT_EQ(4102444799LL, record.expires);  // 2099-12-31T23:59:59Z

    // Each row is one edit of the good record. "CRLF lines and blank lines" turns every "\n" into
    // "\r\n\r\n" and adds a leading "\r\n". "digest of 63 digits" deletes the digest's first
    // digit. "a zero byte" passes an explicit length of 7 so the NUL survives, which a bare
    // literal would drop. `record` is reused across rows, and only the returned bool is compared.
    const struct {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        {"CRLF lines and blank lines", "\r\n" + ReplacedAll(good, "\n", "\r\n\r\n"), true},
        {"any channel", Replaced(good, "channel=6000,6001", "channel=*"), true},
        {"leap day", Replaced(good, "2099-12-31", "2096-02-29"), true},
        {"a field missing", Replaced(good, "type=1\n", ""), false},
        {"a field twice", good + "type=2\n", false},
        {"an unknown field", good + "note=x\n", false},
        {"blank around the name", Replaced(good, "type=1", "type =1"), false},
        {"size 0", Replaced(good, "size=1048576", "size=0"), false},
        {"negative type", Replaced(good, "type=1", "type=-1"), false},
        {"digest of 63 digits", Replaced(good, "sha256=9", "sha256="), false},
        {"an ftp URL", Replaced(good, "url=https", "url=ftp"), false},
        {"a blank in the URL", Replaced(good, "QuarrowSetup", "Quarrow Setup"), false},
        {"version with letters", Replaced(good, "version=2.0.52.0", "version=2.0.52.0b"), false},
        {"five version numbers", Replaced(good, "version=2.0.52.0", "version=2.0.52.0.1"), false},
        {"channel list with a gap", Replaced(good, "6000,6001", "6000,,6001"), false},
        {"expiry in local time", Replaced(good, "23:59:59Z", "23:59:59+08:00"), false},
        {"the 30th of February", Replaced(good, "2099-12-31", "2099-02-30"), false},
        {"month 13", Replaced(good, "2099-12-31", "2099-13-01"), false},
        {"a byte outside ASCII", Replaced(good, "version=", "versi\xC3\xB3n="), false},
        {"a zero byte", Replaced(good, "type=1", std::string("type=1\0", 7)), false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.accepted, ParseReleaseRecord(c.text, record));
    }
}

// The package URL may not be weaker than the check's: an http:// package under an https:// check
// could be swapped on the way even though the record is genuine.
TEST(ReleaseRecordTest, PackageSchemeAgainstTheCheckUrl)
{
    // Only an https check with an http package is refused. The check's scheme is matched without
    // regard to case, and an http check allows either package scheme.
    const struct {
        const char* checkUrl;
        const char* packageUrl;
        ReleaseVerdict expected;
    } cases[] = {
        {"https://updates.example.com/api/check_update.php?", "http://dl.example.com/setup.exe",
         ReleaseVerdict::WeakerScheme},
        {"HTTPS://updates.example.com/api/check_update.php?", "http://dl.example.com/setup.exe",
         ReleaseVerdict::WeakerScheme},
        {"https://updates.example.com/api/check_update.php?", "HTTPS://dl.example.com/setup.exe",
         ReleaseVerdict::Verified},
        {"http://updates.example.com/api/check_update.php?", "https://dl.example.com/setup.exe",
         ReleaseVerdict::Verified},
        {"http://updates.example.com/api/check_update.php?", "http://dl.example.com/setup.exe",
         ReleaseVerdict::Verified},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.checkUrl) + " " + c.packageUrl);
        // Every row builds a consistent, genuinely signed answer whose plain members match its
        // record. The package scheme is therefore the only thing that can decide the verdict.
        TestRelease release;
        release.url = c.packageUrl;
        UpdateInfo answer;
        answer.version_number = L"2.0.52.0";
        answer.update_type = 1;
        // Assigning from narrow iterators widens each char, which is enough for these ASCII URLs.
        answer.file_32.assign(release.url.begin(), release.url.end());
        answer.release_record = release.Record();
        answer.release_signature = TestReleaseKey::First().Sign(answer.release_record);
        ReleaseCheckInput input;
        input.keys = &CompiledReleaseKeys();
        input.now = CurrentUnixTime();
        input.checkUrl = c.checkUrl;
        input.clientVersion = L"2.0.51.2510";
        EXPECT_EQ(c.expected, CheckRelease(answer, input).verdict);
    }
}

namespace {

class SignedReleaseTest : public ServiceTest {
protected:
    // The check URL on the test server, ending in "?" as the client's check URL does.
    std::string Base() const { return Url("/api/check_update.php?"); }
    // This client's channel code as decimal text, for the record's channel list.
    static std::string OwnChannel() { return std::to_string(ClientConfig::Get().channelCode); }
};

}  // namespace

// Each attack on the answer ends in kReleaseRefused (or no update), with nothing of the offer in
// the job; the genuine offers, signed with either trusted key, are taken from the record.
TEST_F(SignedReleaseTest, AttacksOnTheCheckAnswer)
{
    // The baseline offer; the expectations after the loop check the job against these exact
    // values.
    TestRelease genuine;
    genuine.version = "2.0.52.0";
    genuine.url = "http://127.0.0.1/files/QuarrowSetup.exe";
    genuine.sha256 = std::string(64, 'b');
    genuine.size = "123456";
    genuine.type = "2";

    // Takes a plain function pointer, so the lambdas in the table below must capture nothing.
    auto changed = [&](void (*change)(TestRelease&)) {
        TestRelease release = genuine;
        change(release);
        return release;
    };
    // The genuine record and its signature are reused with altered plain members, so those answers
    // are genuinely signed yet disagree with their plain members.
    const std::string record = genuine.Record();
    const std::string signature = TestReleaseKey::First().Sign(record);
    TestRelease older = genuine;
    older.version = "2.0.51.2600";
    // Forty days back, far outside the clock allowance that the one-hour case below relies on.
    older.expires = TestRelease::ExpiresIn(-40LL * 24 * 3600);  // its time is over
    TestRelease stale = genuine;
    stale.version = "2.0.51.2000";  // still valid, but older than this client
    TestRelease otherChannel = genuine;
    // A list that includes neither this client's own code nor its position, so the record names
    // other channels only.
    otherChannel.channel = std::to_string(ClientConfig::Get().channelCode + 1) + ",7000";
    TestRelease ownChannel = genuine;
    ownChannel.channel = "7000," + OwnChannel();

    // `available` is CheckForUpdate's result. Expiry is accepted an hour late but refused two days
    // late, so the allowance lies between. The stale replay verifies yet is not offered, because
    // it is older than 2.0.51.2510's client.
    const struct {
        const char* name;
        std::string answer;
        ReleaseVerdict verdict;
        bool available;
    } cases[] = {
        {"genuine, first key", SignedAnswer(genuine), ReleaseVerdict::Verified, true},
        {"genuine, the next key", SignedAnswer(genuine, TestReleaseKey::Second()), ReleaseVerdict::Verified, true},
        {"genuine, legacy signature", AnswerWith(genuine, record, TestReleaseKey::First().Sign(record, true)),
         ReleaseVerdict::Verified, true},
        {"listing this channel", SignedAnswer(ownChannel), ReleaseVerdict::Verified, true},
        {"expired an hour ago, within the clock allowance",
         SignedAnswer(changed([](TestRelease& r) { r.expires = TestRelease::ExpiresIn(-3600); })),
         ReleaseVerdict::Verified, true},
        {"no signature (the plain members of old)",
         R"({"version_number":"2.0.52.0","version_explain":"x","update_type":"2",)"
         R"("file_32":"http://127.0.0.1/files/QuarrowSetup.exe"})",
         ReleaseVerdict::Unsigned, false},
        {"record without its signature", AnswerWith(genuine, record, ""), ReleaseVerdict::Unsigned, false},
        {"signature without its record", AnswerWith(genuine, "", signature), ReleaseVerdict::Unsigned, false},
        {"malformed signature", AnswerWith(genuine, record, "untrusted comment: x\nnot a signature\n"),
         ReleaseVerdict::MalformedSignature, false},
        {"signed by an unknown key", SignedAnswer(genuine, TestReleaseKey::Untrusted()), ReleaseVerdict::UnknownKey,
         false},
        {"one byte of the record changed", AnswerWith(genuine, Replaced(record, "type=2", "type=1"), signature),
         ReleaseVerdict::BadSignature, false},
        {"signed record that is not a record",
         AnswerWith(genuine, "version=2.0.52.0\n", TestReleaseKey::First().Sign("version=2.0.52.0\n")),
         ReleaseVerdict::MalformedRecord, false},
        {"plain version contradicts",
         AnswerWith(changed([](TestRelease& r) { r.version = "9.9.9.9"; }), record, signature),
         ReleaseVerdict::Contradicted, false},
        {"plain package URL contradicts",
         AnswerWith(changed([](TestRelease& r) { r.url = "http://127.0.0.1/files/evil.exe"; }), record, signature),
         ReleaseVerdict::Contradicted, false},
        {"plain update type contradicts", AnswerWith(changed([](TestRelease& r) { r.type = "1"; }), record, signature),
         ReleaseVerdict::Contradicted, false},
        {"plain digest contradicts",
         AnswerWith(changed([](TestRelease& r) { r.sha256 = std::string(64, 'c'); }), record, signature),
         ReleaseVerdict::Contradicted, false},
        {"expired two days ago",
         SignedAnswer(changed([](TestRelease& r) { r.expires = TestRelease::ExpiresIn(-2 * 24 * 3600); })),
         ReleaseVerdict::Expired, false},
        {"replay of an older release, expired", SignedAnswer(older), ReleaseVerdict::Expired, false},
        {"replay of a release older than this client", SignedAnswer(stale), ReleaseVerdict::Verified, false},
        {"channel swap", SignedAnswer(otherChannel), ReleaseVerdict::OtherChannel, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(Body(c.answer));
        // Cleared after Serve so that the count below covers this check only. A count of one
        // proves no download followed.
        server.ClearRequests();
        UpdateJob job;
        // Starts at -1 so the checks below prove CheckForUpdate wrote a status.
        int status = -1;
        ReleaseCheck release;
        EXPECT_EQ(c.available, job.CheckForUpdate(Base(), status, release));
        EXPECT_EQ(c.verdict, release.verdict) << ReleaseVerdictName(release.verdict);
        EXPECT_EQ(1u, server.RequestCount());  // the check alone
        // On any refusal, none of the offer's URL, path or version may reach the job.
        if (c.verdict != ReleaseVerdict::Verified) {
            EXPECT_EQ(UpdateJob::kReleaseRefused, status);
            EXPECT_TRUE(job.url.empty());
            EXPECT_TRUE(job.packagePath.empty());
            EXPECT_TRUE(job.version.empty());
            continue;
        }
        // Each verified answer gives status 0, including the stale replay, which returned false.
        EXPECT_EQ(0, status);
        if (!c.available)
            continue;
        EXPECT_EQ(L"2.0.52.0", job.version);
        EXPECT_EQ(L"http://127.0.0.1/files/QuarrowSetup.exe", job.url);
        EXPECT_EQ(std::wstring(64, L'b'), job.sha256);
        EXPECT_EQ(123456u, job.packageSize);
        EXPECT_EQ(2, job.updateType);
        // The package path is the update folder plus the file name taken from the URL.
        EXPECT_EQ(GetUpdateFolder() + L"\\QuarrowSetup.exe", job.packagePath);
    }

    // "No update" needs no signature: the answer of a server with nothing newer.
    Serve(Body(R"({"version_number":"","version_explain":"","update_type":"","file_32":""})"));
    // A fresh job, so nothing from the table's last case carries over. Empty members are read as
    // no release at all, not as an unsigned one.
    UpdateJob job;
    int status = -1;
    ReleaseCheck release;
    EXPECT_FALSE(job.CheckForUpdate(Base(), status, release));
    EXPECT_EQ(0, status);
    EXPECT_EQ(ReleaseVerdict::NoRelease, release.verdict);
}
