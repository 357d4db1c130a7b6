// TestServer; see test_server.h.
#include "test_server.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Longest head accepted while its blank line has not arrived; ReadRequest gives up on the
// connection past this.
constexpr size_t kMaxHead = 1 << 20;
// Largest Content-Length accepted; a bigger one makes ReadRequest fail before any body is read.
constexpr uint64_t kMaxBody = 64ull << 20;
// Size of each send of the body and the fallback when a reply's chunk works out to 0; PatternBlock
// holds this many bytes from any start point.
constexpr size_t kBlock = 1024 * 1024;

const struct {
    int status;
    const char* reason;
} kReasons[] = {
    {100, "Continue"}, {200, "OK"}, {204, "No Content"}, {206, "Partial Content"},
    {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"}, {304, "Not Modified"},
    {307, "Temporary Redirect"}, {400, "Bad Request"}, {403, "Forbidden"}, {404, "Not Found"},
    {405, "Method Not Allowed"}, {416, "Range Not Satisfiable"}, {500, "Internal Server Error"}, {502, "Bad Gateway"}, {503, "Service Unavailable"},
};

// Linear lookup in kReasons; a status missing from the table gets the word "Status" as its phrase.
const char* ReasonFor(int status)
{
    for (const auto& entry : kReasons)
        if (entry.status == status)
            return entry.reason;
    return "Status";
}

// Sizes are checked first so std::equal never reads past the end of b.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return tolower(x) == tolower(y); });
}

bool PathMatches(const std::string& pattern, const std::string& path)
{
    if (pattern == "*")
        return true;
    if (!pattern.empty() && pattern.back() == '*')
        return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == path;
}

// >0 ready, 0 timed out, <0 error.
int WaitReadable(SOCKET socket, int ms)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    // Splits milliseconds into seconds and microseconds, so 100 becomes {0, 100000}; Winsock
    // ignores select's first argument.
    timeval timeout = {ms / 1000, (ms % 1000) * 1000};
    return select(0, &readable, nullptr, nullptr, &timeout);
}

int WaitWritable(SOCKET socket, int ms)
{
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(socket, &writable);
    timeval timeout = {ms / 1000, (ms % 1000) * 1000};
    return select(0, nullptr, &writable, nullptr, &timeout);
}

// A pattern block long enough to serve any offset: the pattern repeats every 251 bytes.
const std::string& PatternBlock()
{
    // Built once on first use and shared by every connection thread.
    static const std::string block = [] {
        // The 251 extra bytes let a send start at offset % 251 and still find kBlock bytes: for
        // offset 1000 it starts at index 247, and byte 247 + k equals PatternByte(1000 + k)
        // because both are taken modulo 251.
        std::string bytes(kBlock + 251, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = PatternByte(i);
        return bytes;
    }();
    return block;
}

// The first offset of "Range: bytes=N-"; false without one (other forms are not served).
bool RangeStart(const RecordedRequest& request, uint64_t& start)
{
    std::string value;
    static const std::string kPrefix = "bytes=";
    // The prefix test runs before back(), so an empty value returns false without reading past it;
    // "bytes=0-99" fails because it does not end in '-'.
    if (!request.Header("Range", &value) || value.compare(0, kPrefix.size(), kPrefix) != 0 || value.back() != '-')
        return false;
    // Strips the prefix and the trailing dash: "bytes=100-" leaves "100".
    std::string digits = value.substr(kPrefix.size(), value.size() - kPrefix.size() - 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    start = std::strtoull(digits.c_str(), nullptr, 10);
    return true;
}

// The value of one of the reply's own header lines, e.g. its ETag; empty when it has none.
std::string ReplyHeader(const Reply& reply, const std::string& name)
{
    // Reuses RecordedRequest::Header's name matching on the reply's header lines, so lookup is
    // case-insensitive and trims the same way.
    RecordedRequest lines;
    lines.headerLines = reply.headers;
    std::string value;
    return lines.Header(name, &value) ? value : std::string();
}

// An If-Range that is absent or names the reply's current validator (ETag or date).
bool IfRangeHolds(const RecordedRequest& request, const Reply& reply)
{
    std::string validator;
    if (!request.Header("If-Range", &validator))
        return true;
    // An If-Range with an empty value never holds, even if a reply header is also empty.
    return !validator.empty() &&
           (validator == ReplyHeader(reply, "ETag") || validator == ReplyHeader(reply, "Last-Modified"));
}

// How a reply answers the request's range: status, the body's first byte and the extra head line.
struct RangeAnswer {
    // The status that goes on the wire, which may differ from the Reply's own status.
    int status;
    uint64_t start = 0;
    std::string contentRange;  // empty: none
};

// Only a 200 reply with a usable "bytes=N-" is changed; every other case returns the reply's own
// status, start 0 and no Content-Range.
RangeAnswer AnswerRange(const Reply& reply, const RecordedRequest& request, uint64_t size)
{
    RangeAnswer answer = {reply.status, 0, std::string()};
    uint64_t start = 0;
    if (reply.status != 200 || reply.ranges == Reply::Ranges::Ignore || !RangeStart(request, start))
        return answer;
    auto whole = [&](uint64_t from) {
        return std::to_string(from) + "-" + std::to_string(size - 1) + "/" + std::to_string(size);
    };
    switch (reply.ranges) {
    case Reply::Ranges::Honour:
    case Reply::Ranges::HonourIgnoringIfRange:
        // Only Honour checks If-Range; when it fails the whole body goes out as 200.
        if (reply.ranges == Reply::Ranges::Honour && !IfRangeHolds(request, reply))
            return answer;
        if (start >= size)
            return {416, 0, "bytes */" + std::to_string(size)};
        return {206, start, "bytes " + whole(start)};
    case Reply::Ranges::Refuse:
        return {416, 0, "bytes */" + std::to_string(size)};
    case Reply::Ranges::Misfit:
        // Claims the whole body from 0 even though the client asked for another offset.
        return {206, 0, "bytes " + whole(0)};
    default:
        return answer;
    }
}

}  // namespace

// Gives the same bytes a generated body carries from offset, for tests to compare what they
// received.
std::string PatternBytes(uint64_t offset, size_t count)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = PatternByte(offset + i);
    return bytes;
}

