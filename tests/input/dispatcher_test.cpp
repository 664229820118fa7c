/*
 * Drives the keyboard dispatcher one pass at a time, with chosen keys held and a chosen time gap,
 * and compares the recorded calls and speech with the expected sequence. The cases cover the
 * action gate, which needs more than 200 ms since the last accepted key, the shorter shot gate,
 * and movement repeat in the lobby and the house. They also cover the volume keys in every scene,
 * the text field and the leave dialog in both playing scenes. Each pass starts from the state the
 * previous one left, so the order of passes within a test matters.
 */
#include "InputFixture.h"

namespace {

class DispatcherTest : public InputTest {
protected:
    void inScene(Scene s) { SceneManager::currentScene = s; }
};

// A held Down in the menu steps once per reopening of the 200 ms action gate.
TEST_F(DispatcherTest, HeldMenuKeyRepeatsOnlyWhenTheActionGateReopens) {
    // The first pass comes 1000 ms after START with lastActionTime 0, so the gate is open and Down
    // moves from the first item to "Options".
    EXPECT_EQ(pass({VK_DOWN}), (Events{"sound ui_nav", "say Options"}));
    EXPECT_TRUE(pass({VK_DOWN}, 100).empty());
    // Two rejected passes add up to exactly 200 ms and do not stamp the gate, so the next pass,
    // 201 ms after the accepted one, steps to "Quitter".
    EXPECT_TRUE(pass({VK_DOWN}, 100).empty()) << "exactly 200 ms is not enough";
    EXPECT_EQ(pass({VK_DOWN}, 1), (Events{"sound ui_nav", "say Quitter"}));
}

TEST_F(DispatcherTest, GatesUseUnsignedDifferencesAcrossTheCounterWrap) {
    struct Case {
        uint32_t last, now;
        bool acts;
    };
    // Differences taken in uint32_t: 0x10 - 0xFFFFFF00 wraps to 0x110 = 272 ms, past the gate;
    // 0x10 - 0xFFFFFFF0 wraps to 0x20 = 32 ms, not past; 0xFFFFFFFF - 0 is the largest possible
    // gap.
    const Case cases[] = {
        {0xFFFFFF00u, 0x00000010u, true},   // 272 ms across the wrap
        {0xFFFFFFF0u, 0x00000010u, false},  // 32 ms across the wrap
        {0u, 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases) {
        // SetUp is rerun by hand so each case starts in the menu with an empty log.
        SetUp();
        lastActionTime = c.last;
        fake::now = c.now;
        fake::keysDown = {VK_DOWN};
        doubles::mark();
        updateInputs();
        EXPECT_EQ(!doubles::eventsSinceMark().empty(), c.acts) << c.last << " -> " << c.now;
    }
}

TEST_F(DispatcherTest, LobbyWalkingRepeatsByTheMoveIntervalHalvedWithShift) {
    inScene(Scene::Lobby);
    struct Case {
        std::initializer_list<int> keys;
        uint32_t interval;
    };
    // Shift halves the repeat interval: a gap of exactly the interval does not move, one ms more
    // does.
    for (const Case& c : {Case{{VK_UP}, 400}, Case{{VK_UP, VK_SHIFT}, 200}}) {
        // Cleared so the first pass of each case can move.
        lastMoveTime = 0;
        EXPECT_EQ(pass(c.keys), Events{"move Z"});
        EXPECT_TRUE(pass(c.keys, c.interval).empty()) << c.interval;
        EXPECT_EQ(pass(c.keys, 1), Events{"move Z"}) << c.interval;
    }
}

TEST_F(DispatcherTest, LobbySendsOneMovePerPassTheHouseOnePerArrow) {
    inScene(Scene::Lobby);
    // The lobby sends one direction per pass: Up is taken over Left and Down over Right.
    EXPECT_EQ(pass({VK_UP, VK_LEFT}), Events{"move Z"});
    EXPECT_EQ(pass({VK_RIGHT, VK_DOWN}), Events{"move S"});
    inScene(Scene::Maison);
    // The house sends a move for each held arrow, in the order Z, S, Q, D.
    EXPECT_EQ(pass({VK_UP, VK_LEFT}), (Events{"move Z", "move Q"}));
    EXPECT_EQ(pass({VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT}), (Events{"move Z", "move S", "move Q", "move D"}));
}

TEST_F(DispatcherTest, VolumeKeysActInEveryScene) {
    struct Case {
        int vk;
        Events did;
    };
    const Case cases[] = {
        {VK_F7, {"adjustSelectedChannel -0.05"}},
        {VK_F8, {"adjustSelectedChannel +0.05"}},
        {VK_F9, {"cycleChannel back"}},
        {VK_F10, {"cycleChannel forward"}},
        {VK_PRIOR, {"adjustVolume 0 +0.05", "refreshActiveVolumes"}},
        {VK_NEXT, {"adjustVolume 0 -0.05", "refreshActiveVolumes"}},
    };
    // Passes are 1000 ms apart, so the gate is open for every key in every scene.
    for (Scene s : {Scene::Menu, Scene::Options, Scene::Lobby, Scene::Maison}) {
        inScene(s);
        for (const Case& c : cases) {
            EXPECT_EQ(pass({c.vk}), c.did) << "scene " << static_cast<int>(s) << " key " << c.vk;
        }
    }
}

TEST_F(DispatcherTest, SeveralVolumeKeysAndAMenuKeyAllActInOnePass) {
    // Volume keys, a channel switch and a menu step all act in one pass, in this order.
    EXPECT_EQ(pass({VK_F8, VK_F10, VK_DOWN}),
              (Events{"adjustSelectedChannel +0.05", "cycleChannel forward", "sound ui_nav", "say Options"}));
    // F8 alone 200 ms later is rejected, showing the pass stamped the shared action time.
    EXPECT_TRUE(pass({VK_F8}, 200).empty()) << "they all stamped the action gate";
}

TEST_F(DispatcherTest, TextFieldTakesOnlyTheFirstEditingKeyAndNothingElse) {
    TextInput::begin(TextInputMode::PlayerName, "Nouveau pseudo.", "ab", 64);
    // The field takes only Left, the first of its editing keys held; Home and the volume key are
    // dropped in the same pass.
    EXPECT_EQ(pass({VK_LEFT, VK_HOME, VK_F8}), (Events{"sound ui_keyNav", "say a"}));
    EXPECT_TRUE(pass({VK_HOME}, 200).empty()) << "the field's keys wait for the action gate too";
    // With End and Backspace both held, Backspace is taken, one ms past the gate.
    EXPECT_EQ(pass({VK_END, VK_BACK}, 1), (Events{"sound ui_keySup", "say b"})) << "Backspace comes before End";
    // Volume keys and letter keys do nothing while the field is active.
    EXPECT_TRUE(pass({VK_F8, VK_F9, 'C'}).empty());
    // Escape is taken ahead of Enter and cancels the field.
    EXPECT_EQ(pass({VK_ESCAPE, VK_RETURN}), (Events{"sound ui_back", "say Annulé."}));
    EXPECT_FALSE(TextInput::isActive());
}

TEST_F(DispatcherTest, HouseActionKeysEachActAndDeadPlayersCannotFight) {
    inScene(Scene::Maison);
    struct Case {
        int vk;
        Events alive;
        bool whenDead;
    };
    const Case cases[] = {
        {VK_F1, {"getMember 0"}, true},       {VK_F5, {"getMember 4"}, true},
        {'B', {"request REQ_BOX"}, true},     {'H', {"checkHealth"}, true},
        {'T', {"request REQ_ROUND"}, true},   {'K', {"request REQ_KILLS"}, true},
        {'P', {"request REQ_POINTS"}, true},  {'U', {"request REVIVE"}, true},
        {VK_RETURN, {"action"}, true},        {VK_UP, {"move Z"}, true},
        {'R', {"reload"}, false},             {'Q', {"checkAmmo"}, false},
        {'1', {"switchWeapon 0"}, false},     {'2', {"switchWeapon 1"}, false},
        {'3', {"switchWeapon 2"}, false},     {VK_SPACE, {"shoot"}, false},
    };
    for (bool dead : {false, true}) {
        setLocalDead(dead);
        for (const Case& c : cases) {
            // Dead players get nothing from the weapon, reload, ammo and shot keys; the other keys
            // act the same either way.
            const Events expected = (!dead || c.whenDead) ? c.alive : Events{};
            EXPECT_EQ(pass({c.vk}), expected) << "key " << c.vk << (dead ? " dead" : " alive");
        }
    }
}

TEST_F(DispatcherTest, AllHeldHouseKeysActInTheirOrderInOnePass) {
    inScene(Scene::Maison);
    localPlayer = {3, 7};
    // Results follow the dispatcher's fixed key order, not the held set: team member, position,
    // box, weapon, then action. 'C' speaks the player's coordinates.
    EXPECT_EQ(pass({VK_RETURN, '3', 'C', VK_F2, 'B'}),
              (Events{"getMember 1", "say 3, 7", "request REQ_BOX", "switchWeapon 2", "action"}));
}

TEST_F(DispatcherTest, ShotHasItsOwnShortGateSharedWithTheActionStamp) {
    inScene(Scene::Maison);
    EXPECT_EQ(pass({VK_SPACE}), Events{"shoot"});
    // 50 ms after a shot is not enough for the shot gate; 51 ms is.
    EXPECT_TRUE(pass({VK_SPACE}, 50).empty());
    EXPECT_EQ(pass({VK_SPACE}, 1), Events{"shoot"});
    // After a shot the other action keys wait for the 200 ms gate.
    EXPECT_TRUE(pass({'B'}, 200).empty());
    EXPECT_EQ(pass({'B'}, 1), Events{"request REQ_BOX"});
    // An action key accepted in the same pass holds the shot back.
    EXPECT_EQ(pass({'B', VK_SPACE}, 500), Events{"request REQ_BOX"});
    EXPECT_EQ(pass({VK_SPACE}, 51), Events{"shoot"});
}

TEST_F(DispatcherTest, HeldSpaceFiresWheneverMoreThanFiftyMillisecondsHavePassed) {
    inScene(Scene::Maison);
    // At a 10 ms poll a shot needs more than 50 ms, so shots land 60 ms apart: at 10, 70, 130, 190
    // and 250 ms, five within 300 ms.
    const Events shots = hold({VK_SPACE}, 30, 10);  // 300 ms held
    EXPECT_EQ(shots, Events(5, "shoot")) << "one shot every 60 ms at a 10 ms poll";
}

TEST_F(DispatcherTest, LobbyWalkingKeys) {
    inScene(Scene::Lobby);
    localPlayer = {3, 7};
    // F1 to F3 reach their lobby handlers, C speaks the position and H asks for health, all in one
    // pass.
    EXPECT_EQ(pass({VK_F1, VK_F2, VK_F3, 'C', 'H'}), (Events{"F1", "F2", "F3", "say 3, 7", "checkHealth"}));
    // The group menu opens only at (0, 0).
    EXPECT_TRUE(pass({VK_RETURN}).empty()) << "Enter does nothing away from (0, 0)";
    EXPECT_EQ(currentLobbyState, static_cast<int>(LobbyState::Closed));
    localPlayer = {0, 0};
    EXPECT_EQ(pass({VK_RETURN}), (Events{"sound ui_valid", "say Menu de groupe : Créer une équipe"}));
}

TEST_F(DispatcherTest, LobbyMenuArrowsMoveInTheMenuAndEscapeClosesIt) {
    inScene(Scene::Lobby);
    currentLobbyState = static_cast<int>(LobbyState::GroupMenu);
    // Up from the first entry wraps to the last, "Retour"; Down from there wraps back.
    EXPECT_EQ(pass({VK_UP}), (Events{"sound ui_nav", "say Retour"}));
    EXPECT_EQ(pass({VK_DOWN, VK_LEFT}), (Events{"sound ui_nav", "say Créer une équipe"}));
    // Escape closes the group menu without opening the leave dialog.
    EXPECT_EQ(pass({VK_ESCAPE}), Events{"say Fermé"});
    EXPECT_EQ(currentLobbyState, static_cast<int>(LobbyState::Closed));
    EXPECT_FALSE(isConfirmingExit);
}

TEST_F(DispatcherTest, EscapeDoesNothingInTheMenuListAndTheOptions) {
    EXPECT_TRUE(pass({VK_ESCAPE}).empty());
    inScene(Scene::Options);
    EXPECT_TRUE(pass({VK_ESCAPE}).empty());
}

// One parameter set per scene that has a leave dialog: its question, the calls made on Oui and the
// scene reached.
struct ExitCase {
    Scene scene;
    std::string question;
    Events onYes;
    Scene after;
};

class LeaveConfirmationTest : public DispatcherTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(LeaveConfirmationTest, OpensOnNonAndEnterStaysWhereThePlayerIs) {
    inScene(GetParam().scene);
    // The dialog opens with "Non" selected.
    EXPECT_EQ(pass({VK_ESCAPE}), (Events{"sound ui_back", "say " + GetParam().question + " Non"}));
    EXPECT_TRUE(isConfirmingExit);
    // 199 ms after opening, nothing acts, so the held Escape cannot close the dialog again.
    EXPECT_TRUE(pass({VK_ESCAPE, VK_RETURN}, 199).empty()) << "the Escape that opened it cannot close it at once";
    // Exactly 200 ms after opening, Enter on "Non" closes the dialog and the scene stays.
    EXPECT_EQ(pass({VK_RETURN}, 1), (Events{"sound ui_valid", "say Retour"})) << "200 ms is enough here";
    EXPECT_FALSE(isConfirmingExit);
    EXPECT_EQ(SceneManager::currentScene, GetParam().scene);
}

TEST_P(LeaveConfirmationTest, UpOrDownTogglesAndEnterOnOuiLeaves) {
    inScene(GetParam().scene);
    pass({VK_ESCAPE});
    EXPECT_EQ(pass({VK_DOWN}), (Events{"sound ui_nav", "say Oui"}));
    EXPECT_EQ(pass({VK_UP}), (Events{"sound ui_nav", "say Non"}));
    EXPECT_EQ(pass({VK_UP}), (Events{"sound ui_nav", "say Oui"}));
    Events expected{"sound ui_valid"};
    expected.insert(expected.end(), GetParam().onYes.begin(), GetParam().onYes.end());
    EXPECT_EQ(pass({VK_RETURN}), expected);
    EXPECT_FALSE(isConfirmingExit);
    EXPECT_EQ(SceneManager::currentScene, GetParam().after);
}

TEST_P(LeaveConfirmationTest, ToggleAndConfirmHeldTogetherConfirmTheNewChoice) {
    inScene(GetParam().scene);
    pass({VK_ESCAPE});
    // Down and Enter in one pass toggle to "Oui" first, then confirm it.
    pass({VK_DOWN, VK_RETURN});
    EXPECT_EQ(SceneManager::currentScene, GetParam().after);
}

TEST_P(LeaveConfirmationTest, EscapeClosesItAndNothingElseActsWhileOpen) {
    inScene(GetParam().scene);
    pass({VK_ESCAPE});
    // While the dialog is open, volume, coordinate and F-keys do nothing.
    EXPECT_TRUE(pass({VK_F8, 'C', VK_F1}).empty());
    EXPECT_EQ(pass({VK_ESCAPE}), (Events{"sound ui_back", "say Retour"}));
    EXPECT_FALSE(isConfirmingExit);
    EXPECT_EQ(SceneManager::currentScene, GetParam().scene);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, LeaveConfirmationTest,
    ::testing::Values(ExitCase{Scene::Lobby, "Retourner au menu principal ?", {"disconnect", "say Menu principal."}, Scene::Menu},
                      ExitCase{Scene::Maison, "Quitter la partie ?",
                               {"leaveMaison", "stopGameOverSound", "listener 0,0", "say Map d'attente."}, Scene::Lobby}));

TEST_F(DispatcherTest, HouseEscapeOpensTheDialogAndThePassGoesOn) {
    inScene(Scene::Maison);
    // Escape opening the dialog in the house does not end the pass; the move and request held with
    // it still act.
    EXPECT_EQ(pass({VK_ESCAPE, VK_UP, 'B'}),
              (Events{"sound ui_back", "say Quitter la partie ? Non", "move Z", "request REQ_BOX"}));
}

}  // namespace
