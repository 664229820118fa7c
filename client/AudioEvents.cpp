#include "AudioEvents.h"

// Filled by the audio work.
void reg(const std::string&, const char*, AudioChannel, uint32_t) {}
void loadAllGameSounds() {}
void unloadAllGameSounds() {}
bool hasSound(const std::string&) { return false; }
void playSound(const std::string&, int, int) {}
uint32_t getSoundHandle(const std::string&) { return 0; }
void playStepSound(const std::string&, int, int) {}
void playStepAt(int, int) {}
void playZombieStep(int, int) {}
void playImpactSound(const std::string&, bool, int, int) {}
void playWallSound() {}
void stopGameOverSound() {}
void updateZombieAudio(int, int) {}
