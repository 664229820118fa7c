#pragma once
// Fake of the client's HTTPS layer: the test sets the answer and reads back the requests.
#include <string>
#include <vector>

#include "platform/Http.h"

namespace fake {

// What the next httpGet calls answer: false for a failed transfer, else the body.
extern bool httpSucceeds;
extern std::string httpBody;
extern std::vector<platform::HttpRequest> httpRequests;

void resetHttp();

}  // namespace fake
