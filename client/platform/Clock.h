#pragma once
#include <cstdint>

namespace platform {

// Milliseconds from a monotonic clock, wrapping at 2^32 like the Windows tick counter.
uint32_t ticks();
void sleepMs(uint32_t ms);

}  // namespace platform