std::string RecordedRequest::Path() const
{
    // Without a '?' the whole target is the path.
    return target.substr(0, target.find('?'));
}

std::string RecordedRequest::Query() const
{
    size_t mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

bool RecordedRequest::Header(const std::string& name, std::string* value) const
{
    for (const std::string& line : headerLines) {
        size_t colon = line.find(':');
        if (colon == std::string::npos || !EqualNoCase(line.substr(0, colon), name))
            continue;
        if (value) {
            // Only leading spaces and tabs are dropped; a line with nothing after the colon yields
            // an empty value but still counts as found.
            size_t start = line.find_first_not_of(" \t", colon + 1);
            *value = start == std::string::npos ? std::string() : line.substr(start);
        }
        return true;
    }
    return false;
}

TestServer::TestServer(std::vector<Route> routes)
{
    SetRoutes(std::move(routes));
}

TestServer::~TestServer()
{
    Stop();
}

bool TestServer::Start(unsigned short port)
{
    WSADATA data;
    // winsockStarted_ is set right after so Stop cleans up Winsock even when a later step here
    // fails.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return false;
    winsockStarted_ = true;
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET)
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    // Bound to loopback only, so only this machine can connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    int length = sizeof(address);
    // getsockname reads back the port the system chose when port is 0.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener_, SOMAXCONN) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(listener_);
        listener_ = INVALID_SOCKET;
        return false;
    }
    port_ = ntohs(address.sin_port);
    stopping_ = false;
    // Manual reset, so once Stop sets it every later Pause returns at once.
    stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    acceptThread_ = std::thread(&TestServer::AcceptLoop, this);
    return true;
}

std::string DescribeRequests(const std::vector<RecordedRequest>& requests)
{
    std::string text;
    for (const RecordedRequest& request : requests)
        text += request.method + " " + request.target + "\n";
    return text;
}

void TestServer::Stop()
{
    // The flag is set before anything is joined, since the accept loop and every connection thread
    // poll it.
    stopping_ = true;
    if (stopEvent_)
        SetEvent(stopEvent_);
    if (acceptThread_.joinable())
        acceptThread_.join();  // it looks at the stop flag at least every 100 ms
    // The listener closes only after the accept thread has returned, so that thread never selects
    // on a closed socket.
    if (listener_ != INVALID_SOCKET) {
        closesocket(listener_);
        listener_ = INVALID_SOCKET;
    }
    // Safe to walk without a lock because the accept thread, the only other user of the list, has
    // already exited.
    for (Connection& connection : connections_)
        connection.thread.join();  // each polls the stop flag
    connections_.clear();
    // Closed only after every connection thread has joined, since Pause waits on this handle.
    if (stopEvent_) {
        CloseHandle(stopEvent_);
        stopEvent_ = nullptr;
    }
    if (winsockStarted_) {
        WSACleanup();
        winsockStarted_ = false;
    }
}

