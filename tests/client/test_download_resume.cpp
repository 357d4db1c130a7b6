// Continuing a cut download: the streamed download's kept partial package against every range
// behaviour of the test server (bytes compared with the package, then its verification), and the
// silent download's own bounded retries.
#include "download.h"
#include "service_fixture.h"

#include "data_folders.h"
#include "package_folder.h"
#include "package_verify.h"
#include "partial_package.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr uint64_t kPackageSize = 400000;
constexpr uint64_t kHeld = kPackageSize * 90 / 100;  // where the first attempt is cut

// The package every case serves: pattern bytes, an ETag, ranges as the case says.
Reply Package(Reply::Ranges ranges, const char* etag = "\"v1\"")
{
    Reply reply;
    reply.generatedBytes = kPackageSize;
    reply.ranges = ranges;
    reply.headers.push_back(std::string("ETag: ") + etag);
    return reply;
}

Reply CutAt(Reply reply, uint64_t percent)
{
    reply.ending = Reply::Ending::Cut;
    reply.endAfter = ByteAmount{percent, true};
    return reply;
}

class ResumeTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        ResetPostedPercentage();
        DeleteFileW(PartialRecordPath().c_str());
        const std::wstring reference = folder.File(L"package.bin");
        ASSERT_TRUE(WriteFileBytes(reference, std::vector<char>(package.begin(), package.end())));
        job.url = WideUrl("/files/setup.exe");
        job.version = L"2.0.52.0";
        job.sha256 = FileSha256(reference);
        job.packageSize = kPackageSize;
        job.packagePath = GetUpdateFolder() + L"\\setup.exe";
    }
    void TearDown() override
    {
        Forget();
        ServiceTest::TearDown();
    }
    // Every package and partial the test made, so the next case starts without one.
    void Forget()
    {
        for (const std::wstring& path : made)
            RemovePackage(path);
        made.clear();
        DeleteFileW(PartialRecordPath().c_str());
    }
    // Routes answering in turn; the last one answers every later request.
    void ServeInTurn(const std::vector<Reply>& replies)
    {
        std::vector<Route> routes;
        for (size_t i = 0; i < replies.size(); ++i) {
            Route route;
            route.times = i + 1 < replies.size() ? 1 : 0;
            route.reply = replies[i];
            routes.push_back(route);
        }
        server.SetRoutes(routes);
        server.ClearRequests();
    }
    // One download as the update window runs it: a copy of the job pointed at its package file.
    bool Attempt(UpdateJob& download, const UpdateJob& from)
    {
        download = from;
        if (!download.PreparePackageFolder())
            return false;
        made.push_back(download.packagePath);
        return download.DownloadWithProgress(&UpdateProgressCallback, progress.get());
    }
    // Percentages posted since the last call, in order.
    std::vector<int> Posted()
    {
        std::vector<int> posted;
        MSG message;
        while (PeekMessageW(&message, progress.get(), WM_UPDATE_PROGRESS, WM_UPDATE_PROGRESS, PM_REMOVE))
            posted.push_back(static_cast<int>(message.lParam));
        return posted;
    }
    static std::string Content(const std::wstring& file)
    {
        std::vector<char> bytes;
        return ReadFileBytes(file, bytes) ? std::string(bytes.begin(), bytes.end()) : "<no file>";
    }

    const std::string package = PatternBytes(0, kPackageSize);
    TempFolder folder;
    ScopedWindow progress{CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)};
    UpdateJob job;
    std::vector<std::wstring> made;
};

// What happens to the kept bytes before the retry.
enum class Between { Nothing, OtherRelease, Lengthened, ByteChanged };

}  // namespace

