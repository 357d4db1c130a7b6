// The four transfer modes against the test server: result values, header lines by mode, files
// left behind, and the transfer limits that end a stalled exchange.
#include "request_context.h"
#include "service_fixture.h"

#include "ansi_text.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>

namespace {

enum class Mode { Post, Get, MemoryThenFile, Streamed };

int Transfer(Mode mode, const std::string& url, const std::wstring& file = std::wstring(),
        std::string* response = nullptr)
{
    RequestContext context;
    context.Open(url);
    std::string answer;
    int result = 0;
    switch (mode) {
    case Mode::Post: result = context.PostToMemory("a=1", answer); break;
    case Mode::Get: result = context.GetToMemory(answer); break;
    case Mode::MemoryThenFile: result = context.GetToMemoryThenFile(file); break;
    case Mode::Streamed: result = context.GetStreamedToFile(file, nullptr, nullptr); break;
    }
    if (response)
        *response = answer;
    return result;
}

Reply Cut(uint64_t afterBytes, bool beforeReply = false)
{
    Reply reply;
    reply.generatedBytes = 100000;
    reply.ending = Reply::Ending::Cut;
    reply.endAfter.value = afterBytes;
    reply.endBeforeReply = beforeReply;
    return reply;
}

// The text as a gzip member, as a server that compresses its answers sends it.
std::string Gzip(const std::string& text)
{
    z_stream stream = {};
    std::string packed(compressBound(static_cast<uLong>(text.size())) + 32, '\0');
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::string();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(&packed[0]);
    stream.avail_out = static_cast<uInt>(packed.size());
    int result = deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? packed : std::string();
}

unsigned short UnusedPort()
{
    TestServer probe;
    probe.Start();
    unsigned short port = probe.Port();
    probe.Stop();
    return port;
}

}  // namespace

using RequestContextTest = ServiceTest;

TEST_F(RequestContextTest, InMemoryModesReturnTheAnswerOnlyFor200)
{
    Reply redirect = Body("moved", 302);
    redirect.headers.push_back("Location: http://127.0.0.1:$PORT/elsewhere");
    Reply unsized = Body("no length given");
    unsized.sendLength = false;
    const struct {
        const char* name;
        Reply reply;
        int expected;
        const char* response;
    } cases[] = {
        {"200 with body", Body("hello"), 0, "hello"},
        {"200 without Content-Length", unsized, 0, "no length given"},
        {"404", Body("missing", 404), RequestContext::kNotOk, ""},
        {"500", Body("oops", 500), RequestContext::kNotOk, ""},
        {"302 is not followed", redirect, RequestContext::kNotOk, ""},
        {"204", Body("", 204), RequestContext::kNotOk, ""},
        {"closed before any reply", Cut(0, true), CURLE_GOT_NOTHING, ""},
        {"cut inside the body", Cut(5000), CURLE_PARTIAL_FILE, ""},
    };
    for (Mode mode : {Mode::Post, Mode::Get}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == Mode::Post ? " (post)" : " (get)"));
            Serve(c.reply);
            server.ClearRequests();
            std::string response = "untouched";
            EXPECT_EQ(c.expected, Transfer(mode, Url("/x"), std::wstring(), &response));
            EXPECT_EQ(c.expected == 0 ? std::string(c.response) : std::string(), response);
            EXPECT_EQ(1u, server.RequestCount());
        }
    }
}

TEST_F(RequestContextTest, RefusedConnectionIsLibcurlsOwnResult)
{
    std::string url = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/";
    EXPECT_EQ(CURLE_COULDNT_CONNECT, Transfer(Mode::Get, url));
    EXPECT_EQ(RequestContext::kNotOk, Transfer(Mode::Streamed, url, TempFolder().File(L"x")));
}

