// The user's proxy settings as the client follows them: the static proxy and its bypass list (a
// table of settings and URLs), then the check and both downloads against the test server with
// a second one as the forward proxy named in the user's Internet settings: relayed, bypassed, or
// failing quickly at a proxy that does not serve.
#include "system_proxy.h"
#include "service_fixture.h"

#include "ansi_text.h"
#include "update_check.h"

#include <chrono>

namespace {

// Each SavedRegistryValue under this key holds one of the user's proxy settings; the
// shared-settings guard test expects such a value to be put back when its holder goes out of
// scope.
const wchar_t kInternetSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The check route's answer; the tests only need the check to succeed with it, so the package URL
// inside is never fetched.
const char kAnswer[] = R"({"version_number":"9.0.0.1","update_type":"1","file_32":"http://h/setup.exe"})";

// The inherited `server` answers the check and the package, and `proxy` is a second TestServer
// that the registry settings name as the forward proxy, so each test can count which of the two
// received each request.
class SystemProxyTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        proxy.SetForwardProxy(true);
        ASSERT_TRUE(proxy.Start());
        // Routes are set before each test so the same check and package answers are served
        // directly or through the proxy.
        Route check;
        check.path = "/api/check_update.php";
        check.reply.body = kAnswer;
        Route package;
        package.path = "/files/setup.exe";
        package.reply.generatedBytes = 100000;
        // The package route generates 100000 bytes, the same count that Complete compares against
        // PatternBytes(0, 100000).
        server.SetRoutes({check, package});
        // Clears AutoConfigURL so the static settings decide the proxy; the script test writes it
        // again itself.
        script.Set(nullptr);
        ForgetProxyDetection();
    }
    void TearDown() override
    {
        // The proxy is stopped before the base TearDown runs.
        proxy.Stop();
        ServiceTest::TearDown();
    }
    // A null bypass passed to Set removes ProxyOverride, as Set(nullptr) removes a value elsewhere
    // in these tests.
    void UseStaticProxy(bool enabled, const std::string& address, const wchar_t* bypass)
    {
        enable.SetNumber(enabled ? 1 : 0);
        list.Set(AnsiToWide(address).c_str());
        override_.Set(bypass);
    }

    struct Outcome {
        int check = -1, streamed = -1, quiet = -1;
        bool streamedComplete = false, quietComplete = false;
        double seconds = 0;
    };
    // Both servers' request logs are cleared so counts cover this call alone, and both files are
    // deleted so a file left by an earlier case cannot pass as complete.
    Outcome CheckAndDownload()
    {
        server.ClearRequests();
        proxy.ClearRequests();
        const std::wstring streamed = folder.File(L"streamed.exe"), quiet = folder.File(L"quiet.exe");
        DeleteFileW(streamed.c_str());
        DeleteFileW(quiet.c_str());
        auto start = std::chrono::steady_clock::now();
        Outcome outcome;
        UpdateInfo info;
        outcome.check = ClientAPI::Get().CheckUpdate(Url("/api/check_update.php?"), info);
        outcome.streamed = ClientAPI::Get().DownloadFile(WideUrl("/files/setup.exe"), streamed, nullptr, nullptr);
        outcome.quiet = ClientAPI::Get().DownloadFileQuiet(WideUrl("/files/setup.exe"), quiet);
        // The time covers the check and both downloads together, which is what the failing-proxy
        // test bounds at 30 seconds.
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        outcome.streamedComplete = Complete(streamed);
        outcome.quietComplete = Complete(quiet);
        return outcome;
    }
    // False when the file is missing, short or differs in any byte from the package's pattern.
    static bool Complete(const std::wstring& file)
    {
        std::vector<char> bytes;
        return ReadFileBytes(file, bytes) && std::string(bytes.begin(), bytes.end()) == PatternBytes(0, 100000);
    }
    std::string ProxyAddress() const { return "127.0.0.1:" + std::to_string(proxy.Port()); }

    TestServer proxy;
    TempFolder folder;
    SavedRegistryValue enable{HKEY_CURRENT_USER, kInternetSettings, L"ProxyEnable", 0};
    SavedRegistryValue list{HKEY_CURRENT_USER, kInternetSettings, L"ProxyServer", 0};
    SavedRegistryValue override_{HKEY_CURRENT_USER, kInternetSettings, L"ProxyOverride", 0};
    SavedRegistryValue script{HKEY_CURRENT_USER, kInternetSettings, L"AutoConfigURL", 0};
};

}  // namespace

