/*
 * Tests the lobby menu. It covers moving through each menu, confirming entries, typing a team name
 * and changing scene. Each test writes the lobby globals directly (state, selection, team fields
 * and team list), runs one lobby call inside `during`, and compares the recorded sounds, speech
 * and server requests with an expected list. `labels()` finds a menu's entries by moving down
 * until the selection wraps back to entry 0. `state()` and `team()` must run before a call,
 * because the lobby functions read those globals.
 */
#include "InputFixture.h"

#include "MapLobby.h"

namespace {

class LobbyTest : public InputTest {
protected:
    // The base setup runs first, and only then is the scene set to Lobby, so every lobby test
    // starts in that scene.
    void SetUp() override {
        InputTest::SetUp();
        SceneManager::currentScene = Scene::Lobby;
    }
    // The state is stored as an int, which is why `is()` compares against the cast value; the
    // selection defaults to the first entry.
    static void state(LobbyState s, int selection = 0) {
        currentLobbyState = static_cast<int>(s);
        lobbySelection = selection;
    }
    static bool is(LobbyState s) { return currentLobbyState == static_cast<int>(s); }
    // The team name is always "Alpha"; the team menu labels the first member "Chef" whatever
    // `leader` says.
    void team(bool leader, std::vector<std::string> members) {
        hasTeam = true;
        isLeader = leader;
        myTeamName = "Alpha";
        teamMembers = std::move(members);
    }
    // What moving down through the whole open menu speaks, starting from entry 0.
    static std::vector<std::string> labels() {
        std::vector<std::string> out;
        // Starting at -1 makes the first +1 move land on entry 0 and speak it.
        lobbySelection = -1;
        for (;;) {
            const Events ev = during([] { lobbyNavigate(+1); });
            // No events means no open menu, as in Closed, so the walk stops instead of looping.
            if (ev.empty()) break;
            EXPECT_EQ(ev.front(), "sound ui_nav");
            // `substr(4)` strips the "say " prefix from the last event, leaving only the label.
            out.push_back(ev.back().substr(4));
            // Back on entry 0 after at least one label means the menu wrapped, and the repeated
            // first label is dropped. Example: four entries give moves 0,1,2,3,0, so five labels
            // are collected and four are kept.
            if (lobbySelection == 0 && out.size() > 1) {
                out.pop_back();
                break;
            }
        }
        return out;
    }
};

TEST_F(LobbyTest, OpeningOnTheOriginGivesTheGroupMenuOrTheTeamMenu) {
    EXPECT_EQ(during(openLobbyMenu), (Events{"sound ui_valid", "say Menu de groupe : Créer une équipe"}));
    EXPECT_TRUE(is(LobbyState::GroupMenu));
    // A stale selection of 3 shows that opening the team menu resets it to 0.
    team(false, {"Bob", "Zoé"});
    lobbySelection = 3;
    EXPECT_EQ(during(openLobbyMenu), (Events{"sound ui_valid", "sound ui_nav", "say Chef : Bob"}));
    EXPECT_TRUE(is(LobbyState::TeamMenu));
    EXPECT_EQ(lobbySelection, 0);
}

TEST_F(LobbyTest, EveryMenuListsItsEntriesAndWraps) {
    state(LobbyState::GroupMenu);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Créer une équipe", "Rejoindre une équipe", "Consulter le classement", "Retour"}));
    state(LobbyState::TeamList);
    availableTeams = {"Alpha (2/4)", "Beta"};
    EXPECT_EQ(labels(), (std::vector<std::string>{"Alpha (2/4)", "Beta", "Retour"}));
    state(LobbyState::TeamMenu);
    team(true, {"Zoé", "Bob", "Eve"});
    EXPECT_EQ(labels(), (std::vector<std::string>{"Chef : Zoé", "Membre : Bob", "Membre : Eve", "Lancer la partie",
                                                  "Dissoudre l'équipe", "Retour"}));
    team(false, {"Zoé", "Bob"});
    EXPECT_EQ(labels(), (std::vector<std::string>{"Chef : Zoé", "Membre : Bob", "Attente du chef", "Quitter l'équipe", "Retour"}));
    // With no members, the member lines vanish and the waiting line becomes entry 0.
    teamMembers.clear();
    EXPECT_EQ(labels(), (std::vector<std::string>{"Attente du chef", "Quitter l'équipe", "Retour"}))
        << "before any member list the start entry comes first";
    state(LobbyState::GroupMenu, 0);
    // Moving up from entry 0 wraps to the last entry.
    EXPECT_EQ(during([] { lobbyNavigate(-1); }), (Events{"sound ui_nav", "say Retour"}));
}

// In Closed and TeamNameEntry, moves and confirms make no sound and leave the selection at 2.
TEST_F(LobbyTest, NoMenuMeansNoSound) {
    for (LobbyState s : {LobbyState::Closed, LobbyState::TeamNameEntry}) {
        state(s, 2);
        EXPECT_TRUE(during([] { lobbyNavigate(+1); }).empty());
        EXPECT_TRUE(during(lobbyConfirm).empty());
        EXPECT_EQ(lobbySelection, 2);
    }
}

TEST_F(LobbyTest, GroupMenuEntries) {
    struct Case {
        int entry;
        Events did;
        LobbyState after;
    };
    const Case cases[] = {
        {0, {"sound ui_valid", "sound ui_valid", "say Nom de l'équipe ?", "say Vide"}, LobbyState::TeamNameEntry},
        {1, {"sound ui_valid", "getTeams", "say Récupération des équipes..."}, LobbyState::GroupMenu},
        {2, {"sound ui_valid", "request REQ_KILLS"}, LobbyState::GroupMenu},
        {3, {"sound ui_valid", "say Fermé"}, LobbyState::Closed},
        {7, {"sound ui_valid"}, LobbyState::GroupMenu},
    };
    for (const Case& c : cases) {
        // Closes any field left open by the previous case, so entry 0 opens a fresh one.
        TextInput::cancel(false);
        // The buffer holds "old" so that entry 0 can be seen clearing it.
        teamNameBuffer = "old";
        state(LobbyState::GroupMenu, c.entry);
        EXPECT_EQ(during(lobbyConfirm), c.did) << c.entry;
        EXPECT_TRUE(is(c.after)) << c.entry;
        if (c.entry == 0) {
            EXPECT_EQ(TextInput::mode(), TextInputMode::TeamName);
            EXPECT_TRUE(teamNameBuffer.empty());
        }
    }
    state(LobbyState::GroupMenu, 7);
    EXPECT_EQ(during([] { lobbyNavigate(+1); }), (Events{"sound ui_nav", "say Créer une équipe"}))
        << "an old selection out of range comes back at the first move";
}

// Joining sends the text before the first space: "Les (vrais) (1/4)" joins "Les". Any entry at or
// past the team count acts as Retour: it makes no sound and returns to the group menu on entry 1.
TEST_F(LobbyTest, TeamListJoinsByNameOrGoesBack) {
    struct Case {
        std::vector<std::string> teams;
        int entry;
        Events did;
    };
    const Case cases[] = {
        {{"Alpha (2/4)", "Beta"}, 0, {"sound ui_valid", "joinTeam Alpha"}},
        {{"Alpha (2/4)", "Beta"}, 1, {"sound ui_valid", "joinTeam Beta"}},
        {{"Les (vrais) (1/4)"}, 0, {"sound ui_valid", "joinTeam Les"}},
        {{"Alpha (2/4)", "Beta"}, 2, {"say Rejoindre une équipe"}},
        {{}, 0, {"say Rejoindre une équipe"}},
    };
    for (const Case& c : cases) {
        availableTeams = c.teams;
        state(LobbyState::TeamList, c.entry);
        EXPECT_EQ(during(lobbyConfirm), c.did) << c.entry;
        const bool back = c.entry >= static_cast<int>(c.teams.size());
        EXPECT_TRUE(is(back ? LobbyState::GroupMenu : LobbyState::TeamList));
        if (back) EXPECT_EQ(lobbySelection, 1);
    }
}

// With two members the leader menu is Chef, Membre, Lancer, Dissoudre, Retour, so 2 starts, 3
// dissolves and 4 closes. For a member, entry 2 is the waiting line and does nothing, while 3
// leaves the team.
TEST_F(LobbyTest, TeamMenuCommandsForLeaderAndMember) {
    struct Case {
        bool leader;
        int entry;
        Events did;
        LobbyState after;
    };
    const Case cases[] = {
        {true, 0, {}, LobbyState::TeamMenu},
        {true, 2, {"sound ui_valid", "startGame"}, LobbyState::TeamMenu},
        {true, 3, {"sound ui_valid", "destroyTeam"}, LobbyState::TeamMenu},
        {true, 4, {"say Fermé"}, LobbyState::Closed},
        {false, 1, {}, LobbyState::TeamMenu},
        {false, 2, {}, LobbyState::TeamMenu},
        {false, 3, {"sound ui_valid", "leaveTeam"}, LobbyState::TeamMenu},
        {false, 4, {"say Fermé"}, LobbyState::Closed},
    };
    for (const Case& c : cases) {
        team(c.leader, {"Zoé", "Bob"});
        state(LobbyState::TeamMenu, c.entry);
        EXPECT_EQ(during(lobbyConfirm), c.did) << c.leader << " " << c.entry;
        EXPECT_TRUE(is(c.after));
    }
}

// The text field is never opened here, so `handleLobbyChar` edits the buffer itself. Single bytes,
// including 0x7f, are added silently. "é", CR, LF, 0x01 and 0xff are dropped without a sound.
TEST_F(LobbyTest, TeamNameTypedWithTheFieldClosed) {
    state(LobbyState::TeamNameEntry);
    EXPECT_TRUE(during(lobbyConfirm).empty()) << "an empty buffer sends nothing";
    for (const std::string c : {"A", "b", "\x7f"}) handleLobbyChar(c);
    for (const std::string c : {"é", "\r", "\n", "\x01", "\xff"}) {
        EXPECT_TRUE(during([&] { handleLobbyChar(c); }).empty()) << testing::PrintToString(c);
    }
    EXPECT_EQ(teamNameBuffer, "Ab\x7f");
    const Events typed = during([] { handleLobbyChar("z"); });
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[1], "say z");
    // After "z" the buffer is "Ab\x7fz"; Backspace removes the "z" and speaks what remains.
    EXPECT_EQ(during([] { handleLobbyChar("\b"); }), (Events{"sound ui_keySup", "say Ab\x7f"}));
    handleLobbyChar("\b");
    handleLobbyChar("\b");
    // The two Backspaces before this left "A"; removing it speaks "Vide".
    EXPECT_EQ(during([] { handleLobbyChar("\b"); }), (Events{"sound ui_keySup", "say Vide"}));
    EXPECT_TRUE(during([] { handleLobbyChar("\b"); }).empty()) << "Backspace on an empty buffer does nothing";
    handleLobbyChar("Z");
    EXPECT_EQ(during(lobbyConfirm), (Events{"sound ui_valid", "createTeam Z", "say Création de l'équipe Z"}));
    state(LobbyState::GroupMenu);
    EXPECT_TRUE(during([] { handleLobbyChar("x"); }).empty()) << "only in the team-name state";
}

