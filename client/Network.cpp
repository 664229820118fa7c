/*
 * Owns the ENet connection and the client's mirror of what the server reports. connectToServer
 * replaces any earlier host, opens one peer with two channels and blocks up to CONNECT_WAIT_MS for
 * the connect event. updateNetworkStatus is then polled; it drains events without waiting and
 * hands each received line to handleIncomingPacket. Every send turns one text command into a
 * reliable, zero-terminated packet on channel 0. closeHost and disconnectFromServer tear the
 * connection down and leave both pointers null.
 */
#include "Network.h"

#include <enet/enet.h>

#include <cstdlib>
#include <cstring>

#include "Core.h"
#include "PacketHandler.h"
#include "platform/Clock.h"

PlayerClient localPlayer;
std::vector<ZombieClient> localZombies;
int32_t currentRound = 0;
MysteryBoxClient currentBox;
PlayerProfile myProfile;
uint32_t lastActionTime = 0;
uint32_t lastMoveTime = 0;

const int PORT_MAIN = 1234;
const int PORT_TEST = 1235;

ENetHost* client = nullptr;
ENetPeer* serverPeer = nullptr;

namespace {

constexpr size_t PEER_COUNT = 1;
constexpr size_t CHANNEL_LIMIT = 2;
constexpr uint32_t CONNECT_WAIT_MS = 5000;
constexpr uint8_t SEND_CHANNEL = 0;

// Asks the server to let go of us, sends that at once, and drops the host.
void closeHost() {
    if (serverPeer != nullptr && client != nullptr) {
        enet_peer_disconnect(serverPeer, 0);
        // The flush pushes the disconnect request out now, because the host is destroyed right
        // after and a request still queued would go with it.
        enet_host_flush(client);
    }
    if (client != nullptr) {
        enet_host_destroy(client);
        client = nullptr;
    }
    // Cleared even when there was no host, so sendPacket sees no target afterwards.
    serverPeer = nullptr;
}

// A packet carries one line; the line ends at the first zero byte, or with the packet.
std::string lineOf(const ENetPacket* packet) {
    // A null or empty packet yields an empty line, which no route accepts.
    if (packet == nullptr || packet->data == nullptr || packet->dataLength == 0) return {};
    const char* data = reinterpret_cast<const char*>(packet->data);
    const void* zero = std::memchr(data, 0, packet->dataLength);
    // Example: the bytes 'P','O','S',0,'x' give "POS"; a packet with no zero byte gives all its
    // bytes.
    const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - data)
                                          : packet->dataLength;
    return std::string(data, length);
}

void sendPacket(const std::string& line) {
    if (serverPeer == nullptr) return;
    // size() + 1 includes the terminating zero, so each sent line ends the same way lineOf reads
    // lines on this side.
    ENetPacket* packet = enet_packet_create(line.c_str(), line.size() + 1, ENET_PACKET_FLAG_RELIABLE);
    if (packet == nullptr) return;
    // A refused packet stays ours (the peer is not connected, for instance).
    if (enet_peer_send(serverPeer, SEND_CHANNEL, packet) < 0 && packet->referenceCount == 0) {
        enet_packet_destroy(packet);
    }
}

}  // namespace

std::string serverHost() {
    const char* fromEnv = std::getenv("ASHENVIGIL_HOST");
    // An empty variable counts as unset and falls back to the built-in host.
    if (fromEnv != nullptr && fromEnv[0] != '\0') return fromEnv;
    return ASHENVIGIL_DEFAULT_HOST;
}

bool connectToServer(const std::string& host, int port) {
    // If ENet cannot start, this returns false and any earlier host is left as it was.
    if (enet_initialize() != 0) return false;
    // A superseded or failed attempt's host would otherwise stay open for the whole run.
    closeHost();

    client = enet_host_create(nullptr, PEER_COUNT, CHANNEL_LIMIT, 0, 0);
    if (client == nullptr) return false;

    ENetAddress address{};
    // Failures from here on return false with the new host still set; closeHost on the next
    // attempt or on disconnect releases it.
    if (enet_address_set_host(&address, host.c_str()) != 0) return false;
    address.port = static_cast<enet_uint16>(port);

    serverPeer = enet_host_connect(client, &address, CHANNEL_LIMIT, 0);
    if (serverPeer == nullptr) return false;

    ENetEvent event{};
    const int got = enet_host_service(client, &event, CONNECT_WAIT_MS);
    // Only the first event within the wait is looked at. A packet that arrives first is freed, and
    // the attempt counts as failed.
    if (got > 0 && event.type == ENET_EVENT_TYPE_RECEIVE && event.packet != nullptr) {
        enet_packet_destroy(event.packet);
    }
    // A timeout (got == 0), an error (got < 0) or any event other than a connect returns false.
    return got > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
}

void updateNetworkStatus() {
    // Finished bonus sounds are released on every call, even when no connection exists.
    releaseFinishedBonusStreams();
    ENetHost* const host = client;
    if (host == nullptr) return;
    ENetEvent event{};
    // A handler may in principle close or replace the host: stop draining the old one then.
    while (client == host && enet_host_service(host, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_RECEIVE: {
                const std::string line = lineOf(event.packet);
                handleIncomingPacket(line);
                // The handler got its own copy of the line, so the packet can be freed once it
                // returns.
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT:
                // Only announced; the host stays until closeHost or disconnectFromServer drops it.
                say("Serveur deconnecte.");
                break;
            case ENET_EVENT_TYPE_CONNECT:
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
}

void disconnectFromServer() {
    closeHost();
    enet_deinitialize();
}

void sendRequest(const std::string& line) { sendPacket(line); }

void sendIdentification(const PlayerProfile& profile, const std::string& password) {
    // Example: name "Ana", id "x1" and an empty password give "LOGIN:Ana:x1:".
    sendPacket("LOGIN:" + profile.name + ":" + profile.id + ":" + password);
}
void requestMove(const std::string& direction) { sendPacket("MOVE:" + direction); }
void sendSwitchWeapon(int slot) { sendPacket("SWITCH:" + std::to_string(slot)); }
void sendGetMember(int index) { sendPacket("GET_MEMBER:" + std::to_string(index)); }
void sendCreateTeam(const std::string& team) { sendPacket("CREATE_TEAM:" + team); }
void sendJoinTeam(const std::string& team) { sendPacket("JOIN_TEAM:" + team); }
void sendShoot() { sendPacket("SHOOT"); }
void sendReload() { sendPacket("RELOAD"); }
void sendCheckAmmo() { sendPacket("CHECK_AMMO"); }
void sendCheckHealth() { sendPacket("CHECK_HEALTH"); }
void sendAction() { sendPacket("ACTION"); }
void sendGetTeams() { sendPacket("GET_TEAMS"); }
void sendDestroyTeam() { sendPacket("DESTROY_TEAM"); }
void sendLeaveTeam() { sendPacket("LEAVE_TEAM"); }
void sendStartGame() { sendPacket("START_GAME"); }
void sendLeaveMaison() { sendPacket("LEAVE_MAISON"); }
void handleF1() { sendPacket("REQ_PLAYERS"); }
// The tick count sent here comes back in PONG, where onPong subtracts it from the current ticks to
// speak the round trip.
void handleF2() { sendPacket("PING:" + std::to_string(platform::ticks())); }
void handleF3() { sendPacket("REQ_UPTIME"); }
