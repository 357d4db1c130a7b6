// RequestContext's two downloads. The answer's head decides what becomes of the bytes already
// held: a fitting 206 continues them, a 200 replaces them, anything else leaves them untouched and
// writes nothing. The body then goes into a file or into memory, under the download time rule,
// with the percentage counted over the whole package.
#include "request_context.h"

#include "scoped_handle.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Receive buffer and file buffer of the streamed download; fixed, so memory does not grow with
// the package.
constexpr long kStreamBufferBytes = 4L << 20;
constexpr size_t kFileBufferBytes = 1 << 20;

// Where a download's body goes. Nothing here may throw: it runs inside libcurl.
class BodySink {
public:
    virtual ~BodySink() = default;
    // Keeps the first offset bytes held (all of them must be there) and drops the rest; expected
    // is the size the body will reach when the answer announced one (0: unknown).
    virtual bool ContinueAt(unsigned long long offset, unsigned long long expected) = 0;
    virtual bool Append(const char* data, size_t size) = 0;
    virtual bool Finish() = 0;
};

// A file written through its own buffer: every write is a system call, and a package is megabytes.
class FileSink : public BodySink {
public:
    explicit FileSink(HANDLE file) : file_(file) {}
    bool ContinueAt(unsigned long long offset, unsigned long long) override
    {
        LARGE_INTEGER size = {}, at = {};
        at.QuadPart = static_cast<LONGLONG>(offset);
        return GetFileSizeEx(file_, &size) && static_cast<unsigned long long>(size.QuadPart) >= offset &&
               SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) && SetEndOfFile(file_);
    }
    bool Append(const char* data, size_t size) override
    {
        if (used_ + size > kFileBufferBytes && !Flush())
            return false;
        if (size >= kFileBufferBytes)
            return WriteAll(data, size);
        if (!buffer_)
            buffer_.reset(new (std::nothrow) char[kFileBufferBytes]);
        if (!buffer_)
            return WriteAll(data, size);
        std::memcpy(buffer_.get() + used_, data, size);
        used_ += size;
        return true;
    }
    bool Finish() override { return Flush(); }

private:
    bool Flush()
    {
        bool ok = WriteAll(buffer_.get(), used_);
        used_ = 0;
        return ok;
    }
    bool WriteAll(const char* data, size_t size)
    {
        while (size > 0) {
            DWORD written = 0;
            if (!WriteFile(file_, data, static_cast<DWORD>(std::min<size_t>(size, 1u << 30)), &written, nullptr) ||
                written == 0)
                return false;
            data += written;
            size -= written;
        }
        return true;
    }

    HANDLE file_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
};

class MemorySink : public BodySink {
public:
    MemorySink(std::string& body, size_t maxBytes) : body_(body), maxBytes_(maxBytes) {}
    bool ContinueAt(unsigned long long offset, unsigned long long expected) override
    {
        if (offset > body_.size())
            return false;
        body_.resize(static_cast<size_t>(offset));
        try {
            // Room for an announced size at once: growing by doubling would need up to three
            // times the package in a 32-bit address space.
            if (expected > body_.capacity() && expected <= maxBytes_)
                body_.reserve(static_cast<size_t>(expected));
        } catch (...) {  // std::bad_alloc
            return false;
        }
        return true;
    }
    bool Append(const char* data, size_t size) override
    {
        try {
            body_.append(data, size);
        } catch (...) {  // std::bad_alloc
            return false;
        }
        return true;
    }
    bool Finish() override { return true; }

private:
    std::string& body_;
    size_t maxBytes_;
};

// The head lines of the latest answer that decide about held bytes.
struct AnswerHead {
    std::string etag;
    std::string lastModified;
    std::string contentRange;

    // A weak ETag cannot guard a range (If-Range compares strongly): the date serves then.
    std::string Validator() const
    {
        if (!etag.empty() && etag.compare(0, 2, "W/") != 0)
            return etag;
        return lastModified;
    }
};

