/*
 * Defines the game's network, sound registry, mixer and listener functions as recorders. Each call
 * the keyboard code makes is appended as a text line to one log, and sentences from the speech
 * fake are merged into that log in order. Sounds registered with addStream are opened in the fake
 * audio engine, so playSound both logs the call and starts the stream there. mark stores a log
 * position, and eventsSinceMark returns the lines after it. reset clears the log, the registry and
 * every platform fake.
 */
#include "Doubles.h"

#include <cstdio>
#include <map>

#include "Audio.h"
#include "AudioEvents.h"
#include "FakePlatform.h"
#include "Network.h"
#include "VolumeManager.h"

namespace doubles {

bool connectSucceeds = false;
float finalVolume = 0.8f;

namespace {
std::vector<std::string> log;
// Count of fake::spoken entries already copied into the log.
size_t spokenSeen = 0;
size_t markAt = 0;
std::map<std::string, audio::Handle> registry;

void syncSpeech() {
    // Speech is pulled in lazily, before each new entry and before each read, so a sentence
    // appears after the calls recorded before it was spoken and before the next one.
    for (; spokenSeen < fake::spoken.size(); ++spokenSeen) log.push_back("say " + fake::spoken[spokenSeen]);
}

void record(const std::string& entry) {
    syncSpeech();
    log.push_back(entry);
}

std::string signedStep(float delta) {
    char buf[32];
    // Signed with two decimals, so 0.05 gives "+0.05" and -0.05 gives "-0.05", as the tests
    // expect.
    std::snprintf(buf, sizeof buf, "%+.2f", delta);
    return buf;
}
}  // namespace

audio::Handle addStream(const std::string& name, const std::string& path) {
    // The audio fake is initialised first if needed, because streamCreateFile returns 0 before
    // init; a missing file still registers the name, with handle 0.
    if (!fake::audioInitialised) audio::init();
    const audio::Handle h = audio::streamCreateFile(path, 0);
    registry[name] = h;
    return h;
}

std::vector<std::string> events() {
    syncSpeech();
    return log;
}

std::vector<std::string> eventsSinceMark() {
    syncSpeech();
    // markAt never exceeds the log size: reset clears both together, mark sets it to the current
    // size, and the log otherwise only grows.
    return std::vector<std::string>(log.begin() + static_cast<long>(markAt), log.end());
}

void mark() {
    syncSpeech();
    markAt = log.size();
}

void reset() {
    // Also resets the audio fake, so handles from the old registry would no longer exist.
    fake::reset();
    log.clear();
    spokenSeen = 0;
    markAt = 0;
    registry.clear();
    connectSucceeds = false;
    finalVolume = 0.8f;
}

}  // namespace doubles

using doubles::record;

// World mirror and network.
PlayerClient localPlayer;
std::vector<ZombieClient> localZombies;
int32_t currentRound = 0;
MysteryBoxClient currentBox;
PlayerProfile myProfile;
uint32_t lastActionTime = 0;
uint32_t lastMoveTime = 0;
const int PORT_MAIN = 1234;
const int PORT_TEST = 1235;

std::string serverHost() { return "game.test"; }
bool connectToServer(const std::string& host, int port) {
    record("connect " + host + ":" + std::to_string(port));
    return doubles::connectSucceeds;
}
void updateNetworkStatus() {}
void disconnectFromServer() { record("disconnect"); }
void sendRequest(const std::string& line) { record("request " + line); }
void sendIdentification(const PlayerProfile& profile, const std::string& password) {
    record("login " + profile.name + " " + profile.id + " [" + password + "]");
}
void requestMove(const std::string& direction) { record("move " + direction); }
void sendSwitchWeapon(int slot) { record("switchWeapon " + std::to_string(slot)); }
void sendGetMember(int index) { record("getMember " + std::to_string(index)); }
void sendCreateTeam(const std::string& team) { record("createTeam " + team); }
void sendJoinTeam(const std::string& team) { record("joinTeam " + team); }
void sendShoot() { record("shoot"); }
void sendReload() { record("reload"); }
void sendCheckAmmo() { record("checkAmmo"); }
void sendCheckHealth() { record("checkHealth"); }
void sendAction() { record("action"); }
void sendGetTeams() { record("getTeams"); }
void sendDestroyTeam() { record("destroyTeam"); }
void sendLeaveTeam() { record("leaveTeam"); }
void sendStartGame() { record("startGame"); }
void sendLeaveMaison() { record("leaveMaison"); }
void handleF1() { record("F1"); }
void handleF2() { record("F2"); }
void handleF3() { record("F3"); }

// Sound registry and cues.
void reg(const std::string&, const char*, AudioChannel, uint32_t) {}
void loadAllGameSounds() {}
void unloadAllGameSounds() {}
bool hasSound(const std::string& name) { return doubles::registry.count(name) != 0; }
void playSound(const std::string& name, int x, int y) {
    // A coordinate of -1 marks an interface sound, which is logged without a position;
    // playSound("door_open", 3, 4) logs "sound door_open@3,4".
    record("sound " + name + (x == -1 || y == -1 ? "" : "@" + std::to_string(x) + "," + std::to_string(y)));
    auto it = doubles::registry.find(name);
    // Unregistered names are still logged but play nothing.
    if (it != doubles::registry.end()) audio::play(it->second);
}
uint32_t getSoundHandle(const std::string& name) {
    auto it = doubles::registry.find(name);
    // Unknown names give 0, the same value the engine returns for a failed open.
    return it == doubles::registry.end() ? 0 : it->second;
}
void playStepSound(const std::string&, int, int) {}
void playStepAt(int, int) {}
void playZombieStep(int, int) {}
void playImpactSound(const std::string&, bool, int, int) {}
void playWallSound() {}
void stopGameOverSound() { record("stopGameOverSound"); }
void updateZombieAudio(int, int) {}

// Mixer.
void initVolumeManager() {}
void loadVolumes() {}
void saveVolumes() {}
// The same test-chosen value for every channel.
float getFinalVolume(AudioChannel) { return doubles::finalVolume; }
void cycleChannel(bool forward) { record(std::string("cycleChannel ") + (forward ? "forward" : "back")); }
void adjustVolume(AudioChannel channel, float delta) {
    // The channel is logged as its enum number, so tests compare lines such as "adjustVolume 0
    // +0.05".
    record("adjustVolume " + std::to_string(static_cast<int>(channel)) + " " + doubles::signedStep(delta));
}
void adjustSelectedChannel(float delta) { record("adjustSelectedChannel " + doubles::signedStep(delta)); }
void refreshActiveVolumes() { record("refreshActiveVolumes"); }

// Listener.
void initAudio() {}
void cleanupAudio() {}
void updateListenerPosition(int x, int y) { record("listener " + std::to_string(x) + "," + std::to_string(y)); }
