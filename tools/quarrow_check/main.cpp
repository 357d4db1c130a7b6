// quarrow-check: runs the product's own update check or package download against a given server,
// for the people who deploy the product.
//   quarrow-check <base-url>                  the check; base-url as the product's, ending in "?"
//   quarrow-check download <url> <file> [sha256]
//                                             streamed download, one progress=N per posted percent
//   quarrow-check download-quiet <url> <file> [sha256]
//                                             in-memory download
// Prints name=value lines (line breaks inside a value as \r and \n): the outcome (for the check,
// with the verdict on the answer's signed release record, release=verified key=<id> or the
// reason it was refused); after a complete
// download the package's verification against the digest given (as the answer's file_32_sha256)
// and its signature (a refused package is deleted, as the product deletes it); last the proxy the
// system's settings give for the URL and what decided it. Before those, one server_fault= line for
// each server mistake the transfers met, saying what the server did and what the deployer must
// change. Exit status 0 when the check or the download (with its verification) succeeded.
#include "ansi_text.h"
#include "client_api.h"
#include "download.h"
#include "package_verify.h"
#include "release_record.h"
#include "request_context.h"
#include "system_proxy.h"

#include <shellapi.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT kDownloadEnded = WM_APP + 1;  // wParam: the download's result

// The transfers of this run as the transport saw them (the download's come from its worker).
std::mutex g_exchangesLock;
std::vector<ExchangeFacts> g_exchanges;

void RecordExchange(const ExchangeFacts& facts)
{
    std::lock_guard<std::mutex> lock(g_exchangesLock);
    g_exchanges.push_back(facts);
}

bool IsRedirect(long status)
{
    return status >= 300 && status < 400 && status != 304;
}

bool UnofferedEncoding(const ExchangeFacts& facts)
{
    if (facts.curlResult == CURLE_BAD_CONTENT_ENCODING)
        return true;
    const std::string& encoding = facts.contentEncoding;
    bool none = encoding.empty() || _stricmp(encoding.c_str(), "identity") == 0;
    return !none && !(facts.encodingOffered && _stricmp(encoding.c_str(), "gzip") == 0);
}

// One line per mistake: what the server did, then what the deployer must change.
std::string FaultOf(const ExchangeFacts& facts)
{
    const char* what = facts.post ? "the check URL" : "the package URL";
    char line[1024];
    if (facts.post && facts.status == 405) {
        std::snprintf(line, sizeof(line),
                      "%s refused the check's POST with 405 Method Not Allowed; change: make it accept POST "
                      "(serve the check endpoint there, not a static file)",
                      what);
    } else if (IsRedirect(facts.status)) {
        std::snprintf(line, sizeof(line),
                      "%s answered %ld, redirecting to %s; change: serve the URL itself, the client follows no "
                      "redirect (configure the final URL instead)",
                      what, facts.status, facts.location.empty() ? "(no Location)" : facts.location.c_str());
    } else if (facts.curlResult == CURLE_SSL_CONNECT_ERROR) {
        std::snprintf(line, sizeof(line),
                      "%s failed in the TLS handshake; change: offer TLS 1.2 (and its common ciphers) beside any "
                      "later version, which the client's Windows may not speak",
                      what);
    } else if (UnofferedEncoding(facts)) {
        std::snprintf(line, sizeof(line),
                      "%s sent its body with Content-Encoding: %s, which the client did not offer; change: send "
                      "%s",
                      what, facts.contentEncoding.empty() ? "(unknown)" : facts.contentEncoding.c_str(),
                      facts.encodingOffered ? "the check's answer plain or in gzip" : "packages without any encoding");
    } else {
        return std::string();
    }
    return line;
}

void PrintServerFaults()
{
    std::lock_guard<std::mutex> lock(g_exchangesLock);
    for (const ExchangeFacts& facts : g_exchanges) {
        std::string fault = FaultOf(facts);
        if (!fault.empty())
            std::printf("server_fault=%s\n", fault.c_str());
    }
}

