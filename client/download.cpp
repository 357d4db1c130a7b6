// The two package downloads, the job's download routines and the progress callback.
#include "download.h"

#include "ansi_text.h"
#include "client_api.h"
#include "data_folders.h"
#include "package_folder.h"
#include "package_verify.h"
#include "request_context.h"
#include "update_check.h"

#include <atomic>

namespace {

std::atomic<int> g_highestPercentage{0};

}  // namespace

// The transfers catch their own failures; these are the last guard of the client's edge.
int ClientAPI::DownloadFile(const std::wstring& url, const std::wstring& filePath, ProgressCallback callback,
                            void* argument, unsigned long long maxBytes)
{
    try {
        RequestContext context;
        context.Open(WideToAnsi(url));
        return context.GetStreamedToFile(filePath, callback, argument, maxBytes);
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

bool UpdateJob::PreparePackageFolder()
{
    std::wstring name = PackageFileName(packagePath);
    if (!IsSafePackageName(name))
        return false;  // a device name or a character that the file system reads its own way
    std::wstring folder = MakeFreshFolder(GetUpdateFolder());
    if (folder.empty())
        return false;
    packagePath = folder + L"\\" + name;
    return true;
}

// A failed transfer leaves no partial package behind for anything to start.
bool UpdateJob::DownloadWithProgress(ProgressCallback callback, void* argument) const
{
    if (ClientAPI::Get().DownloadFile(url, packagePath, callback, argument, packageSize) != 0) {
        RemovePackage(packagePath);
        return false;
    }
    return AcceptDownloadedPackage(packagePath, sha256);
}

bool UpdateJob::DownloadSilently() const
{
    if (ClientAPI::Get().DownloadFileQuiet(url, packagePath, packageSize) != 0) {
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
