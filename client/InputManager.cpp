/*
 * Turns held keys into menu, lobby, volume and in-game actions for the current scene. updateInputs
 * builds a Pass from the clock and the shared timestamps lastActionTime and lastMoveTime. It sends
 * keys to the text field if one is active, otherwise to the exit dialog, otherwise to the volume
 * keys and then the scene's handler. Handlers act only while their gate is open and stamp the
 * timestamp after acting, so a key held down repeats at the gate's interval instead of on every
 * pass.
 */
#include "InputManager.h"

#include <string>

#include "AudioEvents.h"
#include "Core.h"
#include "LobbyState.h"
#include "MapLobby.h"
#include "MenuManager.h"
#include "Network.h"
#include "SceneManager.h"
#include "TextInput.h"
#include "VolumeManager.h"
#include "platform/Clock.h"
#include "platform/Keyboard.h"

namespace {

// A gate opens once more than its interval has passed since the last stamp: 200 ms for actions,
// 400 ms for walking or 200 ms with Shift held, and 50 ms for the shot.
constexpr uint32_t ACTION_INTERVAL_MS = 200;
constexpr uint32_t MOVE_INTERVAL_MS = 400;
constexpr uint32_t RUN_INTERVAL_MS = 200;
constexpr uint32_t SHOT_INTERVAL_MS = 50;
constexpr float VOLUME_STEP = 0.05f;

// Keys held at this moment; there is no per-key memory: a held key acts again when its gate reopens.
bool held(int vk) { return platform::isKeyDown(vk); }

// One pass's view: the tick and both gates are decided once at its start.
struct Pass {
    uint32_t now;
    bool actionOpen;
    bool moveOpen;
    Scene scene;
};

// These write the shared timestamps that the next pass compares against, so any handler that acts
// closes the gate for every other handler.
void stampAction(const Pass& pass) { lastActionTime = pass.now; }
void stampMove(const Pass& pass) { lastMoveTime = pass.now; }

void sayPosition() { say(std::to_string(localPlayer.x) + ", " + std::to_string(localPlayer.y)); }

void openExitConfirmation(const std::string& question) {
    playSound("ui_back", -1, -1);
    isConfirmingExit = true;
    // Option 1 is read out first and is the staying choice, so pressing Enter at once only closes
    // the dialog.
    confirmSelection = 1;
    say(question + " " + confirmOptions[1]);
}

void textFieldKeys(const Pass& pass) {
    if (!pass.actionOpen) return;
    // Only the first held key in this order is passed on in a pass, so holding Escape and Return
    // together sends Escape alone.
    static const int keys[] = {VK_ESCAPE, VK_RETURN, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_BACK, VK_DELETE, VK_HOME, VK_END};
    for (int vk : keys) {
        if (held(vk)) {
            TextInput::handleKey(vk);
            stampAction(pass);
            return;
        }
    }
}

void volumeKeys(const Pass& pass) {
    if (!pass.actionOpen) return;
    // Every held key here acts in the same pass, so holding F7 and F8 together lowers and then
    // raises the channel.
    if (held(VK_F7)) { adjustSelectedChannel(-VOLUME_STEP); stampAction(pass); }
    if (held(VK_F8)) { adjustSelectedChannel(+VOLUME_STEP); stampAction(pass); }
    if (held(VK_F9)) { cycleChannel(false); stampAction(pass); }
    if (held(VK_F10)) { cycleChannel(true); stampAction(pass); }
    if (held(VK_PRIOR)) {
        adjustVolume(AudioChannel::Master, +VOLUME_STEP);
        // After the master level changes, the streams already playing are refreshed so they pick
        // up the new volume.
        refreshActiveVolumes();
        stampAction(pass);
    }
    if (held(VK_NEXT)) {
        adjustVolume(AudioChannel::Master, -VOLUME_STEP);
        refreshActiveVolumes();
        stampAction(pass);
    }
}

void sayServerEntry() {
    playSound("ui_nav", -1, -1);
    say(serverListOptions[serverSelection]);
}

void menuKeys(const Pass& pass) {
    if (!pass.actionOpen) return;
    if (isSelectingServer) {
        const int n = static_cast<int>(serverListOptions.size());
        if (held(VK_UP)) {
            // Adding n - 1 before the modulo wraps upward without going negative: with 5 servers,
            // entry 0 moves to 4.
            serverSelection = (serverSelection + n - 1) % n;
            sayServerEntry();
        } else if (held(VK_DOWN)) {
            serverSelection = (serverSelection + 1) % n;
            sayServerEntry();
        } else if (held(VK_RETURN)) {
            menuConfirm();
        } else if (held(VK_ESCAPE)) {
            isSelectingServer = false;
            say(menuOptions[menuSelection]);
        } else {
            // With none of these keys held, the pass returns without stamping, so the gate stays
            // open for the next pass.
            return;
        }
        stampAction(pass);
        return;
    }
    if (held(VK_UP)) { menuNavigate(-1); stampAction(pass); }
    if (held(VK_DOWN)) { menuNavigate(+1); stampAction(pass); }
    if (held(VK_RETURN)) { menuConfirm(); stampAction(pass); }
}

void optionsKeys(const Pass& pass) {
    if (!pass.actionOpen) return;
    const int n = static_cast<int>(optionEntries.size());
    // Up and Down both step forward by one entry, and holding both moves two entries in one pass.
    for (int vk : {VK_UP, VK_DOWN}) {
        if (held(vk)) {
            subMenuSelection = (subMenuSelection + 1) % n;
            playSound("ui_nav", -1, -1);
            say(optionEntries[subMenuSelection]);
            stampAction(pass);
        }
    }
    if (held(VK_RETURN)) {
        // Entry 0 opens the name field and entry 1 goes back to the menu; any other entry still
        // plays the sound and stamps the gate.
        if (subMenuSelection == 0) {
            TextInput::begin(TextInputMode::PlayerName, "Nouveau pseudo.", "", 64);
        } else if (subMenuSelection == 1) {
            SceneManager::switchScene(Scene::Menu);
            say("Menu principal");
        }
        playSound("ui_valid", -1, -1);
        stampAction(pass);
    }
}

void lobbyMenuKeys(const Pass& pass) {
    if (!pass.actionOpen) return;
    if (held(VK_UP)) { lobbyNavigate(-1); stampAction(pass); }
    if (held(VK_DOWN)) { lobbyNavigate(+1); stampAction(pass); }
    if (held(VK_RETURN)) { lobbyConfirm(); stampAction(pass); }
    if (held(VK_ESCAPE)) {
        // Escape closes whichever lobby menu is open in one step, without going back a level.
        currentLobbyState = static_cast<int>(LobbyState::Closed);
        say("Fermé");
        stampAction(pass);
    }
}

struct Move {
    int vk;
    const char* letter;  // the server's move letters: Z up, S down, Q left, D right
};
// The order of this table sets priority when several arrows are held, which matters where only the
// first match is sent.
constexpr Move MOVES[] = {{VK_UP, "Z"}, {VK_DOWN, "S"}, {VK_LEFT, "Q"}, {VK_RIGHT, "D"}};

void lobbyWalkingKeys(const Pass& pass) {
    if (pass.moveOpen) {
        for (const Move& m : MOVES) {
            if (held(m.vk)) {
                requestMove(m.letter);
                stampMove(pass);
                break;  // one step at a time in the lobby
            }
        }
    }
    if (!pass.actionOpen) return;
    // The lobby menu opens only when the player stands on cell (0, 0).
    if (held(VK_RETURN) && localPlayer.x == 0 && localPlayer.y == 0) { openLobbyMenu(); stampAction(pass); }
    if (held(VK_ESCAPE)) { openExitConfirmation("Retourner au menu principal ?"); stampAction(pass); }
    if (held(VK_F1)) { handleF1(); stampAction(pass); }
    if (held(VK_F2)) { handleF2(); stampAction(pass); }
    if (held(VK_F3)) { handleF3(); stampAction(pass); }
    if (held('C')) { sayPosition(); stampAction(pass); }
    if (held('H')) { sendCheckHealth(); stampAction(pass); }
}

void maisonKeys(const Pass& pass) {
    if (pass.actionOpen && held(VK_ESCAPE)) {
        openExitConfirmation("Quitter la partie ?");
        stampAction(pass);
    }
    // Every held arrow sends its move in the same pass, so holding Up and Right sends Z and then
    // D.
    if (pass.moveOpen) {
        for (const Move& m : MOVES) {
            if (held(m.vk)) {
                requestMove(m.letter);
                stampMove(pass);
            }
        }
    }
    // Read once per pass; being dead blocks reload, the ammo check, weapon switching and shooting,
    // while the other requests still go out.
    const bool alive = !isLocalDead();
    if (pass.actionOpen) {
        for (int i = 0; i < 5; ++i) {
            // Virtual-key codes for F1 to F5 are consecutive, so F1 to F5 ask about members 0 to
            // 4.
            if (held(VK_F1 + i)) { sendGetMember(i); stampAction(pass); }
        }
        if (held('C')) { sayPosition(); stampAction(pass); }
        if (held('B')) { sendRequest("REQ_BOX"); stampAction(pass); }
        if (held('H')) { sendCheckHealth(); stampAction(pass); }
        if (held('T')) { sendRequest("REQ_ROUND"); stampAction(pass); }
        if (held('K')) { sendRequest("REQ_KILLS"); stampAction(pass); }
        if (held('P')) { sendRequest("REQ_POINTS"); stampAction(pass); }
        if (held('U')) { sendRequest("REVIVE"); stampAction(pass); }
        if (alive && held('R')) { sendReload(); stampAction(pass); }
        if (alive && held('Q')) { sendCheckAmmo(); stampAction(pass); }
        for (int slot = 0; slot < 3; ++slot) {
            // Keys '1' to '3' select weapon slots 0 to 2.
            if (alive && held('1' + slot)) { sendSwitchWeapon(slot); stampAction(pass); }
        }
        if (held(VK_RETURN)) { sendAction(); stampAction(pass); }
    }
    // The shot has its own short gate, read afresh so that an action in this pass delays it.
    if (alive && held(VK_SPACE)) {
        const uint32_t t = platform::ticks();
        if (static_cast<uint32_t>(t - lastActionTime) > SHOT_INTERVAL_MS) {
            sendShoot();
            lastActionTime = t;
        }
    }
}

}  // namespace

