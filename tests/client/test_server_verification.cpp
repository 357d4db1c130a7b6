// The update check and both downloads against loopback HTTPS servers whose certificates were made
// for this run by https_servers.py, which starts the servers and passes them in the environment:
// only a server that chains to a root of the system's trust store, is valid now, is meant for
// server authentication and names the host is accepted, and a revocation server that nobody
// answers at does not refuse it; the same holds through the user's proxy. A signed release whose
// package is http:// is refused under an https:// check. A server that speaks only TLS 1.3 either
// works or fails in the handshake, and quarrow-check names that.
#include "service_fixture.h"

#include "ansi_text.h"
#include "program.h"
#include "request_context.h"
#include "release_record.h"
#include "trusted_root.h"

#include <wincrypt.h>

namespace {

struct TlsCase {
    std::string name;
    std::string port;
    bool accepted = false;
};

std::wstring Environment(const wchar_t* name)
{
    wchar_t value[4096] = {};
    DWORD length = GetEnvironmentVariableW(name, value, ARRAYSIZE(value));
    return length > 0 && length < ARRAYSIZE(value) ? value : L"";
}

// Entries "name,port,accepted|refused" separated by ";".
std::vector<TlsCase> CasesFromEnvironment()
{
    std::string text = WideToAnsi(Environment(L"QUARROW_TLS_CASES"));
    std::vector<TlsCase> cases;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        std::string entry = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t first = entry.find(','), second = entry.rfind(',');
        if (first != std::string::npos && second > first)
            cases.push_back({entry.substr(0, first), entry.substr(first + 1, second - first - 1),
                             entry.substr(second + 1) == "accepted"});
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return cases;
}

// A host path as this process sees it: under Wine a Unix path lies on the drive of the host's
// root folder.
std::wstring HostFile(std::wstring path)
{
    if (path.empty() || path[0] != L'/')
        return path;
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return L"Z:" + path;
}

// What every server sends for a GET: 64 KiB of the bytes 0 to 255 over and over.
std::string Package()
{
    std::string bytes(65536, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 256);
    return bytes;
}

// What a download left in the file: 'p' the whole package, '-' no file, else its size.
std::string Left(const std::wstring& file)
{
    std::vector<char> bytes;
    if (!ReadFileBytes(file, bytes))
        return "-";
    return std::string(bytes.begin(), bytes.end()) == Package() ? "p" : std::to_string(bytes.size());
}

struct Outcome {
    int check = -1;
    std::wstring version;
    int streamed = -1;
    std::string streamedFile;  // as Left gives it
    int quiet = -1;
    std::string quietFile;
};

Outcome CheckAndDownload(const std::string& port, const TempFolder& folder)
{
    const std::string base = "https://localhost:" + port;
    const std::wstring packageUrl = AnsiToWide(base + "/files/setup.exe");
    const std::wstring streamed = folder.File(L"streamed.exe"), quiet = folder.File(L"quiet.exe");
    DeleteFileW(streamed.c_str());
    DeleteFileW(quiet.c_str());

    Outcome outcome;
    UpdateInfo info;
    outcome.check = ClientAPI::Get().CheckUpdate(base + "/api/check_update.php?", info);
    outcome.version = info.version_number;
    outcome.streamed = ClientAPI::Get().DownloadFile(packageUrl, streamed, nullptr, nullptr);
    outcome.streamedFile = Left(streamed);
    outcome.quiet = ClientAPI::Get().DownloadFileQuiet(packageUrl, quiet);
    outcome.quietFile = Left(quiet);
    return outcome;
}

std::vector<int> g_transferResults;  // libcurl's result of each transfer, as the observer saw it

void RecordTransfer(const ExchangeFacts& facts)
{
    g_transferResults.push_back(facts.curlResult);
}

class ServerVerificationTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        cases = CasesFromEnvironment();
        if (cases.empty())
            GTEST_SKIP() << "runs under https_servers.py, which provides the servers";
        // Windows asks the user before a root joins the user's store; that wait has no limit.
        if (!RunsUnderWine())
            GTEST_SKIP() << "trusts its root without asking only under Wine";
        ASSERT_TRUE(ReadFileBytes(HostFile(Environment(L"QUARROW_TLS_ROOT")), rootDer));
    }

    std::vector<TlsCase> cases;
    std::vector<char> rootDer;
    TempFolder folder;
};

}  // namespace

TEST_F(ServerVerificationTest, OnlyAVerifiedServerAnswersTheCheckAndTheDownloads)
{
    TrustedRoot root(rootDer);
    ASSERT_TRUE(root);
    for (const TlsCase& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = CheckAndDownload(c.port, folder);
        if (c.accepted) {
            EXPECT_EQ(0, outcome.check);
            EXPECT_EQ(L"9.0.0.1", outcome.version);
            EXPECT_EQ(0, outcome.streamed);
            EXPECT_EQ("p", outcome.streamedFile);
            EXPECT_EQ(0, outcome.quiet);
            EXPECT_EQ("p", outcome.quietFile);
        } else {
            EXPECT_EQ(ClientAPI_Error_Net, outcome.check);
            EXPECT_EQ(L"", outcome.version);
            EXPECT_NE(0, outcome.streamed);
            EXPECT_EQ("0", outcome.streamedFile);  // created before the request; nothing arrived
            EXPECT_NE(0, outcome.quiet);
            EXPECT_EQ("-", outcome.quietFile);
        }
    }
}

