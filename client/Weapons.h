#pragma once

// Restarts the mystery-box loop once a second while a weapon is shown.
void updateMysteryBoxAudio();
// Stops the box loop at exit.
void cleanupWeaponsAudio();