std::string TestServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

void TestServer::SetRoutes(std::vector<Route> routes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    routes_ = std::move(routes);
    // used_ stays parallel to routes_, and a new route set starts with every count at 0.
    used_.assign(routes_.size(), 0);
}

void TestServer::AddRoute(Route route)
{
    std::lock_guard<std::mutex> lock(mutex_);
    routes_.push_back(std::move(route));
    used_.push_back(0);
}

std::vector<RecordedRequest> TestServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

size_t TestServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

void TestServer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
    bodyBytesSent_ = 0;
}

bool TestServer::WaitForRequests(size_t count, DWORD timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns true as soon as at least count requests are recorded, including ones recorded before
    // the call.
    return recorded_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return requests_.size() >= count; });
}

bool TestServer::WaitUntilIdle(DWORD timeoutMs) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Polls the atomic counter each millisecond instead of waiting on a condition.
    while (active_ > 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Sleep(1);
    }
    return true;
}

void TestServer::SetObserver(Observer observer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

void TestServer::AcceptLoop()
{
    // Accepts only what is waiting, so that the stop never depends on a blocked accept waking up.
    while (!stopping_) {
        // Polling with a 100 ms time-out lets the loop see stopping_ without a blocking accept.
        int ready = WaitReadable(listener_, 100);
        if (ready < 0)
            return;
        if (ready == 0)
            continue;
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        // Finished threads are joined and dropped before each new connection, so the list does not
        // grow with every request.
        connections_.remove_if([](Connection& c) {
            if (!c.done)
                return false;
            c.thread.join();
            return true;
        });
        // A std::list keeps this element's address fixed while other elements are added or
        // removed, which the thread's reference relies on.
        connections_.emplace_back();
        Connection& connection = connections_.back();
        // Counted before the thread starts so WaitUntilIdle can never miss a connection that was
        // accepted.
        ++active_;
        connection.thread = std::thread([this, client, &connection] {
            Serve(client);
            // done is set last, so remove_if only joins a thread that no longer touches its
            // element.
            --active_;
            connection.done = true;
        });
    }
}

void TestServer::Serve(SOCKET socket)
{
    RecordedRequest request;
    if (!ReadRequest(socket, request)) {
        closesocket(socket);
        return;
    }
    // In proxy mode the request is recorded before relaying, and the observer gets the status
    // Relay returns.
    if (forwardProxy_) {
        Observer observer;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
            observer = observer_;
        }
        recorded_.notify_all();
        int status = Relay(socket, request);
        if (observer)
            observer(request, status);
        return;
    }
    // The route is chosen and its use counted before the request is recorded.
    Reply reply = Choose(request);
    Observer observer;
    {
        // The observer is copied under the lock and called outside it, so it may call back into
        // the server.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        observer = observer_;
    }
    recorded_.notify_all();
    if (observer) {
        // The status as sent: a range may turn the reply's 200 into a 206 or a 416.
        uint64_t size = reply.generatedBytes ? reply.generatedBytes : Substitute(reply.body).size();
        // Uses the same size and AnswerRange as SendReply, so it reports the status that will be
        // sent.
        observer(request, AnswerRange(reply, request, size).status);
    }
    SendReply(socket, reply, request);
}

