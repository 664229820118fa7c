#include "Audio.h"

// Filled by the audio work.
void initAudio() {}
void cleanupAudio() {}
void updateListenerPosition(int, int) {}