void PrintField(const char* name, const std::wstring& value)
{
    std::string text;
    for (char c : WideToAnsi(value)) {
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    std::printf("%s=%s\n", name, text.c_str());
}

void PrintProxy(const std::wstring& url)
{
    PrintServerFaults();
    ProxyChoice choice = ChooseProxy(WideToAnsi(url));
    std::printf("proxy=%s\nproxy_source=%s\n", choice.proxy.empty() ? "direct" : choice.proxy.c_str(), choice.source);
}

// The download's result and, after one that returned 0, the verification the update job applies.
int Verified(int result, const std::wstring& file, const std::wstring& sha256, const std::wstring& url)
{
    std::printf("result=%d\n", result);
    bool accepted = false;
    if (result == 0) {
        PackageVerdict verdict;
        accepted = AcceptDownloadedPackage(file, sha256, &verdict);
        std::printf("verification=%s\n", verdict.Describe().c_str());
    }
    PrintProxy(url);
    return accepted ? 0 : 1;
}

// The signed record's verdict ("verified", "unknown-key", "expired", ...) and the signer's key id
// once the signature could be read.
void PrintRelease(const ReleaseCheck& release)
{
    std::printf("release=%s", ReleaseVerdictName(release.verdict));
    if (release.keyId != std::array<unsigned char, 8>{})
        std::printf(" key=%s", KeyIdText(release.keyId).c_str());
    std::printf("\n");
}

int Check(const std::wstring& baseUrl)
{
    UpdateJob job;
    int status = 0;
    ReleaseCheck release;
    bool available = job.CheckForUpdate(WideToAnsi(baseUrl), status, release);
    std::printf("status=%d\n", status);
    PrintField("version_number", job.version);
    PrintField("version_explain", job.note);
    std::printf("update_type=%d\n", job.updateType);
    PrintField("file_32", job.url);
    PrintField("file_32_sha256", job.sha256);
    std::printf("package_size=%llu\n", job.packageSize);
    PrintRelease(release);
    PrintField("package_path", job.packagePath);
    std::printf("update_available=%s\n", available ? "true" : "false");
    PrintProxy(baseUrl);
    return status == 0 ? 0 : 1;
}

// The update window's arrangement: the download on a worker thread whose progress callback posts
// to a window, the percentages printed on this thread as they arrive.
int Download(const std::wstring& url, const std::wstring& file, const std::wstring& sha256)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window)
        return Verified(-1, file, sha256, url);
    std::thread worker([=] {
        int result = ClientAPI::Get().DownloadFile(url, file, &UpdateProgressCallback, window);
        PostMessageW(window, kDownloadEnded, static_cast<WPARAM>(result), 0);
    });
    int result = -1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == window && message.message == WM_UPDATE_PROGRESS) {
            std::printf("progress=%d\n", static_cast<int>(message.lParam));
            std::fflush(stdout);
        } else if (message.hwnd == window && message.message == kDownloadEnded) {
            result = static_cast<int>(message.wParam);
            break;
        } else {
            DispatchMessageW(&message);
        }
    }
    worker.join();
    DestroyWindow(window);
    return Verified(result, file, sha256, url);
}

int DownloadQuiet(const std::wstring& url, const std::wstring& file, const std::wstring& sha256)
{
    return Verified(ClientAPI::Get().DownloadFileQuiet(url, file), file, sha256, url);
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: quarrow-check <base-url>\n"
                 "       quarrow-check download <url> <file> [sha256]\n"
                 "       quarrow-check download-quiet <url> <file> [sha256]\n");
    return 2;
}

}  // namespace

int main()
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return Usage();
    std::wstring command = argc > 1 ? argv[1] : L"";
    SetExchangeObserver(&RecordExchange);
    int exitCode;
    if (argc == 2 && command.compare(0, 1, L"-") != 0)
        exitCode = Check(command);
    else if ((argc == 4 || argc == 5) && command == L"download")
        exitCode = Download(argv[2], argv[3], argc == 5 ? argv[4] : L"");
    else if ((argc == 4 || argc == 5) && command == L"download-quiet")
        exitCode = DownloadQuiet(argv[2], argv[3], argc == 5 ? argv[4] : L"");
    else
        exitCode = Usage();
    std::fflush(stdout);
    LocalFree(argv);
    return exitCode;
}
