/*
 * Makes a random UUID with libuuid and returns it as 36-character lowercase text.
 */
#include "platform/Uuid.h"

#include <uuid/uuid.h>

namespace platform {

std::string newUuidText() {
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_lower(id, text);
    return std::string(text, 36);
}

}  // namespace platform
