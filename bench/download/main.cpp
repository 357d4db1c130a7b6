// bench-download: DownloadFile against the loopback test server.
//  (a) throughput for a 256 MiB package next to two baselines fetching the same URL from the same
//      server in the same run: a bare libcurl download to a file in this process (the limit of our
//      own stack) and the curl command line tool; both ratios (target: at least 0.95 of the tool);
//  (b) peak working set of a process during DownloadFile of 16 MiB and of 256 MiB (target: they
//      differ by less than 8 MiB), each measured in a child process of its own;
//  (c) resume: the update job's download of a 64 MiB package cut at 90 %, then retried as the
//      update window's button does (this process) and as a later run does (a child process); the
//      server's count of body bytes the retry took, over the package (target: at most 12 %).
//   bench-download [--curl <program>] [--rounds N]
// The curl tool is curl.exe from the search path; under Wine without one, the host's /usr/bin/curl
// (Wine starts host programs too), both writing into the same folder under /tmp.
#include "ansi_text.h"
#include "client_api.h"
#include "data_folders.h"
#include "download.h"
#include "package_folder.h"
#include "package_verify.h"
#include "partial_package.h"
#include "scoped_handle.h"
#include "test_server.h"

#include <curl/curl.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint64_t kMiB = 1024 * 1024;

struct CurlTool {
    std::wstring program;  // as CreateProcess takes it
    bool host = false;     // a host program: it sees Z:\x as /x
};

bool UnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

uint64_t FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::wstring HostPath(const std::wstring& path)
{
    std::wstring host = path.substr(2);  // Z:\tmp\x -> /tmp/x
    std::replace(host.begin(), host.end(), L'\\', L'/');
    return host;
}

// Runs a command line and waits; false when it cannot be started. Wine cannot wait for a host
// program it started (the handle is signalled at once), so for those wait until the output file
// holds the whole package.
bool RunAndWait(std::wstring commandLine, HANDLE output = nullptr, DWORD* exitCode = nullptr,
                const std::wstring& hostOutput = std::wstring(), uint64_t hostSize = 0)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (output) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    PROCESS_INFORMATION created = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, output != nullptr, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &created))
        return false;
    ScopedHandle process(created.hProcess), thread(created.hThread);
    if (!hostOutput.empty()) {
        Clock::time_point deadline = Clock::now() + std::chrono::minutes(2);
        while (FileSize(hostOutput) < hostSize && Clock::now() < deadline)
            Sleep(1);
        return true;
    }
    if (WaitForSingleObject(process.get(), 2 * 60 * 1000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "%s did not end within 2 minutes\n", WideToAnsi(commandLine).c_str());
        TerminateProcess(process.get(), 1);
        return false;
    }
    if (exitCode)
        GetExitCodeProcess(process.get(), exitCode);
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The update window's arrangement in small: percentages posted to a window, drained afterwards.
int Download(const std::wstring& url, const std::wstring& file)
{
    ScopedWindow window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    ResetPostedPercentage();
    int result = ClientAPI::Get().DownloadFile(url, file, &UpdateProgressCallback, window.get());
    MSG message;
    while (PeekMessageW(&message, window.get(), 0, 0, PM_REMOVE)) {
    }
    return result;
}

// The baseline of our own stack: libcurl's easy interface with its default write function, which
// hands the bytes to the runtime's fwrite.
bool BareCurlDownload(const std::string& url, const std::wstring& path)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    CURL* curl = curl_easy_init();
    bool ok = false;
    if (file && curl) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
        long status = 0;
        ok = curl_easy_perform(curl) == CURLE_OK &&
             curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
    }
    if (curl)
        curl_easy_cleanup(curl);
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return ok;
}

size_t WorkingSet(bool peak)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize;
}

// Child: one download, then its memory figures on standard output.
int PeakChild(const std::wstring& url, const std::wstring& file)
{
    ClientAPI::Get();
    size_t before = WorkingSet(true);
    int result = Download(url, file);
    std::printf("%d %zu %zu %llu\n", result, before, WorkingSet(true), static_cast<unsigned long long>(FileSize(file)));
    std::fflush(stdout);
    DeleteFileW(file.c_str());
    return result;
}

struct Peak {
    size_t before = 0, during = 0;
    bool ok = false;
};

