// The two package downloads, the job's download routines and the progress callback.
#include "download.h"

#include "ansi_text.h"
#include "client_api.h"
#include "data_folders.h"
#include "package_folder.h"
#include "package_verify.h"
#include "partial_package.h"
#include "request_context.h"
#include "update_check.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int> g_highestPercentage{0};

// Transfer results a bad network gives: no connection, a cut, a stall, too slow a trickle.
const CURLcode kNetworkFailures[] = {
    CURLE_COULDNT_RESOLVE_PROXY, CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_CONNECT, CURLE_PARTIAL_FILE,
    CURLE_OPERATION_TIMEDOUT,    CURLE_ABORTED_BY_CALLBACK,  CURLE_GOT_NOTHING,     CURLE_SEND_ERROR,
    CURLE_RECV_ERROR,            CURLE_SSL_CONNECT_ERROR,
};

// A failure another attempt may get past: the network's, a busy or failing server, a range answer
// that did not fit (the next attempt starts over). A refusal (3xx, 4xx) or a bad URL stays one.
bool WorthRetrying(const DownloadOutcome& outcome)
{
    const long status = outcome.status;
    if (outcome.rangeRefused || status == 408 || status == 429 || status >= 500)
        return true;
    if (status != 0 && status != 200 && status != 206)
        return false;
    for (CURLcode failure : kNetworkFailures)
        if (outcome.transferResult == failure)
            return true;
    return false;
}

// The silent mode keeps its bytes in memory across its own bounded attempts, each continuing
// them with a range request under their validator; nothing reaches the disk before the package
// is whole, so a later run never finds a silent partial (it starts over).
bool DownloadIntoMemory(const UpdateJob& job, std::string& body)
{
    const TransferLimits limits = GetTransferLimits();
    ResumePoint from;
    long delayMs = limits.silentRetryDelayMs;
    for (int attempt = 0;; ++attempt) {
        RequestContext context;
        context.Open(WideToAnsi(job.url));
        DownloadOutcome outcome;
        if (context.GetToMemoryResumable(body, job.packageSize, from.offset ? &from : nullptr, &outcome) == 0)
            return true;
        if (attempt >= limits.silentRetries || !WorthRetrying(outcome))
            return false;
        if (outcome.rangeRefused || outcome.validator.empty()) {
            body.clear();  // nothing can guard a range over these bytes
            from = ResumePoint();
        } else {
            from.offset = body.size();
            from.validator = outcome.validator;
        }
        Sleep(static_cast<DWORD>(delayMs));
        delayMs *= 2;
    }
}

// The caller's progress, held below 100 % until the package is verified.
// Obvious fault mended: a failed download could show 100 % before failing.
struct HeldBackProgress {
    ProgressCallback callback;
    void* argument;
    double total;
};

int HoldBackProgress(void* context, double total, double now, double uploadTotal, double uploaded)
{
    auto* held = static_cast<HeldBackProgress*>(context);
    if (!held->callback)
        return 0;
    if (total >= 1.0) {
        held->total = total;
        now = std::min(now, total - 1.0);
    }
    return held->callback(held->argument, total, now, uploadTotal, uploaded);
}

// From its first taken byte on, the package file is this release's partial until it is whole:
// a run that ends during the transfer (the tray menu's exit) leaves it for the next run.
void RecordWhileTaking(const void* context, const std::string& validator)
{
    const auto* job = static_cast<const UpdateJob*>(context);
    try {
        if (validator.empty())
            ForgetPartialPackage(job->packagePath);
        else
            RecordPartialPackage(*job, validator);
    } catch (...) {  // std::bad_alloc: it runs inside libcurl
    }
}

}  // namespace

