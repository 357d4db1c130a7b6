// The programs as their users start them: quarrow-check against the in-process test server, and
// quarrow-test-server started with a reply script.
#include "ansi_text.h"
#include "client_api.h"
#include "program.h"
#include "registry_key.h"
#include "release_signer.h"
#include "scoped_handle.h"
#include "test_files.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

namespace {

// Runs the built quarrow-check and quarrow-test-server programs through Program and checks their
// printed key=value lines and exit codes against an in-process TestServer that each test scripts
// with Serve. Each QuarrowCheckTest starts the server in SetUp, and its saved array puts the four
// product registry values back when the fixture is destroyed. Run starts one program, collects
// every line through Finish and fails the test when a wait timed out. TakeVerdictAndProxy strips a
// download's closing verification and proxy lines so the progress and result lines can be checked
// alone. ExpectDownloads holds the shared download cases, which the busy-machine test repeats
// under CpuLoad.
constexpr DWORD kLineTimeoutMs = 20000;

// Each byte becomes one wide character without any code page conversion, which gives the same text
// only for the ASCII URLs and arguments passed here.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Threads that keep every processor busy while they live.
class CpuLoad {
public:
    // Starts twice as many spinning threads as there are processors, so the programs under test
    // compete with more runnable threads than the machine can run at once.
    CpuLoad()
    {
        SYSTEM_INFO system = {};
        GetSystemInfo(&system);
        for (DWORD i = 0; i < 2 * system.dwNumberOfProcessors; ++i)
            spinners_.emplace_back([this] {
                // stop_ is atomic so that every spinner sees the destructor's store; the loop
                // never sleeps or yields.
                while (!stop_)
                    continue;
            });
    }
    ~CpuLoad()
    {
        // Must be set before the joins, or no spinner would leave its loop and join would never
        // return.
        stop_ = true;
        for (std::thread& spinner : spinners_)
            spinner.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> spinners_;
};

// Removes the lines a download ends with: the package's verification (when one is expected) and
// the proxy, which is direct for the loopback server. False when they are not as expected.
bool TakeVerdictAndProxy(std::vector<std::string>& lines, const char* verification)
{
    // Example: with a verification of "hash=none signature=unsigned accepted", the expected tail
    // is {"verification=hash=none signature=unsigned accepted", "proxy=direct"}, and it must sit
    // just before the final proxy_source line.
    std::vector<std::string> expected = {"proxy=direct"};
    if (verification)
        expected.insert(expected.begin(), std::string("verification=") + verification);
    // The size check keeps the slice below inside the vector: the expected lines, the proxy_source
    // line and at least one line before them, such as the result line.
    if (lines.size() < expected.size() + 2 || lines.back().find("proxy_source=") != 0)
        return false;
    lines.pop_back();
    std::vector<std::string> tail(lines.end() - expected.size(), lines.end());
    EXPECT_EQ(expected, tail);
    // The tail is dropped even when it did not match, so callers always get only the lines before
    // it; with null verification, {"result=-1", "proxy=direct", "proxy_source=..."} leaves
    // {"result=-1"}.
    lines.resize(lines.size() - expected.size());
    return tail == expected;
}

class QuarrowCheckTest : public ::testing::Test {
protected:
    void ExpectDownloads();
    // ASSERT in SetUp ends the test before its body when the server cannot start.
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    // Replaces every route the server had with one route whose reply is the given one, so each
    // case in a loop starts from a clean set of routes.
    void Serve(const Reply& reply)
    {
        Route route;
        route.reply = reply;
        server.SetRoutes({route});
    }
    std::vector<std::string> Run(const std::string& arguments, int& exitCode)
    {
        Program program(Wide(arguments));
        std::vector<std::string> lines;
        // -1 marks a program that could not be started; otherwise Finish waits up to
        // kFinishLimitMs and terminates a program that has not ended by then.
        exitCode = program.started() ? program.Finish(lines) : -1;
        // missed stays empty unless some wait timed out, so this names a hung program and what it
        // was waiting for.
        EXPECT_EQ("", program.missed()) << "waited in vain";
        return lines;
    }