// Through the user's proxy the client tunnels (CONNECT) and still verifies the server at the far end.
TEST_F(ServerVerificationTest, ThroughTheUsersProxyTheServerIsVerifiedAsDirectly)
{
    TrustedRoot root(rootDer);
    ASSERT_TRUE(root);
    const wchar_t kSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    SavedRegistryValue enable(HKEY_CURRENT_USER, kSettings, L"ProxyEnable", 0);
    SavedRegistryValue address(HKEY_CURRENT_USER, kSettings, L"ProxyServer", 0);
    SavedRegistryValue bypass(HKEY_CURRENT_USER, kSettings, L"ProxyOverride", 0);
    TestServer proxy;
    proxy.SetForwardProxy(true);
    ASSERT_TRUE(proxy.Start());
    enable.SetNumber(1);
    address.Set(AnsiToWide("127.0.0.1:" + std::to_string(proxy.Port())).c_str());
    bypass.Set(L"<-loopback>");
    for (const TlsCase& c : cases) {
        if (c.name != "trusted" && c.name != "wrong-host" && c.name != "untrusted-root")
            continue;
        SCOPED_TRACE(c.name);
        proxy.ClearRequests();
        Outcome outcome = CheckAndDownload(c.port, folder);
        EXPECT_EQ(c.accepted ? 0 : ClientAPI_Error_Net, outcome.check);
        EXPECT_EQ(c.accepted ? "p" : "0", outcome.streamedFile);
        EXPECT_EQ(c.accepted ? "p" : "-", outcome.quietFile);
        std::vector<RecordedRequest> tunnels = proxy.Requests();
        ASSERT_EQ(3u, tunnels.size()) << DescribeRequests(tunnels);
        for (const RecordedRequest& tunnel : tunnels) {
            EXPECT_EQ("CONNECT", tunnel.method);
            EXPECT_EQ("localhost:" + c.port, tunnel.target);
        }
    }
}

// A genuine signed record whose package URL is http:// is refused under an https:// check (the
// package could be swapped on the way), while the same release by https:// is taken.
TEST_F(ServerVerificationTest, AnHttpPackageUnderAnHttpsCheckIsRefused)
{
    TrustedRoot root(rootDer);
    ASSERT_TRUE(root);
    for (const TlsCase& c : cases) {
        if (c.name != "trusted")
            continue;
        const struct {
            const char* scheme;
            int status;
            ReleaseVerdict verdict;
        } schemes[] = {
            {"http", UpdateJob::kReleaseRefused, ReleaseVerdict::WeakerScheme},
            {"https", 0, ReleaseVerdict::Verified},
        };
        for (const auto& s : schemes) {
            SCOPED_TRACE(s.scheme);
            UpdateJob job;
            int status = -1;
            ReleaseCheck release;
            bool available = job.CheckForUpdate(
                "https://localhost:" + c.port + "/signed/" + s.scheme + "/api/check_update.php?", status, release);
            EXPECT_EQ(s.status, status);
            EXPECT_EQ(s.verdict, release.verdict) << ReleaseVerdictName(release.verdict);
            EXPECT_EQ(s.status == 0, available);
            EXPECT_EQ(s.status == 0 ? L"https://localhost/files/setup.exe" : L"", job.url);
        }
    }
}

// Windows before 11 (and Wine's Schannel here) stops at TLS 1.2. Against a server that offers only
// TLS 1.3 the client either works as with any trusted server, or every transfer ends in the
// handshake (libcurl's CURLE_SSL_CONNECT_ERROR, status 4097 for the check, nothing kept) and
// quarrow-check tells the deployer to offer TLS 1.2 as well.
TEST_F(ServerVerificationTest, ATls13OnlyServerWorksOrFailsInTheHandshakeAndIsNamed)
{
    const std::string port = WideToAnsi(Environment(L"QUARROW_TLS13_PORT"));
    ASSERT_FALSE(port.empty());
    TrustedRoot root(rootDer);
    ASSERT_TRUE(root);
    g_transferResults.clear();
    SetExchangeObserver(&RecordTransfer);
    Outcome outcome = CheckAndDownload(port, folder);
    SetExchangeObserver(nullptr);
    const bool spoken = outcome.check == 0;
    if (spoken) {
        EXPECT_EQ(L"9.0.0.1", outcome.version);
        EXPECT_EQ("p", outcome.streamedFile);
        EXPECT_EQ("p", outcome.quietFile);
    } else {
        EXPECT_EQ(ClientAPI_Error_Net, outcome.check);
        EXPECT_EQ(std::vector<int>(3, CURLE_SSL_CONNECT_ERROR), g_transferResults);
        EXPECT_EQ("0", outcome.streamedFile);  // created before the request; nothing arrived
        EXPECT_EQ("-", outcome.quietFile);
    }

    Program check(AnsiToWide("https://localhost:" + port + "/api/check_update.php?"));
    ASSERT_TRUE(check.started());
    std::vector<std::string> lines;
    int exitCode = check.Finish(lines);
    EXPECT_EQ("", check.missed());
    std::vector<std::string> faults;
    for (const std::string& line : lines)
        if (line.compare(0, 13, "server_fault=") == 0)
            faults.push_back(line.substr(13));
    if (spoken) {
        EXPECT_TRUE(faults.empty());  // the answer is unsigned: its verdict is not this test's
    } else {
        EXPECT_EQ(1, exitCode);
        EXPECT_EQ("status=4097", lines.empty() ? "" : lines[0]);
        ASSERT_EQ(1u, faults.size());
        EXPECT_EQ(0u, faults[0].find("the check URL failed in the TLS handshake; change: offer TLS 1.2")) << faults[0];
    }
}
