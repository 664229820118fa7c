#include "Intro.h"

#include "MenuManager.h"
#include "SceneManager.h"

uint32_t introStartTime = 0;
bool introPhase1Done = false;
bool introPhase2Done = false;
bool introFading = false;
uint32_t hIntro = 0;

// Until the intro lands: hand over to the menu at once.
void startIntro() {}
void updateIntro() {
    if (introPhase2Done) { introFading = false; return; }
    skipIntro();
}
void skipIntro() {
    if (introFading) return;
    introFading = true;
    SceneManager::switchScene(Scene::Menu);
    initMenuScene();
    introPhase1Done = true;
    introPhase2Done = true;
}