// Appends to request.raw until the head and a body of Content-Length bytes have arrived; false on
// a malformed request line, an oversized head or body, a closed socket or a stop.
bool TestServer::ReadRequest(SOCKET socket, RecordedRequest& request)
{
    std::string& raw = request.raw;
    size_t headEnd = std::string::npos;
    uint64_t bodyLength = 0;
    bool continued = false;
    char buffer[16384];
    for (;;) {
        if (headEnd == std::string::npos) {
            // The head is parsed only once; after that headEnd marks where the body starts.
            headEnd = raw.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::string head = raw.substr(0, headEnd);
                size_t lineEnd = head.find("\r\n");
                std::string requestLine = head.substr(0, lineEnd);
                size_t first = requestLine.find(' ');
                // Passing npos when there is no first space makes this find return npos too, so
                // the check below rejects the line.
                size_t second = requestLine.find(' ', first == std::string::npos ? first : first + 1);
                if (first == std::string::npos || second == std::string::npos)
                    return false;
                request.method = requestLine.substr(0, first);
                request.target = requestLine.substr(first + 1, second - first - 1);
                request.version = requestLine.substr(second + 1);
                // Each pass takes the text between one CRLF and the next; a head holding only the
                // request line records no header lines.
                while (lineEnd != std::string::npos) {
                    size_t next = head.find("\r\n", lineEnd + 2);
                    request.headerLines.push_back(head.substr(lineEnd + 2, next == std::string::npos
                                                                                ? std::string::npos
                                                                                : next - lineEnd - 2));
                    lineEnd = next;
                }
                std::string value;
                // A missing or non-numeric Content-Length gives 0, so the request has no body.
                if (request.Header("Content-Length", &value))
                    bodyLength = std::strtoull(value.c_str(), nullptr, 10);
                if (bodyLength > kMaxBody)
                    return false;
                // Moves past the blank line so headEnd points at the first body byte.
                headEnd += 4;
            } else if (raw.size() > kMaxHead) {
                return false;
            }
        }
        if (headEnd != std::string::npos) {
            // Bytes past the declared length are dropped from raw so it holds only this request.
            if (raw.size() >= headEnd + bodyLength) {
                raw.resize(headEnd + bodyLength);
                request.body = raw.substr(headEnd);
                return true;
            }
            std::string expect;
            // Sent at most once, and only while the body is still incomplete.
            if (!continued && request.Header("Expect", &expect) && EqualNoCase(expect, "100-continue")) {
                continued = true;
                static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                SendAll(socket, kContinue, sizeof(kContinue) - 1);
            }
        }
        // Waits in 100 ms steps so a stop is noticed while the client is silent.
        int ready = WaitReadable(socket, 100);
        if (stopping_ || ready < 0)
            return false;
        if (ready == 0)
            continue;
        int received = recv(socket, buffer, sizeof(buffer), 0);
        if (received <= 0)
            return false;
        raw.append(buffer, received);
    }
}

Reply TestServer::Choose(const RecordedRequest& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string path = request.Path();
    for (size_t i = 0; i < routes_.size(); ++i) {
        // A route with times 2 answers the first two requests that match it; the third falls
        // through to later routes.
        if (!PathMatches(routes_[i].path, path) || (routes_[i].times > 0 && used_[i] >= routes_[i].times))
            continue;
        ++used_[i];
        return routes_[i].reply;
    }
    // An unmatched path gets a 404 whose body names the path.
    Reply missing;
    missing.status = 404;
    missing.body = "no reply for " + path;
    return missing;
}

std::string TestServer::Substitute(const std::string& text) const
{
    static const std::string kPort = "$PORT";
    std::string out = text;
    // Searching again after the inserted port means the port's own digits are never rescanned.
    for (size_t at = out.find(kPort); at != std::string::npos; at = out.find(kPort, at)) {
        std::string port = std::to_string(port_);
        out.replace(at, kPort.size(), port);
        at += port.size();
    }
    return out;
}

