// Server lines dispatched per second, for a mix of every keyword and for a few single lines.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "Network.h"
#include "PacketHandler.h"
#include "SceneManager.h"
#include "platform/AudioEngine.h"

namespace {

// Each round dispatches every line once, in this order; the zombie lines use ids 1 and 3, which
// exist in the localZombies list that main sets up.
const std::vector<std::string> MIX = {
    "SAY:Bonjour", "LOBBY_JOIN:Paul", "LOBBY_LEFT:Paul", "PLAYERS_LIST:Nina, Paul", "UPTIME:3 h",
    "PONG:123456", "START_MAISON", "GOTO_LOBBY", "POS:4,7", "REMOTE_MOVE:paul-2:3,4", "GAME_OVER_SIGNAL",
    "STATS:12 zombies", "PLAYER_DOWN:paul-2:3,4", "YOU_DIED", "POTION_BOUGHT", "SHOOT_OK:M16",
    "REMOTE_SHOOT:paul-2:AK47:5,6", "SHOOT_FAIL:Revolver", "RELOAD_OK:FusilAPompe", "SWITCH_OK:M16",
    "AMMO_MSG:30 / 90", "HEALTH_MSG:100", "WALL", "DOOR_CLOSED:3,4", "DOOR_OPENED:3,4", "EPEE_PICKUP_OK",
    "BOX_OPENING_START:10,10", "BOX_SPAWN:M16:10,10", "BOX_DESPAWN", "BOX_HIDDEN:30000", "BOX_READY:2,3",
    "BOX_PICKUP_OK:M16:10,10", "BOX_TELEPORT:15,2", "ROUND_START:3", "ROUND_END", "Z_SPAWN:1,5,6",
    "Z_POS:1,6,6", "Z_HIT:1:M16:6,6", "Z_DIE:1:M16:6,6", "PLAYER_HIT:paul-2:10", "TEAM_LIST:Alpha (2/4)|Beta",
    "TEAM_OK:Les Vifs", "TEAM_JOIN_OK:Alpha", "TEAM_DESTROYED", "LEFT_TEAM", "TEAM_MEMBERS:Nina|Paul",
    "BONUS_DOUBLE_POINTS_END", "BONUS_INSTANT_KILL_START",
};

// Empties the fake speech and audio records that dispatched lines append to, so they do not grow
// without bound over roughly a million dispatches.
void trimRecords() {
    fake::spoken.clear();
    fake::spokenUtf16.clear();
    fake::audioLog.clear();
}

// Returns lines dispatched divided by wall seconds: 48 lines times 20000 rounds is 960000 lines,
// and over 0.5 s that is 1920000 per second.
double linesPerSecond(const std::vector<std::string>& lines, size_t rounds) {
    const auto start = std::chrono::steady_clock::now();
    size_t count = 0;
    for (size_t r = 0; r < rounds; ++r) {
        for (const auto& line : lines) handleIncomingPacket(line);
        count += lines.size();
        // Checked once per round rather than per line, so the records may pass 4096 by up to one
        // round's additions before being cleared.
        if (fake::spoken.size() > 4096 || fake::audioLog.size() > 4096) trimRecords();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return static_cast<double>(count) / took.count();
}

}  // namespace

int main() {
    // Started first so that the handlers' sound calls run against an initialised engine.
    audio::init();
    // Gives the handlers a local profile and three zombies to act on.
    myProfile = PlayerProfile{"Nina", "me-1"};
    localZombies = {{1, 5, 6}, {2, 7, 7}, {3, 1, 1}};

    std::printf("dispatch, lines per second (fake speech and audio engine)\n");
    std::printf("  mix of %zu lines, one per keyword: %12.0f\n", MIX.size(), linesPerSecond(MIX, 20000));
    std::vector<std::pair<const char*, std::vector<std::string>>> single = {
        {"Z_POS (zombie step, hot path)", {"Z_POS:3,6,6"}},
        {"POS (own step)", {"POS:4,7"}},
        {"BONUS_INSTANT_KILL_START (last keyword)", {"BONUS_INSTANT_KILL_START"}},
        {"unknown line (tested against all)", {"NOT_A_KEYWORD:1,2"}},
    };
    // Each single-line case runs a million rounds of one line, close to the mix's 960000
    // dispatches, so all figures rest on about the same amount of work.
    for (const auto& [label, lines] : single) {
        std::printf("  %-42s %12.0f\n", label, linesPerSecond(lines, 1000000));
    }
    return 0;
}
