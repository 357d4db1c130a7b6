// The update check end to end against the test server: the request, the answer rules, statuses,
// the version comparison and the package path.
#include "update_check.h"
#include "service_fixture.h"

#include "ansi_text.h"
#include "client_config.h"
#include "data_folders.h"
#include "release_record.h"
#include "release_signer.h"

#include <algorithm>
#include <chrono>

namespace {

const char kCheckPath[] = "/api/check_update.php?";

// Fixture over ServiceTest that aims every check at the test server's update path. Serve sets the
// next reply and LastRequest reads back what the client sent, so each test serves first and checks
// second.
class UpdateCheckTest : public ServiceTest {
protected:
    std::string Base() const { return Url(kCheckPath); }
    // Returns the status from ClientAPI::CheckUpdate and leaves the parsed answer in info. 0 means
    // the answer was taken; the named error codes mean it was refused.
    int Check(UpdateInfo& info) { return ClientAPI::Get().CheckUpdate(Base(), info); }
    int Check()
    {
        UpdateInfo info;
        return Check(info);
    }
};

std::string Answer(const std::string& version, const std::string& type = "1",
                   const std::string& file = "http://127.0.0.1/files/setup.exe")
{
    return "{\"version_number\":\"" + version + "\",\"version_explain\":\"note\",\"update_type\":\"" + type +
           "\",\"file_32\":\"" + file + "\"}";
}

// A release offer signed with the first test key.
std::string Signed(const std::string& version, const std::string& type = "1",
                   const std::string& file = "http://127.0.0.1/files/setup.exe")
{
    // Unlike Answer, the body comes from SignedAnswer, which the job tests below use for offers
    // they expect to be taken.
    TestRelease release;
    release.version = version;
    release.type = type;
    release.url = file;
    return SignedAnswer(release);
}

}  // namespace

TEST_F(UpdateCheckTest, SendsThePostWithTheIdentityQuery)
{
    // Clearing mid, pmid and mcn makes this check run as on an unseen machine. Afterwards mid is
    // read back from the registry and must exist, and mcn=1 is expected in the query.
    SavedRegistryValue mid(HKEY_LOCAL_MACHINE, kProductKeyPath, L"mid", KEY_WOW64_32KEY);
    SavedRegistryValue pmid(HKEY_LOCAL_MACHINE, kProductKeyPath, L"pmid", KEY_WOW64_32KEY);
    SavedRegistryValue mcn(HKEY_LOCAL_MACHINE, kProductKeyPath, L"mcn", KEY_WOW64_32KEY);
    mid.Set(nullptr);
    pmid.Set(nullptr);
    mcn.Set(nullptr);
    Serve(Body(Answer("2.0.51.2510")));
    ASSERT_EQ(0, Check());

    // The query names appear in alphabetical order, and the system fields the caller left unset go
    // out as empty values.
    RecordedRequest request = LastRequest();
    std::wstring candidate;
    ASSERT_TRUE(mid.Get(candidate));
    // The id is narrowed one character at a time, so the comparison below holds only for a mid
    // made of single-byte characters.
    std::string id(candidate.begin(), candidate.end());
    // aut is derived from the stored mid and converted to the ANSI code page, which is the form it
    // must take in the query.
    std::string aut = WideToAnsi(AutFor(candidate));
    EXPECT_EQ("POST", request.method);
    EXPECT_EQ("/api/check_update.php?aut=" + aut + "&cid=" + std::to_string(ClientConfig::Get().channelCode) +
                  "&dispix=&iever=&mcn=1&mid=" + id + "&osbit=&osver=&pmid=&ver=2.0.51.2510",
              request.target);
    // The POST carries its data only in the query: the body is empty and Content-Length is sent as
    // 0.
    EXPECT_EQ("", request.body);
    std::string length;
    EXPECT_TRUE(request.Header("Content-Length", &length));
    EXPECT_EQ("0", length);
    // Each standard client header line must appear verbatim among the recorded lines; the line is
    // printed on failure.
    for (const std::string& line : ClientHeaderLines())
        EXPECT_NE(request.headerLines.end(), std::find(request.headerLines.begin(), request.headerLines.end(), line))
            << line;

    // The caller's values go out unescaped; the second run is no machine change.
    UpdateInfo info;
    // None of these four values needs escaping, so each must appear exactly as set. Escaped values
    // are covered by ValuesThatCannotGoRawAreEscapedOnTheWire.
    info.osver = L"6.1";
    info.osbit = L"64";
    info.iever = L"8.0";
    info.dispix = L"1920*1080";
    ASSERT_EQ(0, Check(info));
    EXPECT_EQ("/api/check_update.php?aut=" + aut + "&cid=" + std::to_string(ClientConfig::Get().channelCode) +
                  "&dispix=1920*1080&iever=8.0&mcn=1&mid=" + id + "&osbit=64&osver=6.1&pmid=&ver=2.0.51.2510",
              LastRequest().target);
}

