#pragma once
// Our audio layer: streams with handles, volume and slides, 3D placement on the map grid.
// A grid cell (x, y) is the position (x, 0, y); the listener faces grid +y with grid +x on its right.
#include <cstdint>
#include <string>

namespace audio {

using Handle = uint32_t;  // 0 means "no stream"; every call on 0 does nothing

constexpr uint32_t FLAG_LOOP = 4;  // stream loops
constexpr uint32_t FLAG_3D = 8;    // stream can be placed in 3D

// Opens the default device at 44100 Hz with 3D. False when there is no device.
bool init();
// Distance factor, roll-off and Doppler; the game uses 1.0, 0.5, 0.0.
void set3DFactors(float distance, float rolloff, float doppler);
// Listener position (front +y of the grid, top up); takes effect at apply3D.
void setListenerPosition(float x, float y, float z);
void apply3D();

// Opens a sound file; long files are streamed from disk. 0 on failure.
Handle streamCreateFile(const std::string& path, uint32_t flags);
// Plays from the start, also when already playing.
void play(Handle h);
void stop(Handle h);
bool isPlaying(Handle h);
void setLoop(Handle h, bool loop);
void setVolume(Handle h, float volume);
// Current volume, also in the middle of a slide; 0 for handle 0.
float getVolume(Handle h);
// Moves the volume to `target` over `ms` milliseconds while the game goes on; a stream slid to 0
// keeps playing.
void slideVolume(Handle h, float target, uint32_t ms);
// Positioned playback (min distance 1, max 500) or plain, centred playback. Fails, changing
// nothing, on a stream opened without FLAG_3D.
bool set3DMode(Handle h, bool positional);
// Source position; takes effect at apply3D.
void set3DPosition(Handle h, float x, float y, float z);
// Releases a stream; freeing twice does no harm.
void streamFree(Handle h);
// Closes the device.
void shutdown();

}  // namespace audio