Peak MeasurePeak(const std::wstring& self, const std::wstring& url, const std::wstring& file, uint64_t size)
{
    Peak peak;
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        return peak;
    ScopedHandle reader(readEnd), writer(writeEnd);
    SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);
    if (!RunAndWait(L"\"" + self + L"\" --peak " + url + L" \"" + file + L"\"", writer.get()))
        return peak;
    writer.reset();
    char text[256] = {};
    DWORD read = 0;
    ReadFile(reader.get(), text, sizeof(text) - 1, &read, nullptr);
    int result = -1;
    unsigned long long received = 0;
    if (std::sscanf(text, "%d %zu %zu %llu", &result, &peak.before, &peak.during, &received) == 4)
        peak.ok = result == 0 && received == size;
    return peak;
}

// The release (c) downloads: pattern bytes under an ETag, whose digest the job carries.
UpdateJob ResumeJob(const std::wstring& url, const std::wstring& sha256, uint64_t size)
{
    UpdateJob job;
    job.url = url;
    job.version = L"2.0.52.0";
    job.sha256 = sha256;
    job.packageSize = size;
    job.packagePath = GetUpdateFolder() + L"\\QuarrowSetup.exe";
    return job;
}

// One attempt as the update window runs it; the package path it used goes to path.
bool JobDownload(const UpdateJob& job, std::wstring& path)
{
    UpdateJob download = job;
    if (!download.PreparePackageFolder())
        return false;
    path = download.packagePath;
    ScopedWindow window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    bool ok = download.DownloadWithProgress(&UpdateProgressCallback, window.get());
    MSG message;
    while (PeekMessageW(&message, window.get(), 0, 0, PM_REMOVE)) {
    }
    return ok;
}

// Child of (c): the later run, which finds the partial the cut attempt kept.
int ResumeChild(const std::wstring& url, const std::wstring& sha256, uint64_t size)
{
    ClientAPI::Get();
    std::wstring path;
    bool ok = JobDownload(ResumeJob(url, sha256, size), path);
    std::printf("%d\n", ok ? 0 : 1);
    std::fflush(stdout);
    RemovePackage(path);
    return ok ? 0 : 1;
}

struct ResumeFigure {
    bool ok = false;
    double share = 0;  // body bytes of the retry over the package
};

// The cut attempt, then the retry: in this process (the button) or in a child (a later run).
ResumeFigure MeasureResume(TestServer& server, const Route& package, const std::wstring& self, const std::wstring& url,
                           const std::wstring& sha256, bool laterRun)
{
    ResumeFigure figure;
    const uint64_t size = package.reply.generatedBytes;
    Route cut = package;
    cut.times = 1;
    cut.reply.ending = Reply::Ending::Cut;
    cut.reply.endAfter = ByteAmount{90, true};
    server.SetRoutes({cut, package});
    const UpdateJob job = ResumeJob(url, sha256, size);
    std::wstring path;
    const bool whole = JobDownload(job, path);
    UpdateJob kept = job;
    kept.packagePath = path;
    if (whole || PartialResumePoint(kept).offset == 0) {
        std::fprintf(stderr, "the cut attempt kept no partial package\n");
        RemovePackage(path);
        return figure;
    }
    server.ClearRequests();
    if (laterRun) {
        DWORD exitCode = 1;
        figure.ok = RunAndWait(L"\"" + self + L"\" --resume-child " + url + L" " + sha256 + L" " + std::to_wstring(size),
                               nullptr, &exitCode) &&
                    exitCode == 0;
    } else {
        figure.ok = JobDownload(job, path);
    }
    figure.share = static_cast<double>(server.BodyBytesSent()) / static_cast<double>(size);
    RemovePackage(path);
    DeleteFileW(PartialRecordPath().c_str());
    return figure;
}

}  // namespace