TEST_F(UpdateCheckTest, AnswerRules)
{
    // The rows set out the rules. A JSON null or a missing member leaves the field empty. Booleans
    // become the text "true" or "false", and update_type true reads as 0. A number, array or
    // object where a string belongs, or a root that is not an object, fails the whole answer with
    // ClientAPI_Error_Data. Comments are accepted.
    const struct {
        const char* name;
        std::string body;
        int status;
        const wchar_t *version, *explain;
        int type;
        const wchar_t* file;
    } cases[] = {
        {"strings", Answer("2.0.52.1", "2", "http://h/a.exe"), 0, L"2.0.52.1", L"note", 2, L"http://h/a.exe"},
        {"null root", "null", 0, L"", L"", 0, L""},
        {"empty object", "{}", 0, L"", L"", 0, L""},
        {"null members", R"({"version_number":null,"update_type":null})", 0, L"", L"", 0, L""},
        {"booleans", R"({"version_number":true,"version_explain":false,"update_type":true})", 0, L"true", L"false",
         0, L""},
        {"comments allowed", "// answer\n{\"version_number\":\"1.2\"} /* end */", 0, L"1.2", L"", 0, L""},
        {"other members ignored", R"({"extra":[1,{"a":2}],"version_number":"3"})", 0, L"3", L"", 0, L""},
        {"update_type as a number", R"({"update_type":2})", ClientAPI_Error_Data, L"", L"", 0, L""},
        {"version as a number", R"({"version_number":2.1,"update_type":"2"})", ClientAPI_Error_Data, L"", L"", 0,
         L""},
        {"file_32 as an array", R"({"file_32":["x"]})", ClientAPI_Error_Data, L"", L"", 0, L""},
        {"note as an object", R"({"version_explain":{}})", ClientAPI_Error_Data, L"", L"", 0, L""},
        {"signed record as a number", R"({"release_record":7})", ClientAPI_Error_Data, L"", L"", 0, L""},
        {"signature as an object", R"({"release_signature":{}})", ClientAPI_Error_Data, L"", L"", 0, L""},
        {"root array", "[]", ClientAPI_Error_Data, L"", L"", 0, L""},
        {"root string", "\"2.0.52\"", ClientAPI_Error_Data, L"", L"", 0, L""},
        {"root number", "2", ClientAPI_Error_Data, L"", L"", 0, L""},
        {"not JSON", "<html>503</html>", ClientAPI_Error_Data, L"", L"", 0, L""},
        {"empty body", "", ClientAPI_Error_Data, L"", L"", 0, L""},
        {"cut-off JSON", R"({"version_number":"2.0)", ClientAPI_Error_Data, L"", L"", 0, L""},
        {"nesting beyond the reader's limit", std::string(100000, '['), ClientAPI_Error_Data, L"", L"", 0, L""},
        {"a megabyte of noise", std::string(1 << 20, '\x07'), ClientAPI_Error_Data, L"", L"", 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(Body(c.body));
        UpdateInfo info;
        // This marker shows whether a failing parse wrote anything before it failed; each error
        // case expects it unchanged.
        info.version_number = L"before";
        EXPECT_EQ(c.status, Check(info));
        if (c.status != 0) {
            EXPECT_EQ(L"before", info.version_number);  // nothing half-filled
            continue;
        }
        EXPECT_EQ(c.version, info.version_number);
        EXPECT_EQ(c.explain, info.version_explain);
        EXPECT_EQ(c.type, info.update_type);
        EXPECT_EQ(c.file, info.file_32);
    }
}

// The optional digest of the package: kept as given when it is 64 hexadecimal digits; anything
// else claims an integrity that cannot be checked, so the whole answer is unusable.
TEST_F(UpdateCheckTest, PackageDigestInTheAnswer)
{
    // The last two characters are lowercase and the rest uppercase, so the "64 digits" case also
    // shows that no case is changed.
    const std::string digest = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015ad";
    const struct {
        const char* name;
        std::string member;  // appended to the answer's members
        int status;
        std::string kept;
    } cases[] = {
        {"none", "", 0, ""},
        {"null", R"(,"file_32_sha256":null)", 0, ""},
        {"empty", R"(,"file_32_sha256":"")", 0, ""},
        {"64 digits", R"(,"file_32_sha256":")" + digest + "\"", 0, digest},
        {"63 digits", R"(,"file_32_sha256":")" + digest.substr(1) + "\"", ClientAPI_Error_Data, ""},
        {"65 digits", R"(,"file_32_sha256":")" + digest + "0\"", ClientAPI_Error_Data, ""},
        {"not hexadecimal", R"(,"file_32_sha256":")" + digest.substr(1) + "g\"", ClientAPI_Error_Data, ""},
        {"white space around", R"(,"file_32_sha256":" )" + digest + "\"", ClientAPI_Error_Data, ""},
        {"a number", R"(,"file_32_sha256":12)", ClientAPI_Error_Data, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body = Answer("2.0.52.1");
        // Inserts the member before the closing brace, so it follows file_32. The "not
        // hexadecimal" row drops the first digit and appends 'g', keeping the length at 64 so that
        // only the alphabet is wrong.
        body.insert(body.size() - 1, c.member);
        Serve(Body(body));
        UpdateInfo info;
        EXPECT_EQ(c.status, Check(info));
        // Checked in every case, failures included, so a refused digest is never left in info.
        EXPECT_EQ(AnsiToWide(c.kept), info.file_32_sha256);
    }
}