    TestServer server;
    // Each value is read when the fixture is built, before the test body runs, and written back on
    // destruction, so a change to these values in the 32-bit registry view during the test is
    // undone.
    SavedRegistryValue saved[4] = {
        {HKEY_LOCAL_MACHINE, kProductKeyPath, L"mid", KEY_WOW64_32KEY},
        {HKEY_LOCAL_MACHINE, kProductKeyPath, L"pmid", KEY_WOW64_32KEY},
        {HKEY_LOCAL_MACHINE, kProductKeyPath, L"mcn", KEY_WOW64_32KEY},
        {HKEY_LOCAL_MACHINE, kProductKeyPath, L"aut", KEY_WOW64_32KEY},
    };
};

}  // namespace

TEST_F(QuarrowCheckTest, RunsTheProductsCheck)
{
    TestRelease release;
    release.version = "2.0.52.7";
    release.note = "line 1\nline 2";
    release.type = "2";
    release.size = "4242";
    Reply answer;
    answer.body = SignedAnswer(release, TestReleaseKey::Second());
    Serve(answer);
    int exitCode = -1;
    std::vector<std::string> lines = Run(server.BaseUrl() + "/api/check_update.php?", exitCode);
    EXPECT_EQ(0, exitCode);
    // Twelve lines in a fixed order: status, the offer's fields, the release verdict, the package
    // path, availability and the two proxy lines.
    ASSERT_EQ(12u, lines.size());
    EXPECT_EQ("status=0", lines[0]);
    EXPECT_EQ("version_number=2.0.52.7", lines[1]);
    // The note's line break is printed as a backslash and an n, which keeps the record on one
    // output line.
    EXPECT_EQ("version_explain=line 1\\nline 2", lines[2]);
    EXPECT_EQ("update_type=2", lines[3]);
    EXPECT_EQ("file_32=http://127.0.0.1/files/setup.exe", lines[4]);
    EXPECT_EQ("file_32_sha256=" + release.sha256, lines[5]);
    EXPECT_EQ("package_size=4242", lines[6]);
    EXPECT_EQ("release=verified key=475CEE2C4687F0D1", lines[7]);  // the second test key's id
    EXPECT_EQ(0u, lines[8].find("package_path="));
    EXPECT_NE(std::string::npos, lines[8].find("\\Quarrow\\Update\\setup.exe"));
    EXPECT_EQ("update_available=true", lines[9]);
    // Loopback goes direct whatever proxy is set.
    EXPECT_EQ("proxy=direct", lines[10]);
    EXPECT_EQ(0u, lines[11].find("proxy_source="));

    // The product's request: a POST with the identity query in name order.
    RecordedRequest request = server.Requests().at(0);
    EXPECT_EQ("POST", request.method);
    std::string query = request.Query();
    size_t at = 0;
    // Each name is searched from where the previous one was found, so the loop checks their order
    // as well as their presence; empty values appear as adjacent pairs such as "&dispix=&iever=".
    for (const char* name : {"aut=", "&cid=", "&dispix=&iever=&mcn=", "&mid=", "&osbit=&osver=&pmid=",
                             "&ver=2.0.51.2510"}) {
        at = query.find(name, at);
        EXPECT_NE(std::string::npos, at) << name;
    }
    EXPECT_TRUE(request.Header("User-Agent"));
}

// A refused offer: the deployer sees why, and that nothing would be downloaded.
TEST_F(QuarrowCheckTest, PrintsWhyAnOfferWasRefused)
{
    TestRelease expired;
    // Seven days in seconds, negative, so the release expired a week before the run.
    expired.expires = TestRelease::ExpiresIn(-7LL * 24 * 3600);
    const struct {
        const char* name;
        std::string answer;
        const char* release;  // the line's start
    } cases[] = {
        {"unsigned", R"({"version_number":"2.0.52.7","update_type":"1","file_32":"http://127.0.0.1/setup.exe"})",
         "release=unsigned"},
        {"expired", SignedAnswer(expired), "release=expired key=2850504649B98823"},
        {"unknown key", SignedAnswer(TestRelease(), TestReleaseKey::Untrusted()), "release=unknown-key key="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reply answer;
        answer.body = c.answer;
        Serve(answer);
        int exitCode = -1;
        std::vector<std::string> lines = Run(server.BaseUrl() + "/api/check_update.php?", exitCode);
        // A refused offer still prints all twelve lines but exits with 1, with the reason at the
        // start of the release line.
        EXPECT_EQ(1, exitCode);
        ASSERT_EQ(12u, lines.size());
        EXPECT_EQ("status=4101", lines[0]);
        EXPECT_EQ(0u, lines[7].find(c.release)) << lines[7];
        EXPECT_EQ("package_path=", lines[8]);
        EXPECT_EQ("update_available=false", lines[9]);
    }
}

TEST_F(QuarrowCheckTest, FailedCheckExitsNonZero)
{
    Reply missing;
    missing.status = 404;
    Serve(missing);
    int exitCode = -1;
    std::vector<std::string> lines = Run(server.BaseUrl() + "/api/check_update.php?", exitCode);
    EXPECT_EQ(1, exitCode);
    ASSERT_EQ(12u, lines.size());
    EXPECT_EQ("status=4097", lines[0]);
    EXPECT_EQ("release=none", lines[7]);  // no answer, so no record was looked at
    EXPECT_EQ("update_available=false", lines[9]);

    // Too few arguments for download: the usage exit code 2 is kept apart from the 1 of a failed
    // check or download.
    Run("download only-two", exitCode);
    EXPECT_EQ(2, exitCode);  // usage
}

// The streamed download prints each posted percentage; the unsized and in-memory ones print none.
void QuarrowCheckTest::ExpectDownloads()
{
    TempFolder folder;
    Reply paced;
    // A 200000-byte body sent in pieces of five percent with a pause between them, so the download
    // takes several reads and progress can be posted along the way.
    paced.generatedBytes = 200000;
    paced.chunk.value = 5;
    paced.chunk.percent = true;
    paced.delayMs = 30;
    // The same paced body without a Content-Length, so the client has no total to compute a
    // percentage from.
    Reply unsized = paced;
    unsized.sendLength = false;
    const struct {
        const char* name;
        const char* command;
        Reply reply;
        bool percentages;
    } cases[] = {
        {"streamed", "download", paced, true},
        {"streamed without a size", "download", unsized, false},
        {"in memory", "download-quiet", paced, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.reply);
        std::wstring file = folder.File(L"setup.exe");
        // Deleted first so that a file left by the previous case cannot pass the byte comparison
        // below.
        DeleteFileW(file.c_str());
        // Keeps only the low byte of each character, which gives the same path only while the
        // temporary folder's path is ASCII.
        std::string fileArgument(file.begin(), file.end());
        int exitCode = -1;
        std::vector<std::string> lines =
            Run(std::string(c.command) + " " + server.BaseUrl() + "/files/setup.exe \"" + fileArgument + "\"",
                exitCode);
        EXPECT_EQ(0, exitCode);
        ASSERT_TRUE(TakeVerdictAndProxy(lines, "hash=none signature=unsigned accepted"));
        EXPECT_EQ("result=0", lines.back());
        lines.pop_back();
        int previous = 0;
        for (const std::string& line : lines) {
            // With the verdict, proxy and result lines removed, every remaining line must be a
            // progress line.
            ASSERT_EQ(0u, line.find("progress=")) << line;
            // 9 is the length of "progress=".
            int percent = std::stoi(line.substr(9));
            // Strictly rising, so a repeated percentage fails as well as a falling one.
            EXPECT_GT(percent, previous);
            previous = percent;
        }
        // A streamed download must end at 100; when none is expected, previous stays at its
        // starting 0.
        EXPECT_EQ(c.percentages ? 100 : 0, previous);
        if (c.percentages) {
            // Paced in twenty steps, the percentage climbs in several; a starved client reads
            // a few of the paced pieces at once, so not in all twenty.
            EXPECT_GE(lines.size(), 4u);
        }
        std::vector<char> bytes;
        ASSERT_TRUE(ReadFileBytes(file, bytes));
        // The file must hold exactly the server's generated pattern, so a truncated or doubled
        // write fails.
        EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == PatternBytes(0, 200000));
    }
}

TEST_F(QuarrowCheckTest, DownloadPrintsLivePercentages)
{
    ExpectDownloads();

    Reply missing;
    missing.status = 404;
    Serve(missing);
    int exitCode = -1;
    std::vector<std::string> lines = Run("download " + server.BaseUrl() + "/x C:\\nowhere\\x.exe", exitCode);
    EXPECT_EQ(1, exitCode);
    ASSERT_TRUE(TakeVerdictAndProxy(lines, nullptr));
    EXPECT_EQ(std::vector<std::string>{"result=-1"}, lines);
}

TEST_F(QuarrowCheckTest, DownloadsIntoFoldersNamedOutsideTheCodePage)
{
    // Failing here names the code page at once, instead of letting a run started for another code
    // page pass or fail for the wrong reason.
    ASSERT_TRUE(HasExpectedCodePage()) << "code page " << GetACP();
    TempFolder temp;
    Reply package;
    package.generatedBytes = 50000;
    Serve(package);
    for (const ForeignName& name : kForeignNames) {
        const std::wstring folder = temp.File(name.name);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        for (const wchar_t* command : {L"download", L"download-quiet"}) {
            // command[8] is the character after "download": the terminating zero for L"download"
            // and '-' for L"download-quiet".
            SCOPED_TRACE(std::string(name.script) + " " + (command[8] ? "download-quiet" : "download"));
            const std::wstring file = folder + L"\\QuarrowSetup.exe";
            DeleteFileW(file.c_str());
            // The path goes in wide text straight onto the program's command line, so the folder's
            // name reaches it without a round trip through the ANSI code page.
            Program program(std::wstring(command) + L" " + Wide(server.BaseUrl()) + L"/files/QuarrowSetup.exe \"" +
                            file + L"\"");
            std::vector<std::string> lines;
            EXPECT_EQ(0, program.Finish(lines));
            ASSERT_TRUE(TakeVerdictAndProxy(lines, "hash=none signature=unsigned accepted"));
            EXPECT_EQ("result=0", lines.back());
            std::vector<char> bytes;
            ASSERT_TRUE(ReadFileBytes(file, bytes));
            EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == PatternBytes(0, 50000));
        }
    }
}

