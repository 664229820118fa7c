#pragma once
#include <cstdint>
#include <string>

// Mystery-box loop state: whether a weapon is shown, when its loop last started (ms ticks)
// and the cell it is heard at.
extern bool boxWeaponVisible;
extern uint32_t lastBoxSpawnSoundTime;
extern int32_t curBoxX;
extern int32_t curBoxY;

void playWeaponEquip(const std::string& weapon);
void playDryFire(const std::string& weapon);
void playBoxOpening(int x, int y);
void playBoxWeaponSpawn(const std::string& weapon, int x, int y);
void stopBoxWeaponLoop();
void playBoxPickup(const std::string& weapon, int x, int y);
void playBoxTeleport(int x, int y);
// Restarts the mystery-box loop once a second while a weapon is shown.
void updateMysteryBoxAudio();
// Stops the box loop at exit.
void cleanupWeaponsAudio();
