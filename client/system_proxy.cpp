// ChooseProxy: the Internet settings read from the user's registry, WinHTTP's detection and
// script evaluation loaded at run time (the functions are absent from the oldest systems).
#include "system_proxy.h"

#include "ansi_text.h"
#include "scoped_handle.h"

#include <windows.h>
#include <winhttp.h>
#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const wchar_t kInternetSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
// The connection settings the system's proxy dialog stores: a version, a change counter, then the
// flags of the connection (INTERNET_PER_CONN_FLAGS) and the texts.
const wchar_t kConnections[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
const wchar_t kDefaultConnection[] = L"DefaultConnectionSettings";
// A policy that keeps the proxy settings for the whole machine instead of per user.
const wchar_t kPolicySettings[] = L"Software\\Policies\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr size_t kFlagsOffset = 8;
constexpr DWORD kFlagProxy = 0x02;            // PROXY_TYPE_PROXY
constexpr DWORD kFlagAutoConfigUrl = 0x04;    // PROXY_TYPE_AUTO_PROXY_URL
constexpr DWORD kFlagAutoDetect = 0x08;       // PROXY_TYPE_AUTO_DETECT
// Bounds each step of fetching a configuration script.
constexpr int kScriptTimeoutMs = 5000;

std::atomic<bool> g_detectionFailed{false};

struct UrlParts {
    std::string scheme, host, port;
};

struct FreeCurlText {
    void operator()(char* text) const { curl_free(text); }
};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string UrlPart(CURLU* url, CURLUPart part, unsigned int flags = 0)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK)
        return std::string();
    std::unique_ptr<char, FreeCurlText> owned(text);
    return owned.get();
}

UrlParts SplitUrl(const std::string& url)
{
    UrlParts parts;
    CURLU* parsed = curl_url();
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME) == CURLUE_OK) {
        parts.scheme = Lower(UrlPart(parsed, CURLUPART_SCHEME));
        parts.host = Lower(UrlPart(parsed, CURLUPART_HOST));
        parts.port = UrlPart(parsed, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    }
    curl_url_cleanup(parsed);
    if (parts.host.size() > 1 && parts.host.front() == '[' && parts.host.back() == ']')
        parts.host = parts.host.substr(1, parts.host.size() - 2);
    return parts;
}

// Entries of a list separated by ";", "," or white space, without empty ones.
std::vector<std::string> ListEntries(const std::string& list)
{
    std::vector<std::string> entries;
    std::string entry;
    for (char c : list + ";") {
        if (c == ';' || c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!entry.empty())
                entries.push_back(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
    return entries;
}

// "*" stands for any run of characters; the comparison ignores case.
bool WildcardMatches(const char* pattern, const char* text)
{
    if (*pattern == '\0')
        return *text == '\0';
    if (*pattern == '*')
        return WildcardMatches(pattern + 1, text) || (*text && WildcardMatches(pattern, text + 1));
    return *text && std::tolower(static_cast<unsigned char>(*pattern)) == std::tolower(static_cast<unsigned char>(*text)) &&
           WildcardMatches(pattern + 1, text + 1);
}

bool IsLoopback(const std::string& host)
{
    bool ipv4Literal = host.find_first_not_of("0123456789.") == std::string::npos;
    return host == "localhost" || host == "::1" || (ipv4Literal && host.compare(0, 4, "127.") == 0);
}

// One bypass entry: [scheme://]host-pattern[:port].
bool BypassEntryMatches(std::string entry, const UrlParts& url)
{
    entry = Lower(entry);
    size_t schemeEnd = entry.find("://");
    if (schemeEnd != std::string::npos) {
        if (entry.compare(0, schemeEnd, url.scheme) != 0)
            return false;
        entry = entry.substr(schemeEnd + 3);
    }
    size_t colon = entry.rfind(':');
    if (colon != std::string::npos && entry.find(':') == colon) {
        if (entry.substr(colon + 1) != url.port)
            return false;
        entry = entry.substr(0, colon);
    }
    return WildcardMatches(entry.c_str(), url.host.c_str());
}

bool Bypassed(const std::string& bypass, const UrlParts& url, bool loopbackImplied)
{
    bool loopbackDirect = loopbackImplied;
    bool matched = false;
    for (const std::string& entry : ListEntries(bypass)) {
        std::string lower = Lower(entry);
        if (lower == "<-loopback>")
            loopbackDirect = false;
        else if (lower == "<local>")
            matched = matched || (url.host.find('.') == std::string::npos && url.host.find(':') == std::string::npos);
        else
            matched = matched || BypassEntryMatches(entry, url);
    }
    return matched || (loopbackDirect && IsLoopback(url.host));
}

// The proxy a server list names for the URL's scheme: one address for all, or
// "scheme=address" entries where a SOCKS entry serves the schemes without their own.
std::string ProxyFromList(const std::string& list, const std::string& bypass, const UrlParts& url,
                          bool loopbackImplied)
{
    std::vector<std::string> entries = ListEntries(list);
    if (entries.empty() || url.host.empty() || Bypassed(bypass, url, loopbackImplied))
        return std::string();
    std::string address, socks;
    bool perScheme = list.find('=') != std::string::npos;
    for (const std::string& entry : entries) {
        size_t equals = entry.find('=');
        if (!perScheme) {
            address = entry;
            break;
        }
        if (equals == std::string::npos)
            continue;
        std::string scheme = Lower(entry.substr(0, equals));
        if (scheme == url.scheme && address.empty())
            address = entry.substr(equals + 1);
        else if (scheme == "socks" && socks.empty())
            socks = entry.substr(equals + 1);
    }
    if (address.empty() && !socks.empty())
        return socks.find("://") == std::string::npos ? "socks4://" + socks : socks;
    if (address.empty())
        return std::string();
    return address.find("://") == std::string::npos ? "http://" + address : address;
}

// Each registry call is a round trip to the system (to the Wine server under Wine): a value
// that fits the first buffer is read with one call, a longer one is asked for again at its size.
constexpr DWORD kFirstReadBytes = 512;
constexpr DWORD kMaxValueBytes = 65536;

// The value's bytes; false when it is absent, of another type or longer than kMaxValueBytes.
bool ReadValue(HKEY key, const wchar_t* name, DWORD wantedType, std::vector<BYTE>& bytes)
{
    DWORD type = 0, size = kFirstReadBytes;
    bytes.assign(size, 0);
    LONG result = RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size);
    if (result == ERROR_MORE_DATA && size <= kMaxValueBytes) {
        bytes.assign(size, 0);
        result = RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size);
    }
    bool textWanted = wantedType == REG_SZ;
    if (result != ERROR_SUCCESS || !(type == wantedType || (textWanted && type == REG_EXPAND_SZ)))
        return false;
    bytes.resize(size);
    return true;
}

