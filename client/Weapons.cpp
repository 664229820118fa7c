#include "Weapons.h"

// Filled by the audio work.
void playWeaponEquip(const std::string&) {}
void playDryFire(const std::string&) {}
void playBoxOpening(int, int) {}
void playBoxWeaponSpawn(const std::string&, int, int) {}
void stopBoxWeaponLoop() {}
void playBoxPickup(const std::string&, int, int) {}
void playBoxTeleport(int, int) {}
void updateMysteryBoxAudio() {}
void cleanupWeaponsAudio() {}
