// The state of one exchange with the update server (libcurl easy handle, error buffer, header
// list, body and answer) and the four transfer modes that run on it. Every request carries the
// client's User-Agent; only the two in-memory modes send the client's other header lines and
// offer gzip for their answers; the file transfers otherwise send libcurl's defaults. The two
// downloads (request_download.cpp) take a body only from a 2xx answer and can continue held
// bytes with a range request guarded by If-Range.
#pragma once

#include "cert_verify.h"
#include "update_job.h"  // ProgressCallback

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <string>

// Limits every transfer carries, so that a server that stalls, trickles or answers without end
// ends as an ordinary network failure instead of holding the client or exhausting its memory.
struct TransferLimits {
    long connectTimeoutMs = 30000;
    long lowSpeedBytesPerSecond = 1;  // abort when fewer bytes per second arrive...
    long lowSpeedSeconds = 60;        // ...for this long

    // Exchanges whose answer is held in memory (the check, the reports): whole time and size.
    long exchangeTimeoutMs = 60000;
    size_t maxAnswerBytes = 1u << 20;

    // Downloads must finish a large package on a slow line, so their time grows with what
    // arrives: after the grace time every received byte buys 1/downloadMinBytesPerSecond of a
    // second, so the average rate since the start must stay at that rate or above; a trickle
    // cannot buy time. The ceiling bounds even a steady stream that never ends.
    long downloadGraceMs = 60000;
    long downloadMinBytesPerSecond = 1024;
    long downloadTimeoutMs = 6L * 60 * 60 * 1000;
    // The in-memory download holds the whole package; an announced larger size is refused at once.
    size_t maxInMemoryDownloadBytes = 256u << 20;
    // The streamed download's ceiling when the package's size is not known: the transfer stops
    // at the first byte beyond it (1 GiB).
    unsigned long long maxStreamedDownloadBytes = 1ull << 30;

    // The silent update's own retries of a failed download, each under the limits above and
    // continuing the bytes already held: at most this many more attempts, the first after
    // silentRetryDelayMs and each later one after twice the delay before it.
    int silentRetries = 3;
    long silentRetryDelayMs = 2000;
};

// Writes the bytes to the file, created or truncated and denying writes to others meanwhile;
// 0, or RequestContext::kFileNotWritten.
int WritePackageFile(const std::wstring& filePath, const std::string& bytes);

// Set before transfers start (tests shorten the limits); read when a context is opened.
void SetTransferLimits(const TransferLimits& limits);
TransferLimits GetTransferLimits();

// What one transfer met, for the deployer's diagnosis (quarrow-check); the product sets no
// observer.
struct ExchangeFacts {
    std::string url;
    bool post = false;
    int curlResult = 0;          // CURLcode
    long status = 0;             // HTTP status; 0 when none arrived
    std::string location;        // a redirect's target, not followed
    std::string contentEncoding; // as the answer named it
    bool encodingOffered = false;  // the request offered gzip
};
using ExchangeObserver = void (*)(const ExchangeFacts& facts);
// Set before transfers start; called on the transferring thread after each transfer.
void SetExchangeObserver(ExchangeObserver observer);


struct DownloadWatch;
struct DownloadReceiver;

// Bytes a download already holds, and the validator they came with; asked for again as
// "Range: bytes=<offset>-" with "If-Range: <validator>".
struct ResumePoint {
    unsigned long long offset = 0;
    std::string validator;  // a strong ETag ("\"...\"") or a Last-Modified date
};

// What a download's answer turned out to be.
struct DownloadOutcome {
    int transferResult = 0;  // libcurl's result (CURLcode)
    long status = 0;
    bool resumed = false;  // a 206 continued the held bytes
    // A 416, or a 206 that does not continue the held bytes (another offset, another validator,
    // another total): nothing of it was taken and the held bytes are untouched.
    bool rangeRefused = false;
    std::string validator;  // the taken answer's strong ETag, else its Last-Modified; empty: none
    unsigned long long held = 0;  // bytes held afterwards

