// The test update server: loopback HTTP/1.1 over Winsock that records every request exactly as
// it arrived and answers with scripted replies (any status, a body with or without
// Content-Length, redirects, byte ranges honoured or not, a cut at a byte offset, a stall, paced
// sending), counting the body bytes it sends. One connection per
// request: every reply carries "Connection: close". In its forward-proxy mode it instead relays
// each request to the origin the request names (and tunnels CONNECT), recording what it relayed.
// Used in-process by the tests and benchmarks and by the quarrow-test-server program.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A number of body bytes, or a percentage of the body's length.
struct ByteAmount {
    uint64_t value = 0;
    bool percent = false;
    uint64_t Of(uint64_t total) const { return percent ? total * value / 100 : value; }
};

struct Reply {
    enum class Ending { Complete, Cut, Stall };
    // What the reply does with a request's "Range: bytes=N-". Honour answers 206 from N with
    // Content-Range while If-Range is absent or names the reply's ETag (or Last-Modified) header,
    // else 200 with the whole body, and 416 for N at or past the end; HonourIgnoringIfRange
    // answers 206 whatever If-Range says; Refuse answers 416; Misfit answers 206 with the whole
    // body from byte 0, which is not what was asked for.
    enum class Ranges { Ignore, Honour, HonourIgnoringIfRange, Refuse, Misfit };

    int status = 200;
    std::string reason;                // empty: the usual phrase of the status
    std::vector<std::string> headers;  // extra "Name: value" lines; "$PORT" becomes the port
    std::string body;                  // "$PORT" becomes the port
    uint64_t generatedBytes = 0;       // when not 0, the body is this many PatternByte bytes
    bool sendLength = true;            // false: no Content-Length, closing ends the body
    int64_t declaredLength = -1;       // a Content-Length to claim instead of the real one
    ByteAmount chunk;                  // size of each send; 0 sends 64 KiB blocks
    int delayMs = 0;                   // pause before every chunk after the first
    Ranges ranges = Ranges::Ignore;
    Ending ending = Ending::Complete;
    bool endBeforeReply = false;  // cut or stall before anything is sent
    ByteAmount endAfter;          // else: the body's offset of the cut or stall (a range sends up to it)
};

struct Route {
    std::string path = "*";  // request path without query; "*" is any; a trailing "*" a prefix
    int times = 0;           // requests it answers before it is used up; 0 is no limit
    Reply reply;
};

struct RecordedRequest {
    std::string raw;  // head and body bytes exactly as they arrived
    std::string method;
    std::string target;  // with the query
    std::string version;
    std::vector<std::string> headerLines;  // in order, without line ends
    std::string body;

    std::string Path() const;
    std::string Query() const;
    // Value of the first header line with that name (case-insensitive); false when none.
    bool Header(const std::string& name, std::string* value = nullptr) const;
};

// "METHOD target" of each request, one a line: what a test prints when the count is not its own.
std::string DescribeRequests(const std::vector<RecordedRequest>& requests);

// The generated body: byte n is n modulo 251, so a shifted or dropped block shows.
inline char PatternByte(uint64_t offset)
{
    return static_cast<char>(offset % 251);
}
std::string PatternBytes(uint64_t offset, size_t count);

class TestServer {
public:
    using Observer = std::function<void(const RecordedRequest& request, int status)>;

    explicit TestServer(std::vector<Route> routes = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. False when the port cannot be bound.
    bool Start(unsigned short port = 0);
    void Stop();

    unsigned short Port() const { return port_; }
    std::string BaseUrl() const;  // "http://127.0.0.1:<port>"

    // Routes are tried in order; the first that matches and is not used up answers, else 404.
    void SetRoutes(std::vector<Route> routes);
    void AddRoute(Route route);

    std::vector<RecordedRequest> Requests() const;
    size_t RequestCount() const;
    // Forgets the recorded requests and zeroes the count of body bytes sent.
    void ClearRequests();
    // Body bytes of every reply sent so far (heads not counted).
    uint64_t BodyBytesSent() const { return bodyBytesSent_; }
    bool WaitForRequests(size_t count, DWORD timeoutMs) const;
    // Waits until no connection is being served (benchmarks start each timed exchange on a quiet
    // server); false on time-out.
    bool WaitUntilIdle(DWORD timeoutMs) const;
    // Called on the connection's thread for every request, with the status it is answered with
    // (206 or 416 when a range turned the reply's 200 into one).
    void SetObserver(Observer observer);
    // Forward-proxy mode: routes are not used; a request with an absolute "http://host:port/..."
    // target is relayed in origin form and the origin's reply passed back, a CONNECT request is
    // answered 200 and tunnelled; an origin that cannot be reached gets 502. Every request is
    // recorded as it arrived (absolute target, or "host:port" for CONNECT).
    void SetForwardProxy(bool on) { forwardProxy_ = on; }

private:
    struct Connection {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void AcceptLoop();
    void Serve(SOCKET socket);
    bool ReadRequest(SOCKET socket, RecordedRequest& request);
    Reply Choose(const RecordedRequest& request);
    void SendReply(SOCKET socket, const Reply& reply, const RecordedRequest& request);
    bool SendAll(SOCKET socket, const char* data, size_t size);
    bool Pause(DWORD ms);  // false when the server is stopping
    void HoldUntilClosed(SOCKET socket);
    void CloseGracefully(SOCKET socket);
    std::string Substitute(const std::string& text) const;
    // forward_proxy.cpp
    int Relay(SOCKET client, const RecordedRequest& request);
    void Pump(SOCKET client, SOCKET origin);

    mutable std::mutex mutex_;
    mutable std::condition_variable recorded_;
    std::vector<Route> routes_;
    std::vector<int> used_;  // requests answered per route
    std::vector<RecordedRequest> requests_;
    Observer observer_;

    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    bool winsockStarted_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> forwardProxy_{false};
    std::atomic<int> active_{0};  // connections being served
    std::atomic<uint64_t> bodyBytesSent_{0};
    HANDLE stopEvent_ = nullptr;
    std::thread acceptThread_;
    std::list<Connection> connections_;  // touched by the accept thread and Stop only
};
