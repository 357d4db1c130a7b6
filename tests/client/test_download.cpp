// Package downloads against the test server: the streamed and the in-memory download, the job's
// routines, and the progress callback's percentages as the update window would receive them.
#include "download.h"
#include "service_fixture.h"

#include "ansi_text.h"
#include "data_folders.h"
#include "scoped_handle.h"

namespace {

// A message-only window that collects the posted percentages.
class ProgressWindow {
public:
    // A STATIC window whose parent is HWND_MESSAGE is message-only, so it needs no class of its
    // own and is never shown; ScopedWindow owns it and destroys it with the test.
    ProgressWindow()
        : window_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr))
    {
    }
    HWND get() const { return window_.get(); }
    // Percentages posted since the last call, in order.
    std::vector<int> Take()
    {
        std::vector<int> posted;
        MSG message;
        // Filtering on WM_UPDATE_PROGRESS alone with PM_REMOVE takes each posted percentage
        // exactly once, so a second Take() returns only what was posted since the first; wParam
        // must be 0 and lParam carries the percentage.
        while (PeekMessageW(&message, window_.get(), WM_UPDATE_PROGRESS, WM_UPDATE_PROGRESS, PM_REMOVE)) {
            EXPECT_EQ(0u, message.wParam);
            posted.push_back(static_cast<int>(message.lParam));
        }
        return posted;
    }

private:
    ScopedWindow window_;
};

class DownloadTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        // The callback remembers the highest percentage it has posted across calls, so each test
        // starts from a reset or an earlier test would hide its lower percentages.
        ResetPostedPercentage();
    }
    int Streamed(const std::wstring& file)
    {
        // A return of 0 means success; the progress window's handle is the data the callback posts
        // to.
        return ClientAPI::Get().DownloadFile(WideUrl("/files/setup.exe"), file, &UpdateProgressCallback,
                                             progress.get());
    }
    int Quiet(const std::wstring& file) { return ClientAPI::Get().DownloadFileQuiet(WideUrl("/files/setup.exe"), file); }
    static std::string Content(const std::wstring& file)
    {
        std::vector<char> bytes;
        // "<no file>" tells a missing file apart from an empty one: the failure cases below expect
        // "" for a streamed download that created the file but wrote nothing.
        return ReadFileBytes(file, bytes) ? std::string(bytes.begin(), bytes.end()) : "<no file>";
    }
    static Reply Package(uint64_t size)
    {
        Reply reply;
        reply.generatedBytes = size;
        reply.chunk.value = 1;
        reply.chunk.percent = true;
        return reply;
    }
    static Reply CutAt(uint64_t size, uint64_t percent)
    {
        // The cut ends the body after that share of the size: CutAt(400000, 40) stops at 160000
        // bytes, the length checked after the first attempt below.
        Reply reply = Package(size);
        reply.ending = Reply::Ending::Cut;
        reply.endAfter.value = percent;
        reply.endAfter.percent = true;
        return reply;
    }
    static void ExpectStrictlyIncreasing(const std::vector<int>& posted)
    {
        for (size_t i = 1; i < posted.size(); ++i)
            EXPECT_LT(posted[i - 1], posted[i]) << "at " << i;
        for (int percent : posted) {
            EXPECT_GT(percent, 0);
            EXPECT_LE(percent, 100);
        }
    }

    TempFolder folder;
    ProgressWindow progress;
};

}  // namespace

