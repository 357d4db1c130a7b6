// SendBareCheck; see bare_check.h.
#include "bare_check.h"

#include "update_server_url.h"

#include <curl/curl.h>

namespace {

// Write callback that drops the answer; returning size times count tells libcurl every byte was
// taken, so the transfer goes on.
size_t Discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

}  // namespace

bool SendBareCheck()
{
    curl_global_init(CURL_GLOBAL_ALL);
    CURL* handle = curl_easy_init();
    // The same target the client sends, with representative identity values.
    const char url[] = QUARROW_UPDATE_URL
        "aut=00000000000000000000000000000000&cid=6000&dispix=&iever=&mcn=1&mid=12345678&osbit=&osver=&pmid=&ver=2.0.51.2510";
    curl_easy_setopt(handle, CURLOPT_URL, url);
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // An empty body with size zero, so libcurl sends no body rather than reading one from its
    // default read callback.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, 0L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Discard);
    CURLcode result = curl_easy_perform(handle);
    curl_easy_cleanup(handle);
    curl_global_cleanup();
    // An HTTP error status still counts as success, since CURLOPT_FAILONERROR is not set.
    return result == CURLE_OK;
}