bool ReadText(HKEY key, const wchar_t* name, std::wstring& text)
{
    std::vector<BYTE> bytes;
    if (!ReadValue(key, name, REG_SZ, bytes))
        return false;
    // Stored texts need not end in a terminator; the first one ends the text.
    std::wstring value(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    text = value.substr(0, value.find(L'\0'));
    return true;
}

bool ReadNumber(HKEY key, const wchar_t* name, DWORD& number)
{
    DWORD type = 0, size = sizeof(number);
    return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) == ERROR_SUCCESS &&
           type == REG_DWORD;
}

// The flags of the connection settings the system's proxy dialog stored (the machine's when a
// policy keeps them for the whole machine); false when none are stored.
bool StoredConnectionFlags(DWORD& flags)
{
    HKEY root = HKEY_CURRENT_USER;
    ScopedRegKey policy;
    DWORD perUser = 1;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPolicySettings, 0, KEY_QUERY_VALUE, policy.put()) == ERROR_SUCCESS &&
        ReadNumber(policy.get(), L"ProxySettingsPerUser", perUser) && perUser == 0)
        root = HKEY_LOCAL_MACHINE;
    ScopedRegKey key;
    std::vector<BYTE> value;
    if (RegOpenKeyExW(root, kConnections, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS ||
        !ReadValue(key.get(), kDefaultConnection, REG_BINARY, value) || value.size() < kFlagsOffset + sizeof(DWORD))
        return false;
    std::memcpy(&flags, value.data() + kFlagsOffset, sizeof(flags));
    return true;
}

// WinHTTP's proxy functions, loaded from the system folder once and kept for the process.
struct WinHttp {
    decltype(&::WinHttpGetIEProxyConfigForCurrentUser) getUserConfig = nullptr;
    decltype(&::WinHttpOpen) open = nullptr;
    decltype(&::WinHttpSetTimeouts) setTimeouts = nullptr;
    decltype(&::WinHttpGetProxyForUrl) getProxyForUrl = nullptr;
    decltype(&::WinHttpCloseHandle) close = nullptr;

    bool Loaded() const { return getUserConfig && open && setTimeouts && getProxyForUrl && close; }
};