bool SameHeaderName(const char* line, size_t length, const char* name)
{
    size_t size = std::strlen(name);
    if (length <= size || line[size] != ':')
        return false;
    for (size_t i = 0; i < size; ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

std::string HeaderValue(const char* line, size_t length, size_t nameSize)
{
    std::string value(line + nameSize + 1, length - nameSize - 1);
    size_t first = value.find_first_not_of(" \t");
    size_t last = value.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

// "bytes S-E/T" (T may be "*"); false for anything else.
bool ParseContentRange(const std::string& text, unsigned long long& start, unsigned long long& end,
                       unsigned long long& total, bool& totalKnown)
{
    if (text.compare(0, 6, "bytes ") != 0)
        return false;
    const char* p = text.c_str() + 6;
    char* next = nullptr;
    auto number = [&](unsigned long long& value) {
        if (*p < '0' || *p > '9')
            return false;
        value = std::strtoull(p, &next, 10);
        p = next;
        return true;
    };
    if (!number(start) || *p++ != '-' || !number(end) || *p++ != '/' || end < start)
        return false;
    totalKnown = *p != '*';
    if (!totalKnown)
        return p[1] == '\0';
    return number(total) && *p == '\0' && end < total;
}

}  // namespace

// One download's decision and bytes, shared by the write, header and progress callbacks.
struct DownloadReceiver {
    enum class State { Waiting, Taking, Refused, RangeRefused };

    DownloadReceiver(CURL* curl, BodySink* body, const ResumePoint* heldBytes, unsigned long long size,
                     unsigned long long limit)
        : handle(curl), sink(body), from(heldBytes), knownSize(size), maxBytes(limit)
    {
    }

    CURL* handle;
    BodySink* sink;
    const ResumePoint* from;       // null, or the held bytes a fitting 206 continues
    unsigned long long knownSize;  // the package's size; 0: unknown
    unsigned long long maxBytes;   // no body grows beyond this
    AnswerHead head;
    DownloadOutcome* outcome = nullptr;  // told when an answer is taken
    State state = State::Waiting;
    unsigned long long base = 0;  // where the taken answer's body starts in the package
    unsigned long long held = 0;

    bool Ranged() const { return from && from->offset > 0 && !from->validator.empty(); }

    // A 206 continues the held bytes only when it starts where they end, runs to the end of a
    // package of the known size and came with their validator (when it names one at all).
    bool Fits() const
    {
        unsigned long long start = 0, end = 0, total = 0;
        bool totalKnown = false;
        if (!ParseContentRange(head.contentRange, start, end, total, totalKnown) || start != from->offset)
            return false;
        if (totalKnown && (end + 1 != total || (knownSize != 0 && total != knownSize)))
            return false;
        const bool byTag = from->validator[0] == '"';
        const std::string& answered = byTag ? head.etag : head.lastModified;
        return answered.empty() || answered == from->validator;
    }

    void TakeAt(unsigned long long offset)
    {
        curl_off_t announced = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        unsigned long long expected = announced > 0 ? offset + static_cast<unsigned long long>(announced) : 0;
        if (!sink->ContinueAt(offset, expected)) {
            state = State::Refused;
            return;
        }
        base = held = offset;
        state = State::Taking;
        if (outcome && outcome->onTaken)
            outcome->onTaken(outcome->onTakenContext, head.Validator());
    }

    // Called once the answer's head is complete (at its first body byte, or its end).
    // Obvious fault mended: a 3xx or error page was written into the package and shown as 100 %.
    void Decide()
    {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (status == 200)
            TakeAt(0);
        else if (status == 206 && Ranged() && Fits())
            TakeAt(from->offset);
        else if ((status == 206 || status == 416) && Ranged())
            state = State::RangeRefused;
        else
            state = State::Refused;
    }
};

namespace {

// Runs inside libcurl, a C library: nothing may be thrown through it. Taking less than the block
// fails the transfer (CURLE_WRITE_ERROR); so does a block that would pass the size limit, before
// any of it is written.
size_t ReceiveBlock(char* data, size_t size, size_t count, void* target)
{
    auto* receiver = static_cast<DownloadReceiver*>(target);
    size_t bytes = size * count;
    if (receiver->state == DownloadReceiver::State::Waiting)
        receiver->Decide();
    if (receiver->state != DownloadReceiver::State::Taking || bytes > receiver->maxBytes - receiver->held ||
        !receiver->sink->Append(data, bytes))
        return 0;
    receiver->held += bytes;
    return bytes;
}

size_t ReceiveHeader(char* line, size_t size, size_t count, void* target)
{
    auto* head = &static_cast<DownloadReceiver*>(target)->head;
    size_t length = size * count;
    try {
        if (length >= 5 && std::strncmp(line, "HTTP/", 5) == 0)
            *head = AnswerHead();  // a new answer (after a 100 or a proxy's CONNECT)
        else if (SameHeaderName(line, length, "ETag"))
            head->etag = HeaderValue(line, length, 4);
        else if (SameHeaderName(line, length, "Last-Modified"))
            head->lastModified = HeaderValue(line, length, 13);
        else if (SameHeaderName(line, length, "Content-Range"))
            head->contentRange = HeaderValue(line, length, 13);
    } catch (...) {  // std::bad_alloc
        return 0;
    }
    return length;
}

}  // namespace

// The download time rule of TransferLimits and the caller's progress callback (which has the
// older double-valued shape).
struct DownloadWatch {
    std::chrono::steady_clock::time_point start;
    long graceMs;
    long minBytesPerSecond;
    ProgressCallback callback;
    void* argument;
    const DownloadReceiver* receiver;
};

namespace {

// The caller sees the whole package: bytes held over the package's size, counted only once an
// answer's body is taken. Without a length in the answer the known size serves.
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
    const DownloadReceiver& receiver = *watch->receiver;
    double total = 0, now = 0;
    if (receiver.state == DownloadReceiver::State::Taking) {
        total = downloadTotal > 0 ? static_cast<double>(receiver.base + static_cast<unsigned long long>(downloadTotal))
                                  : static_cast<double>(receiver.knownSize);
        now = static_cast<double>(receiver.held);
    }
    return watch->callback(watch->argument, total, now, static_cast<double>(uploadTotal),
                           static_cast<double>(uploaded));
}

struct HeaderListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

int WritePackageFile(const std::wstring& filePath, const std::string& bytes)
{
    ScopedHandle file(CreateFileW(filePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return RequestContext::kFileNotWritten;
    FileSink sink(file.get());
    bool written = sink.Append(bytes.data(), bytes.size()) && sink.Finish();
    return written ? 0 : RequestContext::kFileNotWritten;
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

int RequestContext::PerformDownload(DownloadReceiver& receiver, ProgressCallback callback, void* argument,
                                    DownloadOutcome* outcome)
{
    std::unique_ptr<curl_slist, HeaderListFree> ifRange;
    if (receiver.Ranged()) {
        // CURLOPT_RANGE rather than RESUME_FROM: libcurl then leaves a 200 to us instead of failing.
        curl_easy_setopt(handle_, CURLOPT_RANGE, (std::to_string(receiver.from->offset) + "-").c_str());
        ifRange.reset(curl_slist_append(nullptr, ("If-Range: " + receiver.from->validator).c_str()));
        curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, ifRange.get());
    }
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &ReceiveBlock);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &receiver);
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &ReceiveHeader);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, &receiver);
    // An announced larger size is refused before the body comes; the write callback counts too,
    // so a body without Content-Length stops at the limit as well.
    curl_easy_setopt(handle_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(receiver.maxBytes));
    receiver.outcome = outcome;
    DownloadWatch watch = {};
    watch.callback = callback;
    watch.argument = argument;
    watch.receiver = &receiver;
    WatchDownload(watch);
    CURLcode result = curl_easy_perform(handle_);
    Observe(result, false, false);
    StopWatching();
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, nullptr);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, nullptr);
    curl_easy_setopt(handle_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(0));
    curl_easy_setopt(handle_, CURLOPT_RANGE, nullptr);
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, nullptr);
    if (result == CURLE_OK && receiver.state == DownloadReceiver::State::Waiting)
        receiver.Decide();  // an answer without a body
    // The last buffered block reaches the disk only now; a failure there is a failed download.
    bool finished = receiver.sink->Finish();

    const bool taken = receiver.state == DownloadReceiver::State::Taking;
    if (outcome) {
        outcome->transferResult = result;
        outcome->status = ResponseCode();
        outcome->resumed = taken && receiver.base > 0;
        outcome->rangeRefused = receiver.state == DownloadReceiver::State::RangeRefused;
        outcome->validator = taken ? receiver.head.Validator() : receiver.from ? receiver.from->validator : "";
        outcome->held = taken ? receiver.held : receiver.from ? receiver.from->offset : 0;
    }
    return result == CURLE_OK && taken && finished ? 0 : kNotOk;
}