TEST_F(UpdateCheckTest, UpdateTypeReadsLikeAtoi)
{
    // The text is read like atoi: leading blanks are skipped, a sign is taken, reading stops at
    // the first non-digit, no digits gives 0, and overflow clamps to 2147483647. "\\t\\n 12"
    // reaches the JSON as the escapes \t and \n, so the string decodes to a tab, a newline, a
    // space and then 12.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"2", 2}, {" 2", 2}, {"+7", 7}, {"-3", -3}, {"2abc", 2}, {"abc", 0}, {"", 0}, {"\\t\\n 12", 12},
        {"99999999999", 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Serve(Body(std::string(R"({"update_type":")") + c.text + "\"}"));
        UpdateInfo info;
        ASSERT_EQ(0, Check(info));
        EXPECT_EQ(c.expected, info.update_type);
    }
}

TEST_F(UpdateCheckTest, AnswerTextIsReadInTheAnsiCodePage)
{
    // The note is turned into ANSI code-page bytes and placed raw in the JSON. The check must
    // convert it back with the same code page to get the wide text.
    std::string note = WideToAnsi(L"caf\u00e9");
    Serve(Body("{\"version_explain\":\"" + note + "\",\"version_number\":\"a\\u0000b\"}"));
    UpdateInfo info;
    ASSERT_EQ(0, Check(info));
    EXPECT_EQ(L"caf\u00e9", info.version_explain);
    EXPECT_EQ(std::wstring(L"a\0b", 3), info.version_number);
}

