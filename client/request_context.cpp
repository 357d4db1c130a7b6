// RequestContext: one libcurl exchange and its four transfer modes.
#include "request_context.h"

#include "system_proxy.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <share.h>

namespace {

TransferLimits g_limits;
ExchangeObserver g_observer = nullptr;

// Sent with every request, downloads included: some CDN and firewall rules refuse requests
// without one.
const char kUserAgent[] = "Quarrow PC Client/1.0";
// Offered for the answers held in memory; libcurl decodes it with zlib. Packages are fetched
// without any encoding: their bytes are verified as the server holds them.
const char kAnswerEncodings[] = "gzip";

// Receive buffer and file buffer of the streamed download; fixed, so memory does not grow with
// the package.
constexpr long kStreamBufferBytes = 4L << 20;
constexpr size_t kFileBufferBytes = 1 << 20;

const char* const kHeaderLines[] = {
    "User-Agent: Quarrow PC Client/1.0",
    "Accept: text/html, application/xml;q=0.9, application/xhtml+xml, */*",
    "Accept-Charset: GB2312,utf-8;q=0.7,*;q=0.7",
    "Accept-Language: zh-cn,zh;q=0.5",
    "Content-Type: application/x-www-form-urlencoded;charset=UTF-8",
    "Connection: Keep-Alive",
};

// Where the in-memory modes collect an answer, and how much of it they may hold.
struct Collector {
    CURL* handle;
    std::string* text;
    size_t maxBytes;
    bool reserved;
};

// Runs inside libcurl, a C library: nothing may be thrown through it. Taking less than the block
// fails the transfer (CURLE_WRITE_ERROR).
size_t CollectBlock(char* data, size_t size, size_t count, void* target)
{
    auto* collector = static_cast<Collector*>(target);
    size_t bytes = size * count;
    if (bytes > collector->maxBytes - collector->text->size())
        return 0;
    try {
        if (!collector->reserved) {
            // Room for an announced size at once: growing by doubling would need up to three
            // times the package in a 32-bit address space.
            collector->reserved = true;
            curl_off_t announced = -1;
            if (curl_easy_getinfo(collector->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
                announced > 0 && static_cast<unsigned long long>(announced) <= collector->maxBytes)
                collector->text->reserve(static_cast<size_t>(announced));
        }
        collector->text->append(data, bytes);
    } catch (...) {  // std::bad_alloc
        return 0;
    }
    return bytes;
}

// The streamed download's file and how many bytes it may still take.
struct StreamTarget {
    FILE* file;
    unsigned long long room;
};

// A block that would pass the size limit stops the transfer before any of it is written.
size_t WriteBlockToFile(char* data, size_t size, size_t count, void* target)
{
    auto* stream = static_cast<StreamTarget*>(target);
    size_t bytes = size * count;
    if (bytes > stream->room)
        return 0;  // CURLE_WRITE_ERROR
    stream->room -= bytes;
    return std::fwrite(data, 1, bytes, stream->file);
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using ScopedFile = std::unique_ptr<FILE, FileCloser>;

}  // namespace

// The download time rule of TransferLimits and the caller's progress callback (which has the
// older double-valued shape).
struct DownloadWatch {
    std::chrono::steady_clock::time_point start;
    long graceMs;
    long minBytesPerSecond;
    ProgressCallback callback;
    void* argument;
};

namespace {

int CheckDownloadProgress(void* context, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                          curl_off_t uploaded)
{
    auto* watch = static_cast<DownloadWatch*>(context);
    double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - watch->start).count();
    double allowedMs =
        watch->graceMs + static_cast<double>(downloaded) * 1000.0 / std::max(1L, watch->minBytesPerSecond);
    if (elapsedMs > allowedMs)
        return 1;  // too slow on average: CURLE_ABORTED_BY_CALLBACK
    if (!watch->callback)
        return 0;
    return watch->callback(watch->argument, static_cast<double>(downloadTotal), static_cast<double>(downloaded),
                           static_cast<double>(uploadTotal), static_cast<double>(uploaded));
}

}  // namespace

void SetTransferLimits(const TransferLimits& limits)
{
    g_limits = limits;
}

TransferLimits GetTransferLimits()
{
    return g_limits;
}

void SetExchangeObserver(ExchangeObserver observer)
{
    g_observer = observer;
}

void RequestContext::Observe(CURLcode result, bool post, bool encodingOffered) const
{
    if (!g_observer)
        return;
    ExchangeFacts facts;
    facts.url = url_;
    facts.post = post;
    facts.curlResult = result;
    facts.status = ResponseCode();
    facts.encodingOffered = encodingOffered;
    char* location = nullptr;
    if (curl_easy_getinfo(handle_, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        facts.location = location;
    curl_header* encoding = nullptr;
    if (curl_easy_header(handle_, "Content-Encoding", 0, CURLH_HEADER, -1, &encoding) == CURLHE_OK && encoding)
        facts.contentEncoding = encoding->value;
    g_observer(facts);
}

RequestContext::RequestContext() : handle_(curl_easy_init()), errorText_(new char[CURL_ERROR_SIZE]())
{
}

RequestContext::~RequestContext()
{
    if (handle_)
        curl_easy_cleanup(handle_);
    curl_slist_free_all(headers_);
}

void RequestContext::Open(const std::string& url)
{
    if (!handle_)
        return;
    url_ = url;
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle_, CURLOPT_USERAGENT, kUserAgent);
    // No FILE, LDAP, SMB or other scheme, neither asked for nor reached through a redirect.
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorText_.get());
    limits_ = GetTransferLimits();
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, limits_.lowSpeedBytesPerSecond);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, limits_.lowSpeedSeconds);
    verification_.Attach(handle_, url);
    // Always set: an empty proxy is a direct connection, whatever the environment says.
    curl_easy_setopt(handle_, CURLOPT_PROXY, ChooseProxy(url).proxy.c_str());
    curl_easy_setopt(handle_, CURLOPT_NOPROXY, "");  // the system's bypass list has decided

    curl_slist_free_all(headers_);
    headers_ = nullptr;
    for (const char* line : kHeaderLines)
        AddHeader(line);
}

