#pragma once
#include <string>

namespace platform {

// A new random UUID in its 36-character lowercase textual form.
std::string newUuidText();

}  // namespace platform