TEST_F(UpdateCheckTest, NetworkFailuresAre4097)
{
    // A redirect to another path: the single-request count below fails if the client follows it.
    Reply redirect = Body(Answer("9.9"), 302);
    redirect.headers.push_back("Location: http://127.0.0.1:$PORT/api/other");
    Reply silent;
    silent.ending = Reply::Ending::Stall;
    silent.endBeforeReply = true;
    Reply cut;
    cut.body = Answer("9.9");
    cut.ending = Reply::Ending::Cut;
    // The connection is closed after 10 bytes of the answer.
    cut.endAfter.value = 10;
    const struct {
        const char* name;
        Reply reply;
    } cases[] = {
        {"302", redirect},
        {"404", Body(Answer("9.9"), 404)},
        {"500", Body(Answer("9.9"), 500)},
        {"cut answer", cut},
        {"server stalls", silent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.reply);
        // The requests are cleared after Serve so that the count covers only this check.
        server.ClearRequests();
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ClientAPI_Error_Net, Check());
        // Every failure must come back within 10 s, including the stalling server.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
        EXPECT_EQ(1u, server.RequestCount());  // nothing followed or retried
    }
    UpdateInfo info;
    // This URL bypasses Base, so the failure comes from connecting rather than from a reply.
    EXPECT_EQ(ClientAPI_Error_Net, ClientAPI::Get().CheckUpdate("http://127.0.0.1:1/api?", info));  // refused
}

TEST_F(UpdateCheckTest, ValuesThatCannotGoRawAreEscapedOnTheWire)
{
    Serve(Body(Answer("2.0.51.2510")));
    UpdateInfo info;
    info.osver = L"Windows 7 SP1";
    info.osbit = L"#64";
    info.iever = L"8.0&x=1";     // raw, as the server has always parsed it
    info.dispix = L"1920*1080\t";
    ASSERT_EQ(0, Check(info));
    std::string query = LastRequest().Query();
    // A tab becomes %09, '#' becomes %23 and spaces become %20, while '*', '.', '&' and '=' stay
    // raw. The raw "&x=1" in iever therefore reaches the server as an extra x parameter. Each
    // piece is bracketed by '&', which also pins its neighbours.
    for (const char* part : {"&dispix=1920*1080%09&", "&iever=8.0&x=1&", "&osbit=%2364&", "&osver=Windows%207%20SP1&"})
        EXPECT_NE(std::string::npos, query.find(part)) << part << " in " << query;
}

TEST_F(UpdateCheckTest, AnswerAboveItsCapIsRefused)
{
    // The production cap is 1 MiB (TransferLimitsTest); a small one keeps every body inside the
    // socket buffers, so a refused body never holds the server.
    TransferLimits limits = GetTransferLimits();
    // A cap of 4096 bytes for this test only; the limits are set before Serve so that the check
    // sees them.
    limits.maxAnswerBytes = 4096;
    SetTransferLimits(limits);
    // Valid answers padded with blanks: only the size is wrong.
    std::string answer = Answer("2.0.52.0");
    // Pads with blanks to exactly size bytes. It needs size >= answer.size(), which holds because
    // the answer is far shorter than 4096 bytes.
    auto padded = [&](size_t size) { return answer + std::string(size - answer.size(), ' '); };
    Reply unannounced = Body(padded(4097));
    // Without a Content-Length the cap can only be enforced while the body is being read.
    unannounced.sendLength = false;
    Reply huge = Body(answer);  // announces 3 GiB
    // 3LL << 30 is 3221225472 bytes. The long long shift keeps it from overflowing int. The real
    // body is short, so only the announced length is wrong.
    huge.declaredLength = 3LL << 30;
    const struct {
        const char* name;
        Reply reply;
        int status;
    } cases[] = {
        {"at the cap", Body(padded(4096)), 0},
        {"one byte above", Body(padded(4097)), ClientAPI_Error_Net},
        {"above without a length", unannounced, ClientAPI_Error_Net},
        {"3 GiB announced", huge, ClientAPI_Error_Net},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.reply);
        UpdateInfo info;
        EXPECT_EQ(c.status, Check(info));
        // On refusal version_number must stay empty, as info starts default here.
        EXPECT_EQ(c.status == 0 ? L"2.0.52.0" : L"", info.version_number);
    }
}

TEST_F(UpdateCheckTest, TricklingServerCannotHoldTheCheck)
{
    TransferLimits limits = GetTransferLimits();
    // The whole exchange is bounded at 1500 ms.
    limits.exchangeTimeoutMs = 1500;
    SetTransferLimits(limits);
    Reply trickle = Body(Answer("2.0.52.0"));  // one byte every 100 ms: above the low-speed limit
    trickle.chunk.value = 1;
    trickle.delayMs = 100;
    // The answer is over a hundred bytes, so at one byte per 100 ms it would take more than 10 s;
    // the check must give up within 5 s.
    Serve(trickle);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ClientAPI_Error_Net, Check());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

