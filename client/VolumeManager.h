#pragma once
#include <cstdint>

// The eight volume channels; the values are also the line order of "volumes.dat".
enum class AudioChannel : int32_t {
    Master = 0,
    Ambience = 1,
    Weapons = 2,
    Zombies = 3,
    Player = 4,
    OtherPlayers = 5,
    Map = 6,
    Effects = 7
};

// Channel volumes to their defaults, then "volumes.dat" over them.
void initVolumeManager();
void loadVolumes();
void saveVolumes();
// The effective volume of a channel (the channel's own times the master's).
float getFinalVolume(AudioChannel channel);
void cycleChannel(bool forward);
void adjustVolume(AudioChannel channel, float delta);
void adjustSelectedChannel(float delta);
void refreshActiveVolumes();
