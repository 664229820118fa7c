#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "VolumeManager.h"

// One line of the sound table: what `loadAllGameSounds` registers.
struct SoundRegistration {
    const char* name;
    const char* path;  // relative to the game directory
    AudioChannel channel;
    uint32_t flags;    // FLAG_LOOP and FLAG_3D of the audio engine
};
// Every sound of the game, in registration order.
const std::vector<SoundRegistration>& soundTable();

// The sound registry: one stream per name, opened once at start-up.
void reg(const std::string& name, const char* path, AudioChannel channel, uint32_t flags);
void loadAllGameSounds();
void unloadAllGameSounds();
bool hasSound(const std::string& name);
// Plays a registered sound plain (x or y is -1) or at cell (x, y).
void playSound(const std::string& name, int x, int y);
// The stream of a registered sound, 0 when it is not there.
uint32_t getSoundHandle(const std::string& name);

// Gameplay cues.
void playStepSound(const std::string& name, int x, int y);
void playStepAt(int x, int y);
void playZombieStep(int x, int y);
void playImpactSound(const std::string& weapon, bool killed, int x, int y);
void playWallSound();
void stopGameOverSound();
// Per-turn update of the zombie groan in the house (its arguments are not used).
void updateZombieAudio(int x, int y);