// A busy machine: every processor spins while the programs run, and each run still ends in time.
TEST_F(QuarrowCheckTest, DownloadsEndOnABusyMachine)
{
    // The load lives through both rounds, and each round runs all three download cases.
    CpuLoad load;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ExpectDownloads();
    }
}

TEST(TestServerProgramTest, ServesAScriptOnTheChosenPort)
{
    TempFolder folder;
    const std::string script = "[reply]\npath = /api/check_update.php\nbody = {\"update_type\":\"$PORT\"}\n";
    ASSERT_TRUE(WriteFileBytes(folder.File(L"script.txt"), std::vector<char>(script.begin(), script.end())));
    // The port was free when the probe bound it; another process could still take it before the
    // server program does.
    TestServer probe;  // a port that is free now
    ASSERT_TRUE(probe.Start());
    unsigned short port = probe.Port();
    probe.Stop();

    Program server(L"--port " + std::to_wstring(port) + L" --script \"" + folder.File(L"script.txt") + L"\" --log \"" +
                       folder.File(L"log.txt") + L"\"",
                   L"quarrow-test-server.exe");
    ASSERT_TRUE(server.started());
    std::string line;
    ASSERT_TRUE(server.ReadLine(line, kLineTimeoutMs)) << server.missed();
    // The first line announces the port, so reading it also waits until the program listens.
    EXPECT_EQ("listening on http://127.0.0.1:" + std::to_string(port), line);

    ClientAPI::Get();
    std::wstring answer;
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/check_update.php?a=1";
    ASSERT_EQ(0, ClientAPI::Get().FetchText(url, answer));
    EXPECT_EQ(L"{\"update_type\":\"" + std::to_wstring(port) + L"\"}", answer);
    // After answering, the server program prints one line per request: method, target and status.
    ASSERT_TRUE(server.ReadLine(line, kLineTimeoutMs)) << server.missed();
    EXPECT_EQ("GET /api/check_update.php?a=1 -> 200", line);
    std::vector<char> log;
    ASSERT_TRUE(ReadFileBytes(folder.File(L"log.txt"), log));
    std::string text(log.begin(), log.end());
    // The log starts with the first request's header as it arrived, including its CRLF line ends.
    EXPECT_EQ(0u, text.find("--- request 1 ---\r\nGET /api/check_update.php?a=1 HTTP/1.1\r\n"));

    // A script file that does not exist makes the server program end with exit code 1 instead of
    // listening.
    Program bad(L"--port 1 --script \"" + folder.File(L"missing.txt") + L"\"", L"quarrow-test-server.exe");
    std::vector<std::string> lines;
    EXPECT_EQ(1, bad.Finish(lines));
}

