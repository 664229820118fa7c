// What each server line does to speech, the world mirror, the lobby state and the scene.
#include <gtest/gtest.h>

#include <tuple>

#include "ClientState.h"
#include "PacketHandler.h"
#include "VolumeManager.h"
#include "platform/AudioEngine.h"

namespace {

using Lines = std::vector<std::string>;

class DispatcherTest : public ::testing::Test {
protected:
    // Every test starts from a reset client with audio ready, and with a profile whose id "me-1"
    // and name "Nina" the death and leader checks compare against.
    void SetUp() override {
        resetClientState();
        audio::init();
        myProfile = PlayerProfile{"Nina", "me-1"};
    }
};

// Everything a line may change, to show that ignored lines change nothing.
auto snapshot() {
    // Zombies are reduced to id and position tuples so that the whole state can be compared with a
    // single ==.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> zombies;
    for (const auto& z : localZombies) zombies.emplace_back(z.id, z.x, z.y);
    return std::make_tuple(localPlayer.x, localPlayer.y, zombies, currentRound, currentBox.x, currentBox.y,
                           currentBox.isOpening, currentBox.hasWeapon, currentBox.weaponName, isLocalDead(),
                           SceneManager::currentScene, currentLobbyState, lobbySelection, hasTeam, isLeader,
                           myTeamName, teamMembers, availableTeams);
}

TEST_F(DispatcherTest, SpokenLines) {
    // "SAY:" keeps every colon after the first, and an empty "SAY:" speaks nothing. ROUND_START
    // reads a leading number past a space and a plus sign and ignores the text after it. TEAM_LIST
    // speaks only the first non-empty team, or says there are none.
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"SAY:Bonjour à tous : bienvenue", {"Bonjour à tous : bienvenue"}},
        {"SAY:", {}},
        {"LOBBY_JOIN:Paul", {"Paul s'est connecté."}},
        {"LOBBY_LEFT:Paul", {"Paul s'est déconnecté."}},
        {"PLAYERS_LIST:Nina, Paul", {"Nina, Paul"}},
        {"UPTIME:En ligne depuis 3 h", {"En ligne depuis 3 h"}},
        {"STATS:12 zombies", {"12 zombies"}},
        {"AMMO_MSG:30 / 90", {"30 / 90"}},
        {"HEALTH_MSG:Vie : 100", {"Vie : 100"}},
        {"SWITCH_OK:FusilAPompe", {"FusilAPompe"}},
        {"GAME_OVER_SIGNAL", {"Partie terminee."}},
        {"POTION_BOUGHT", {"Vous buvez la potion..."}},
        {"ROUND_END", {"Round terminé"}},
        {"ROUND_START:7", {"Round 7"}},
        {"ROUND_START: +7 vagues", {"Round 7"}},
        {"BOX_HIDDEN:1999", {"Boite indisponible pendant 1 secondes."}},
        {"BOX_HIDDEN:999", {"Boite indisponible pendant 0 secondes."}},
        {"BOX_HIDDEN:-1999", {"Boite indisponible pendant -1 secondes."}},
        {"BOX_READY:3,4", {"Boite de nouveau disponible."}},
        {"BONUS_MAX_AMMO", {"Munitions au maximum !"}},
        {"BONUS_DOUBLE_POINTS_START", {"Points doubles !"}},
        {"BONUS_DOUBLE_POINTS_END", {"Fin des points doubles."}},
        {"BONUS_INSTANT_KILL_START", {"Mort instantanee !"}},
        {"PLAYER_DOWN:me-1:3,4", {"Vous etes mort !"}},
        {"PLAYER_DOWN:paul-2:3,4", {}},
        {"YOU_DIED", {}},
        {"TEAM_LIST:", {"Liste des équipes. Aucune équipe."}},
        {"TEAM_LIST:||", {"Liste des équipes. Aucune équipe."}},
        {"TEAM_LIST:Alpha (2/4)|Beta", {"Liste des équipes. Alpha (2/4)"}},
        {"TEAM_OK:Les Vifs", {"Equipe rejointe : Les Vifs"}},
        {"TEAM_JOIN_OK:Alpha", {"Equipe rejointe : Alpha"}},
        {"TEAM_DESTROYED", {"L'equipe a ete dissoute."}},
        {"LEFT_TEAM", {"Vous avez quitte l'equipe."}},
        {"TEAM_MEMBERS:Nina|Paul", {}},
    };
    for (const auto& [line, spoken] : cases) {
        SCOPED_TRACE(line);
        // Speech is cleared before each line, so each case sees only its own output. BOX_HIDDEN
        // takes milliseconds and speaks whole seconds cut toward zero: 1999 gives 1, 999 gives 0
        // and -1999 gives -1.
        fake::spoken.clear();
        handleIncomingPacket(line);
        EXPECT_EQ(fake::spoken, spoken);
    }
}