int main()
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc == 4 && std::wstring(argv[1]) == L"--peak")
        return PeakChild(argv[2], argv[3]);
    if (argc == 5 && std::wstring(argv[1]) == L"--resume-child")
        return ResumeChild(argv[2], argv[3], _wcstoui64(argv[4], nullptr, 10));

    CurlTool curl;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::wstring(argv[i]) == L"--curl")
            curl.program = argv[i + 1];
        else if (std::wstring(argv[i]) == L"--rounds")
            rounds = std::max(1, _wtoi(argv[i + 1]));
    }
    wchar_t found[MAX_PATH] = {};
    if (curl.program.empty() && SearchPathW(nullptr, L"curl.exe", nullptr, MAX_PATH, found, nullptr))
        curl.program = found;
    if (curl.program.empty() && UnderWine() && Exists(L"Z:\\usr\\bin\\curl"))
        curl.program = L"Z:\\usr\\bin\\curl";
    curl.host = curl.program.compare(0, 3, L"Z:\\") == 0;
    if (curl.program.empty()) {
        std::fprintf(stderr, "no curl tool found; name one with --curl\n");
        return 1;
    }

    // One folder both downloads write into.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // Wine's process ids are small and repeat across prefixes: another run's folder may exist.
    const std::wstring stem = (curl.host ? std::wstring(L"Z:\\tmp\\") : std::wstring(temp)) + L"quarrow-bench-" +
                              std::to_wstring(GetCurrentProcessId());
    std::wstring folder;
    for (int n = 0; n < 100 && folder.empty(); ++n) {
        std::wstring name = n ? stem + L"-" + std::to_wstring(n) : stem;
        if (CreateDirectoryW(name.c_str(), nullptr))
            folder = name;
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (folder.empty()) {
        std::fprintf(stderr, "cannot create %s\n", WideToAnsi(stem).c_str());
        return 1;
    }

    ClientAPI::Get();
    Route big, small;
    big.path = "/packages/256";
    big.reply.generatedBytes = 256 * kMiB;
    small.path = "/packages/16";
    small.reply.generatedBytes = 16 * kMiB;
    TestServer server({big, small});
    if (!server.Start()) {
        std::fprintf(stderr, "cannot start the test server\n");
        return 1;
    }
    std::wstring bigUrl = AnsiToWide(server.BaseUrl() + big.path);
    std::wstring smallUrl = AnsiToWide(server.BaseUrl() + small.path);
    std::wstring ours = folder + L"\\download-file.bin", theirs = folder + L"\\curl.bin";

    std::vector<double> ourSeconds, bareSeconds, curlSeconds;
    int failures = 0;
    auto timeOurs = [&] {
        Clock::time_point start = Clock::now();
        int result = Download(bigUrl, ours);
        ourSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (result != 0 || FileSize(ours) != big.reply.generatedBytes) {
            std::fprintf(stderr, "DownloadFile: result %d, %llu bytes\n", result,
                         static_cast<unsigned long long>(FileSize(ours)));
            ++failures;
        }
        DeleteFileW(ours.c_str());
    };
    auto timeBare = [&] {
        Clock::time_point start = Clock::now();
        bool bare = BareCurlDownload(server.BaseUrl() + big.path, ours);
        bareSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (!bare || FileSize(ours) != big.reply.generatedBytes) {
            std::fprintf(stderr, "bare libcurl: %s, %llu bytes\n", bare ? "ok" : "failed",
                         static_cast<unsigned long long>(FileSize(ours)));
            ++failures;
        }
        DeleteFileW(ours.c_str());
    };
    auto timeCurl = [&] {
        std::wstring out = curl.host ? HostPath(theirs) : theirs;
        Clock::time_point start = Clock::now();
        bool started = RunAndWait(L"\"" + curl.program + L"\" -s -o \"" + out + L"\" " + bigUrl, nullptr, nullptr,
                                  curl.host ? theirs : std::wstring(), big.reply.generatedBytes);
        curlSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (!started || FileSize(theirs) != big.reply.generatedBytes) {
            std::fprintf(stderr, "curl tool: %s, %llu bytes\n", started ? "ran" : "did not start",
                         static_cast<unsigned long long>(FileSize(theirs)));
            ++failures;
        }
        for (int attempt = 0; attempt < 100 && !DeleteFileW(theirs.c_str()) && Exists(theirs); ++attempt)
            Sleep(20);  // a host curl may still be closing the file
    };
    // The order turns with each round: a download that always followed another's 256 MiB of
    // writes would meet the host's write-back of them in every round.
    const std::function<void()> downloads[] = {timeOurs, timeBare, timeCurl};
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 3; ++i)
            downloads[(round + i) % 3]();
    }
    if (failures) {
        std::fprintf(stderr, "%d downloads failed or came out short\n", failures);
        RemoveDirectoryW(folder.c_str());
        return 1;
    }
    double ourRate = 256 / Median(ourSeconds), bareRate = 256 / Median(bareSeconds),
           curlRate = 256 / Median(curlSeconds);
    std::printf("(a) 256 MiB from the loopback test server, median of %d rounds each\n", rounds);
    std::printf("    DownloadFile     %7.3f s  %8.1f MiB/s  (best %.3f s)\n", Median(ourSeconds), ourRate,
                *std::min_element(ourSeconds.begin(), ourSeconds.end()));
    std::printf("    bare libcurl     %7.3f s  %8.1f MiB/s  (best %.3f s; easy handle, default fwrite, this process)\n",
                Median(bareSeconds), bareRate, *std::min_element(bareSeconds.begin(), bareSeconds.end()));
    std::printf("    curl tool        %7.3f s  %8.1f MiB/s  (best %.3f s; %s%s)\n", Median(curlSeconds), curlRate,
                *std::min_element(curlSeconds.begin(), curlSeconds.end()), WideToAnsi(curl.program).c_str(),
                curl.host ? ", a host program started through Wine" : "");
    std::printf("    ratio DownloadFile / bare libcurl throughput %.2f\n", ourRate / bareRate);
    std::printf("    ratio DownloadFile / curl tool throughput %.2f (target >= 0.95)\n", ourRate / curlRate);

    Peak peakSmall = MeasurePeak(argv[0], smallUrl, ours, small.reply.generatedBytes);
    Peak peakBig = MeasurePeak(argv[0], bigUrl, ours, big.reply.generatedBytes);

    // (c) a package with a validator and ranges, as a deployment's static server sends it.
    Route resumable;
    resumable.path = "/packages/resumable";
    resumable.reply.generatedBytes = 64 * kMiB;
    resumable.reply.ranges = Reply::Ranges::Honour;
    resumable.reply.headers.push_back("ETag: \"bench-64\"");
    const std::wstring reference = folder + L"\\reference.bin";
    std::wstring sha256;
    {
        std::string bytes = PatternBytes(0, static_cast<size_t>(resumable.reply.generatedBytes));
        ScopedHandle file(CreateFileW(reference.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        if (file)
            WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    sha256 = FileSha256(reference);
    DeleteFileW(reference.c_str());
    const std::wstring resumableUrl = AnsiToWide(server.BaseUrl() + resumable.path);
    ResumeFigure button = MeasureResume(server, resumable, argv[0], resumableUrl, sha256, false);
    ResumeFigure later = MeasureResume(server, resumable, argv[0], resumableUrl, sha256, true);
    server.Stop();
    RemoveDirectoryW(folder.c_str());
    if (!peakSmall.ok || !peakBig.ok) {
        std::fprintf(stderr, "a peak measurement failed\n");
        return 1;
    }
    double mib = static_cast<double>(kMiB);
    std::printf("(b) peak working set of a process during DownloadFile (before the download in brackets)\n");
    std::printf("     16 MiB package  %7.1f MiB  (%.1f MiB)\n", peakSmall.during / mib, peakSmall.before / mib);
    std::printf("    256 MiB package  %7.1f MiB  (%.1f MiB)\n", peakBig.during / mib, peakBig.before / mib);
    std::printf("    difference %.2f MiB (target < 8 MiB)\n",
                (static_cast<double>(peakBig.during) - static_cast<double>(peakSmall.during)) / mib);
    if (!button.ok || !later.ok) {
        std::fprintf(stderr, "a resumed download failed (button: %s, later run: %s)\n", button.ok ? "ok" : "failed",
                     later.ok ? "ok" : "failed");
        return 1;
    }
    std::printf("(c) 64 MiB package cut at 90 %%, then retried; body bytes the retry took (server's count)\n");
    std::printf("    the button's retry  %5.1f %% of the package (target <= 12 %%)\n", button.share * 100);
    std::printf("    a later run         %5.1f %% of the package (target <= 12 %%)\n", later.share * 100);
    LocalFree(argv);
    return 0;
}
