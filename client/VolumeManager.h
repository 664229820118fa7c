#pragma once

// Channel volumes to their defaults, then "volumes.dat" over them.
void initVolumeManager();