TEST_F(DispatcherTest, PongSpeaksTheRoundTripByUnsignedSubtraction) {
    // The spoken time is now minus the sent tick in 32-bit unsigned arithmetic. 1000 - 900 gives
    // 100. With now at 5 and 4294967291 sent, the difference wraps to 10, and with now at 0 and
    // 4294967295 sent it wraps to 1.
    const std::vector<std::tuple<uint32_t, std::string, std::string>> cases = {
        {1000, "PONG:900", "100 millisecondes"},
        {1000, "PONG: 1000 ms", "0 millisecondes"},
        {5, "PONG:4294967291", "10 millisecondes"},  // the tick counter wrapped in between
        {0, "PONG:+4294967295", "1 millisecondes"},
    };
    for (const auto& [now, line, said] : cases) {
        SCOPED_TRACE(line);
        fake::spoken.clear();
        fake::now = now;
        handleIncomingPacket(line);
        EXPECT_EQ(fake::spoken, Lines{said});
    }
}

TEST_F(DispatcherTest, IgnoredLinesChangeNothing) {
    // A world with something in every corner.
    localPlayer = PlayerClient{3, 4};
    localZombies = {{1, 2, 3}, {4, 5, 6}};
    currentRound = 2;
    currentBox = MysteryBoxClient{7, 8, true, true, "M16"};
    SceneManager::currentScene = Scene::Maison;
    currentLobbyState = static_cast<int>(LobbyState::TeamMenu);
    lobbySelection = 2;
    hasTeam = true;
    isLeader = true;
    myTeamName = "Alpha";
    teamMembers = {"Nina", "Paul"};
    availableTeams = {"Alpha", "Beta"};
    const auto before = snapshot();

    // A command matches only exactly. A trailing space, newline or carriage return, a leading
    // space, wrong case or an extra suffix all make the line unknown, and unknown lines do
    // nothing.
    const Lines ignored = {
        "", "wall", "WALL ", "WALL\r", " WALL", "SAY", "say:bonjour", " SAY:x", "GOTO_LOBBY\n", "START_MAISON ",
        "TEAM_DESTROYED ", "LEFT_TEAMS", "YOU_DIED!", "BOX_DESPAWN:", "ROUND_END:", "BONUS_MAX_AMMO ",
        "UNKNOWN:1", "POS", "Z_POS", "TEAM_OK", "PING:12",
        // Leading numbers that cannot be read, or do not fit.
        "PONG:", "PONG:abc", "PONG:-5", "PONG:4294967296", "PONG:- 5",
        "BOX_HIDDEN:", "BOX_HIDDEN:x", "BOX_HIDDEN:2147483648", "BOX_HIDDEN:-2147483649", "BOX_HIDDEN:+",
        "ROUND_START:", "ROUND_START:-", "ROUND_START:Deux", "ROUND_START:99999999999999999999",
        // Zombies nobody spawned.
        "Z_POS:9,1,1",
    };
    // PONG refuses a minus sign and 4294967296, one past the unsigned 32-bit maximum. BOX_HIDDEN
    // refuses 2147483648 and -2147483649, just outside the signed 32-bit range. ROUND_START
    // refuses an overflowing number, so such a line is dropped whole.
    for (const auto& line : ignored) {
        SCOPED_TRACE(line);
        handleIncomingPacket(line);
        EXPECT_EQ(snapshot(), before);
        // Besides leaving the state unchanged, an ignored line may bring neither speech nor any
        // audio call.
        EXPECT_TRUE(fake::spoken.empty());
        EXPECT_TRUE(fake::audioLog.empty());
    }
}

