// The state of one exchange with the update server (libcurl easy handle, error buffer, header
// list, body and answer) and the four transfer modes that run on it. Every request carries the
// client's User-Agent; only the two in-memory modes send the client's other header lines and
// offer gzip for their answers; the file transfers otherwise send libcurl's defaults.
#pragma once

#include "cert_verify.h"
#include "update_job.h"  // ProgressCallback

#include <curl/curl.h>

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
};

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

    int PostToMemory(const std::string& body, std::string& response);
    int GetToMemory(std::string& response);
    // The whole answer is held in memory; the file is written only after a complete 200.
    // maxBytes: the package's known size (0: unknown); a longer answer fails the transfer.
    int GetToMemoryThenFile(const std::wstring& filePath, unsigned long long maxBytes = 0);
    // The file is created before the request, denying writes to others while it is written, and
    // keeps whatever arrived, even on failure. The transfer stops at the first byte beyond
    // maxBytes (0: the limits' ceiling).
    int GetStreamedToFile(const std::wstring& filePath, ProgressCallback callback, void* argument,
                          unsigned long long maxBytes = 0);

    const char* ErrorText() const { return errorText_.get(); }

private:
    int PerformToMemory(bool post, std::string& response);
    // Collects the answer into response_ up to maxBytes; a longer one fails the transfer.
    CURLcode PerformCollecting(size_t maxBytes);
    long ResponseCode() const;

    // Time rule and progress of the two downloads; cleared again after the transfer.
    void WatchDownload(DownloadWatch& watch);
    void StopWatching();

    // Reports the transfer to the observer, if one is set.
    void Observe(CURLcode result, bool post, bool encodingOffered) const;

    CURL* handle_;
    std::string url_;
    TransferLimits limits_;  // as they were when the context was opened
    std::unique_ptr<char[]> errorText_;  // CURL_ERROR_SIZE (256) bytes
    curl_slist* headers_ = nullptr;
    std::string requestBody_;
    std::string response_;
    ServerVerification verification_;
};