int RequestContext::GetToMemoryResumable(std::string& body, unsigned long long maxBytes, const ResumePoint* from,
                                         DownloadOutcome* outcome)
{
    if (!handle_ || (from && from->offset != body.size()))
        return kTransferFailed;
    curl_easy_setopt(handle_, CURLOPT_FORBID_REUSE, 1L);
    size_t cap = limits_.maxInMemoryDownloadBytes;
    if (maxBytes != 0 && maxBytes < cap)
        cap = static_cast<size_t>(maxBytes);
    MemorySink sink(body, cap);
    DownloadReceiver receiver(handle_, &sink, from, maxBytes, cap);
    return PerformDownload(receiver, nullptr, nullptr, outcome) == 0 ? 0 : kTransferFailed;
}

int RequestContext::GetToMemoryThenFile(const std::wstring& filePath, unsigned long long maxBytes)
{
    std::string body;
    if (GetToMemoryResumable(body, maxBytes, nullptr, nullptr) != 0)
        return kTransferFailed;
    return WritePackageFile(filePath, body);
}

int RequestContext::GetStreamedToFile(const std::wstring& filePath, ProgressCallback callback, void* argument,
                                      unsigned long long maxBytes, const ResumePoint* from, DownloadOutcome* outcome)
{
    // Held bytes are kept until an answer replaces them; a fresh download starts from an empty file.
    const bool continuing = from && from->offset > 0;
    ScopedHandle file(CreateFileW(filePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  continuing ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !handle_)
        return kNotOk;
    // Large blocks: every receive is a system call, and a package is megabytes.
    curl_easy_setopt(handle_, CURLOPT_BUFFERSIZE, kStreamBufferBytes);
    FileSink sink(file.get());
    DownloadReceiver receiver(handle_, &sink, from, maxBytes,
                              maxBytes != 0 ? maxBytes : limits_.maxStreamedDownloadBytes);
    return PerformDownload(receiver, callback, argument, outcome);
}