// The check as the user's proxy settings send it: through the proxy, which quarrow-check names.
TEST_F(QuarrowCheckTest, ShowsTheProxyOfTheUsersSettings)
{
    const wchar_t kSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    SavedRegistryValue enable(HKEY_CURRENT_USER, kSettings, L"ProxyEnable", 0);
    SavedRegistryValue address(HKEY_CURRENT_USER, kSettings, L"ProxyServer", 0);
    SavedRegistryValue bypass(HKEY_CURRENT_USER, kSettings, L"ProxyOverride", 0);
    TestServer proxy;
    proxy.SetForwardProxy(true);
    ASSERT_TRUE(proxy.Start());
    const std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
    enable.SetNumber(1);
    address.Set(Wide(proxyAddress).c_str());
    // "<-loopback>" removes the loopback bypass that is otherwise implicit, so the loopback check
    // would go through the proxy if the client followed the settings.
    bypass.Set(L"<-loopback>");
    Reply answer;
    answer.body = SignedAnswer(TestRelease());
    Serve(answer);
    int exitCode = -1;
    std::vector<std::string> lines = Run(server.BaseUrl() + "/api/check_update.php?", exitCode);
    EXPECT_EQ(0, exitCode);
    ASSERT_EQ(12u, lines.size());
    EXPECT_EQ("status=0", lines[0]);
    EXPECT_EQ("proxy=http://" + proxyAddress, lines[10]);
    EXPECT_EQ("proxy_source=static", lines[11]);
    ASSERT_EQ(1u, proxy.RequestCount());
    // A forward proxy sees the absolute URL as the request target, which proves the check went
    // through it.
    EXPECT_EQ(0u, proxy.Requests()[0].target.find(server.BaseUrl() + "/api/check_update.php?aut="));
}