TEST_F(DispatcherTest, GotoLobbyResetsPositionAndDeathThenEntersTheLobby) {
    SceneManager::currentScene = Scene::Maison;
    localPlayer = PlayerClient{5, 9};
    setLocalDead(true);
    // GOTO_LOBBY puts the player back at 0,0 and clears the death flag as it switches scene. The
    // POS that follows shows that movement updates the position again afterwards.
    handleIncomingPacket("GOTO_LOBBY");
    EXPECT_EQ(SceneManager::currentScene, Scene::Lobby);
    EXPECT_EQ(localPlayer.x, 0);
    EXPECT_EQ(localPlayer.y, 0);
    EXPECT_FALSE(isLocalDead());
    handleIncomingPacket("POS:2,3");
    EXPECT_EQ(localPlayer.x, 2);
    EXPECT_EQ(localPlayer.y, 3);

    // Already in the lobby: the same resets, and the lobby is not started again.
    setLocalDead(true);
    fake::spoken.clear();
    fake::audioLog.clear();
    handleIncomingPacket("GOTO_LOBBY");
    EXPECT_EQ(localPlayer.x, 0);
    EXPECT_EQ(localPlayer.y, 0);
    EXPECT_FALSE(isLocalDead());
    EXPECT_TRUE(fake::spoken.empty());
    EXPECT_TRUE(fake::audioLog.empty());
}

TEST_F(DispatcherTest, AGameAndTheReturnToTheLobbyLeaveTheLobbyStateAsItWas) {
    SceneManager::currentScene = Scene::Lobby;
    currentLobbyState = static_cast<int>(LobbyState::TeamMenu);
    lobbySelection = 1;
    teamNameBuffer = "Les Vifs";
    hasTeam = true;
    isLeader = true;
    myTeamName = "Les Vifs";
    teamMembers = {"Nina", "Paul"};
    availableTeams = {"Alpha (1/4)"};
    // Only the lobby and team fields are compared, since the scene itself changes twice.
    const auto lobby = [] {
        return std::make_tuple(currentLobbyState, lobbySelection, teamNameBuffer, hasTeam, isLeader, myTeamName,
                               teamMembers, availableTeams);
    };
    const auto before = lobby();
    handleIncomingPacket("START_MAISON");
    handleIncomingPacket("GOTO_LOBBY");
    EXPECT_EQ(SceneManager::currentScene, Scene::Lobby);
    EXPECT_EQ(lobby(), before);
}

TEST_F(DispatcherTest, StartMaisonEntersTheHouseFromAnyScene) {
    // Lobby and Options switch to Maison just as Menu does.
    for (Scene from : {Scene::Menu, Scene::Lobby, Scene::Options}) {
        SceneManager::currentScene = from;
        handleIncomingPacket("START_MAISON");
        EXPECT_EQ(SceneManager::currentScene, Scene::Maison);
    }
}

TEST_F(DispatcherTest, DeathFlagOnlyForTheLocalPlayer) {
    // The id after "PLAYER_DOWN:" must equal the profile id exactly, so "ME-1" and the longer
    // "me-10" do not count. What follows the id, whether missing or unreadable like "x", does not
    // matter. YOU_DIED marks the local player with no id at all.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"PLAYER_DOWN:paul-2:1,1", false}, {"PLAYER_DOWN:ME-1:1,1", false}, {"PLAYER_DOWN:me-10", false},
        {"PLAYER_DOWN:me-1", true},        {"PLAYER_DOWN:me-1:x", true},    {"YOU_DIED", true},
    };
    for (const auto& [line, dead] : cases) {
        SCOPED_TRACE(line);
        // The flag is cleared before each line so that each case is judged on its own.
        setLocalDead(false);
        handleIncomingPacket(line);
        EXPECT_EQ(isLocalDead(), dead);
    }
}

