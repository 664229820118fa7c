#include "VolumeManager.h"

// Filled by the audio work.
void initVolumeManager() {}
