#include "AudioEvents.h"

// Filled by the audio work.
void playSound(const std::string&, int, int) {}
uint32_t getSoundHandle(const std::string&) { return 0; }
bool hasSound(const std::string&) { return false; }
void updateZombieAudio(int, int) {}