// A first attempt cut at 90 % keeps its bytes; the retry meets one of the server's range
// behaviours. Whatever it does, the package ends as the server's bytes and passes verification,
// or (a held byte changed on disk) is refused and deleted: never a mixed file that is kept.
TEST_F(ResumeTest, RetryAfterACutMeetsEachRangeBehaviour)
{
    const uint64_t rest = kPackageSize - kHeld;
    const struct {
        const char* name;
        Between between;
        std::vector<Reply> retries;  // the answers to the retries, in order
        bool rangeAsked;             // the first retry asked for the rest
        uint64_t minSent, maxSent;   // body bytes the server sent to the retries
        bool accepted;
    } cases[] = {
        {"honoured: 206 with the rest", Between::Nothing, {Package(Reply::Ranges::Honour)}, true, rest, rest, true},
        {"ignored: 200, start over", Between::Nothing, {Package(Reply::Ranges::Ignore)}, true, kPackageSize,
         kPackageSize, true},
        {"validator changed: If-Range gives 200", Between::Nothing, {Package(Reply::Ranges::Honour, "\"v2\"")}, true,
         kPackageSize, kPackageSize, true},
        {"validator changed, If-Range ignored: the 206 is refused, start over", Between::Nothing,
         {Package(Reply::Ranges::HonourIgnoringIfRange, "\"v2\"")}, true, kPackageSize, kPackageSize + rest, true},
        {"416: start over", Between::Nothing, {Package(Reply::Ranges::Refuse)}, true, kPackageSize, kPackageSize,
         true},
        {"a 206 that does not fit: start over", Between::Nothing, {Package(Reply::Ranges::Misfit)}, true, kPackageSize,
         2 * kPackageSize, true},
        {"cut again during the resumed transfer", Between::Nothing,
         {CutAt(Package(Reply::Ranges::Honour), 95), Package(Reply::Ranges::Honour)}, true, rest, rest, true},
        {"a partial of another release is not continued", Between::OtherRelease, {Package(Reply::Ranges::Honour)},
         false, kPackageSize, kPackageSize, true},
        {"a partial longer than the package: start over", Between::Lengthened, {Package(Reply::Ranges::Honour)},
         false, kPackageSize, kPackageSize, true},
        {"a held byte changed on disk: refused whole", Between::ByteChanged, {Package(Reply::Ranges::Honour)}, true,
         rest, rest, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        ResetPostedPercentage();
        Posted();
        std::vector<Reply> replies = {CutAt(Package(Reply::Ranges::Honour), 90)};
        replies.insert(replies.end(), c.retries.begin(), c.retries.end());
        ServeInTurn(replies);

        UpdateJob first = job;
        if (c.between == Between::OtherRelease) {
            first.version = L"2.0.51.9000";
            first.sha256 = std::wstring(64, L'a');
        }
        UpdateJob download;
        ASSERT_FALSE(Attempt(download, first));
        const std::wstring kept = download.packagePath;
        ASSERT_EQ(package.substr(0, kHeld), Content(kept)) << "the cut attempt keeps what arrived";
        std::vector<int> cutAt = Posted();
        ASSERT_FALSE(cutAt.empty());
        EXPECT_EQ(90, cutAt.back());

        std::string held = package.substr(0, kHeld);
        if (c.between == Between::Lengthened)
            held = PatternBytes(0, kPackageSize + 10);
        if (c.between == Between::ByteChanged)
            held[1000] ^= 1;
        ASSERT_TRUE(WriteFileBytes(kept, std::vector<char>(held.begin(), held.end())));

        // As a later run would find it: the percentage starts afresh in this process.
        ResetPostedPercentage();
        server.ClearRequests();
        bool done = false;
        for (size_t retry = 0; retry < c.retries.size(); ++retry)
            done = Attempt(download, job);
        EXPECT_EQ(c.accepted, done);
        if (c.between == Between::OtherRelease || c.between == Between::Lengthened)
            EXPECT_FALSE(FileExists(kept));  // discarded; the package came into a fresh folder
        else
            EXPECT_EQ(kept, download.packagePath);  // the partial's own folder
        EXPECT_EQ(c.accepted ? package : "<no file>", Content(download.packagePath));
        EXPECT_FALSE(FileExists(PartialRecordPath()));

        std::vector<RecordedRequest> requests = server.Requests();
        ASSERT_FALSE(requests.empty());
        std::string range, ifRange;
        EXPECT_EQ(c.rangeAsked, requests[0].Header("Range", &range));
        if (c.rangeAsked) {
            EXPECT_EQ("bytes=" + std::to_string(kHeld) + "-", range);
            EXPECT_TRUE(requests[0].Header("If-Range", &ifRange));
            EXPECT_EQ("\"v1\"", ifRange);
        }
        EXPECT_LE(c.minSent, server.BodyBytesSent());
        EXPECT_GE(c.maxSent, server.BodyBytesSent());
        std::vector<int> posted = Posted();
        ASSERT_FALSE(posted.empty());
        if (c.rangeAsked && c.minSent == rest) {
            EXPECT_LE(90, posted.front()) << "the percentage goes on from where it stood";
        }
        if (c.accepted) {
            EXPECT_EQ(100, posted.back());
        }
    }
}

// A run that ends during the transfer (the tray menu's exit) leaves its partial recorded from the
// first byte on, so the next run can continue it.
TEST_F(ResumeTest, PartialIsRecordedWhileTheTransferRuns)
{
    TransferLimits limits = GetTransferLimits();
    limits.lowSpeedSeconds = 60;  // the stall lasts until the server stops
    SetTransferLimits(limits);
    Reply stalled = Package(Reply::Ranges::Honour);
    stalled.ending = Reply::Ending::Stall;
    stalled.endAfter = ByteAmount{50, true};
    Serve(stalled);
    UpdateJob download = job;
    ASSERT_TRUE(download.PreparePackageFolder());
    made.push_back(download.packagePath);
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        download.DownloadWithProgress(nullptr, nullptr);
        ended = true;
    });
    bool recorded = false;
    for (int waited = 0; waited < 10000 && !recorded && !ended; waited += 10) {
        recorded = FileExists(PartialRecordPath());
        if (!recorded)
            Sleep(10);
    }
    const bool running = !ended;
    server.Stop();  // ends the stall: the transfer fails
    worker.join();
    EXPECT_TRUE(recorded);
    EXPECT_TRUE(running) << "recorded only when the transfer had ended";
    EXPECT_EQ(kPackageSize / 2, PartialResumePoint(download).offset);
    EXPECT_EQ(50, KeptPercentage(download));
}

