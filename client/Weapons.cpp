#include "Weapons.h"

// Filled by the audio work.
void updateMysteryBoxAudio() {}
void cleanupWeaponsAudio() {}
