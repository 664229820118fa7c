#pragma once
#include <cstdint>
#include <string>

// Plays a registered sound plain (x or y is -1) or at cell (x, y).
void playSound(const std::string& name, int x, int y);
// The stream of a registered sound, 0 when it is not there.
uint32_t getSoundHandle(const std::string& name);
bool hasSound(const std::string& name);
// Per-turn update of the zombie groan in the house (its arguments are not used).
void updateZombieAudio(int x, int y);
