/*
 * Starts the client, loops until a quit message arrives, then shuts down. Start-up loads the
 * identity, volumes and audio, and checkUpdate may end the process before any window exists. Each
 * pass first drains every window event, sending typed text to the open text field or the lobby. It
 * then updates the network and, with focus, the intro, inputs and Maison scene audio, and finally
 * sleeps 10 ms.
 */
#include "main.h"

#include "Audio.h"
#include "AudioEvents.h"
#include "Identity.h"
#include "InputManager.h"
#include "Intro.h"
#include "MapLobby.h"
#include "Network.h"
#include "SceneManager.h"
#include "TextInput.h"
#include "UpdateCheck.h"
#include "VolumeManager.h"
#include "Weapons.h"
#include "platform/AudioEngine.h"
#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/Window.h"

#include <cstdio>

// checkUpdate compares this by string order with the update manifest's version.
const std::string APP_VERSION = "1.005";

void windowProc(const platform::WindowEvent& event) {
    using Type = platform::WindowEvent::Type;
    switch (event.type) {
        case Type::Close:
            // Default processing destroys the window; its destruction posts the quit message.
            platform::destroyWindow();
            platform::postQuit(0);
            break;
        case Type::Char:
            // Typed text goes to an open text field first, otherwise only to the lobby; other
            // scenes ignore it.
            if (TextInput::isActive()) {
                TextInput::handleChar(event.text);
            } else if (SceneManager::currentScene == Scene::Lobby) {
                handleLobbyChar(event.text);
            }
            break;
        default:
            break;
    }
}

int runGame() {
    myProfile = getOrCreateIdentity();
    initVolumeManager();
    initAudio();
    // Comes after initAudio because, when a newer version exists, it calls cleanupAudio before
    // exiting. A failed check simply goes on.
    checkUpdate();

    std::string error;
    if (!platform::createWindow("AshenVigil " + APP_VERSION, 800, 600, error)) {
        std::fprintf(stderr, "AshenVigil: impossible de créer la fenêtre du jeu: %s\n", error.c_str());
        // Audio is already open here, so it is closed before returning.
        cleanupAudio();
        return 1;
    }

    startIntro();
    SceneManager::currentScene = Scene::Menu;

    int exitCode = 0;
    for (;;) {
        platform::WindowEvent event;
        if (platform::pollWindowEvent(event)) {
            if (event.type == platform::WindowEvent::Type::Quit) {
                exitCode = event.exitCode;
                break;
            }
            windowProc(event);
            continue;  // every pending event is handled before any work
        }

        updateNetworkStatus();

        if (platform::windowHasFocus()) {
            // The intro keeps updating until its second phase, fade and hand-over are all done.
            // Enter, polled each pass, skips it.
            if (!introPhase2Done || introFading || !introHandedOver) {
                updateIntro();
                if (platform::isKeyDown(VK_RETURN)) skipIntro();
            }
            if (introPhase2Done) {
                updateInputs();
                // Box, zombie and 3D updates run only in the Maison scene, with apply3D last so
                // the positions queued this pass are applied.
                if (SceneManager::currentScene == Scene::Maison) {
                    updateMysteryBoxAudio();
                    updateZombieAudio(localPlayer.x, localPlayer.y);
                    audio::apply3D();
                }
            }
        }

        // Limits the loop to roughly a hundred passes a second.
        platform::sleepMs(10);
    }

    // The network goes first, then the box loop is stopped while the audio engine still runs, and
    // the window goes last.
    disconnectFromServer();
    cleanupWeaponsAudio();
    cleanupAudio();
    platform::destroyWindow();
    return exitCode;
}