// Each server mistake a deployer makes is named in one line with what to change; a sound answer
// names none.
TEST_F(QuarrowCheckTest, NamesEachServerMistakeInOneLine)
{
    TempFolder folder;
    const std::string check = server.BaseUrl() + "/api/check_update.php?";
    // The argument goes onto a narrow command line, so the path is converted to the ANSI code page
    // here.
    const std::string download = "download " + server.BaseUrl() + "/files/setup.exe " +
                                 WideToAnsi(folder.File(L"setup.exe"));
    auto reply = [](int status, std::vector<std::string> headers, std::string body) {
        Reply r;
        r.status = status;
        r.headers = std::move(headers);
        r.body = std::move(body);
        return r;
    };
    const struct {
        const char* name;
        std::string command;
        Reply reply;
        const char* fault;  // null: no fault line
    } cases[] = {
        {"static file server", check, reply(405, {"Allow: GET, HEAD"}, "no"),
         "the check URL refused the check's POST with 405 Method Not Allowed; change: make it accept POST"},
        {"blanket redirect", check, reply(301, {"Location: https://updates.example/api/check_update.php"}, ""),
         "the check URL answered 301, redirecting to https://updates.example/api/check_update.php; change: serve "
         "the URL itself"},
        {"forced encoding of the check", check, reply(200, {"Content-Encoding: br"}, "\x0b\x02\x80{}\x03"),
         "the check URL sent its body with Content-Encoding: br, which the client did not offer; change: send "
         "the check's answer plain or in gzip"},
        {"redirected package", download, reply(302, {"Location: http://cdn.example/setup.exe"}, "<html>"),
         "the package URL answered 302"},  // the download stops at the status, before the Location
        {"forced encoding of the package", download, reply(200, {"Content-Encoding: gzip"}, "not really gzip"),
         "the package URL sent its body with Content-Encoding: gzip, which the client did not offer; change: send "
         "packages without any encoding"},
        {"no update", check, reply(200, {}, "null"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.reply);
        int exitCode = -1;
        std::vector<std::string> lines = Run(c.command, exitCode);
        std::vector<std::string> faults;
        // 13 is the length of "server_fault=".
        for (const std::string& line : lines)
            if (line.compare(0, 13, "server_fault=") == 0)
                faults.push_back(line.substr(13));
        if (!c.fault) {
            EXPECT_TRUE(faults.empty());
            continue;
        }
        // Exactly one fault line; the expected text only has to be its prefix, so its wording may
        // go on after the change.
        ASSERT_EQ(1u, faults.size());
        EXPECT_EQ(0u, faults[0].find(c.fault)) << faults[0];
    }
}
