/*
 * Enters and leaves the house scene. Entering marks the scene current, clears the local death flag
 * and any game-over sound, fades the house music in from silence over 1000 ms and puts the player
 * at (0, 0). Leaving fades the music out over 500 ms.
 */
#include "MapMaison.h"

#include "AudioEvents.h"
#include "Core.h"
#include "Network.h"
#include "VolumeManager.h"
#include "platform/AudioEngine.h"

bool isInMaison = false;

namespace {
// The house music sits under the game's sounds.
constexpr float MAISON_MUSIC_SHARE = 0.4f;
}

void initMaisonScene() {
    isInMaison = true;
    setLocalDead(false);
    stopGameOverSound();
    const audio::Handle music = getSoundHandle("music_maison");
    if (music != 0) {
        audio::setVolume(music, 0.0f);
        audio::play(music);
        // The target is 40% of the ambience channel's final volume, so an ambience volume of 0.5
        // fades in to 0.2.
        audio::slideVolume(music, MAISON_MUSIC_SHARE * getFinalVolume(AudioChannel::Ambience), 1000);
    }
    localPlayer.x = 0;
    localPlayer.y = 0;
    say("Partie lancée. Bonne chance.");
}

void cleanupMaisonScene() {
    isInMaison = false;
    stopGameOverSound();
    const audio::Handle music = getSoundHandle("music_maison");
    if (music != 0) audio::slideVolume(music, 0.0f, 500);
}
