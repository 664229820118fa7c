/*
 * Drives the main menu and its server list through shared selection globals. menuNavigate moves
 * menuSelection. menuConfirm either opens the server list by setting isSelectingServer, or, while
 * the list is open, acts on serverSelection. The main server is joined directly with an empty
 * password, while the test server asks for a password through TextInput. Entering the menu scene
 * resets both selections and fades its music in; leaving fades it out.
 */
#include "MenuManager.h"

#include "AudioEvents.h"
#include "Core.h"
#include "Identity.h"
#include "Network.h"
#include "SceneManager.h"
#include "TextInput.h"
#include "VolumeManager.h"
#include "platform/AudioEngine.h"
#include "platform/Window.h"

int menuSelection = 0;
int serverSelection = 0;
bool isSelectingServer = false;
int subMenuSelection = 0;
std::string inputBuffer;

const std::vector<std::string> menuOptions = {"Connexion au serveur", "Options", "Quitter"};
const std::vector<std::string> serverListOptions = {"Serveur Principal", "Serveur de Test", "Retour"};
const std::vector<std::string> optionEntries = {"Modifier son pseudo", "Retour"};

bool isConfirmingExit = false;
int confirmSelection = 1;
const std::vector<std::string> confirmOptions = {"Oui", "Non"};

namespace {

const char* const DEFAULT_NAME = "Survivant";

// Keeps the result in [0, n) even for negative values: wrap(-1, 3) = ((-1 % 3) + 3) % 3 = 2, so
// moving up from the first entry lands on the last. n must not be zero.
int wrap(int value, int n) { return ((value % n) + n) % n; }

}  // namespace

void menuNavigate(int direction) {
    const int n = static_cast<int>(menuOptions.size());
    menuSelection = wrap(menuSelection + direction, n);
    playSound("ui_nav", -1, -1);
    say(menuOptions[menuSelection]);
}

void menuConfirm() {
    playSound("ui_valid", -1, -1);
    if (isSelectingServer) {
        switch (serverSelection) {
            case 0:
                say("Connexion au serveur principal...");
                if (connectToServer(serverHost(), PORT_MAIN)) {
                    sendIdentification(myProfile, "");
                    // The list is closed only after a successful connect; on failure it stays open
                    // so the user can pick again.
                    isSelectingServer = false;
                } else {
                    say("Échec de la connexion au serveur principal.");
                }
                break;
            case 1:
                // Only opens the password prompt with a 64-character limit; no connection is made
                // here.
                TextInput::begin(TextInputMode::TestServerPassword,
                                 "Mot de passe requis pour le serveur de test. Tapez le mot de passe puis Entrée.",
                                 "", 64);
                break;
            case 2:
                isSelectingServer = false;
                // Going back speaks the main-menu entry that is still selected.
                say(menuOptions[wrap(menuSelection, static_cast<int>(menuOptions.size()))]);
                break;
            default:
                break;
        }
        return;
    }
    switch (menuSelection) {
        case 0:
            isSelectingServer = true;
            serverSelection = 0;
            say("Sélection du serveur. " + serverListOptions[0]);
            break;
        case 1:
            SceneManager::switchScene(Scene::Options);
            say("Options.");
            break;
        case 2:
            platform::postQuit(0);
            break;
        default:
            break;
    }
}

void menuChangeNameConfirm() {
    // An empty name and the default name are both refused without the validation sound. Only
    // another name is stored, saved with saveIdentity, and followed by a return to Options.
    if (inputBuffer.empty() || inputBuffer == DEFAULT_NAME) {
        say("Invalide.");
        return;
    }
    playSound("ui_valid", -1, -1);
    myProfile.name = inputBuffer;
    saveIdentity(myProfile);
    say("Pseudo OK.");
    SceneManager::switchScene(Scene::Options);
}

void initMenuScene() {
    // Reset on every entry, so coming back from Options or a game always starts on the first entry
    // with the list closed.
    isSelectingServer = false;
    menuSelection = 0;
    serverSelection = 0;
    const audio::Handle music = getSoundHandle("music_menu");
    if (music != 0) {
        audio::setVolume(music, 0.0f);
        audio::play(music);
        audio::slideVolume(music, getFinalVolume(AudioChannel::Ambience), 1000);
    }
    say("Menu principal.");
}

void cleanupMenuScene() {
    const audio::Handle music = getSoundHandle("music_menu");
    if (music != 0) audio::slideVolume(music, 0.0f, 500);
}
