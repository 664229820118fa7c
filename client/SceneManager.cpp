/*
 * Runs scene changes. A switch to the current scene does nothing. Otherwise the old scene's
 * cleanup runs, then currentScene changes, then the new scene's init runs. Options has neither
 * step.
 */
#include "SceneManager.h"

#include "MapLobby.h"
#include "MapMaison.h"
#include "MenuManager.h"

// The starting value alone runs no init; only a later switch calls initMenuScene.
Scene SceneManager::currentScene = Scene::Menu;

void SceneManager::switchScene(Scene next) {
    if (next == currentScene) return;
    switch (currentScene) {
        case Scene::Menu: cleanupMenuScene(); break;
        case Scene::Lobby: cleanupLobbyScene(); break;
        case Scene::Maison: cleanupMaisonScene(); break;
        case Scene::Options: break;
    }
    currentScene = next;
    switch (currentScene) {
        case Scene::Menu: initMenuScene(); break;
        case Scene::Lobby: initLobbyScene(); break;
        case Scene::Maison: initMaisonScene(); break;
        case Scene::Options: break;
    }
}