TEST(VersionCompareTest, FourNumbersComparedFirstToLast)
{
    const struct {
        const wchar_t* version;
        int expected;  // against 2.0.51.2510
    } cases[] = {
        {L"2.0.51.2511", 1}, {L"2.0.51.2510", 0}, {L"2.0.52", 1}, {L"2.0.51.2600", 1}, {L"2.0.51.999", -1},
        {L"3", 1}, {L"2.0.51", -1}, {L"", -1}, {L"v2.1", -1}, {L"  2.1", 1}, {L"2.0.51.2510.9", 0},
        {L"2.0.51.2511beta", 1}, {L"2..52", -1}, {L"2.0.51.-1", -1}, {L"10.0.0.0", 1}, {L"2.0.51. 2511", 1},
        {L"99999999999.0", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.version)));
        EXPECT_EQ(c.expected, CompareVersions(c.version, L"2.0.51.2510"));
    }
}

TEST(PackageFileNameTest, LastPathSegmentOfAtMost259Characters)
{
    std::wstring folder(240, L'd');
    const struct {
        std::wstring url;
        std::wstring expected;
    } cases[] = {
        {L"http://127.0.0.1/files/setup.exe", L"setup.exe"},
        {L"http://h/a\\b.exe", L"b.exe"},
        {L"setup.exe", L"setup.exe"},
        {L"", L""},
        {L"http://h/dir/", L"dir/"},
        {L"http://h/f/setup.exe?v=2&x=/a/b.bat", L"setup.exe"},
        {L"http://h/f/setup.exe#part/x.bat", L"setup.exe"},
        // The cut at 259 characters falls inside the file name.
        {L"http://h/" + folder + L"/setup-package.exe", L"setup-pac"},
        {L"http://h/" + folder + L"/" + std::wstring(5000, L'x') + L".exe", std::wstring(9, L'x')},
        {L"http://h/" + std::wstring(300, L'y'), std::wstring(250, L'y')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.size());
        EXPECT_EQ(c.expected, PackageFileName(c.url));
    }
}