void RequestContext::AddHeader(const std::string& line)
{
    if (curl_slist* extended = curl_slist_append(headers_, line.c_str()))
        headers_ = extended;
}

long RequestContext::ResponseCode() const
{
    long code = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

CURLcode RequestContext::PerformCollecting(size_t maxBytes)
{
    response_.clear();
    Collector collector = {handle_, &response_, maxBytes, false};
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &CollectBlock);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &collector);
    // An announced size above the cap is refused before the body comes.
    curl_easy_setopt(handle_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    CURLcode result = curl_easy_perform(handle_);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(handle_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(0));
    if (result != CURLE_OK)
        response_.clear();
    return result;
}

int RequestContext::PerformToMemory(bool post, std::string& response)
{
    if (!handle_)
        return CURLE_FAILED_INIT;
    if (post) {
        curl_easy_setopt(handle_, CURLOPT_POST, 1L);
        curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE, static_cast<long>(requestBody_.size()));
        curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, requestBody_.c_str());
    } else {
        curl_easy_setopt(handle_, CURLOPT_POST, 0L);
    }
    if (headers_)
        curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, limits_.exchangeTimeoutMs);
    // The size limit counts the decoded answer: the collector sees it after decoding.
    curl_easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, kAnswerEncodings);

    CURLcode result = PerformCollecting(limits_.maxAnswerBytes);
    curl_easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, nullptr);
    Observe(result, post, true);
    if (result != CURLE_OK)
        return result;
    if (ResponseCode() != 200)
        return kNotOk;
    response.swap(response_);
    return 0;
}

int RequestContext::PostToMemory(const std::string& body, std::string& response)
{
    requestBody_ = body;
    return PerformToMemory(true, response);
}

int RequestContext::GetToMemory(std::string& response)
{
    return PerformToMemory(false, response);
}

void RequestContext::WatchDownload(DownloadWatch& watch)
{
    watch.start = std::chrono::steady_clock::now();
    watch.graceMs = limits_.downloadGraceMs;
    watch.minBytesPerSecond = limits_.downloadMinBytesPerSecond;
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, limits_.downloadTimeoutMs);
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &CheckDownloadProgress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, &watch);
}

void RequestContext::StopWatching()
{
    // Another perform on this handle must not call back into a finished frame.
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, nullptr);
}

int RequestContext::GetToMemoryThenFile(const std::wstring& filePath, unsigned long long maxBytes)
{
    if (!handle_)
        return kTransferFailed;
    curl_easy_setopt(handle_, CURLOPT_FORBID_REUSE, 1L);
    DownloadWatch watch = {};
    WatchDownload(watch);
    size_t cap = limits_.maxInMemoryDownloadBytes;
    if (maxBytes != 0 && maxBytes < cap)
        cap = static_cast<size_t>(maxBytes);
    CURLcode result = PerformCollecting(cap);
    StopWatching();
    Observe(result, false, false);
    if (result != CURLE_OK || ResponseCode() != 200)
        return kTransferFailed;

    ScopedFile file(_wfsopen(filePath.c_str(), L"w+b", _SH_DENYWR));
    if (!file)
        return kFileNotWritten;
    if (!response_.empty() && std::fwrite(response_.data(), 1, response_.size(), file.get()) != response_.size())
        return kFileNotWritten;
    return std::fclose(file.release()) == 0 ? 0 : kFileNotWritten;
}

int RequestContext::GetStreamedToFile(const std::wstring& filePath, ProgressCallback callback, void* argument,
                                      unsigned long long maxBytes)
{
    ScopedFile file(_wfsopen(filePath.c_str(), L"wb", _SH_DENYWR));
    if (!file || !handle_)
        return kNotOk;
    // Counted in the write callback, so a body without Content-Length stops at the limit too.
    StreamTarget target = {file.get(), maxBytes != 0 ? maxBytes : limits_.maxStreamedDownloadBytes};
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &target);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &WriteBlockToFile);
    // An announced larger size is refused before the body comes.
    curl_easy_setopt(handle_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(target.room));
    // Large blocks: every receive and every write is a system call, and a package is megabytes.
    curl_easy_setopt(handle_, CURLOPT_BUFFERSIZE, kStreamBufferBytes);
    std::setvbuf(file.get(), nullptr, _IOFBF, kFileBufferBytes);
    DownloadWatch watch = {};
    watch.callback = callback;
    watch.argument = argument;
    WatchDownload(watch);
    CURLcode result = curl_easy_perform(handle_);
    Observe(result, false, false);
    bool received = result == CURLE_OK && ResponseCode() == 200;
    StopWatching();
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(handle_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(0));
    // The last buffered block reaches the disk only now; a failure there is a failed download.
    bool written = std::fclose(file.release()) == 0;
    return received && written ? 0 : kNotOk;
}