// Every request carries the User-Agent, which some CDN and firewall rules require; the other
// client lines and the offer of gzip go only with the answers held in memory.
TEST_F(RequestContextTest, OnlyInMemoryModesSendTheClientsHeaderLines)
{
    TempFolder folder;
    Serve(Body("ok"));
    const struct {
        Mode mode;
        const char* method;
        bool clientHeaders;
    } cases[] = {
        {Mode::Post, "POST", true},
        {Mode::Get, "GET", true},
        {Mode::MemoryThenFile, "GET", false},
        {Mode::Streamed, "GET", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        server.ClearRequests();
        ASSERT_EQ(0, Transfer(c.mode, Url("/h?q=1"), folder.File(L"h.bin")));
        RecordedRequest request = LastRequest();
        EXPECT_EQ(c.method, request.method);
        EXPECT_EQ("/h?q=1", request.target);
        const std::vector<std::string>& lines = request.headerLines;
        if (c.clientHeaders) {
            // All six, once each, in their order.
            auto at = lines.begin();
            for (const std::string& expected : ClientHeaderLines()) {
                EXPECT_EQ(1, std::count(lines.begin(), lines.end(), expected)) << expected;
                at = std::find(at, lines.end(), expected);
                EXPECT_NE(lines.end(), at) << "out of order: " << expected;
            }
            EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Accept-Encoding: gzip"));
        } else {
            EXPECT_EQ(1, std::count(lines.begin(), lines.end(), ClientHeaderLines()[0]));
            EXPECT_FALSE(request.Header("Accept-Encoding"));
            EXPECT_FALSE(request.Header("Accept-Charset"));
            EXPECT_FALSE(request.Header("Accept-Language"));
            EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Accept: */*"));
        }
        EXPECT_EQ(c.mode == Mode::Post ? "a=1" : "", request.body);
    }
}

TEST_F(RequestContextTest, ReopeningBuildsTheHeaderListAfresh)
{
    Serve(Body("ok"));
    RequestContext context;
    context.Open(Url("/first"));
    context.Open(Url("/second"));
    std::string response;
    ASSERT_EQ(0, context.GetToMemory(response));
    RecordedRequest request = LastRequest();
    EXPECT_EQ("/second", request.target);
    EXPECT_EQ(1, std::count(request.headerLines.begin(), request.headerLines.end(), ClientHeaderLines()[0]));
}

TEST_F(RequestContextTest, FileModesLeaveTheirFilesAsDescribed)
{
    TempFolder folder;
    std::wstring file = folder.File(L"package.bin");
    std::string body = PatternBytes(0, 100000);
    const struct {
        const char* name;
        Mode mode;
        Reply reply;
        int expected;
        bool fileAfter;
        std::string content;  // when the file exists afterwards
    } cases[] = {
        {"streamed, complete", Mode::Streamed, Body(body), 0, true, body},
        {"streamed, cut half-way keeps the part", Mode::Streamed, Cut(40000), RequestContext::kNotOk, true,
         body.substr(0, 40000)},
        // Obvious fault mended: the error page was written into the package.
        {"streamed, error page is not written", Mode::Streamed, Body("gone", 404), RequestContext::kNotOk, true, ""},
        {"in memory, complete", Mode::MemoryThenFile, Body(body), 0, true, body},
        {"in memory, cut half-way writes nothing", Mode::MemoryThenFile, Cut(40000),
         RequestContext::kTransferFailed, false, ""},
        {"in memory, error page writes nothing", Mode::MemoryThenFile, Body("gone", 404),
         RequestContext::kTransferFailed, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(file.c_str());
        Serve(c.reply);
        EXPECT_EQ(c.expected, Transfer(c.mode, Url("/p"), file));
        ASSERT_EQ(c.fileAfter, FileExists(file));
        if (c.fileAfter) {
            std::vector<char> bytes;
            ASSERT_TRUE(ReadFileBytes(file, bytes));
            EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == c.content);
        }
    }

    // A complete in-memory download replaces the file's old content.
    ASSERT_TRUE(WriteFileBytes(file, std::vector<char>(200000, 'x')));
    Serve(Body(body));
    EXPECT_EQ(0, Transfer(Mode::MemoryThenFile, Url("/p"), file));
    std::vector<char> bytes;
    ASSERT_TRUE(ReadFileBytes(file, bytes));
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == body);
}

TEST_F(RequestContextTest, FileThatCannotBeCreatedFailsCleanly)
{
    TempFolder folder;
    std::wstring file = folder.File(L"no-such-folder\\package.bin");
    Serve(Body("content"));
    // The streamed download opens the file first and sends nothing.
    EXPECT_EQ(RequestContext::kNotOk, Transfer(Mode::Streamed, Url("/p"), file));
    EXPECT_EQ(0u, server.RequestCount());
    // The in-memory download finds out after a complete transfer.
    EXPECT_EQ(RequestContext::kFileNotWritten, Transfer(Mode::MemoryThenFile, Url("/p"), file));
    EXPECT_EQ(1u, server.RequestCount());
    EXPECT_FALSE(FileExists(file));
}

TEST_F(RequestContextTest, StalledServerEndsAsAFailureWithinTheLimits)
{
    TempFolder folder;
    Reply silent;
    silent.ending = Reply::Ending::Stall;
    silent.endBeforeReply = true;
    Reply halfway = Cut(30000);
    halfway.ending = Reply::Ending::Stall;
    const struct {
        const char* name;
        Mode mode;
        Reply reply;
        int expected;
    } cases[] = {
        {"nothing after the request", Mode::Post, silent, CURLE_OPERATION_TIMEDOUT},
        {"stall inside a streamed download", Mode::Streamed, halfway, RequestContext::kNotOk},
        {"stall inside an in-memory download", Mode::MemoryThenFile, halfway, RequestContext::kTransferFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.reply);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.expected, Transfer(c.mode, Url("/stall"), folder.File(L"s.bin")));
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // 1 s below 1 byte per second, but libcurl averages the speed over its last seconds, so
        // bytes that came before a stall keep it alive a little longer.
        EXPECT_LT(seconds, 30.0);
    }
}

TEST_F(RequestContextTest, TricklingServerCannotHoldAnyTransfer)
{
    TempFolder folder;
    TransferLimits limits = GetTransferLimits();
    limits.exchangeTimeoutMs = 1500;
    limits.downloadGraceMs = 1000;
    limits.downloadMinBytesPerSecond = 1000;
    SetTransferLimits(limits);
    // Ten bytes a second: well above the low-speed limit, ten seconds for the whole body.
    Reply trickle;
    trickle.generatedBytes = 100;
    trickle.chunk.value = 1;
    trickle.delayMs = 100;
    Serve(trickle);
    const struct {
        Mode mode;
        int expected;
    } cases[] = {
        {Mode::Post, CURLE_OPERATION_TIMEDOUT},
        {Mode::Get, CURLE_OPERATION_TIMEDOUT},
        {Mode::MemoryThenFile, RequestContext::kTransferFailed},
        {Mode::Streamed, RequestContext::kNotOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.expected, Transfer(c.mode, Url("/trickle"), folder.File(L"t.bin")));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    }
}

TEST_F(RequestContextTest, SlowDownloadAtTheMinimumRateFinishesUnderItsCeiling)
{
    TempFolder folder;
    Reply slow;  // 3000 bytes a second for two seconds
    slow.generatedBytes = 6000;
    slow.chunk.value = 600;
    slow.delayMs = 200;
    Serve(slow);
    const struct {
        const char* name;
        long ceilingMs;
        bool finishes;
    } cases[] = {
        {"past the grace time at thirty times the minimum rate", 6L * 60 * 60 * 1000, true},
        {"the ceiling ends even a steady download", 800, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransferLimits limits = GetTransferLimits();
        // The first bytes must come within the grace time; the download (two seconds) outlasts it.
        // A shorter grace fails on a busy machine that holds the server's thread before its first send.
        limits.downloadGraceMs = 1500;
        // Far below the server's pace: a busy machine may hold the server's thread for a while.
        limits.downloadMinBytesPerSecond = 100;
        limits.downloadTimeoutMs = c.ceilingMs;
        SetTransferLimits(limits);
        for (Mode mode : {Mode::MemoryThenFile, Mode::Streamed}) {
            std::wstring file = folder.File(L"slow.bin");
            DeleteFileW(file.c_str());
            int result = Transfer(mode, Url("/slow"), file);
            EXPECT_EQ(c.finishes, result == 0) << static_cast<int>(mode) << ": " << result;
            std::vector<char> bytes;
            if (c.finishes && ReadFileBytes(file, bytes)) {
                EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == PatternBytes(0, 6000));
            }
        }
    }
}

TEST_F(RequestContextTest, InMemoryAnswersAreCappedWhateverTheServerAnnounces)
{
    TempFolder folder;
    std::wstring file = folder.File(L"capped.bin");
    TransferLimits limits = GetTransferLimits();
    limits.maxAnswerBytes = 1000;
    limits.maxInMemoryDownloadBytes = 5000;
    SetTransferLimits(limits);
    auto sized = [](uint64_t size, bool announced) {
        Reply reply;
        reply.generatedBytes = size;
        reply.sendLength = announced;
        return reply;
    };
    Reply huge = sized(20000, true);  // claims 3 GiB, sends what it has
    huge.declaredLength = 3LL << 30;
    const struct {
        const char* name;
        Mode mode;
        Reply reply;
        bool accepted;
    } cases[] = {
        {"answer at the cap", Mode::Get, sized(1000, true), true},
        {"answer above the cap", Mode::Get, sized(1001, true), false},
        {"answer above the cap, no length", Mode::Post, sized(1001, false), false},
        {"answer announcing 3 GiB", Mode::Post, huge, false},
        {"download at the cap", Mode::MemoryThenFile, sized(5000, true), true},
        {"download above the cap", Mode::MemoryThenFile, sized(5001, true), false},
        {"download above the cap, no length", Mode::MemoryThenFile, sized(5001, false), false},
        {"download announcing 3 GiB", Mode::MemoryThenFile, huge, false},
        {"streamed download is not held in memory", Mode::Streamed, sized(20000, true), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.reply);
        DeleteFileW(file.c_str());
        std::string response;
        int result = Transfer(c.mode, Url("/big"), file, &response);
        EXPECT_EQ(c.accepted, result == 0) << result;
        if (c.mode == Mode::MemoryThenFile) {
            EXPECT_EQ(c.accepted, FileExists(file));  // nothing written on failure
        } else if (c.mode != Mode::Streamed) {
            EXPECT_EQ(c.accepted ? c.reply.generatedBytes : 0u, response.size());
        }
    }
}

// The limits a process starts with let a slow but living server finish every kind of transfer:
// a body trickling at a few bytes a second for longer than a second arrives whole, in all four
// modes (too strict a low-speed rate or time, exchange time or download grace would cut it).
TEST_F(RequestContextTest, ProductionLimitsLetATrickleFinish)
{
    SetTransferLimits(TransferLimits());
    TempFolder folder;
    Reply trickle;  // 8 bytes, one every 300 ms: about 3 bytes a second for 2.1 s
    trickle.generatedBytes = 8;
    trickle.chunk.value = 1;
    trickle.delayMs = 300;
    Serve(trickle);
    for (Mode mode : {Mode::Post, Mode::Get, Mode::MemoryThenFile, Mode::Streamed}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const std::wstring file = folder.File(L"trickle.bin");
        DeleteFileW(file.c_str());
        std::string answer;
        ASSERT_EQ(0, Transfer(mode, Url("/trickle"), file, &answer));
        std::vector<char> bytes;
        if (mode == Mode::Post || mode == Mode::Get)
            EXPECT_TRUE(answer == PatternBytes(0, 8));
        else
            EXPECT_TRUE(ReadFileBytes(file, bytes) && std::string(bytes.begin(), bytes.end()) == PatternBytes(0, 8));
    }
}

// The limits set through the seam are the ones a transfer keeps: a trickle below the lowest speed
// ends within the low-speed time while the same body sent faster arrives whole, and a server that
// never takes the connection ends it after the connect time-out.
TEST_F(RequestContextTest, TransferLimitsSetForTheProcessApply)
{
    TransferLimits limits;
    limits.connectTimeoutMs = 500;
    limits.lowSpeedBytesPerSecond = 2000;
    limits.lowSpeedSeconds = 1;
    SetTransferLimits(limits);
    Reply trickle;
    trickle.generatedBytes = 20000;
    trickle.chunk.value = 100;
    trickle.delayMs = 200;  // 500 bytes a second: the whole body would take 40 s
    Reply steady = trickle;
    steady.chunk.value = 2000;
    steady.delayMs = 50;  // 40000 bytes a second
    const struct {
        const char* name;
        Reply reply;
        int expected;
    } cases[] = {
        {"below the lowest speed", trickle, CURLE_OPERATION_TIMEDOUT},
        {"above it", steady, CURLE_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.reply);
        std::string answer;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.expected, Transfer(Mode::Get, Url("/limits"), std::wstring(), &answer));
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 15.0);
        if (c.expected == CURLE_OK) {
            EXPECT_TRUE(answer == PatternBytes(0, 20000));
        }
    }

    // A listener whose queue is full lets no further connection complete.
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, listen(listener, 0));
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
    std::vector<SOCKET> fillers;
    for (int i = 0; i < 4; ++i) {
        SOCKET filler = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        u_long nonBlocking = 1;
        ioctlsocket(filler, FIONBIO, &nonBlocking);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers.push_back(filler);
    }
    Sleep(200);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/queued";
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CURLE_OPERATION_TIMEDOUT, Transfer(Mode::Get, url));
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);  // the default would wait 30 s
    for (SOCKET filler : fillers)
        closesocket(filler);
    closesocket(listener);
}

// A server that always compresses: the answers held in memory are read decoded, within the size
// limit counted on the decoded text; the file modes, which offered nothing, keep the bytes sent.
TEST_F(RequestContextTest, GzipAnswersAreDecodedForTheInMemoryModes)
{
    TempFolder folder;
    const std::string text = R"({"version_number":"2.0.52.0","version_explain":")" + std::string(3000, 'n') + "\"}";
    Reply gzipped = Body(Gzip(text));
    gzipped.headers.push_back("Content-Encoding: gzip");
    ASSERT_LT(gzipped.body.size(), text.size());
    Serve(gzipped);
    for (Mode mode : {Mode::Post, Mode::Get}) {
        std::string response;
        EXPECT_EQ(0, Transfer(mode, Url("/x"), std::wstring(), &response));
        EXPECT_EQ(text, response);
    }
    const std::wstring file = folder.File(L"setup.exe");
    ASSERT_EQ(0, Transfer(Mode::Streamed, Url("/x"), file));
    std::vector<char> bytes;
    ASSERT_TRUE(ReadFileBytes(file, bytes));
    EXPECT_EQ(gzipped.body, std::string(bytes.begin(), bytes.end()));

    TransferLimits small = GetTransferLimits();
    TransferLimits saved = small;
    small.maxAnswerBytes = text.size() - 1;  // the packed body fits, the text does not
    SetTransferLimits(small);
    std::string response;
    EXPECT_NE(0, Transfer(Mode::Post, Url("/x"), std::wstring(), &response));
    SetTransferLimits(saved);
}

// The check completes its URL once the connection stands: what goes out is the completed URL, a
// refused completion sends nothing, and the next exchange on the context is not touched by it.
TEST_F(RequestContextTest, UrlCompletedBeforeTheRequestIsWhatIsSent)
{
    Serve(Body("answer"));
    const struct {
        const char* name;
        bool completes;
        int expected;
        const char* target;  // null: no request reached the server
    } cases[] = {
        {"completed", true, 0, "/api/check?mid=1&ver=2"},
        {"refused", false, CURLE_ABORTED_BY_CALLBACK, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        RequestContext context;
        context.Open(Url("/api/check"));
        bool connected = false;
        context.CompleteUrlBeforeRequest([&](std::string& url) {
            connected = server.RequestCount() == 0;  // called before the request went out
            url += "?mid=1&ver=2";
            return c.completes;
        });
        std::string answer;
        EXPECT_EQ(c.expected, context.PostToMemory(std::string(), answer));
        EXPECT_TRUE(connected);
        ASSERT_EQ(c.target ? 1u : 0u, server.RequestCount());
        if (c.target) {
            EXPECT_EQ(c.target, server.Requests()[0].target);
        }
        // The completion served one exchange only.
        EXPECT_EQ(0, context.GetToMemory(answer));
        EXPECT_EQ("/api/check", server.Requests().back().target);
    }
}
