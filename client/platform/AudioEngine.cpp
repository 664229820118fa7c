// Placeholder until the OpenAL engine lands: no device, every stream fails, the game runs silent.
#include "platform/AudioEngine.h"

namespace audio {

bool init() { return false; }
void set3DFactors(float, float, float) {}
void setListenerPosition(float, float, float) {}
void apply3D() {}
Handle streamCreateFile(const std::string&, uint32_t) { return 0; }
void play(Handle) {}
void stop(Handle) {}
bool isPlaying(Handle) { return false; }
void setLoop(Handle, bool) {}
void setVolume(Handle, float) {}
float getVolume(Handle) { return 0.0f; }
void slideVolume(Handle, float, uint32_t) {}
bool set3DMode(Handle, bool) { return false; }
void set3DPosition(Handle, float, float, float) {}
void streamFree(Handle) {}
void shutdown() {}

}  // namespace audio