TEST_F(DispatcherTest, DuplicateZombieIdentifiersReachTheFirstRecordOnly) {
    // Z_SPAWN appends even when the id is already present, so the list ends up with two records
    // for id 1.
    for (const auto* line : {"Z_SPAWN:1,2,3", "Z_SPAWN:1,5,5", "Z_SPAWN:2,0,0"}) handleIncomingPacket(line);
    auto ids = [] {
        std::vector<std::tuple<int32_t, int32_t, int32_t>> out;
        for (const auto& z : localZombies) out.emplace_back(z.id, z.x, z.y);
        return out;
    };
    using Z = std::vector<std::tuple<int32_t, int32_t, int32_t>>;
    EXPECT_EQ(ids(), (Z{{1, 2, 3}, {1, 5, 5}, {2, 0, 0}}));

    // Z_POS moves only the first record with a matching id, leaving {1,5,5} untouched.
    handleIncomingPacket("Z_POS:1,9,9");
    EXPECT_EQ(ids(), (Z{{1, 9, 9}, {1, 5, 5}, {2, 0, 0}}));
    // Z_DIE removes only the first matching record, after which the remaining id 1 record is the
    // one later lines reach.
    handleIncomingPacket("Z_DIE:1:M16:9,9");
    EXPECT_EQ(ids(), (Z{{1, 5, 5}, {2, 0, 0}}));
    handleIncomingPacket("Z_POS:1,4,4");
    EXPECT_EQ(ids(), (Z{{1, 4, 4}, {2, 0, 0}}));

    // Lines for the unknown id 7 change nothing, and Z_HIT leaves zombie 2 in the list at its
    // position.
    handleIncomingPacket("Z_POS:7,1,1");
    handleIncomingPacket("Z_DIE:7:M16:0,0");
    handleIncomingPacket("Z_HIT:2:M16:0,0");
    EXPECT_EQ(ids(), (Z{{1, 4, 4}, {2, 0, 0}}));

    // A new round empties the zombie list and stores the round number.
    handleIncomingPacket("ROUND_START:3");
    EXPECT_TRUE(localZombies.empty());
    EXPECT_EQ(currentRound, 3);
}

TEST_F(DispatcherTest, BoxStateFollowsTheServer) {
    struct Step {
        std::string line;
        MysteryBoxClient box;
    };
    // Opening sets the position and isOpening and clears hasWeapon. Spawn sets the position and
    // weapon and ends opening. Pickup clears the weapon but ignores its coordinates, so the box
    // stays at 5,6. Despawn clears hasWeapon yet keeps the name, which later opening and hidden
    // steps keep too. Hidden ends opening without moving the box, and ready moves it.
    const std::vector<Step> steps = {
        {"BOX_OPENING_START:3,4", {3, 4, true, false, ""}},
        {"BOX_SPAWN:M16:5,6", {5, 6, false, true, "M16"}},
        {"BOX_PICKUP_OK:M16:7,8", {5, 6, false, false, ""}},
        {"BOX_TELEPORT:10,11", {10, 11, false, false, ""}},
        {"BOX_SPAWN:AK47:10,11", {10, 11, false, true, "AK47"}},
        {"BOX_DESPAWN", {10, 11, false, false, "AK47"}},
        {"BOX_OPENING_START:2,2", {2, 2, true, false, "AK47"}},
        {"BOX_HIDDEN:5000", {2, 2, false, false, "AK47"}},
        {"BOX_READY:1,9", {1, 9, false, false, "AK47"}},
    };
    EXPECT_EQ(currentBox.x, -1);
    EXPECT_EQ(currentBox.y, -1);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.line);
        handleIncomingPacket(step.line);
        EXPECT_EQ(currentBox.x, step.box.x);
        EXPECT_EQ(currentBox.y, step.box.y);
        EXPECT_EQ(currentBox.isOpening, step.box.isOpening);
        EXPECT_EQ(currentBox.hasWeapon, step.box.hasWeapon);
        EXPECT_EQ(currentBox.weaponName, step.box.weaponName);
    }
}