// Keeps its own gate and returns while less than 200 ms have passed, so a gap of exactly 200 ms is
// accepted here but not by the dispatcher.
void handleConfirmExitInputs() {
    const uint32_t now = platform::ticks();
    if (static_cast<uint32_t>(now - lastActionTime) < ACTION_INTERVAL_MS) return;
    // Up and Down both toggle between the two options.
    if (held(VK_UP) || held(VK_DOWN)) {
        confirmSelection = confirmSelection == 0 ? 1 : 0;
        playSound("ui_nav", -1, -1);
        say(confirmOptions[confirmSelection]);
        lastActionTime = now;
    }
    if (held(VK_RETURN)) {
        playSound("ui_valid", -1, -1);
        if (confirmSelection == 1) {
            isConfirmingExit = false;
            say("Retour");
        } else if (confirmSelection == 0) {
            isConfirmingExit = false;
            // Leaving the lobby disconnects and goes back to the menu, and leaving the house tells
            // the server and returns to the lobby. In any other scene the dialog only closes.
            if (SceneManager::currentScene == Scene::Lobby) {
                disconnectFromServer();
                SceneManager::switchScene(Scene::Menu);
            } else if (SceneManager::currentScene == Scene::Maison) {
                sendLeaveMaison();
                SceneManager::switchScene(Scene::Lobby);
            }
        }
        lastActionTime = now;
    }
    if (held(VK_ESCAPE)) {
        playSound("ui_back", -1, -1);
        isConfirmingExit = false;
        say("Retour");
        lastActionTime = now;
    }
}

