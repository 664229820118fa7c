/*
 * Fetches a URL with libcurl's easy interface, collecting the body into the caller's string
 * through a write callback. Global libcurl setup runs once, on the first call. Each call builds
 * and frees its own handle and header list. The body is cleared on entry and again on failure, so
 * the caller gets either the whole answer or an empty string.
 */
#include "platform/Http.h"

#include <cstdlib>

#include <curl/curl.h>

namespace platform {

namespace {

// libcurl calls this once per received chunk; returning a count other than size * count would make
// it abort the transfer with an error.
size_t appendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

bool httpGet(const HttpRequest& request, std::string& body) {
    // A function-local static, so a failed global init is never retried and every later call
    // returns false.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    body.clear();
    if (!initialised) return false;
    CURL* curl = curl_easy_init();
    if (!curl) return false;

    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request.agent.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // With redirects off, a 3xx answer is returned as it stands, body included.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // direct access
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* ca = std::getenv("ASHENVIGIL_CA_FILE"); ca && *ca) {
        // Added to the system's certificates, which stay trusted through the CA directory.
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // Keeps libcurl from using signals for its timeouts, which matters when other threads are
    // running.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (request.connectTimeoutMs) curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
    if (request.totalTimeoutMs) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeoutMs));

    const CURLcode rc = curl_easy_perform(curl);
    // The header list must outlive curl_easy_perform, so it is freed only here.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // Discards any partial body received before an error.
    if (rc != CURLE_OK) body.clear();
    return rc == CURLE_OK;
}

}  // namespace platform
