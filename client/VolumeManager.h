#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

struct ChannelInfo {
    std::string label;    // spoken when the channel is selected
    float volume = 1.0f;  // 0.0 to 1.0 after any adjustment
};

extern std::map<AudioChannel, ChannelInfo> audioChannels;
// The channels the player can select (every one but the master volume).
extern const std::vector<AudioChannel> navOrder;
extern int currentNavIdx;
extern AudioChannel selectedChannel;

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