TEST_F(DispatcherTest, TeamListReplacesTheListAndOpensIt) {
    availableTeams = {"Ancienne"};
    lobbySelection = 3;
    // Empty segments between bars are dropped and spaces around names are kept. Any list, even an
    // empty one, replaces the old "Ancienne" entry.
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"TEAM_LIST:", {}},
        {"TEAM_LIST:Alpha||Beta (1/4)|", {"Alpha", "Beta (1/4)"}},
        {"TEAM_LIST:|Solo", {"Solo"}},
        {"TEAM_LIST: a | b ", {" a ", " b "}},
    };
    for (const auto& [line, teams] : cases) {
        SCOPED_TRACE(line);
        // The state and selection are set back before each line, so every case shows the list
        // being opened with the selection at the top.
        currentLobbyState = static_cast<int>(LobbyState::Closed);
        lobbySelection = 3;
        handleIncomingPacket(line);
        EXPECT_EQ(availableTeams, teams);
        EXPECT_EQ(currentLobbyState, static_cast<int>(LobbyState::TeamList));
        EXPECT_EQ(lobbySelection, 0);
    }
}

TEST_F(DispatcherTest, TeamJoinedThenMembersDecideTheLeader) {
    currentLobbyState = static_cast<int>(LobbyState::TeamNameEntry);
    lobbySelection = 2;
    // TEAM_OK takes everything after the first colon as the name, so "Les:Vifs" keeps its inner
    // colon.
    handleIncomingPacket("TEAM_OK:Les:Vifs");
    EXPECT_TRUE(hasTeam);
    EXPECT_EQ(myTeamName, "Les:Vifs");
    EXPECT_FALSE(isLeader) << "only the member list makes a leader";
    EXPECT_EQ(currentLobbyState, static_cast<int>(LobbyState::TeamMenu));
    EXPECT_EQ(lobbySelection, 0);

    // The leader flag is set only when, after empty entries are dropped, the first member equals
    // the profile name "Nina". The match is case-sensitive, and an empty list gives no leader.
    const std::vector<std::tuple<std::string, Lines, bool>> members = {
        {"TEAM_MEMBERS:Nina|Paul", {"Nina", "Paul"}, true},
        {"TEAM_MEMBERS:Paul|Nina", {"Paul", "Nina"}, false},
        {"TEAM_MEMBERS:|Nina||Paul", {"Nina", "Paul"}, true},
        {"TEAM_MEMBERS:nina", {"nina"}, false},
        {"TEAM_MEMBERS:", {}, false},
    };
    for (const auto& [line, names, leader] : members) {
        SCOPED_TRACE(line);
        handleIncomingPacket(line);
        EXPECT_EQ(teamMembers, names);
        EXPECT_EQ(isLeader, leader);
    }

    // "TEAM_MEMBERS:Nina" makes this client leader again just before the join.
    handleIncomingPacket("TEAM_MEMBERS:Nina");
    handleIncomingPacket("TEAM_JOIN_OK:Autre");
    EXPECT_TRUE(isLeader) << "joining leaves the leader flag alone";
    EXPECT_EQ(myTeamName, "Autre");
}

