/*
 * Answers every httpGet from the fake's settings and records each request, so tests choose the
 * reply and inspect what was asked. On a failed transfer the body is emptied.
 */
#include "FakeHttp.h"

namespace fake {

bool httpSucceeds = false;
std::string httpBody;
std::vector<platform::HttpRequest> httpRequests;

void resetHttp() {
    httpSucceeds = false;
    httpBody.clear();
    httpRequests.clear();
}

}  // namespace fake

namespace platform {

bool httpGet(const HttpRequest& request, std::string& body) {
    fake::httpRequests.push_back(request);
    body = fake::httpSucceeds ? fake::httpBody : std::string();
    return fake::httpSucceeds;
}

}  // namespace platform