TEST(StaticProxyTest, ServerListAndBypassList)
{
    const struct {
        const wchar_t* server;
        const wchar_t* bypass;
        const char* url;
        const char* expected;
    } cases[] = {
        {L"proxy.corp:8080", L"", "http://update.example/x", "http://proxy.corp:8080"},
        {L"proxy.corp:8080", L"", "https://update.example/x", "http://proxy.corp:8080"},
        {L"http://proxy.corp:3128", L"", "http://update.example/x", "http://proxy.corp:3128"},
        {L"http=hp:80;https=sp:443", L"", "http://update.example/x", "http://hp:80"},
        {L"http=hp:80;https=sp:443", L"", "https://update.example/x", "http://sp:443"},
        {L"ftp=fp:21", L"", "http://update.example/x", ""},
        {L"ftp=fp:21;socks=sk:1080", L"", "http://update.example/x", "socks4://sk:1080"},
        {L"", L"", "http://update.example/x", ""},
        // Bypass entries: wildcards in any case, an optional port and scheme, plain names.
        {L"p:3128", L"*.EXAMPLE", "http://update.example/x", ""},
        {L"p:3128", L"other.example; update.*", "http://update.example/x", ""},
        {L"p:3128", L"*.example.org", "http://update.example/x", "http://p:3128"},
        {L"p:3128", L"update.example:80", "http://update.example/x", ""},
        {L"p:3128", L"update.example:8080", "http://update.example/x", "http://p:3128"},
        {L"p:3128", L"https://update.example", "http://update.example/x", "http://p:3128"},
        {L"p:3128", L"https://update.example", "https://update.example/x", ""},
        {L"p:3128", L"<local>", "http://intranet/x", ""},
        {L"p:3128", L"<local>", "http://update.example/x", "http://p:3128"},
        // Loopback never travels to a proxy unless the list says "<-loopback>".
        {L"p:3128", L"", "http://127.0.0.1:5/x", ""},
        {L"p:3128", L"", "http://localhost/x", ""},
        {L"p:3128", L"", "http://127.example/x", "http://p:3128"},
        {L"p:3128", L"<-loopback>", "http://127.0.0.1:5/x", "http://p:3128"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + WideToAnsi(c.server) + " bypass " + WideToAnsi(c.bypass));
        ProxySettings settings;
        settings.enabled = true;
        settings.server = c.server;
        settings.bypass = c.bypass;
        EXPECT_EQ(c.expected, StaticProxyFor(settings, c.url));
        // With the proxy switched off, every row must give no proxy, whatever the server and
        // bypass lists say.
        settings.enabled = false;
        EXPECT_EQ("", StaticProxyFor(settings, c.url));
    }
}