void updateInputs() {
    Pass pass;
    pass.now = platform::ticks();
    // Unsigned subtraction keeps elapsed time correct when the tick counter wraps: with now = 5
    // and last = 0xFFFFFFF0 it gives 21.
    pass.actionOpen = static_cast<uint32_t>(pass.now - lastActionTime) > ACTION_INTERVAL_MS;
    const uint32_t moveInterval = held(VK_SHIFT) ? RUN_INTERVAL_MS : MOVE_INTERVAL_MS;
    pass.moveOpen = static_cast<uint32_t>(pass.now - lastMoveTime) > moveInterval;
    pass.scene = SceneManager::currentScene;

    // A text field takes every key, then the exit dialog; neither lets the volume or scene keys
    // run.
    if (TextInput::isActive()) {
        textFieldKeys(pass);
        return;
    }
    if (isConfirmingExit) {
        handleConfirmExitInputs();
        return;
    }
    // Volume keys run in every scene before the scene's keys. Both read the same open gate decided
    // at the start of the pass, so a volume key and a scene key can both act in one pass.
    volumeKeys(pass);
    switch (pass.scene) {
        case Scene::Menu: menuKeys(pass); break;
        case Scene::Options: optionsKeys(pass); break;
        case Scene::Lobby:
            // Any open lobby menu takes the keys instead of walking.
            if (currentLobbyState != static_cast<int>(LobbyState::Closed)) {
                lobbyMenuKeys(pass);
            } else {
                lobbyWalkingKeys(pass);
            }
            break;
        case Scene::Maison: maisonKeys(pass); break;
        default: break;
    }
}
