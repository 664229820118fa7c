/*
 * Turns each text line from the server into state changes, sounds and speech. handleIncomingPacket
 * scans ROUTES in order and calls the first handler whose keyword matches, passing the offset
 * where the keyword ends. Handlers read their fields with FieldReader, leadingNumber or splitList.
 * They then update the shared mirrors (player position, zombies, round, mystery box, lobby and
 * team state) before playing cues. Lines that match no route are ignored. Bonus jingles get
 * streams of their own, kept in bonusStreams until releaseFinishedBonusStreams, run on each
 * network service, frees those that have stopped.
 */
#include "PacketHandler.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>

#include "AudioEvents.h"
#include "Audio.h"
#include "Core.h"
#include "LobbyState.h"
#include "Network.h"
#include "SceneManager.h"
#include "VolumeManager.h"
#include "Weapons.h"
#include "platform/AudioEngine.h"
#include "platform/Clock.h"

namespace {

// The cast to unsigned char keeps std::isspace defined for bytes above 127, such as those in UTF-8
// text.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the fields after a keyword the way formatted stream input would: once a number is
// missing, has no digits or overflows, nothing further is read from the line.
class FieldReader {
public:
    // Holds a reference to the line, so a reader must not outlive it; every handler here uses one
    // only within its own call.
    FieldReader(const std::string& line, size_t start) : s_(line), pos_(start) {}

    // True when a value was stored in `out`. A number that is not there leaves `out` alone;
    // no digits stores 0 and an overflow the nearest limit, and both end the reading.
    bool number(int32_t& out) {
        // Once ended, every later read yields nothing, so the fields after a bad one keep their
        // defaults.
        if (ended_) return false;
        while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
        if (pos_ >= s_.size()) {
            ended_ = true;
            return false;
        }
        bool negative = false;
        if (s_[pos_] == '+' || s_[pos_] == '-') {
            negative = s_[pos_] == '-';
            ++pos_;
        }
        // A lone sign or any non-digit stores 0 and ends the reading: with "x,3" the field becomes
        // 0 and the 3 is never read.
        if (pos_ >= s_.size() || !isDigit(s_[pos_])) {
            out = 0;
            ended_ = true;
            return true;
        }
        // Accumulate the magnitude, saturating well beyond the 32-bit range.
        constexpr int64_t cap = int64_t{1} << 40;
        int64_t magnitude = 0;
        while (pos_ < s_.size() && isDigit(s_[pos_])) {
            // Digits past the cap are still consumed but no longer added, so a very long number
            // ends at its last digit and then saturates below.
            if (magnitude < cap) magnitude = magnitude * 10 + (s_[pos_] - '0');
            ++pos_;
        }
        const int64_t value = negative ? -magnitude : magnitude;
        // Example: "3000000000" is above 2147483647, so out becomes 2147483647 and nothing further
        // is read.
        if (value > std::numeric_limits<int32_t>::max()) {
            out = std::numeric_limits<int32_t>::max();
            ended_ = true;
        } else if (value < std::numeric_limits<int32_t>::min()) {
            out = std::numeric_limits<int32_t>::min();
            ended_ = true;
        } else {
            out = static_cast<int32_t>(value);
        }
        return true;
    }

    // A number that is only passed on counts as 0 when it is not read.
    int32_t number() {
        // Starts at 0 so an unread field yields 0.
        int32_t value = 0;
        number(value);
        return value;
    }

    // Skips exactly one character, whatever it is.
    void sep() {
        // Does not check which character it skips: with "3,4" one number read takes 3, sep skips
        // ',' and the next read takes 4.
        if (ended_) return;
        if (pos_ >= s_.size()) {
            ended_ = true;
            return;
        }
        ++pos_;
    }