TEST_F(SystemProxyTest, CheckAndDownloadsTravelThroughTheProxyUnlessBypassed)
{
    const struct {
        const char* name;
        bool enabled;
        std::string address;
        std::wstring bypass;
        bool relayed;
    } cases[] = {
        {"one proxy for all", true, ProxyAddress(), L"<-loopback>", true},
        {"proxy for http", true, "http=" + ProxyAddress(), L"<-loopback>", true},
        {"bypassed by address", true, ProxyAddress(), L"<-loopback>;127.0.0.1", false},
        {"bypassed by wildcard and port", true, ProxyAddress(),
         L"<-loopback>;127.0.*:" + std::to_wstring(server.Port()), false},
        {"loopback bypassed by default", true, ProxyAddress(), L"", false},
        {"proxy switched off", false, ProxyAddress(), L"<-loopback>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseStaticProxy(c.enabled, c.address, c.bypass.c_str());
        // The choice is checked before any transfer, and every row must still succeed, since a
        // bypassed or disabled proxy means a direct connection.
        EXPECT_EQ(c.relayed ? "http://" + ProxyAddress() : "", ChooseProxy(Url("/files/setup.exe")).proxy);
        Outcome outcome = CheckAndDownload();
        EXPECT_EQ(0, outcome.check);
        EXPECT_EQ(0, outcome.streamed);
        EXPECT_EQ(0, outcome.quiet);
        EXPECT_TRUE(outcome.streamedComplete);
        EXPECT_TRUE(outcome.quietComplete);
        // The test server sees all three requests whether they were relayed or came direct.
        EXPECT_EQ(3u, server.RequestCount());
        std::vector<RecordedRequest> relayed = proxy.Requests();
        // A forward proxy receives absolute URLs as targets: first the check as a POST whose query
        // starts with aut=, then the two downloads of the package URL.
        ASSERT_EQ(c.relayed ? 3u : 0u, relayed.size()) << DescribeRequests(relayed);
        if (c.relayed) {
            EXPECT_EQ("POST", relayed[0].method);
            EXPECT_EQ(0u, relayed[0].target.find(Url("/api/check_update.php?aut=")));
            for (size_t i = 1; i < 3; ++i)
                EXPECT_EQ(Url("/files/setup.exe"), relayed[i].target);
        }
    }
}

TEST_F(SystemProxyTest, ProxyThatDoesNotServeFailsEverythingQuickly)
{
    // The stalling reply ends before sending anything, so a transfer through this proxy can only
    // end by a client-side limit.
    TestServer silent;  // accepts, then says nothing
    Reply stall;
    stall.ending = Reply::Ending::Stall;
    stall.endBeforeReply = true;
    Route route;
    route.reply = stall;
    silent.SetRoutes({route});
    ASSERT_TRUE(silent.Start());
    // The port is taken from a server that is destroyed as the block ends, so the "nobody listens"
    // case dials a port with no listener.
    unsigned short closedPort = 0;
    {
        TestServer gone;
        ASSERT_TRUE(gone.Start());
        closedPort = gone.Port();
    }
    const struct {
        const char* name;
        unsigned short port;
    } cases[] = {
        {"nobody listens", closedPort},
        {"accepts and stalls", silent.Port()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseStaticProxy(true, "127.0.0.1:" + std::to_string(c.port), L"<-loopback>");
        Outcome outcome = CheckAndDownload();
        EXPECT_EQ(ClientAPI_Error_Net, outcome.check);
        EXPECT_NE(0, outcome.streamed);
        EXPECT_NE(0, outcome.quiet);
        EXPECT_FALSE(outcome.quietComplete);
        // A failing proxy must not make the client fall back to a direct connection.
        EXPECT_EQ(0u, server.RequestCount());  // nothing went around the proxy
        EXPECT_LT(outcome.seconds, 30.0);      // the stall is cut by the transfer limits
    }
}

TEST_F(SystemProxyTest, ConfigurationScriptChoosesTheProxy)
{
    // The script sends only URLs containing /files/ to the proxy and everything else DIRECT, so
    // the check and the downloads take different routes.
    Route pac;
    pac.path = "/proxy.pac";
    pac.reply.headers = {"Content-Type: application/x-ns-proxy-autoconfig"};
    pac.reply.body = "function FindProxyForURL(url, host) { return url.indexOf('/files/') >= 0 ? "
                     "'PROXY " + ProxyAddress() + "' : 'DIRECT'; }";
    server.AddRoute(pac);
    // The static proxy is switched off, so only the script can name the proxy.
    UseStaticProxy(false, "", L"");
    script.Set(AnsiToWide(Url("/proxy.pac")).c_str());
    ProxyChoice choice = ChooseProxy(Url("/files/setup.exe"));
    // The source field shows whether the script was actually evaluated; when it was not, the rest
    // of the test cannot be checked.
    if (std::string(choice.source) != "script")
        GTEST_SKIP() << "this system's WinHTTP does not evaluate configuration scripts";
    EXPECT_EQ("http://" + ProxyAddress(), choice.proxy);
    Outcome outcome = CheckAndDownload();
    EXPECT_EQ(0, outcome.check);
    EXPECT_TRUE(outcome.streamedComplete);
    EXPECT_TRUE(outcome.quietComplete);
    EXPECT_EQ(2u, proxy.RequestCount());  // the two downloads; the check went direct
}

// Automatic detection is asked for only by the flag the system's proxy dialog stores with the
// connection settings; a user who never stored any does not wait for a search.
TEST(ProxySettingsTest, DetectionOnlyWhenTheStoredSettingsAskForIt)
{
    // The connection settings are a binary value under the Connections subkey, separate from the
    // plain ProxyEnable and ProxyServer values.
    SavedRegistryValue stored{HKEY_CURRENT_USER, std::wstring(kInternetSettings) + L"\\Connections",
                              L"DefaultConnectionSettings", 0};
    // Version, change counter, flags (1 direct, 8 automatic detection), then the empty texts.
    auto settings = [](BYTE flags) {
        // Bytes 8 to 11 hold the flags; the 16 zero bytes added after them are the empty
        // length-prefixed texts.
        std::vector<BYTE> bytes = {0x46, 0, 0, 0, 0x02, 0, 0, 0, flags, 0, 0, 0};
        bytes.resize(bytes.size() + 16, 0);
        return bytes;
    };
    const struct {
        const char* name;
        bool present;
        std::vector<BYTE> value;
        bool detect;
    } cases[] = {
        {"nothing stored", false, {}, false},
        {"direct only", true, settings(0x01), false},
        {"direct and detection", true, settings(0x09), true},
        {"detection and a script", true, settings(0x0D), true},
        {"cut before the flags", true, {0x46, 0, 0, 0, 0x02, 0, 0, 0, 0x09}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.present)
            stored.SetBinary(c.value);
        else
            stored.Set(nullptr);
        EXPECT_EQ(c.detect, ReadProxySettings().autoDetect);
    }
}

// The proxy the system's dialog stored with the connection settings counts only when their flags
// switch it on (WinHTTP is not asked otherwise), whatever the plain settings say.
TEST(ProxySettingsTest, TheDialogsStoredProxyOnlyWhenItsFlagsSwitchItOn)
{
    SavedRegistryValue stored{HKEY_CURRENT_USER, std::wstring(kInternetSettings) + L"\\Connections",
                              L"DefaultConnectionSettings", 0};
    SavedRegistryValue enable{HKEY_CURRENT_USER, kInternetSettings, L"ProxyEnable", 0};
    SavedRegistryValue list{HKEY_CURRENT_USER, kInternetSettings, L"ProxyServer", 0};
    // The plain settings are switched off and emptied, so a proxy can only come from the stored
    // binary value.
    enable.SetNumber(0);
    list.Set(nullptr);
    // Version, change counter, flags (1 direct, 2 proxy), the proxy text, then the empty bypass
    // list and script address.
    auto settings = [](BYTE flags) {
        const std::string proxy = "192.0.2.7:3128";
        std::vector<BYTE> bytes = {0x46, 0, 0, 0, 0x02, 0, 0, 0, flags, 0, 0, 0, static_cast<BYTE>(proxy.size()), 0, 0, 0};
        bytes.insert(bytes.end(), proxy.begin(), proxy.end());
        bytes.resize(bytes.size() + 16, 0);
        return bytes;
    };
    const struct {
        const char* name;
        BYTE flags;
        const char* proxy;
    } cases[] = {
        {"switched on", 0x03, "http://192.0.2.7:3128"},
        {"stored but switched off", 0x01, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stored.SetBinary(settings(c.flags));
        EXPECT_EQ(c.proxy, ChooseProxy("http://update.example/api/check_update.php?").proxy);
    }
}
