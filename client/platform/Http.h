#pragma once
#include <cstdint>
#include <string>

namespace platform {

struct HttpRequest {
    std::string url;
    std::string agent;
    uint32_t connectTimeoutMs = 0;  // 0: the library's default
    uint32_t totalTimeoutMs = 0;    // 0: no limit
};

// Fetches the URL over HTTPS (certificate checks always on, no proxy, nothing cached) and
// stores the whole body, whatever the status. False when no answer could be read to its end.
bool httpGet(const HttpRequest& request, std::string& body);

}  // namespace platform
