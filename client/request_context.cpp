// RequestContext: one libcurl exchange and its two in-memory exchanges (the downloads are in
// request_download.cpp).
#include "request_context.h"

#include "system_proxy.h"

#include <algorithm>
#include <cstring>

namespace {

TransferLimits g_limits;
ExchangeObserver g_observer = nullptr;

// Sent with every request, downloads included: some CDN and firewall rules refuse requests
// without one.
const char kUserAgent[] = "Quarrow PC Client/1.0";
// Offered for the answers held in memory; libcurl decodes it with zlib. Packages are fetched
// without any encoding: their bytes are verified as the server holds them.
const char kAnswerEncodings[] = "gzip";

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

struct FreeCurlUrl {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

bool UrlPart(CURLU* url, CURLUPart part, unsigned int flags, std::string& text)
{
    char* value = nullptr;
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK || !value)
        return false;
    text = value;
    curl_free(value);
    return true;
}

// Only an HTTP proxy that does not tunnel (a plain http URL) is sent the whole URL.
bool SendsAbsoluteTarget(const std::string& proxy, const std::string& url)
{
    auto startsWith = [](const std::string& text, const char* prefix) {
        return text.compare(0, std::strlen(prefix), prefix) == 0;
    };
    bool httpProxy = !proxy.empty() && (proxy.find("://") == std::string::npos || startsWith(proxy, "http://") ||
                                        startsWith(proxy, "https://"));
    return httpProxy && !startsWith(url, "https://");
}

// The request target libcurl itself sends for the URL: "/path?query", or through an HTTP proxy
// that does not tunnel the whole URL without its fragment and credentials.
bool RequestTargetFor(const std::string& url, bool absolute, std::string& target)
{
    std::unique_ptr<CURLU, FreeCurlUrl> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(),
                                CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return false;
    if (absolute) {
        curl_url_set(parsed.get(), CURLUPART_FRAGMENT, nullptr, 0);
        curl_url_set(parsed.get(), CURLUPART_USER, nullptr, 0);
        curl_url_set(parsed.get(), CURLUPART_PASSWORD, nullptr, 0);
        return UrlPart(parsed.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT, target);
    }
    std::string query;
    if (!UrlPart(parsed.get(), CURLUPART_PATH, 0, target))
        return false;
    if (UrlPart(parsed.get(), CURLUPART_QUERY, 0, query))
        target += "?" + query;
    return true;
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
    curl_easy_setopt(handle_, CURLOPT_PREREQFUNCTION, &RequestContext::BeforeRequest);
    curl_easy_setopt(handle_, CURLOPT_PREREQDATA, this);
    // Always set: an empty proxy is a direct connection, whatever the environment says.
    proxy_ = ChooseProxy(url).proxy;
    curl_easy_setopt(handle_, CURLOPT_PROXY, proxy_.c_str());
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

void RequestContext::CompleteUrlBeforeRequest(UrlCompletion complete)
{
    completeUrl_ = std::move(complete);
}

int RequestContext::BeforeRequest(void* self, char*, char*, int, int)
{
    auto* context = static_cast<RequestContext*>(self);
    if (!context->verification_.Passes())
        return CURL_PREREQFUNC_ABORT;
    return !context->completeUrl_ || context->SendCompletedUrl() ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

bool RequestContext::SendCompletedUrl()
{
    try {
        std::string url = url_;
        std::string target;
        if (!completeUrl_(url) || !RequestTargetFor(url, SendsAbsoluteTarget(proxy_, url), target) ||
            curl_easy_setopt(handle_, CURLOPT_REQUEST_TARGET, target.c_str()) != CURLE_OK)
            return false;
        url_ = url;
        return true;
    } catch (...) {  // std::bad_alloc; libcurl is C
        return false;
    }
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
    if (completeUrl_) {  // the completion served this exchange only
        completeUrl_ = nullptr;
        curl_easy_setopt(handle_, CURLOPT_REQUEST_TARGET, nullptr);
    }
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
