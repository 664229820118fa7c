#pragma once
// Puts the client's world, lobby and local flags back to their start-up values between tests.
#include "Core.h"
#include "FakePlatform.h"
#include "LobbyState.h"
#include "Network.h"
#include "PacketHandler.h"
#include "SceneManager.h"

inline void resetClientState() {
    fake::reset();
    releaseFinishedBonusStreams();  // the fake engine has forgotten them: let go of old handles
    localPlayer = PlayerClient{};
    localZombies.clear();
    currentRound = 0;
    currentBox = MysteryBoxClient{};
    myProfile = PlayerProfile{};
    lastActionTime = 0;
    lastMoveTime = 0;
    setLocalDead(false);
    SceneManager::currentScene = Scene::Menu;
    currentLobbyState = static_cast<int>(LobbyState::Closed);
    lobbySelection = 0;
    teamNameBuffer.clear();
    hasTeam = false;
    isLeader = false;
    myTeamName.clear();
    teamMembers.clear();
    availableTeams.clear();
}