    // In: called once an answer's body is taken, before its first byte is written, with that
    // answer's validator; runs inside the transfer, so it must not throw.
    void (*onTaken)(const void* context, const std::string& validator) = nullptr;
    const void* onTakenContext = nullptr;
};

class RequestContext {
public:
    // Result of the file transfers; the in-memory modes return libcurl's own code or kNotOk.
    static constexpr int kNotOk = -1;           // status other than 200, or any streamed failure
    static constexpr int kFileNotWritten = -2;  // complete transfer, file could not be created
    static constexpr int kTransferFailed = -3;  // in-memory download failed; nothing written

    RequestContext();
    ~RequestContext();
    RequestContext(const RequestContext&) = delete;
    RequestContext& operator=(const RequestContext&) = delete;

    // Sets the URL, the error buffer, the transfer limits and builds the six header lines.
    void Open(const std::string& url);
    // Extra header line for the in-memory modes, after the six of Open.
    void AddHeader(const std::string& line);
    // For the next in-memory exchange: its URL is completed only once the connection stands, in
    // libcurl's pre-request step after the server's verification, so that the caller's work
    // (the check's identity values) runs while the connection is made. complete gets the URL
    // Open named and extends it on the same origin (its query); false stops the transfer before
    // its request is sent (CURLE_ABORTED_BY_CALLBACK). Runs inside the transfer: must not throw.
    using UrlCompletion = std::function<bool(std::string& url)>;
    void CompleteUrlBeforeRequest(UrlCompletion complete);

    int PostToMemory(const std::string& body, std::string& response);
    int GetToMemory(std::string& response);
    // The whole answer is held in memory; the file is written only after a complete 200.
    // maxBytes: the package's known size (0: unknown); a longer answer fails the transfer.
    int GetToMemoryThenFile(const std::wstring& filePath, unsigned long long maxBytes = 0);
    // Into memory: body holds from->offset bytes (from null: none) and is continued on a fitting
    // 206, replaced on a 200, left as it was on anything else; 0 when the package is complete.
    int GetToMemoryResumable(std::string& body, unsigned long long maxBytes, const ResumePoint* from,
                             DownloadOutcome* outcome);
    // The file is opened before the request, denying writes to others while it is written; from
    // null: it is created empty, else its first from->offset bytes are continued by a fitting 206
    // (a 200 replaces them). Only a 2xx answer's body is written; whatever arrived stays on
    // failure. The transfer stops at the first byte beyond maxBytes (0: the limits' ceiling),
    // and the percentage is taken from maxBytes when the answer gives no length.
    int GetStreamedToFile(const std::wstring& filePath, ProgressCallback callback, void* argument,
                          unsigned long long maxBytes = 0, const ResumePoint* from = nullptr,
                          DownloadOutcome* outcome = nullptr);

    const char* ErrorText() const { return errorText_.get(); }

private:
    int PerformToMemory(bool post, std::string& response);
    // Collects the answer into response_ up to maxBytes; a longer one fails the transfer.
    CURLcode PerformCollecting(size_t maxBytes);
    long ResponseCode() const;

    // Time rule and progress of the two downloads; cleared again after the transfer.
    void WatchDownload(DownloadWatch& watch);
    void StopWatching();
    // Runs a download into the receiver's sink; 0 when a 2xx answer arrived whole.
    int PerformDownload(DownloadReceiver& receiver, ProgressCallback callback, void* argument,
                        DownloadOutcome* outcome);

    // libcurl's pre-request step: the server's verification, then the completed URL.
    static int BeforeRequest(void* self, char* remoteIp, char* localIp, int remotePort, int localPort);
    bool SendCompletedUrl();

    // Reports the transfer to the observer, if one is set.
    void Observe(CURLcode result, bool post, bool encodingOffered) const;

    CURL* handle_;
    std::string url_;
    std::string proxy_;  // as ChooseProxy gave it for the URL Open named; empty: direct
    UrlCompletion completeUrl_;
    TransferLimits limits_;  // as they were when the context was opened
    std::unique_ptr<char[]> errorText_;  // CURL_ERROR_SIZE (256) bytes
    curl_slist* headers_ = nullptr;
    std::string requestBody_;
    std::string response_;
    ServerVerification verification_;
};
