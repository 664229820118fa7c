#include "Network.h"

PlayerClient localPlayer;
std::vector<ZombieClient> localZombies;
int32_t currentRound = 0;
MysteryBoxClient currentBox;
PlayerProfile myProfile;
uint32_t lastActionTime = 0;
uint32_t lastMoveTime = 0;

const int PORT_MAIN = 1234;
const int PORT_TEST = 1235;

// Filled by the network work.
std::string serverHost() { return ASHENVIGIL_DEFAULT_HOST; }
bool connectToServer(const std::string&, int) { return false; }
void updateNetworkStatus() {}
void disconnectFromServer() {}
void sendRequest(const std::string&) {}
void sendIdentification(const PlayerProfile&, const std::string&) {}
void requestMove(const std::string&) {}
void sendSwitchWeapon(int) {}
void sendGetMember(int) {}
void sendCreateTeam(const std::string&) {}
void sendJoinTeam(const std::string&) {}
void sendShoot() {}
void sendReload() {}
void sendCheckAmmo() {}
void sendCheckHealth() {}
void sendAction() {}
void sendGetTeams() {}
void sendDestroyTeam() {}
void sendLeaveTeam() {}
void sendStartGame() {}
void sendLeaveMaison() {}
void handleF1() {}
void handleF2() {}
void handleF3() {}
