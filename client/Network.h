#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Identity.h"

// The client mirror of the world: only what the server said.
struct PlayerClient {
    int32_t x = 0;
    int32_t y = 0;
};

struct ZombieClient {
    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
};

struct MysteryBoxClient {
    int32_t x = -1;
    int32_t y = -1;
    bool isOpening = false;
    bool hasWeapon = false;
    std::string weaponName;
};

constexpr int32_t MAP_MIN = 0;
constexpr int32_t MAP_MAX = 20;

extern PlayerClient localPlayer;
extern std::vector<ZombieClient> localZombies;
extern int32_t currentRound;
extern MysteryBoxClient currentBox;
extern PlayerProfile myProfile;
extern uint32_t lastActionTime;
extern uint32_t lastMoveTime;

// Services the connection without waiting; nothing when not connected.
void updateNetworkStatus();
// Closes the connection; safe when never connected.
void disconnectFromServer();
