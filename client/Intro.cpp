#include "Intro.h"

#include "AudioEvents.h"
#include "Core.h"
#include "MenuManager.h"
#include "Network.h"
#include "SceneManager.h"
#include "platform/AudioEngine.h"
#include "platform/Clock.h"

uint32_t introStartTime = 0;
bool introPhase1Done = false;
bool introPhase2Done = false;
bool introFading = false;
uint32_t hIntro = 0;
bool introHandedOver = false;

namespace {
constexpr uint32_t FIRST_LINE_MS = 2000;
constexpr uint32_t SECOND_LINE_MS = 4000;
// The music is only checked for its end once it has surely started.
constexpr uint32_t MUSIC_CHECK_MS = 1000;
// Without intro music the intro still lasts long enough for the second line to be heard.
constexpr uint32_t SILENT_INTRO_MS = 7000;
constexpr uint32_t FADE_MS = 800;
constexpr float SILENT_VOLUME = 0.01f;
}  // namespace

void startIntro() {
    introStartTime = platform::ticks();
    playSound("music_intro", -1, -1);
    hIntro = getSoundHandle("music_intro");
}

void updateIntro() {
    if (introFading && hIntro == 0) {
        introFading = false;
        return;
    }
    const uint32_t elapsed = platform::ticks() - introStartTime;
    if (elapsed >= FIRST_LINE_MS && !introPhase1Done) {
        say("Bienvenue sur Ashen Vigil !");
        introPhase1Done = true;
    }
    if (elapsed >= SECOND_LINE_MS && !introPhase2Done) {
        say("Pour survivre : écoutez, tirez, et courrez.");
        introPhase2Done = true;
    }
    if (!introHandedOver && !introFading) {
        const bool musicOver =
            hIntro != 0 ? elapsed > MUSIC_CHECK_MS && !audio::isPlaying(hIntro) : elapsed >= SILENT_INTRO_MS;
        if (musicOver) skipIntro();
    }
    if (introFading && hIntro != 0) {
        // A music that has already ended has nothing left to fade.
        if (!audio::isPlaying(hIntro) || audio::getVolume(hIntro) <= SILENT_VOLUME) {
            audio::stop(hIntro);
            audio::streamFree(hIntro);
            hIntro = 0;
            introFading = false;
        }
    }
}

void skipIntro() {
    if (introFading || introHandedOver) return;
    introHandedOver = true;
    introFading = true;
    if (hIntro != 0) audio::slideVolume(hIntro, 0.0f, FADE_MS);
    SceneManager::switchScene(Scene::Menu);  // already the current scene: runs nothing
    initMenuScene();
    introPhase1Done = true;
    introPhase2Done = true;
    lastActionTime = platform::ticks();
}