TEST_F(UpdateCheckTest, JobCheckFillsTheJobAndDecides)
{
    // "equal" and "older" parse with status 0 but are not available, and still fill url,
    // packagePath and note. A 404 or a broken answer gives a non-zero status and leaves the job at
    // its defaults, including updateType 1.
    const struct {
        const char* name;
        Reply reply;
        bool available;
    } cases[] = {
        {"newer", Body(Signed("2.0.51.2511", "2")), true},
        {"equal", Body(Answer("2.0.51.2510")), false},
        {"older", Body(Answer("2.0.51.999")), false},
        {"failed check", Body(Answer("9.0"), 404), false},
        {"broken answer", Body(R"({"version_number":"9.0","update_type":2})"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.reply);
        UpdateJob job;
        // -1 is a marker, so a check that never writes the status cannot pass for success.
        int status = -1;
        EXPECT_EQ(c.available, job.CheckForUpdate(Base(), status));
        if (status != 0) {
            EXPECT_TRUE(job.version.empty());
            EXPECT_TRUE(job.packagePath.empty());
            EXPECT_EQ(1, job.updateType);
            continue;
        }
        EXPECT_EQ(L"http://127.0.0.1/files/setup.exe", job.url);
        EXPECT_EQ(GetUpdateFolder() + L"\\setup.exe", job.packagePath);
        EXPECT_EQ(L"note", job.note);
    }

    // Without an application-data folder there is nowhere to keep a package: a failure, not a
    // path at the root of the drive.
    {
        // The application-data folder is redirected to a path that does not exist, so the check
        // must stop with kNoUpdateFolder.
        ScopedAppData missing(L"C:\\no-such-folder\\AppData");
        Serve(Body(Signed("2.0.60", "2")));
        UpdateJob job;
        int status = -1;
        EXPECT_FALSE(job.CheckForUpdate(Base(), status));
        EXPECT_EQ(UpdateJob::kNoUpdateFolder, status);
        EXPECT_TRUE(job.packagePath.empty());
        EXPECT_TRUE(job.version.empty());
    }

    // The check names the package's path; the folder is made only when a download is prepared.
    {
        TempFolder appData;
        ScopedAppData redirected(appData.path());
        Serve(Body(Signed("2.0.60", "2")));
        UpdateJob job;
        int status = -1;
        EXPECT_TRUE(job.CheckForUpdate(Base(), status));
        const std::wstring update = appData.path() + L"\\Quarrow\\Update";
        EXPECT_EQ(update + L"\\setup.exe", job.packagePath);
        // The check only computes the path. PreparePackageFolder is what creates the folder.
        EXPECT_FALSE(FolderExists(update));
        ASSERT_TRUE(job.PreparePackageFolder(false));
        EXPECT_TRUE(FolderExists(update));
    }

    // A name cut to fit loses its extension: nothing says what the cut file would be.
    Serve(Body(Signed("2.0.60", "2", "http://h/" + std::string(400, 'z') + ".exe")));
    UpdateJob longName;
    int status = -1;
    // 9 + 400 + 4 characters exceed 259, so the cut drops ".exe" and the name is refused with
    // kPackageNameRefused.
    EXPECT_FALSE(longName.CheckForUpdate(Base(), status));
    EXPECT_EQ(UpdateJob::kPackageNameRefused, status);
    EXPECT_TRUE(longName.packagePath.empty());
}

// Only an installer is taken, named without the URL's query or fragment; any other name fails the
// check, so nothing is downloaded or started.
TEST_F(UpdateCheckTest, JobTakesOnlyInstallerNames)
{
    const struct {
        const char* file;
        // Only .exe and .msi are taken, in any letter case, judged after the query and fragment
        // are dropped. A trailing dot, an empty stem, a name ending in a slash and a device name
        // such as NUL, com1 or Lpt9 before any extension are all refused.
        const wchar_t* name;  // null: refused
    } cases[] = {
        {"http://h/files/setup.exe", L"setup.exe"},
        {"http://h/files/SETUP.EXE", L"SETUP.EXE"},
        {"http://h/files/setup.msi", L"setup.msi"},
        {"http://h/files/Setup.Msi?v=1", L"Setup.Msi"},
        {"http://h/files/setup.exe?v=2.0.52&lang=zh", L"setup.exe"},
        {"http://h/files/setup.exe#fragment", L"setup.exe"},
        {"http://h/files/setup.exe?name=evil.bat", L"setup.exe"},
        {"http://h/files/evil.bat", nullptr},
        {"http://h/files/evil.bat?f=setup.exe", nullptr},
        {"http://h/files/setup.exe.txt", nullptr},
        {"http://h/files/setup.exe.", nullptr},
        {"http://h/files/.exe", nullptr},
        {"http://h/files/", nullptr},
        {"http://h/files/?setup.exe", nullptr},
        {"http://h/files/NUL.exe", nullptr},
        {"http://h/files/com1.msi", nullptr},
        {"http://h/files/Lpt9.setup.exe", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Serve(Body(Signed("2.0.60", "2", c.file)));
        UpdateJob job;
        int status = -1;
        // A refused name must also leave url empty, so nothing downstream has a package to
        // download.
        EXPECT_EQ(c.name != nullptr, job.CheckForUpdate(Base(), status));
        if (c.name) {
            EXPECT_EQ(0, status);
            EXPECT_EQ(GetUpdateFolder() + L"\\" + c.name, job.packagePath);
        } else {
            EXPECT_EQ(UpdateJob::kPackageNameRefused, status);
            EXPECT_TRUE(job.packagePath.empty());
            EXPECT_TRUE(job.url.empty());
        }
    }

    // A "no update" answer names no package, and is no failure.
    Serve(Body(R"({"version_number":"","version_explain":"","update_type":"","file_32":""})"));
    // An answer of empty strings means no update: the job reports nothing available, yet the
    // status stays 0.
    UpdateJob job;
    int status = -1;
    EXPECT_FALSE(job.CheckForUpdate(Base(), status));
    EXPECT_EQ(0, status);
}
