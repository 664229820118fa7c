/*
 * Brings the game's audio up and down around the engine: initAudio opens the device, sets the 3D
 * factors, commits them and registers every sound, and cleanupAudio frees the sounds before
 * closing the device.
 */
#include "Audio.h"

#include <cstdio>

#include "AudioEvents.h"
#include "platform/AudioEngine.h"

void initAudio() {
    if (!audio::init()) {
        // The game goes on silent: every stream handle will be 0.
        std::fputs("Erreur BASS_Init\n", stderr);
    }
    audio::set3DFactors(1.0f, 0.5f, 0.0f);
    audio::apply3D();
    loadAllGameSounds();
}

void cleanupAudio() {
    unloadAllGameSounds();
    audio::shutdown();
}

void updateListenerPosition(int x, int y) {
    audio::setListenerPosition(static_cast<float>(x), 0.0f, static_cast<float>(y));
    audio::apply3D();
}