// The transfers catch their own failures; these are the last guard of the client's edge.
int ClientAPI::DownloadFile(const std::wstring& url, const std::wstring& filePath, ProgressCallback callback,
                            void* argument, unsigned long long maxBytes, const ResumePoint* from,
                            DownloadOutcome* outcome)
{
    try {
        RequestContext context;
        context.Open(WideToAnsi(url));
        return context.GetStreamedToFile(filePath, callback, argument, maxBytes, from, outcome);
    } catch (...) {
        return RequestContext::kNotOk;
    }
}

int ClientAPI::DownloadFileQuiet(const std::wstring& url, const std::wstring& filePath, unsigned long long maxBytes)
{
    try {
        RequestContext context;
        context.Open(WideToAnsi(url));
        return context.GetToMemoryThenFile(filePath, maxBytes);
    } catch (...) {
        return RequestContext::kTransferFailed;
    }
}

bool UpdateJob::PreparePackageFolder(bool continuePartial)
{
    std::wstring name = PackageFileName(packagePath);
    if (!IsSafePackageName(name))
        return false;  // a device name or a character that the file system reads its own way
    std::wstring partial = continuePartial ? FindPartialPackage(*this) : std::wstring();
    if (!partial.empty()) {
        packagePath = partial;
        return true;
    }
    std::wstring folder = MakeFreshFolder(GetUpdateFolder());
    if (folder.empty())
        return false;
    packagePath = folder + L"\\" + name;
    return true;
}

// A failed transfer leaves no partial package behind for anything to start; only a partial that
// a later attempt can continue under its validator is kept, and only in its own folder.
bool UpdateJob::DownloadWithProgress(ProgressCallback callback, void* argument) const
{
    ResumePoint from = PartialResumePoint(*this);
    DownloadOutcome outcome;
    outcome.onTaken = &RecordWhileTaking;
    outcome.onTakenContext = this;
    HeldBackProgress progress = {callback, argument, 0.0};
    ClientAPI& api = ClientAPI::Get();
    int result = api.DownloadFile(url, packagePath, &HoldBackProgress, &progress, packageSize, &from, &outcome);
    if (result != 0 && outcome.rangeRefused) {
        // A 416, or a range answer that does not continue the bytes held: start over, never mix.
        from = ResumePoint();
        result = api.DownloadFile(url, packagePath, &HoldBackProgress, &progress, packageSize, &from, &outcome);
    }
    if (result == 0) {
        ForgetPartialPackage(packagePath);
        if (!AcceptDownloadedPackage(packagePath, sha256))
            return false;
        if (callback && progress.total >= 1.0)
            callback(argument, progress.total, progress.total, 0, 0);
        return true;
    }
    if (outcome.held > 0 && !outcome.validator.empty() && RecordPartialPackage(*this, outcome.validator))
        return false;  // kept for the retry button or a later run
    ForgetPartialPackage(packagePath);
    RemovePackage(packagePath);
    return false;
}

bool UpdateJob::DownloadSilently() const
{
    bool received = false;
    try {
        std::string body;
        received = DownloadIntoMemory(*this, body) && WritePackageFile(packagePath, body) == 0;
    } catch (...) {  // std::bad_alloc: the last guard of the client's edge
        received = false;
    }
    if (!received) {
        RemovePackage(packagePath);
        return false;
    }
    return AcceptDownloadedPackage(packagePath, sha256);
}

int UpdateProgressCallback(void* argument, double downloadTotal, double downloaded, double, double)
{
    // Truncated like a 32-bit conversion would be, without its undefined range.
    if (downloadTotal < 1.0)
        return 0;
    double ratio = downloaded * 100.0 / downloadTotal;
    int percentage = ratio < 2147483647.0 ? static_cast<int>(ratio) : 2147483647;
    if (percentage > g_highestPercentage.load()) {
        g_highestPercentage.store(percentage);
        PostMessageW(static_cast<HWND>(argument), WM_UPDATE_PROGRESS, 0, percentage);
    }
    return 0;
}

int HighestPostedPercentage()
{
    return g_highestPercentage.load();
}

void ResetPostedPercentage()
{
    g_highestPercentage.store(0);
}