TEST_F(LobbyTest, EscapeInTheNameFieldCancelsItAndASecondEscapeClosesTheMenu) {
    // At the origin, the first Return opens the group menu and the second confirms "Créer une
    // équipe", which opens the name field.
    localPlayer = {0, 0};
    pass({VK_RETURN});
    pass({VK_RETURN});
    ASSERT_TRUE(TextInput::isActive());
    type("Al");
    // The first Escape cancels only the field; the lobby stays in name entry.
    EXPECT_EQ(pass({VK_ESCAPE}), (Events{"sound ui_back", "say Annulé."}));
    EXPECT_TRUE(is(LobbyState::TeamNameEntry));
    EXPECT_EQ(pass({VK_ESCAPE}), Events{"say Fermé"});
    EXPECT_TRUE(is(LobbyState::Closed));
}

// Starting the scene places the listener at 0,0 and fades the lobby music from 0 to 0.8 over 1000
// ms, and cleanup fades it to 0 over 500 ms.
TEST_F(LobbyTest, SceneStartPlacesTheListenerAndFadesMusic) {
    doubles::addStream("music_lobby", "Sounds/Music/map_attente_1.wav");
    state(LobbyState::TeamMenu, 2);
    EXPECT_EQ(during(initLobbyScene), (Events{"listener 0,0", "say Map d'attente."}));
    EXPECT_EQ(fake::audioLog, (std::vector<std::string>{"volume Sounds/Music/map_attente_1.wav 0",
                                                        "play Sounds/Music/map_attente_1.wav",
                                                        "slide Sounds/Music/map_attente_1.wav 0.8 1000"}));
    EXPECT_TRUE(is(LobbyState::TeamMenu)) << "the lobby state survives scene changes";
    EXPECT_EQ(lobbySelection, 2);
    fake::audioLog.clear();
    cleanupLobbyScene();
    EXPECT_EQ(fake::audioLog, std::vector<std::string>{"slide Sounds/Music/map_attente_1.wav 0 500"});
}

}  // namespace