    // Up to the next ':' (consumed) or the end of the line.
    std::string text() {
        // An empty remainder ends the reading, so a missing name also stops every number after it.
        if (ended_ || pos_ >= s_.size()) {
            ended_ = true;
            return {};
        }
        const size_t colon = s_.find(':', pos_);
        const size_t end = colon == std::string::npos ? s_.size() : colon;
        std::string out = s_.substr(pos_, end - pos_);
        // With no colon the text runs to the end of the line, which leaves nothing for the numbers
        // that follow.
        pos_ = colon == std::string::npos ? s_.size() : colon + 1;
        return out;
    }

private:
    const std::string& s_;
    size_t pos_;
    bool ended_ = false;
};

// The number at the start of `rest`; nothing when it is missing, has no digits or does not
// lie within [lo, hi].
std::optional<int64_t> leadingNumber(const std::string& rest, int64_t lo, int64_t hi) {
    // Unlike FieldReader, a value out of range is rejected rather than clamped, and anything after
    // the digits is ignored. With lo = 0, "42abc" gives 42 and "-1" gives nothing.
    size_t pos = 0;
    while (pos < rest.size() && isSpace(rest[pos])) ++pos;
    bool negative = false;
    if (pos < rest.size() && (rest[pos] == '+' || rest[pos] == '-')) {
        negative = rest[pos] == '-';
        ++pos;
    }
    if (pos >= rest.size() || !isDigit(rest[pos])) return std::nullopt;
    constexpr int64_t cap = int64_t{1} << 40;
    int64_t magnitude = 0;
    while (pos < rest.size() && isDigit(rest[pos])) {
        if (magnitude < cap) magnitude = magnitude * 10 + (rest[pos] - '0');
        ++pos;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

std::vector<std::string> splitList(const std::string& rest) {
    std::vector<std::string> items;
    size_t start = 0;
    // Empty items are dropped: "A||B|" gives ["A", "B"] and "" gives none. The <= lets the last
    // item be taken when no bar follows it.
    while (start <= rest.size()) {
        size_t bar = rest.find('|', start);
        if (bar == std::string::npos) bar = rest.size();
        if (bar > start) items.push_back(rest.substr(start, bar - start));
        start = bar + 1;
    }
    return items;
}

// Matches on the profile id, whereas onTeamMembers compares display names.
bool isMe(const std::string& playerId) { return playerId == myProfile.id; }

void playFlat(const std::string& name) { playSound(name, -1, -1); }

// The one-shot bonus sounds are streams of their own, so two bonuses overlap; each is freed
// once it has finished.
std::vector<audio::Handle> bonusStreams;

void playBonusOnce(const char* path) {
    // A stream that cannot be created is skipped without a sound; its volume is set once when it
    // starts.
    const audio::Handle stream = audio::streamCreateFile(path, 0);
    if (stream == 0) return;
    audio::setVolume(stream, getFinalVolume(AudioChannel::Effects));
    audio::play(stream);
    bonusStreams.push_back(stream);
}

std::vector<ZombieClient>::iterator findZombie(int32_t id) {
    for (auto it = localZombies.begin(); it != localZombies.end(); ++it) {
        if (it->id == id) return it;
    }
    return localZombies.end();
}

// Each handler gets the line and where the keyword ends.
using Handler = void (*)(const std::string& line, size_t restAt);

std::string restOf(const std::string& line, size_t restAt) { return line.substr(restAt); }

void onSay(const std::string& line, size_t at) { say(restOf(line, at)); }

void onLobbyJoin(const std::string& line, size_t at) {
    say(restOf(line, at) + " s'est connecté.");
    playFlat("online");
}

void onLobbyLeft(const std::string& line, size_t at) {
    say(restOf(line, at) + " s'est déconnecté.");
    playFlat("offline");
}

void onPong(const std::string& line, size_t at) {
    // The echo must fit in uint32. The subtraction is unsigned, so a tick counter that wrapped
    // after the ping still gives the delay: sent 4294967290, now 10, gives 16.
    const auto echoed = leadingNumber(restOf(line, at), 0, std::numeric_limits<uint32_t>::max());
    if (!echoed) return;
    const uint32_t delay = platform::ticks() - static_cast<uint32_t>(*echoed);
    say(std::to_string(delay) + " millisecondes");
}

void onStartMaison(const std::string&, size_t) { SceneManager::switchScene(Scene::Maison); }

void onGotoLobby(const std::string&, size_t) {
    // Position and death state are reset before the switch, so the lobby starts from them.
    localPlayer.x = 0;
    localPlayer.y = 0;
    setLocalDead(false);
    SceneManager::switchScene(Scene::Lobby);
}

void onPos(const std::string& line, size_t at) {
    FieldReader in(line, at);
    // Reads straight into localPlayer, so a missing y keeps its previous value while a non-numeric
    // one becomes 0.
    in.number(localPlayer.x);
    in.sep();
    in.number(localPlayer.y);
    updateListenerPosition(localPlayer.x, localPlayer.y);
    playStepAt(localPlayer.x, localPlayer.y);
}

void onRemoteMove(const std::string& line, size_t at) {
    FieldReader in(line, at);
    const std::string who = in.text();
    // Format "id:x,y". text() consumes the colon, so the first number starts right after it.
    const int32_t x = in.number();
    in.sep();
    const int32_t y = in.number();
    // Steps of the local player are skipped here; POS plays those.
    if (!isMe(who)) playStepAt(x, y);
}

void onGameOver(const std::string&, size_t) {
    playFlat("game_over");
    say("Partie terminee.");
}

void onPlayerDown(const std::string& line, size_t at) {
    FieldReader in(line, at);
    const std::string who = in.text();
    playFlat("player_death");
    // The death cue plays for any downed player; only the local player is marked dead and told.
    if (isMe(who)) {
        setLocalDead(true);
        say("Vous etes mort !");
    }
}

void onYouDied(const std::string&, size_t) {
    playFlat("player_death");
    setLocalDead(true);
}

void onPotion(const std::string&, size_t) {
    say("Vous buvez la potion...");
    playFlat("potion_vie");
}

// The sound name is built from the rest of the line: "SHOOT_OK:pistol" plays "fire_pistol".
void onShootOk(const std::string& line, size_t at) { playFlat("fire_" + restOf(line, at)); }

void onRemoteShoot(const std::string& line, size_t at) {
    FieldReader in(line, at);
    const std::string shooter = in.text();
    const std::string weapon = in.text();
    const int32_t x = in.number();
    in.sep();
    const int32_t y = in.number();
    // Format "shooter:weapon:x,y". Only other players' shots get a positioned sound.
    if (!isMe(shooter)) playSound("fire_" + weapon, x, y);
}

void onShootFail(const std::string& line, size_t at) { playDryFire(restOf(line, at)); }

void onReloadOk(const std::string& line, size_t at) { playFlat("reload_" + restOf(line, at)); }

void onSwitchOk(const std::string& line, size_t at) {
    const std::string weapon = restOf(line, at);
    playWeaponEquip(weapon);
    say(weapon);
}

void onWall(const std::string&, size_t) { playWallSound(); }

void onDoorClosed(const std::string&, size_t) { playFlat("door_close"); }
void onDoorOpened(const std::string&, size_t) { playFlat("door_open"); }

// Uses the fixed weapon name "Epee" at position (0, 50).
void onSwordPickup(const std::string&, size_t) { playBoxPickup("Epee", 0, 50); }

// Reads "x,y" into currentBox; a coordinate that is missing keeps its old value.
void readBoxPosition(FieldReader& in) {
    in.number(currentBox.x);
    in.sep();
    in.number(currentBox.y);
}

void onBoxOpening(const std::string& line, size_t at) {
    FieldReader in(line, at);
    readBoxPosition(in);
    currentBox.isOpening = true;
    playBoxOpening(currentBox.x, currentBox.y);
}

void onBoxSpawn(const std::string& line, size_t at) {
    FieldReader in(line, at);
    // Format "weapon:x,y", so the name is read before the position.
    const std::string weapon = in.text();
    readBoxPosition(in);
    currentBox.weaponName = weapon;
    currentBox.isOpening = false;
    currentBox.hasWeapon = true;
    playBoxWeaponSpawn(weapon, currentBox.x, currentBox.y);
}

void onBoxDespawn(const std::string&, size_t) {
    stopBoxWeaponLoop();
    currentBox.hasWeapon = false;
}

void onBoxHidden(const std::string& line, size_t at) {
    const auto ms = leadingNumber(restOf(line, at), std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max());
    if (!ms) return;
    stopBoxWeaponLoop();
    currentBox.hasWeapon = false;
    currentBox.isOpening = false;
    // Integer division truncates: 2500 ms is spoken as 2 seconds, -1500 as -1.
    say("Boite indisponible pendant " + std::to_string(*ms / 1000) + " secondes.");
}

void onBoxReady(const std::string& line, size_t at) {
    FieldReader in(line, at);
    // Only the position is updated; hasWeapon and isOpening stay as they were.
    readBoxPosition(in);
    say("Boite de nouveau disponible.");
}

void onBoxPickup(const std::string& line, size_t at) {
    FieldReader in(line, at);
    const std::string weapon = in.text();
    const int32_t x = in.number();
    in.sep();
    const int32_t y = in.number();
    // The weapon loop stops and the box is emptied whatever position the line names.
    stopBoxWeaponLoop();
    playBoxPickup(weapon, x, y);
    currentBox.hasWeapon = false;
    currentBox.weaponName.clear();
}

void onBoxTeleport(const std::string& line, size_t at) {
    FieldReader in(line, at);
    readBoxPosition(in);
    playBoxTeleport(currentBox.x, currentBox.y);
}

void onRoundStart(const std::string& line, size_t at) {
    const auto round = leadingNumber(restOf(line, at), std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max());
    if (!round) return;
    currentRound = static_cast<int32_t>(*round);
    // A new round drops every tracked zombie; Z_SPAWN lines then rebuild the list.
    localZombies.clear();
    playFlat("round_start");
    say("Round " + std::to_string(currentRound));
}

void onRoundEnd(const std::string&, size_t) {
    playFlat("round_over");
    say("Round terminé");
}

void onZombieSpawn(const std::string& line, size_t at) {
    FieldReader in(line, at);
    // Format "id,x,y". A repeated id adds another entry, and findZombie then returns the first
    // one.
    ZombieClient zombie;
    zombie.id = in.number();
    in.sep();
    zombie.x = in.number();
    in.sep();
    zombie.y = in.number();
    localZombies.push_back(zombie);
    playSound("zombie_spawn", zombie.x, zombie.y);
}

void onZombiePos(const std::string& line, size_t at) {
    FieldReader in(line, at);
    const int32_t id = in.number();
    in.sep();
    const int32_t x = in.number();
    in.sep();
    const int32_t y = in.number();
    const auto it = findZombie(id);
    // A position for an unknown id changes nothing and plays no sound.
    if (it == localZombies.end()) return;
    it->x = x;
    it->y = y;
    playZombieStep(x, y);
}

void onZombieHit(const std::string& line, size_t at) {
    FieldReader in(line, at);
    // The zombie id is read only to move past it to the weapon name.
    in.number();
    in.sep();
    const std::string weapon = in.text();
    const int32_t x = in.number();
    in.sep();
    const int32_t y = in.number();
    playImpactSound(weapon, false, x, y);
}

void onZombieDie(const std::string& line, size_t at) {
    FieldReader in(line, at);
    const int32_t id = in.number();
    in.sep();
    const std::string weapon = in.text();
    const int32_t x = in.number();
    in.sep();
    const int32_t y = in.number();
    playImpactSound(weapon, true, x, y);
    const auto it = findZombie(id);
    // The impact plays even for an unknown id; only the first entry with that id is erased.
    if (it != localZombies.end()) localZombies.erase(it);
}

void onPlayerHit(const std::string& line, size_t at) {
    FieldReader in(line, at);
    const std::string who = in.text();
    in.number();
    // Only the name decides; the bite sound is for the local player alone.
    if (isMe(who)) playFlat("morsure");
}

void onTeamList(const std::string& line, size_t at) {
    // Opening the list always selects the first team and speaks it, or "Aucune équipe." when there
    // is none.
    availableTeams = splitList(restOf(line, at));
    currentLobbyState = static_cast<int>(LobbyState::TeamList);
    lobbySelection = 0;
    say("Liste des équipes. " + (availableTeams.empty() ? std::string("Aucune équipe.") : availableTeams.front()));
}

void onTeamJoined(const std::string& line, size_t at) {
    // TEAM_OK and TEAM_JOIN_OK both route here, so creating a team and joining one end in the same
    // team menu.
    myTeamName = restOf(line, at);
    hasTeam = true;
    say("Equipe rejointe : " + myTeamName);
    currentLobbyState = static_cast<int>(LobbyState::TeamMenu);
    lobbySelection = 0;
}

// Shared by TEAM_DESTROYED and LEFT_TEAM. Unlike onTeamJoined, it leaves lobbySelection unchanged.
void leaveTeamState() {
    hasTeam = false;
    isLeader = false;
    myTeamName.clear();
    teamMembers.clear();
    currentLobbyState = static_cast<int>(LobbyState::GroupMenu);
}

void onTeamDestroyed(const std::string&, size_t) {
    leaveTeamState();
    say("L'equipe a ete dissoute.");
}

void onLeftTeam(const std::string&, size_t) {
    leaveTeamState();
    say("Vous avez quitte l'equipe.");
}

void onTeamMembers(const std::string& line, size_t at) {
    teamMembers = splitList(restOf(line, at));
    // The first listed member counts as leader, compared by display name; an empty list means no
    // leader.
    isLeader = !teamMembers.empty() && teamMembers.front() == myProfile.name;
}

void onMaxAmmo(const std::string&, size_t) {
    say("Munitions au maximum !");
    playBonusOnce("Sounds/Effects/max_munition.wav");
}

void onDoublePointsStart(const std::string&, size_t) {
    say("Points doubles !");
    playBonusOnce("Sounds/Effects/double_point.wav");
}

void onDoublePointsEnd(const std::string&, size_t) { say("Fin des points doubles."); }

void onInstantKill(const std::string&, size_t) {
    say("Mort instantanee !");
    // Both cues play flat, without a position.
    playFlat("bonus_insta");
    playFlat("instant_kill_snd");
}

// An exact keyword matches only the whole line; a prefix keyword any line that begins with it.
// First match wins; none of the keywords is a prefix of another.
struct Route {
    const char* keyword;
    // The keyword's length without its terminating zero, which is also where the rest of the line
    // starts.
    size_t length;
    bool exact;
    Handler handler;
};

// N counts the literal's terminating zero, so "SAY:" (N = 5) gives length 4.
template <size_t N>
constexpr Route prefix(const char (&keyword)[N], Handler handler) {
    return {keyword, N - 1, false, handler};
}
template <size_t N>
constexpr Route exact(const char (&keyword)[N], Handler handler) {
    return {keyword, N - 1, true, handler};
}

// Several keywords share onSay, which speaks the rest of the line unchanged.
constexpr Route ROUTES[] = {
    prefix("SAY:", onSay),
    prefix("LOBBY_JOIN:", onLobbyJoin),
    prefix("LOBBY_LEFT:", onLobbyLeft),
    prefix("PLAYERS_LIST:", onSay),
    prefix("UPTIME:", onSay),
    prefix("PONG:", onPong),
    exact("START_MAISON", onStartMaison),
    exact("GOTO_LOBBY", onGotoLobby),
    prefix("POS:", onPos),
    prefix("REMOTE_MOVE:", onRemoteMove),
    exact("GAME_OVER_SIGNAL", onGameOver),
    prefix("STATS:", onSay),
    prefix("PLAYER_DOWN:", onPlayerDown),
    exact("YOU_DIED", onYouDied),
    exact("POTION_BOUGHT", onPotion),
    prefix("SHOOT_OK:", onShootOk),
    prefix("REMOTE_SHOOT:", onRemoteShoot),
    prefix("SHOOT_FAIL:", onShootFail),
    prefix("RELOAD_OK:", onReloadOk),
    prefix("SWITCH_OK:", onSwitchOk),
    prefix("AMMO_MSG:", onSay),
    prefix("HEALTH_MSG:", onSay),
    exact("WALL", onWall),
    prefix("DOOR_CLOSED:", onDoorClosed),
    prefix("DOOR_OPENED:", onDoorOpened),
    exact("EPEE_PICKUP_OK", onSwordPickup),
    prefix("BOX_OPENING_START:", onBoxOpening),
    prefix("BOX_SPAWN:", onBoxSpawn),
    exact("BOX_DESPAWN", onBoxDespawn),
    prefix("BOX_HIDDEN:", onBoxHidden),
    prefix("BOX_READY:", onBoxReady),
    prefix("BOX_PICKUP_OK:", onBoxPickup),
    prefix("BOX_TELEPORT:", onBoxTeleport),
    prefix("ROUND_START:", onRoundStart),
    exact("ROUND_END", onRoundEnd),
    prefix("Z_SPAWN:", onZombieSpawn),
    prefix("Z_POS:", onZombiePos),
    prefix("Z_HIT:", onZombieHit),
    prefix("Z_DIE:", onZombieDie),
    prefix("PLAYER_HIT:", onPlayerHit),
    prefix("TEAM_LIST:", onTeamList),
    prefix("TEAM_OK:", onTeamJoined),
    prefix("TEAM_JOIN_OK:", onTeamJoined),
    exact("TEAM_DESTROYED", onTeamDestroyed),
    exact("LEFT_TEAM", onLeftTeam),
    prefix("TEAM_MEMBERS:", onTeamMembers),
    exact("BONUS_MAX_AMMO", onMaxAmmo),
    exact("BONUS_DOUBLE_POINTS_START", onDoublePointsStart),
    exact("BONUS_DOUBLE_POINTS_END", onDoublePointsEnd),
    exact("BONUS_INSTANT_KILL_START", onInstantKill),
};

}  // namespace

void handleIncomingPacket(const std::string& line) {
    for (const Route& route : ROUTES) {
        // An exact route needs equal sizes and a prefix route at least the keyword's size; in both
        // cases compare checks the first length bytes.
        const bool matches = route.exact
                                 ? line.size() == route.length && line.compare(0, route.length, route.keyword) == 0
                                 : line.size() >= route.length && line.compare(0, route.length, route.keyword) == 0;
        if (matches) {
            // The handler gets the keyword length as the start of the rest: "PONG:1234" passes 5,
            // so the rest is "1234".
            route.handler(line, route.length);
            return;
        }
    }
}

void releaseFinishedBonusStreams() {
    // Compacts in place: handles still playing move to the front, stopped ones are freed, and the
    // tail is cut. [a stopped, b playing] becomes [b].
    size_t kept = 0;
    for (const audio::Handle stream : bonusStreams) {
        if (audio::isPlaying(stream)) {
            bonusStreams[kept++] = stream;
        } else {
            audio::streamFree(stream);
        }
    }
    bonusStreams.resize(kept);
}
