#pragma once
#include <string>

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
