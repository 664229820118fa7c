/*
 * Runs the lobby menus and the lobby music over the shared state of LobbyState. openLobbyMenu
 * opens the team menu or the group menu. lobbyNavigate moves a wrapping selection over the entries
 * of the open menu and speaks the new label. lobbyConfirm acts on that selection, mostly by
 * sending requests. handleLobbyChar edits the team name while name entry is open, and the scene
 * hooks fade the lobby music in and out.
 */
#include "MapLobby.h"

#include "Audio.h"
#include "AudioEvents.h"
#include "Core.h"
#include "LobbyState.h"
#include "Network.h"
#include "TextInput.h"
#include "VolumeManager.h"
#include "platform/AudioEngine.h"

#include <cstdlib>

namespace {

bool inState(LobbyState state) { return currentLobbyState == static_cast<int>(state); }
void setState(LobbyState state) { currentLobbyState = static_cast<int>(state); }

void closeMenu() {
    setState(LobbyState::Closed);
    say("Fermé");
}

// Counts include the entries after the list: TeamList adds "Retour", and TeamMenu adds start,
// leave and "Retour". Name entry and Closed count 0, and lobbyNavigate takes that as nothing to
// move.
int entryCount() {
    if (inState(LobbyState::GroupMenu)) return static_cast<int>(mainLobbyOptions.size());
    if (inState(LobbyState::TeamList)) return static_cast<int>(availableTeams.size()) + 1;
    if (inState(LobbyState::TeamMenu)) return static_cast<int>(teamMembers.size()) + 3;
    return 0;
}

std::string teamMenuLabel(int entry) {
    const int members = static_cast<int>(teamMembers.size());
    // With 2 members, entries 0 and 1 are the members (the first is named as leader), 2 is start
    // or wait, 3 is dissolve or leave, and 4 is "Retour".
    if (entry < members) return (entry == 0 ? "Chef : " : "Membre : ") + teamMembers[entry];
    if (entry == members) return isLeader ? "Lancer la partie" : "Attente du chef";
    if (entry == members + 1) return isLeader ? "Dissoudre l'équipe" : "Quitter l'équipe";
    return "Retour";
}

std::string entryLabel(int entry) {
    if (inState(LobbyState::GroupMenu)) return mainLobbyOptions[entry];
    if (inState(LobbyState::TeamList)) {
        return entry < static_cast<int>(availableTeams.size()) ? availableTeams[entry] : "Retour";
    }
    return teamMenuLabel(entry);
}

void groupMenuConfirm() {
    playSound("ui_valid", -1, -1);
    switch (lobbySelection) {
        case 0:
            setState(LobbyState::TeamNameEntry);
            teamNameBuffer.clear();
            TextInput::begin(TextInputMode::TeamName, "Nom de l'équipe ?", "", 64);
            break;
        case 1:
            // Only asks the server for the list; the menu state is not changed here.
            sendGetTeams();
            say("Récupération des équipes...");
            break;
        case 2:
            sendRequest("REQ_KILLS");
            break;
        case 3:
            closeMenu();
            break;
        default:
            break;
    }
}

void teamListConfirm() {
    if (lobbySelection >= 0 && lobbySelection < static_cast<int>(availableTeams.size())) {
        playSound("ui_valid", -1, -1);
        const std::string& entry = availableTeams[lobbySelection];
        // Removes the " (n/m)" suffix, so "Alpha (2/4)" sends "Alpha". Without " (" the find gives
        // npos and the whole entry is sent.
        sendJoinTeam(entry.substr(0, entry.find(" (")));
        return;
    }
    // The trailing "Retour" goes back to the group menu with "Rejoindre une équipe" selected.
    setState(LobbyState::GroupMenu);
    lobbySelection = 1;
    say(mainLobbyOptions[1]);
}

void teamMenuConfirm() {
    const int members = static_cast<int>(teamMembers.size());
    // A member who is not the leader gets no sound and no action on the waiting entry.
    if (lobbySelection == members) {
        if (isLeader) {
            playSound("ui_valid", -1, -1);
            sendStartGame();
        }
    } else if (lobbySelection == members + 1) {
        playSound("ui_valid", -1, -1);
        if (isLeader) {
            sendDestroyTeam();
        } else {
            sendLeaveTeam();
        }
    } else if (lobbySelection == members + 2) {
        closeMenu();
    }
}

void playLobbyKey() { playSound(std::rand() % 3 == 0 ? "ui_key1" : "ui_key2", -1, -1); }

}  // namespace

void openLobbyMenu() {
    playSound("ui_valid", -1, -1);
    lobbySelection = 0;
    if (hasTeam) {
        setState(LobbyState::TeamMenu);
        // A step of 0 speaks the first entry with the navigation sound without moving the
        // selection.
        lobbyNavigate(0);
    } else {
        setState(LobbyState::GroupMenu);
        say("Menu de groupe : " + mainLobbyOptions[0]);
    }
}

void lobbyNavigate(int direction) {
    const int n = entryCount();
    if (n == 0) return;
    // The double modulo keeps the result in 0 to n - 1 for a negative step: from 0 with direction
    // -1 and n = 4, -1 % 4 is -1, and adding 4 then taking % 4 gives 3.
    lobbySelection = (((lobbySelection + direction) % n) + n) % n;
    playSound("ui_nav", -1, -1);
    say(entryLabel(lobbySelection));
}

void lobbyConfirm() {
    if (inState(LobbyState::GroupMenu)) {
        groupMenuConfirm();
    } else if (inState(LobbyState::TeamNameEntry)) {
        // An empty name does nothing, and the state stays on name entry.
        if (!teamNameBuffer.empty()) {
            playSound("ui_valid", -1, -1);
            sendCreateTeam(teamNameBuffer);
            say("Création de l'équipe " + teamNameBuffer);
        }
    } else if (inState(LobbyState::TeamList)) {
        teamListConfirm();
    } else if (inState(LobbyState::TeamMenu)) {
        teamMenuConfirm();
    }
}

void handleLobbyChar(const std::string& utf8Char) {
    if (!inState(LobbyState::TeamNameEntry)) return;
    // Plain ASCII only here; letters outside it go through the text field.
    if (utf8Char.size() != 1) return;
    const auto c = static_cast<unsigned char>(utf8Char[0]);
    // Carriage return and line feed are ignored, so Enter never becomes part of the name.
    if (c == 13 || c == 10) return;
    if (c == 8) {
        if (teamNameBuffer.empty()) return;
        teamNameBuffer.pop_back();
        playSound("ui_keySup", -1, -1);
        say(teamNameBuffer.empty() ? std::string("Vide") : teamNameBuffer);
        return;
    }
    // Other control characters are dropped; bytes 32 to 127 are appended.
    if (c < 32 || c > 127) return;
    teamNameBuffer += static_cast<char>(c);
    playLobbyKey();
    say(utf8Char);
}

void initLobbyScene() {
    const audio::Handle music = getSoundHandle("music_lobby");
    if (music != 0) {
        // Starting at volume 0 and sliding up to the ambience level over 1000 ms gives a fade-in.
        audio::setVolume(music, 0.0f);
        audio::play(music);
        audio::slideVolume(music, getFinalVolume(AudioChannel::Ambience), 1000);
    }
    // Puts the listener at the origin, where the lobby menu can be opened.
    updateListenerPosition(0, 0);
    say("Map d'attente.");
}

void cleanupLobbyScene() {
    const audio::Handle music = getSoundHandle("music_lobby");
    // Only fades the music to 0 over 500 ms; this function does not stop the stream.
    if (music != 0) audio::slideVolume(music, 0.0f, 500);
}
