// bench-check: times the complete update check (identity, request, answer, version comparison)
// against the loopback test server next to a bare libcurl POST of the same request in the same
// run, and prints both medians and their ratio (target: at most 1.2 with a MAC address). The
// identity values are gathered while the connection is made; their own cost is printed apart.
//   bench-check [runs]
#include "client_api.h"
#include "data_folders.h"
#include "identity.h"
#include "release_signer.h"
#include "system_proxy.h"
#include "test_server.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* const kHeaderLines[] = {
    "User-Agent: Quarrow PC Client/1.0",
    "Accept: text/html, application/xml;q=0.9, application/xhtml+xml, */*",
    "Accept-Charset: GB2312,utf-8;q=0.7,*;q=0.7",
    "Accept-Language: zh-cn,zh;q=0.5",
    "Content-Type: application/x-www-form-urlencoded;charset=UTF-8",
    "Connection: Keep-Alive",
};

size_t Collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// The same exchange with nothing of the client around it.
bool BarePost(const std::string& url)
{
    CURL* handle = curl_easy_init();
    curl_slist* headers = nullptr;
    for (const char* line : kHeaderLines)
        headers = curl_slist_append(headers, line);
    std::string response;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, 0L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response);
    long code = 0;
    bool ok = curl_easy_perform(handle) == CURLE_OK &&
              curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code == 200;
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    return ok && !response.empty();
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = argc > 1 ? std::atoi(argv[1]) : 300;
    if (runs < 1)
        runs = 300;
    ClientAPI::Get();
    Route route;
    TestRelease release;  // signed, as the test build requires: its verification is part of the check
    release.note = "bench";
    route.reply.body = SignedAnswer(release);
    TestServer server({route});
    if (!server.Start()) {
        std::fprintf(stderr, "cannot start the test server\n");
        return 1;
    }
    std::string base = server.BaseUrl() + "/api/check_update.php?";

    // The bare POST goes to the URL the check itself sends.
    UpdateJob warmup;
    int status = -1;
    warmup.CheckForUpdate(base, status);
    if (status != 0 || server.RequestCount() != 1) {
        std::fprintf(stderr, "the check failed: status %d\n", status);
        return 1;
    }
    std::string url = server.BaseUrl() + server.Requests()[0].target;
    for (int i = 0; i < 20; ++i)
        BarePost(url);

    std::vector<double> check, bare;
    for (int i = 0; i < runs; ++i) {
        // Alternating, so that drift of the machine touches both alike, and each on a server that
        // has finished with the exchange before.
        server.WaitUntilIdle(5000);
        Clock::time_point start = Clock::now();
        UpdateJob job;
        bool available = job.CheckForUpdate(base, status);
        check.push_back(Milliseconds(Clock::now() - start));
        if (status != 0 || !available) {
            std::fprintf(stderr, "check %d failed: status %d\n", i, status);
            return 1;
        }
        server.WaitUntilIdle(5000);
        start = Clock::now();
        if (!BarePost(url)) {
            std::fprintf(stderr, "bare POST %d failed\n", i);
            return 1;
        }
        bare.push_back(Milliseconds(Clock::now() - start));
    }

    // Where the difference goes: the platform calls every check makes, each timed as inside the
    // check, right after an exchange.
    std::vector<double> mac, identity, proxy, folder;
    for (int i = 0; i < runs / 2; ++i) {
        BarePost(url);
        server.WaitUntilIdle(5000);
        Clock::time_point start = Clock::now();
        MacAddressText();
        mac.push_back(Milliseconds(Clock::now() - start));
        BarePost(url);
        server.WaitUntilIdle(5000);
        start = Clock::now();
        GatherClientIdentity();
        identity.push_back(Milliseconds(Clock::now() - start));
        start = Clock::now();
        ChooseProxy(base);
        proxy.push_back(Milliseconds(Clock::now() - start));
        start = Clock::now();
        UpdateFolderPath();
        folder.push_back(Milliseconds(Clock::now() - start));
    }
    server.Stop();

    bool macAvailable = !MacAddressText().empty();
    std::printf("update check against the loopback test server, %d runs each\n", runs);
    std::printf("MAC address available: %s\n", macAvailable ? "yes" : "no (instrumentation or GUID substitute)");
    double checkMedian = Median(check), bareMedian = Median(bare);
    std::printf("complete update check   median %8.3f ms\n", checkMedian);
    std::printf("bare libcurl POST       median %8.3f ms\n", bareMedian);
    std::printf("ratio check / bare POST        %8.2f (target <= 1.2)\n", checkMedian / bareMedian);
    std::printf("within the check: identity values %.3f ms (of which MAC address %.3f ms; gathered while the "
                "connection is made), proxy choice %.3f ms, Update folder's path %.3f ms\n",
                Median(identity), Median(mac), Median(proxy), Median(folder));
    // The request names the identity values, so it cannot go out before the adapter list is read;
    // against the loopback server the connection is made long before.
    const double floorMs = bareMedian + Median(mac);
    std::printf("floor: bare POST + the adapter list read before the request can go out %.3f ms; check / that %.2f\n",
                floorMs, checkMedian / floorMs);
    return 0;
}