void TestServer::SendReply(SOCKET socket, const Reply& reply, const RecordedRequest& request)
{
    if (reply.endBeforeReply) {
        if (reply.ending == Reply::Ending::Stall)
            HoldUntilClosed(socket);
        else
            CloseGracefully(socket);
        return;
    }
    // Generated bodies are never built in memory; their bytes come from PatternBlock while
    // sending.
    std::string body = reply.generatedBytes ? std::string() : Substitute(reply.body);
    uint64_t size = reply.generatedBytes ? reply.generatedBytes : body.size();
    // A 416 has start 0, so end is 0 and Content-Length works out to 0.
    RangeAnswer range = AnswerRange(reply, request, size);
    // A 416 carries no part of the body.
    uint64_t end = range.status == 416 ? range.start : size;

    // A custom reason is kept only while the status is unchanged, so a 206 never carries a phrase
    // written for 200.
    std::string head = "HTTP/1.1 " + std::to_string(range.status) + " " +
                       (reply.reason.empty() || range.status != reply.status ? ReasonFor(range.status) : reply.reason) +
                       "\r\n";
    // declaredLength applies only when the status is unchanged; for a 206 from 400 of 1000 bytes
    // the header says 600.
    if (reply.sendLength)
        head += "Content-Length: " +
                std::to_string(reply.declaredLength >= 0 && range.status == reply.status
                                   ? static_cast<uint64_t>(reply.declaredLength)
                                   : end - range.start) +
                "\r\n";
    if (!range.contentRange.empty())
        head += "Content-Range: " + range.contentRange + "\r\n";
    head += "Connection: close\r\n";
    // Scripted headers follow the generated ones, so a duplicate name appears twice.
    for (const std::string& line : reply.headers)
        head += Substitute(line) + "\r\n";
    head += "\r\n";
    if (!SendAll(socket, head.data(), head.size())) {
        closesocket(socket);
        return;
    }

    // The cut or stall lies at an offset of the whole body: a range starting past it sends nothing.
    uint64_t stop = reply.ending == Reply::Ending::Complete ? end : std::min(end, reply.endAfter.Of(size));
    // A cut at 50% of 1000 bytes stops at 500: a range from 400 sends 100 bytes, one from 600
    // sends none.
    uint64_t limit = stop > range.start ? stop - range.start : 0;
    uint64_t chunk = reply.chunk.Of(size);
    if (chunk == 0)
        chunk = kBlock;
    uint64_t sent = 0;
    while (sent < limit) {
        // The delay comes between chunks, never before the first, and a stop during it closes the
        // socket.
        if (sent > 0 && reply.delayMs > 0 && !Pause(reply.delayMs)) {
            closesocket(socket);
            return;
        }
        uint64_t piece = std::min(chunk, limit - sent);
        bool ok = true;
        for (uint64_t done = 0; ok && done < piece;) {
            // Each chunk is further split into sends of at most kBlock bytes.
            size_t block = static_cast<size_t>(std::min<uint64_t>(kBlock, piece - done));
            uint64_t offset = range.start + sent + done;
            const char* data = reply.generatedBytes ? PatternBlock().data() + offset % 251 : body.data() + offset;
            ok = SendAll(socket, data, block);
            // Counts only blocks that were fully sent.
            if (ok)
                bodyBytesSent_ += block;
            done += block;
        }
        if (!ok) {
            closesocket(socket);
            return;
        }
        sent += piece;
    }
    // Cut and Complete both close gracefully; they differ only in where stop fell.
    if (reply.ending == Reply::Ending::Stall)
        HoldUntilClosed(socket);
    else
        CloseGracefully(socket);
}

bool TestServer::SendAll(SOCKET socket, const char* data, size_t size)
{
    // A blocking send waits for as long as the peer does not read, and Stop() joins this thread:
    // send without blocking and look at the stop flag while the peer's window stays full.
    u_long nonBlocking = 1;
    // Set on every call; it stays non-blocking for the later HoldUntilClosed and CloseGracefully
    // reads, which only recv after select reports data.
    ioctlsocket(socket, FIONBIO, &nonBlocking);
    while (size > 0) {
        if (stopping_)
            return false;
        int sent = send(socket, data, static_cast<int>(std::min<size_t>(size, 1 << 20)), 0);
        if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
            // A time-out just loops back to check stopping_ again.
            if (WaitWritable(socket, 100) < 0)
                return false;
            continue;
        }
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool TestServer::Pause(DWORD ms)
{
    // The stop event being signalled ends the wait early and yields false.
    return WaitForSingleObject(stopEvent_, ms) == WAIT_TIMEOUT;
}

void TestServer::HoldUntilClosed(SOCKET socket)
{
    char buffer[4096];
    // Reads and discards until the client closes, errors out or the server stops.
    while (!stopping_) {
        int ready = WaitReadable(socket, 100);
        if (ready < 0 || (ready > 0 && recv(socket, buffer, sizeof(buffer), 0) <= 0))
            break;  // the client gave up
    }
    closesocket(socket);
}

void TestServer::CloseGracefully(SOCKET socket)
{
    // Half-close, then let the client finish reading before the socket goes.
    shutdown(socket, SD_SEND);
    char buffer[4096];
    // Gives the client up to 2 seconds, in 100 ms steps, to read the reply and close first.
    for (int waited = 0; waited < 2000 && !stopping_; waited += 100) {
        int ready = WaitReadable(socket, 100);
        if (ready < 0 || (ready > 0 && recv(socket, buffer, sizeof(buffer), 0) <= 0))
            break;
    }
    closesocket(socket);
}