TEST_F(DispatcherTest, LeavingOrLosingTheTeamClearsItAndReturnsToTheGroupMenu) {
    for (const auto* line : {"TEAM_DESTROYED", "LEFT_TEAM"}) {
        SCOPED_TRACE(line);
        // Both lines clear membership, leader flag, name and members, while keeping the available
        // teams and the current selection.
        hasTeam = true;
        isLeader = true;
        myTeamName = "Alpha";
        teamMembers = {"Nina"};
        availableTeams = {"Alpha"};
        currentLobbyState = static_cast<int>(LobbyState::TeamMenu);
        lobbySelection = 1;
        handleIncomingPacket(line);
        EXPECT_FALSE(hasTeam);
        EXPECT_FALSE(isLeader);
        EXPECT_TRUE(myTeamName.empty());
        EXPECT_TRUE(teamMembers.empty());
        EXPECT_EQ(availableTeams, Lines{"Alpha"});
        EXPECT_EQ(currentLobbyState, static_cast<int>(LobbyState::GroupMenu));
        EXPECT_EQ(lobbySelection, 1);
    }
}

TEST_F(DispatcherTest, WorldAndLobbyStartEmpty) {
    // What a fresh client holds, restated by resetClientState and checked against the headers'
    // own initial values.
    EXPECT_EQ(PlayerClient{}.x, 0);
    EXPECT_EQ(PlayerClient{}.y, 0);
    const MysteryBoxClient box;
    EXPECT_EQ(box.x, -1);
    EXPECT_EQ(box.y, -1);
    EXPECT_FALSE(box.isOpening);
    EXPECT_FALSE(box.hasWeapon);
    // The lobby's main menu holds exactly these four entries, in this order.
    EXPECT_EQ(mainLobbyOptions,
              (Lines{"Créer une équipe", "Rejoindre une équipe", "Consulter le classement", "Retour"}));
}

// The bonus sounds are streams of their own, at the effects volume, freed once finished.
TEST_F(DispatcherTest, BonusSoundsOverlapAndAreFreedWhenFinished) {
    handleIncomingPacket("BONUS_MAX_AMMO");
    // The same bonus twice in a row opens a second stream, so the two sounds overlap instead of
    // replacing each other.
    handleIncomingPacket("BONUS_MAX_AMMO");
    handleIncomingPacket("BONUS_DOUBLE_POINTS_START");
    std::vector<audio::Handle> handles;
    for (const auto& [handle, stream] : fake::streams) {
        handles.push_back(handle);
        // Each stream opens with no flags, starts once, and plays at the final effects volume from
        // the volume manager.
        EXPECT_EQ(stream.flags, 0u);
        EXPECT_EQ(stream.playCount, 1);
        EXPECT_FLOAT_EQ(stream.volume, getFinalVolume(AudioChannel::Effects));
    }
    ASSERT_EQ(handles.size(), 3u);
    EXPECT_EQ(fake::streams[handles[0]].path, "Sounds/Effects/max_munition.wav");
    EXPECT_EQ(fake::streams[handles[1]].path, "Sounds/Effects/max_munition.wav");
    EXPECT_EQ(fake::streams[handles[2]].path, "Sounds/Effects/double_point.wav");

    fake::streams[handles[0]].playing = false;
    // After a stream stops playing, the next updateNetworkStatus frees that stream and leaves the
    // others alone.
    updateNetworkStatus();
    EXPECT_TRUE(fake::streams[handles[0]].freed);
    EXPECT_FALSE(fake::streams[handles[1]].freed);
    EXPECT_FALSE(fake::streams[handles[2]].freed);

    fake::streams[handles[1]].playing = false;
    fake::streams[handles[2]].playing = false;
    updateNetworkStatus();
    EXPECT_TRUE(fake::streams[handles[1]].freed);
    EXPECT_TRUE(fake::streams[handles[2]].freed);
}

TEST_F(DispatcherTest, MissingBonusFileOnlySpeaks) {
    fake::missingFiles.insert("Sounds/Effects/double_point.wav");
    // With the sound file missing, no stream is created but the message is still spoken.
    handleIncomingPacket("BONUS_DOUBLE_POINTS_START");
    EXPECT_EQ(fake::spoken, Lines{"Points doubles !"});
    EXPECT_TRUE(fake::streams.empty());
    // Servicing with no bonus stream left to free must go through without error.
    updateNetworkStatus();
}

}  // namespace
