#include "Network.h"

PlayerClient localPlayer;
std::vector<ZombieClient> localZombies;
int32_t currentRound = 0;
MysteryBoxClient currentBox;
PlayerProfile myProfile;
uint32_t lastActionTime = 0;
uint32_t lastMoveTime = 0;

// Filled by the network work.
void updateNetworkStatus() {}
void disconnectFromServer() {}
