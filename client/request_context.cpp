// RequestContext: one libcurl exchange and its four transfer modes.
#include "request_context.h"

#include <cstdio>
#include <utility>

namespace {

TransferLimits g_limits;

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

size_t CollectBlock(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

size_t WriteBlockToFile(char* data, size_t size, size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(file));
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using ScopedFile = std::unique_ptr<FILE, FileCloser>;

}  // namespace

void SetTransferLimits(const TransferLimits& limits)
{
    g_limits = limits;
}

TransferLimits GetTransferLimits()
{
    return g_limits;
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
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorText_.get());
    TransferLimits limits = GetTransferLimits();
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    verification_.Attach(handle_, url);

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

int RequestContext::PerformToMemory(bool post, std::string& response)
{
    if (!handle_)
        return CURLE_FAILED_INIT;
    response_.clear();
    if (post) {
        curl_easy_setopt(handle_, CURLOPT_POST, 1L);
        curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE, static_cast<long>(requestBody_.size()));
        curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, requestBody_.c_str());
    } else {
        curl_easy_setopt(handle_, CURLOPT_POST, 0L);
    }
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &CollectBlock);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &response_);
    if (headers_)
        curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);

    CURLcode result = curl_easy_perform(handle_);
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

int RequestContext::GetToMemoryThenFile(const std::string& filePath)
{
    if (!handle_)
        return kTransferFailed;
    response_.clear();
    curl_easy_setopt(handle_, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &CollectBlock);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &response_);
    if (curl_easy_perform(handle_) != CURLE_OK || ResponseCode() != 200)
        return kTransferFailed;

    ScopedFile file(std::fopen(filePath.c_str(), "w+b"));
    if (!file)
        return kFileNotWritten;
    if (!response_.empty() && std::fwrite(response_.data(), 1, response_.size(), file.get()) != response_.size())
        return kFileNotWritten;
    return std::fclose(file.release()) == 0 ? 0 : kFileNotWritten;
}

namespace {

// libcurl's current progress hook hands over integers; the caller's callback has the older shape.
int ForwardProgress(void* context, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                    curl_off_t uploaded)
{
    auto* target = static_cast<std::pair<ProgressCallback, void*>*>(context);
    return target->first(target->second, static_cast<double>(downloadTotal), static_cast<double>(downloaded),
                         static_cast<double>(uploadTotal), static_cast<double>(uploaded));
}

}  // namespace

int RequestContext::GetStreamedToFile(const std::string& filePath, ProgressCallback callback, void* argument)
{
    ScopedFile file(std::fopen(filePath.c_str(), "wb"));
    if (!file || !handle_)
        return kNotOk;
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, file.get());
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &WriteBlockToFile);
    // Large blocks: every receive and every write is a system call, and a package is megabytes.
    curl_easy_setopt(handle_, CURLOPT_BUFFERSIZE, kStreamBufferBytes);
    std::setvbuf(file.get(), nullptr, _IOFBF, kFileBufferBytes);
    std::pair<ProgressCallback, void*> progress(callback, argument);
    if (callback) {
        curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &ForwardProgress);
        curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, &progress);
    }
    bool received = curl_easy_perform(handle_) == CURLE_OK && ResponseCode() == 200;
    // Another perform on this handle must not call back into this frame.
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 1L);
    // The last buffered block reaches the disk only now; a failure there is a failed download.
    bool written = std::fclose(file.release()) == 0;
    return received && written ? 0 : kNotOk;
}