// Trace for total 1000: 10 bytes gives 1 %, 15 and 19 stay at 1 and post nothing, 20 gives 2, 999
// gives 99 (99.9 rounded down), 1000 gives 100; a total of 0 or 0.5 counts as unknown.
TEST(ProgressCallbackTest, PostsOnlyNewWholePercentages)
{
    ProgressWindow window;
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> calls;  // (total, downloaded)
        std::vector<int> posted;
    } cases[] = {
        {"size unknown", {{0, 0}, {0, 5000}, {0.5, 5000}}, {}},
        {"0 % is never posted", {{1000, 0}, {1000, 9}}, {}},
        {"each whole percent once", {{1000, 10}, {1000, 15}, {1000, 19}, {1000, 20}, {1000, 999}, {1000, 1000}},
         {1, 2, 99, 100}},
        {"a lower percentage is not posted", {{1000, 500}, {1000, 400}, {1000, 501}}, {50}},
        {"sizes past 2 GiB", {{5e9, 2.5e9}, {5e9, 5e9}}, {50, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPostedPercentage();
        for (const auto& call : c.calls)
            EXPECT_EQ(0, UpdateProgressCallback(window.get(), call.first, call.second, 0, 0));
        EXPECT_EQ(c.posted, window.Take());
    }
}

TEST_F(DownloadTest, StreamedDownloadPostsRisingPercentagesUpTo100)
{
    std::wstring file = folder.File(L"setup.exe");
    Serve(Package(300000));
    ASSERT_EQ(0, Streamed(file));
    EXPECT_TRUE(Content(file) == PatternBytes(0, 300000));
    std::vector<int> posted = progress.Take();
    ASSERT_FALSE(posted.empty());
    ExpectStrictlyIncreasing(posted);
    EXPECT_EQ(100, posted.back());
    std::string agent;
    EXPECT_TRUE(LastRequest().Header("User-Agent", &agent));
    EXPECT_EQ("Quarrow PC Client/1.0", agent);
}

TEST_F(DownloadTest, WithoutContentLengthThereIsNoPercentage)
{
    std::wstring file = folder.File(L"setup.exe");
    Reply unsized = Package(300000);
    // Without Content-Length the callback receives no total, as in the "size unknown" case, and
    // posts nothing.
    unsized.sendLength = false;
    Serve(unsized);
    ASSERT_EQ(0, Streamed(file));
    EXPECT_TRUE(Content(file) == PatternBytes(0, 300000));
    EXPECT_TRUE(progress.Take().empty());
}

TEST_F(DownloadTest, RestartAfterAFailureAt40PostsNothingUpTo40)
{
    std::wstring file = folder.File(L"setup.exe");
    Route cut;
    cut.times = 1;
    cut.reply = CutAt(400000, 40);
    Route whole;
    whole.reply = Package(400000);
    // The cut route answers once (times = 1); every later request falls through to the whole
    // package.
    server.SetRoutes({cut, whole});

    EXPECT_NE(0, Streamed(file));
    std::vector<int> first = progress.Take();
    ExpectStrictlyIncreasing(first);
    ASSERT_FALSE(first.empty());
    EXPECT_LE(first.back(), 40);
    EXPECT_TRUE(Content(file) == PatternBytes(0, 160000));  // the part stays

    // The posted percentage is not reset between the attempts, so the restart posts nothing at or
    // below the 40 % the first attempt reached.
    ASSERT_EQ(0, Streamed(file));
    std::vector<int> second = progress.Take();
    ASSERT_FALSE(second.empty());
    EXPECT_GT(second.front(), first.back());
    ExpectStrictlyIncreasing(second);
    EXPECT_EQ(100, second.back());
}

TEST_F(DownloadTest, FailuresOfBothDownloads)
{
    std::wstring file = folder.File(L"setup.exe");
    Reply moved = Body("moved", 301);
    moved.headers.push_back("Location: http://127.0.0.1:$PORT/files/other.exe");
    Reply found = Body("found", 302);
    found.headers.push_back("Location: http://127.0.0.1:$PORT/files/other.exe");
    Reply silent;
    silent.ending = Reply::Ending::Stall;
    // The server never sends a reply, so the transfer can only end through the client's own time
    // limits.
    silent.endBeforeReply = true;
    const struct {
        const char* name;
        Reply reply;
        std::string streamedLeaves;  // the streamed download's file afterwards
    } cases[] = {
        // Obvious fault mended: these pages were written into the package.
        {"301 is not followed", moved, ""},
        {"302 is not followed", found, ""},
        {"404 error page", Body("not here", 404), ""},
        {"cut half-way", CutAt(200000, 50), PatternBytes(0, 100000)},
        {"stalled server", silent, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.reply);
        server.ClearRequests();
        // The result is ignored because the previous case may have left no file.
        DeleteFileW(file.c_str());
        EXPECT_NE(0, Streamed(file));
        EXPECT_TRUE(Content(file) == c.streamedLeaves);
        // Asserting the delete shows that the streamed download left a file in every case, even
        // for a status page.
        ASSERT_TRUE(DeleteFileW(file.c_str()));
        EXPECT_NE(0, Quiet(file));
        EXPECT_FALSE(FileExists(file));
        // Two requests, one per download, show that neither download followed the Location header
        // to other.exe.
        EXPECT_EQ(2u, server.RequestCount());  // one each, nothing followed
    }
}

TEST_F(DownloadTest, InMemoryDownloadWritesTheWholePackage)
{
    std::wstring file = folder.File(L"setup.exe");
    // The older file is longer than the new package, so an exact 300000-byte result shows that the
    // file was replaced rather than overwritten with the old tail kept.
    ASSERT_TRUE(WriteFileBytes(file, std::vector<char>(500000, 'o')));  // an older, larger package
    Serve(Package(300000));
    ASSERT_EQ(0, Quiet(file));
    EXPECT_TRUE(Content(file) == PatternBytes(0, 300000));
    EXPECT_TRUE(progress.Take().empty());
}

TEST_F(DownloadTest, FileThatCannotBeCreatedFails)
{
    // The download does not create missing folders, so the file cannot be opened and both
    // downloads fail.
    std::wstring file = folder.File(L"missing\\setup.exe");
    Serve(Package(1000));
    EXPECT_NE(0, Streamed(file));
    EXPECT_NE(0, Quiet(file));
    EXPECT_FALSE(FileExists(file));
}

TEST_F(DownloadTest, JobRoutinesReportSuccess)
{
    UpdateJob job;
    job.url = WideUrl("/files/setup.exe");
    job.packagePath = folder.File(L"setup.exe");
    Serve(Package(5000));
    EXPECT_TRUE(job.DownloadWithProgress(&UpdateProgressCallback, progress.get()));
    std::vector<int> posted = progress.Take();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(100, posted.back());
    EXPECT_TRUE(job.DownloadSilently());
    Serve(Body("gone", 404));
    EXPECT_FALSE(job.DownloadWithProgress(&UpdateProgressCallback, progress.get()));
    EXPECT_FALSE(job.DownloadSilently());
    // With the URL cleared, the silent download is expected to return false, as it does for the
    // 404.
    job.url.clear();  // an empty URL fails like any other transfer
    EXPECT_FALSE(job.DownloadSilently());
}

// A body without Content-Length that would never end: the transfer itself stops at the signed
// size (or the ceiling when none is known), and the job leaves nothing behind to start.
TEST_F(DownloadTest, EndlessBodyStopsAtTheKnownSizeOrTheCeiling)
{
    Reply endless;
    // 1 TiB of body with no length: it is never sent in full, so only the limits can end the
    // transfer.
    endless.generatedBytes = 1ull << 40;
    endless.sendLength = false;
    Serve(endless);
    TransferLimits limits = GetTransferLimits();
    limits.maxStreamedDownloadBytes = 600000;
    limits.maxInMemoryDownloadBytes = 600000;
    // Lowering both ceilings to 600000 keeps the "no size" case short.
    SetTransferLimits(limits);
    const struct {
        const char* name;
        unsigned long long size;
        size_t limit;
    } cases[] = {{"the signed size", 200000, 200000}, {"no size: the ceiling", 0, 600000}};
    std::wstring file = folder.File(L"setup.exe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        // The last argument is the signed size. With 200000 the file stops at most at that length;
        // with 0 it runs to the 600000 ceiling. In both cases it is still reported as a failure,
        // with some bytes kept.
        EXPECT_NE(0, ClientAPI::Get().DownloadFile(WideUrl("/files/setup.exe"), file, nullptr, nullptr, c.size));
        std::vector<char> bytes;
        ASSERT_TRUE(ReadFileBytes(file, bytes));
        EXPECT_LE(bytes.size(), c.limit);
        EXPECT_GT(bytes.size(), 0u);
        ASSERT_TRUE(DeleteFileW(file.c_str()));
        EXPECT_NE(0, ClientAPI::Get().DownloadFileQuiet(WideUrl("/files/setup.exe"), file, c.size));
        EXPECT_FALSE(FileExists(file));

        UpdateJob job;
        job.url = WideUrl("/files/setup.exe");
        job.packagePath = GetUpdateFolder() + L"\\setup.exe";
        job.packageSize = c.size;
        // The job's folder must exist before the download; after the failure both the file and
        // this folder are gone.
        ASSERT_TRUE(job.PreparePackageFolder());
        EXPECT_FALSE(job.DownloadWithProgress(nullptr, nullptr));
        EXPECT_FALSE(FileExists(job.packagePath));
        EXPECT_FALSE(FolderExists(job.packagePath.substr(0, job.packagePath.rfind(L'\\'))));
        // Three requests: the streamed download, the quiet one and the job, none of them retried.
        EXPECT_EQ(3u, server.RequestCount());
    }
}