template <typename F>
void Load(HMODULE module, const char* name, F& function)
{
    function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const WinHttp& WinHttpFunctions()
{
    static const WinHttp functions = [] {
        WinHttp loaded;
        wchar_t folder[MAX_PATH] = {};
        UINT length = GetSystemDirectoryW(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return loaded;
        HMODULE module = LoadLibraryW((std::wstring(folder) + L"\\winhttp.dll").c_str());
        if (!module)
            return loaded;
        Load(module, "WinHttpGetIEProxyConfigForCurrentUser", loaded.getUserConfig);
        Load(module, "WinHttpOpen", loaded.open);
        Load(module, "WinHttpSetTimeouts", loaded.setTimeouts);
        Load(module, "WinHttpGetProxyForUrl", loaded.getProxyForUrl);
        Load(module, "WinHttpCloseHandle", loaded.close);
        return loaded;
    }();
    return functions;
}

// WinHTTP hands out its texts in GlobalAlloc'ed memory.
std::wstring TakeGlobalText(LPWSTR text)
{
    std::wstring copy = text ? text : L"";
    if (text)
        GlobalFree(text);
    return copy;
}

class WinHttpSession {
public:
    explicit WinHttpSession(const WinHttp& api)
        : api_(api), handle_(api.open(L"Quarrow PC Client/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                      WINHTTP_NO_PROXY_BYPASS, 0))
    {
        if (handle_)
            api_.setTimeouts(handle_, kScriptTimeoutMs, kScriptTimeoutMs, kScriptTimeoutMs, kScriptTimeoutMs);
    }
    ~WinHttpSession()
    {
        if (handle_)
            api_.close(handle_);
    }
    WinHttpSession(const WinHttpSession&) = delete;
    WinHttpSession& operator=(const WinHttpSession&) = delete;
    HINTERNET get() const { return handle_; }

private:
    const WinHttp& api_;
    HINTERNET handle_;
};

// One question to WinHTTP: detection (no script URL) or the given script. False when it had no
// answer; on true, proxy is empty for a direct connection.
bool AskWinHttp(const std::string& url, const std::wstring& scriptUrl, std::string& proxy)
{
    const WinHttp& api = WinHttpFunctions();
    if (!api.Loaded())
        return false;
    WinHttpSession session(api);
    if (!session.get())
        return false;
    WINHTTP_AUTOPROXY_OPTIONS options = {};
    if (scriptUrl.empty()) {
        options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    } else {
        options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = scriptUrl.c_str();
    }
    options.fAutoLogonIfChallenged = FALSE;
    WINHTTP_PROXY_INFO info = {};
    if (!api.getProxyForUrl(session.get(), AnsiToWide(url).c_str(), &options, &info))
        return false;
    std::string list = WideToAnsi(TakeGlobalText(info.lpszProxy));
    std::string bypass = WideToAnsi(TakeGlobalText(info.lpszProxyBypass));
    // The script decides for loopback addresses too.
    proxy = info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY ? ProxyFromList(list, bypass, SplitUrl(url), false)
                                                                 : std::string();
    return true;
}

}  // namespace

ProxySettings ReadProxySettings()
{
    ProxySettings settings;
    ScopedRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kInternetSettings, 0, KEY_QUERY_VALUE, key.put()) == ERROR_SUCCESS) {
        DWORD enabled = 0;
        settings.enabled = ReadNumber(key.get(), L"ProxyEnable", enabled) && enabled != 0;
        if (settings.enabled) {  // a static proxy that is switched off is not asked for
            ReadText(key.get(), L"ProxyServer", settings.server);
            ReadText(key.get(), L"ProxyOverride", settings.bypass);
        }
        ReadText(key.get(), L"AutoConfigURL", settings.autoConfigUrl);
    }
    // Detection only when the stored settings ask for it (nothing stored asks for nothing):
    // WinHTTP reports it switched on for a user who never stored any, and a search that finds no
    // proxy there can hold the start for a tenth of a second or more.
    DWORD flags = 0;
    const bool stored = StoredConnectionFlags(flags);
    settings.autoDetect = stored && (flags & kFlagAutoDetect) != 0;
    // WinHTTP knows the settings the system's own dialog keeps, and gives their proxy and script
    // only when their flags switch them on; otherwise it has nothing to add, and loading it (a
    // library and its own) would cost the run that finds no update more than its request.
    const bool dialogSettingsInUse = stored && (flags & (kFlagProxy | kFlagAutoConfigUrl)) != 0;
    const WinHttp* api = dialogSettingsInUse ? &WinHttpFunctions() : nullptr;
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config = {};
    if (api && api->getUserConfig && api->getUserConfig(&config)) {
        std::wstring script = TakeGlobalText(config.lpszAutoConfigUrl);
        std::wstring server = TakeGlobalText(config.lpszProxy);
        std::wstring bypass = TakeGlobalText(config.lpszProxyBypass);
        if (settings.autoConfigUrl.empty())
            settings.autoConfigUrl = script;
        if (!settings.enabled && !server.empty()) {
            settings.enabled = true;
            settings.server = server;
            settings.bypass = bypass;
        }
    }
    return settings;
}

std::string StaticProxyFor(const ProxySettings& settings, const std::string& url)
{
    if (!settings.enabled)
        return std::string();
    return ProxyFromList(WideToAnsi(settings.server), WideToAnsi(settings.bypass), SplitUrl(url), true);
}

ProxyChoice ChooseProxy(const std::string& url)
{
    ProxySettings settings = ReadProxySettings();
    std::string proxy;
    if (settings.autoDetect && !g_detectionFailed) {
        if (AskWinHttp(url, std::wstring(), proxy))
            return {proxy, "auto-detect"};
        g_detectionFailed = true;  // no detection answer now; do not wait for it again
    }
    if (!settings.autoConfigUrl.empty() && AskWinHttp(url, settings.autoConfigUrl, proxy))
        return {proxy, "script"};
    return {StaticProxyFor(settings, url), settings.enabled ? "static" : "none"};
}

void ForgetProxyDetection()
{
    g_detectionFailed = false;
}
