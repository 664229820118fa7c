#pragma once
// The audio engine without a sound card: OpenAL Soft's loopback device mixes on demand into
// memory. Used by the engine tests and benchmarks to hear what a player would hear. While it is
// open, engine time (volume slides, streaming) advances with the rendered samples, not the clock.
#include <cstddef>

namespace audio {

constexpr int LOOPBACK_RATE = 44100;

// Opens the loopback device (32-bit float, 44100 Hz, no HRTF, no limiter) in place of init():
// 2 channels (left, right) or 4 (front left, front right, back left, back right), which tells
// ahead from behind. False when OpenAL Soft cannot provide it.
bool initLoopback(int channels = 2);
// Mixes `frames` frames, channels interleaved, into `out`.
void renderLoopback(float* out, size_t frames);

}  // namespace audio
