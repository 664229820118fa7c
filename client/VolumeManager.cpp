/*
 * Keeps the channel volumes in the shared audioChannels map, stores them as one number per line in
 * a file, and drives the options menu's channel choice and volume steps. initVolumeManager must
 * run first: volumeOf uses the map's operator[], so a channel read before then is created with an
 * empty label and full volume. Each adjustment is clamped, saved at once and pushed to the three
 * music sounds.
 */
#include "VolumeManager.h"

#include <algorithm>
#include <fstream>

#include "AudioEvents.h"
#include "Core.h"
#include "platform/AudioEngine.h"

std::map<AudioChannel, ChannelInfo> audioChannels;
const std::vector<AudioChannel> navOrder = {
    AudioChannel::Ambience, AudioChannel::Weapons,      AudioChannel::Zombies, AudioChannel::Player,
    AudioChannel::OtherPlayers, AudioChannel::Map, AudioChannel::Effects};
// Index into navOrder, kept in step with selectedChannel by cycleChannel. Its start, 0, is
// Ambience.
int currentNavIdx = 0;
AudioChannel selectedChannel = AudioChannel::Ambience;

namespace {

const char* const VOLUME_FILE = "volumes.dat";
// One file line per channel value 0 to 7, Master first.
constexpr int CHANNEL_COUNT = 8;

float& volumeOf(AudioChannel channel) { return audioChannels[channel].volume; }

}  // namespace

void initVolumeManager() {
    audioChannels.clear();
    audioChannels[AudioChannel::Master] = {"Volume principal", 1.0f};
    audioChannels[AudioChannel::Ambience] = {"Ambiances", 1.0f};
    audioChannels[AudioChannel::Weapons] = {"Armes", 1.0f};
    audioChannels[AudioChannel::Zombies] = {"Zombies", 1.0f};
    audioChannels[AudioChannel::Player] = {"Votre joueur", 1.0f};
    audioChannels[AudioChannel::OtherPlayers] = {"Autres joueurs", 1.0f};
    audioChannels[AudioChannel::Map] = {"Sons de la carte", 1.0f};
    audioChannels[AudioChannel::Effects] = {"Effets spéciaux", 1.0f};
    loadVolumes();
}

void loadVolumes() {
    std::ifstream in(VOLUME_FILE);
    // With no file, the defaults set just before stay.
    if (!in) return;
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        float v = 0.0f;
        // A failed read leaves the stream failed, so every later channel keeps its default.
        if (!(in >> v)) break;
        // A value outside 0 to 1 is taken as written; only adjustVolume clamps.
        volumeOf(static_cast<AudioChannel>(i)) = v;
    }
}

void saveVolumes() {
    std::ofstream out(VOLUME_FILE, std::ios::trunc);
    if (!out) return;
    for (int i = 0; i < CHANNEL_COUNT; ++i) out << volumeOf(static_cast<AudioChannel>(i)) << '\n';
}

float getFinalVolume(AudioChannel channel) {
    return volumeOf(channel) * volumeOf(AudioChannel::Master);
}

void cycleChannel(bool forward) {
    const int n = static_cast<int>(navOrder.size());
    // Wraps both ways. With seven entries, going back from 0 gives (0 - 1 + 7) % 7 = 6, which is
    // Effects.
    currentNavIdx = forward ? (currentNavIdx + 1) % n : (currentNavIdx - 1 + n) % n;
    selectedChannel = navOrder[currentNavIdx];
    say(audioChannels[selectedChannel].label);
}

void adjustVolume(AudioChannel channel, float delta) {
    float v = volumeOf(channel) + delta;
    // For example, 0.95 + 0.1 becomes 1.0 and 0.05 - 0.1 becomes 0.0.
    v = std::min(1.0f, v);
    v = std::max(0.0f, v);
    volumeOf(channel) = v;
    saveVolumes();
    refreshActiveVolumes();
}

void adjustSelectedChannel(float delta) {
    adjustVolume(selectedChannel, delta);
    // Truncated, not rounded: single-precision drift makes four steps down from full say 79.
    const float scaled = 100.0f * volumeOf(selectedChannel);
    const int percent = static_cast<int>(scaled);
    say(std::to_string(percent) + " pourcent");
}

void refreshActiveVolumes() {
    for (const char* name : {"music_menu", "music_lobby", "music_maison"}) {
        const uint32_t h = getSoundHandle(name);
        // A handle of 0 means that music is not loaded. All three follow Ambience times Master.
        if (h != 0) audio::setVolume(h, getFinalVolume(AudioChannel::Ambience));
    }
}