// Without a digest the package has no identity, and without a validator a range cannot be
// guarded: either way a cut download keeps nothing and the retry starts over.
TEST_F(ResumeTest, NothingIsKeptWithoutADigestOrAValidator)
{
    Reply untagged = Package(Reply::Ranges::Honour);
    untagged.headers.clear();
    const struct {
        const char* name;
        bool digest;
        Reply reply;
    } cases[] = {{"no digest", false, Package(Reply::Ranges::Honour)}, {"no validator", true, untagged}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        ServeInTurn({CutAt(c.reply, 50), c.reply});
        UpdateJob from = job;
        if (!c.digest)
            from.sha256.clear();
        UpdateJob download;
        EXPECT_FALSE(Attempt(download, from));
        EXPECT_FALSE(FileExists(download.packagePath));
        EXPECT_FALSE(FileExists(PartialRecordPath()));
        EXPECT_TRUE(Attempt(download, from));
        ASSERT_EQ(2u, server.RequestCount());
        EXPECT_FALSE(server.Requests()[1].Header("Range"));
    }
}

// Status answers are never written into the package, and a failure never shows 100 %.
TEST_F(ResumeTest, OnlyATwoHundredAnswerWritesThePackage)
{
    Reply moved;
    moved.status = 301;
    moved.body = "<html>moved</html>";
    moved.headers.push_back("Location: http://127.0.0.1:$PORT/files/other.exe");
    Reply busy;
    busy.status = 503;
    busy.body = "busy";
    for (const Reply& refusal : {moved, busy}) {
        SCOPED_TRACE(refusal.status);
        Forget();
        ServeInTurn({CutAt(Package(Reply::Ranges::Honour), 50), refusal});
        ResetPostedPercentage();
        Posted();
        UpdateJob download;
        ASSERT_FALSE(Attempt(download, job));
        Posted();
        // The status page neither replaces the kept half nor counts as progress.
        EXPECT_FALSE(Attempt(download, job));
        EXPECT_EQ(package.substr(0, kPackageSize / 2), Content(download.packagePath));
        EXPECT_TRUE(Posted().empty());
    }
}

// A package sent chunked (no Content-Length): the percentage comes from the signed size.
TEST_F(ResumeTest, ChunkedPackageShowsThePercentageOfTheSignedSize)
{
    Reply chunked = Package(Reply::Ranges::Ignore);
    chunked.sendLength = false;
    chunked.chunk = ByteAmount{10, true};
    chunked.delayMs = 20;
    Serve(chunked);
    UpdateJob download;
    ASSERT_TRUE(Attempt(download, job));
    std::vector<int> posted = Posted();
    ASSERT_GE(posted.size(), 3u);
    EXPECT_EQ(100, posted.back());
}

// The silent mode retries a failed download on its own, continuing the bytes it holds, and gives
// up after its bound: however each attempt fails, all of them and the pauses end within it.
TEST_F(ResumeTest, SilentRetriesContinueAndEndWithinTheirBound)
{
    TransferLimits limits = GetTransferLimits();
    limits.silentRetries = 3;
    limits.silentRetryDelayMs = 100;  // pauses of 100, 200 and 400 ms
    SetTransferLimits(limits);
    // Each attempt ends by the transfer limits: a stall after lowSpeedSeconds, a refused
    // connection at once; the pauses add 0.7 s.
    const double bound = (limits.silentRetries + 1) * (limits.lowSpeedSeconds + 3.0) + 0.7;
    Reply missing;
    missing.status = 404;
    Reply stalled = Package(Reply::Ranges::Honour);
    stalled.ending = Reply::Ending::Stall;
    stalled.endAfter = ByteAmount{10, true};
    const struct {
        const char* name;
        std::vector<Reply> answers;  // in turn; the last one answers every later request
        bool done;
        size_t requests;
        uint64_t maxSent;  // body bytes sent over all attempts
    } cases[] = {
        {"cut twice, then the rest",
         {CutAt(Package(Reply::Ranges::Honour), 40), CutAt(Package(Reply::Ranges::Honour), 80),
          Package(Reply::Ranges::Honour)},
         true, 3, kPackageSize},
        {"always cut", {CutAt(Package(Reply::Ranges::Ignore), 30)}, false, 4, 4 * kPackageSize},
        {"always stalls", {stalled}, false, 4, kPackageSize / 10},
        {"not found is not retried", {missing}, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        ServeInTurn(c.answers);
        UpdateJob download = job;
        ASSERT_TRUE(download.PreparePackageFolder(false));
        made.push_back(download.packagePath);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.done, download.DownloadSilently());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(c.requests, server.RequestCount());
        EXPECT_GE(c.maxSent, server.BodyBytesSent());
        EXPECT_EQ(c.done ? package : "<no file>", Content(download.packagePath));
        EXPECT_LT(seconds, bound);
    }
}
