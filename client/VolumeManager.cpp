#include "VolumeManager.h"

// Filled by the audio work.
void initVolumeManager() {}
void loadVolumes() {}
void saveVolumes() {}
float getFinalVolume(AudioChannel) { return 1.0f; }
void cycleChannel(bool) {}
void adjustVolume(AudioChannel, float) {}
void adjustSelectedChannel(float) {}
void refreshActiveVolumes() {}
