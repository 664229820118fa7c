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

// The connection (ENet's own types, kept out of the modules that include this).
struct _ENetHost;
struct _ENetPeer;
extern _ENetHost* client;      // none when no connection exists
extern _ENetPeer* serverPeer;  // the target of every send

extern const int PORT_MAIN;  // 1234
extern const int PORT_TEST;  // 1235
// The game server's host: the built-in setting, or ASHENVIGIL_HOST.
std::string serverHost();

// Opens the connection; true only when the server accepted it within 5000 ms.
bool connectToServer(const std::string& host, int port);
// Services the connection without waiting: every received line goes to handleIncomingPacket,
// in arrival order; a lost server is spoken. Nothing when no connection exists.
void updateNetworkStatus();
// Closes the connection; safe when never connected.
void disconnectFromServer();
// Queues one line for the server (it leaves at the next service); dropped when not connected.
void sendRequest(const std::string& line);

// Client commands.
void sendIdentification(const PlayerProfile& profile, const std::string& password);
void requestMove(const std::string& direction);
void sendSwitchWeapon(int slot);
void sendGetMember(int index);
void sendCreateTeam(const std::string& team);
void sendJoinTeam(const std::string& team);
void sendShoot();
void sendReload();
void sendCheckAmmo();
void sendCheckHealth();
void sendAction();
void sendGetTeams();
void sendDestroyTeam();
void sendLeaveTeam();
void sendStartGame();
void sendLeaveMaison();
void handleF1();
void handleF2();
void handleF3();
