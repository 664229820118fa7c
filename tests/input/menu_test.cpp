/*
 * Tests the main menu, the server list, logging in, quitting, the menu scene's music and the
 * options screen's name change. Key presses go through `pass`, and direct calls through `during`,
 * each returning the recorded events. The main list is Connexion au serveur, Options, Quitter, and
 * the server list is Serveur Principal, Serveur de Test, Retour. Connecting fails unless
 * `doubles::connectSucceeds` is set.
 */
#include "InputFixture.h"

namespace {

class MenuTest : public InputTest {};

TEST_F(MenuTest, MainListWrapsAtBothEnds) {
    struct Case {
        int from, direction;
        std::string spoken;
    };
    // Moving up from 0 wraps to Quitter, and moving down from 2 wraps to the first entry.
    const Case cases[] = {
        {0, -1, "Quitter"}, {2, +1, "Connexion au serveur"}, {0, +1, "Options"}, {1, -1, "Connexion au serveur"},
    };
    for (const Case& c : cases) {
        menuSelection = c.from;
        EXPECT_EQ(during([&] { menuNavigate(c.direction); }), (Events{"sound ui_nav", "say " + c.spoken}));
    }
}

TEST_F(MenuTest, ServerListOpensOnTheMainServerAndWraps) {
    EXPECT_EQ(pass({VK_RETURN}), (Events{"sound ui_valid", "say Sélection du serveur. Serveur Principal"}));
    EXPECT_TRUE(isSelectingServer);
    // Up from the first server wraps to Retour; the Down in the same pass is ignored.
    EXPECT_EQ(pass({VK_UP, VK_DOWN}), (Events{"sound ui_nav", "say Retour"})) << "only the first key acts";
    EXPECT_EQ(pass({VK_DOWN}), (Events{"sound ui_nav", "say Serveur Principal"}));
    EXPECT_EQ(pass({VK_DOWN}), (Events{"sound ui_nav", "say Serveur de Test"}));
}

TEST_F(MenuTest, RetourAndEscapeCloseTheListOnTheEntryThatOpenedIt) {
    pass({VK_RETURN});
    pass({VK_UP});
    EXPECT_EQ(pass({VK_RETURN}), (Events{"sound ui_valid", "say Connexion au serveur"}));
    EXPECT_FALSE(isSelectingServer);
    pass({VK_RETURN});
    // Escape closes the list with no sound, speaks the main entry and leaves the selection on 0.
    EXPECT_EQ(pass({VK_ESCAPE}), Events{"say Connexion au serveur"});
    EXPECT_FALSE(isSelectingServer);
    EXPECT_EQ(menuSelection, 0);
}

// A failed connect keeps the list open. A successful one logs in with the name, the id and an
// empty password "[]".
TEST_F(MenuTest, MainServerLogsInWithoutPasswordOrStaysOnFailure) {
    myProfile = {"Zoé", "id-1"};
    pass({VK_RETURN});
    EXPECT_EQ(pass({VK_RETURN}), (Events{"sound ui_valid", "say Connexion au serveur principal...", "connect game.test:1234",
                                         "say Échec de la connexion au serveur principal."}));
    EXPECT_TRUE(isSelectingServer) << "the player can try again";
    doubles::connectSucceeds = true;
    EXPECT_EQ(pass({VK_RETURN}), (Events{"sound ui_valid", "say Connexion au serveur principal...", "connect game.test:1234",
                                         "login Zoé id-1 []"}));
    EXPECT_FALSE(isSelectingServer);
}

// The test server uses port 1235 and asks for a password first. A failed connect closes the field
// but keeps the list, and a success logs in with the typed text, colon included, and clears the
// field.
TEST_F(MenuTest, TestServerAsksForThePasswordThenLogsInWithIt) {
    myProfile = {"Zoé", "id-1"};
    pass({VK_RETURN});
    pass({VK_DOWN});
    EXPECT_EQ(pass({VK_RETURN}),
              (Events{"sound ui_valid", "sound ui_valid",
                      "say Mot de passe requis pour le serveur de test. Tapez le mot de passe puis Entrée.", "say Vide"}));
    ASSERT_EQ(TextInput::mode(), TextInputMode::TestServerPassword);
    type("pw");
    EXPECT_EQ(pass({VK_RETURN}), (Events{"sound ui_keyEnter", "connect game.test:1235",
                                         "say Échec de la connexion au serveur de test."}));
    EXPECT_FALSE(TextInput::isActive());
    EXPECT_TRUE(isSelectingServer);
    doubles::connectSucceeds = true;
    pass({VK_RETURN});
    type("s3cr:t");
    EXPECT_EQ(pass({VK_RETURN}),
              (Events{"sound ui_keyEnter", "connect game.test:1235", "login Zoé id-1 [s3cr:t]", "say Connexion au serveur de test."}));
    EXPECT_FALSE(isSelectingServer);
    EXPECT_EQ(TextInput::value(), "");
}

TEST_F(MenuTest, QuitterPostsTheQuitMessageAtOnce) {
    menuSelection = 2;
    pass({VK_RETURN});
    // Exactly one event is posted: a Quit with exit code 0.
    ASSERT_EQ(fake::windowEvents.size(), 1u);
    EXPECT_EQ(fake::windowEvents.front().type, platform::WindowEvent::Type::Quit);
    EXPECT_EQ(fake::windowEvents.front().exitCode, 0);
}

// Starting the menu resets all three selection globals and fades the music from 0 to finalVolume,
// 0.6, over 1000 ms. Cleanup slides it to 0 over 500 ms without stopping it.
TEST_F(MenuTest, MenuStartResetsSelectionsAndFadesTheMusicIn) {
    const audio::Handle music = doubles::addStream("music_menu", "Sounds/Music/menu_music_1.wav");
    menuSelection = 2;
    isSelectingServer = true;
    serverSelection = 2;
    doubles::finalVolume = 0.6f;
    EXPECT_EQ(during(initMenuScene), Events{"say Menu principal."});
    EXPECT_EQ(menuSelection, 0);
    EXPECT_EQ(serverSelection, 0);
    EXPECT_FALSE(isSelectingServer);
    EXPECT_EQ(fake::audioLog, (std::vector<std::string>{"volume Sounds/Music/menu_music_1.wav 0",
                                                        "play Sounds/Music/menu_music_1.wav",
                                                        "slide Sounds/Music/menu_music_1.wav 0.6 1000"}));
    fake::audioLog.clear();
    cleanupMenuScene();
    EXPECT_EQ(fake::audioLog, std::vector<std::string>{"slide Sounds/Music/menu_music_1.wav 0 500"});
    EXPECT_TRUE(fake::streams[music].playing) << "the music plays on silently";
}

// Opening Options fades the menu music out. Up from the first entry wraps to Retour, and Return on
// Retour restarts the menu scene.
TEST_F(MenuTest, OptionsToggleAndReturnRestartsTheMenu) {
    doubles::addStream("music_menu", "Sounds/Music/menu_music_1.wav");
    menuSelection = 1;
    EXPECT_EQ(pass({VK_RETURN}), (Events{"sound ui_valid", "say Options."}));
    EXPECT_EQ(SceneManager::currentScene, Scene::Options);
    EXPECT_EQ(fake::audioLog.back(), "slide Sounds/Music/menu_music_1.wav 0 500");
    EXPECT_EQ(pass({VK_UP}), (Events{"sound ui_nav", "say Retour"}));
    EXPECT_EQ(pass({VK_UP}), (Events{"sound ui_nav", "say Modifier son pseudo"}));
    EXPECT_EQ(pass({VK_DOWN}), (Events{"sound ui_nav", "say Retour"}));
    EXPECT_EQ(pass({VK_RETURN}), (Events{"say Menu principal.", "say Menu principal", "sound ui_valid"}));
    EXPECT_EQ(SceneManager::currentScene, Scene::Menu);
    menuSelection = 1;
    pass({VK_RETURN});
    EXPECT_EQ(subMenuSelection, 1) << "the options reopen on the entry last selected";
}

// Reading the identity again returns the saved name with the same id, so the change was written
// out, not just kept in `myProfile`.
TEST_F(MenuTest, NameChangeIsSavedAndSurvivesARestart) {
    SceneManager::currentScene = Scene::Options;
    EXPECT_EQ(pass({VK_RETURN}), (Events{"sound ui_valid", "say Nouveau pseudo.", "say Vide", "sound ui_valid"}));
    ASSERT_EQ(TextInput::mode(), TextInputMode::PlayerName);
    type("Zoé");
    EXPECT_EQ(pass({VK_RETURN}), (Events{"sound ui_keyEnter", "sound ui_valid", "say Pseudo OK."}));
    EXPECT_EQ(SceneManager::currentScene, Scene::Options);
    EXPECT_FALSE(TextInput::isActive());
    EXPECT_EQ(myProfile.name, "Zoé");
    const PlayerProfile reread = getOrCreateIdentity();
    EXPECT_EQ(reread.name, "Zoé");
    EXPECT_EQ(reread.id, "0f0e0d0c-0000-4000-8000-000000000001");
}

TEST_F(MenuTest, OnlyANonEmptyNameOtherThanTheDefaultIsAccepted) {
    struct Case {
        std::string name;
        bool accepted;
    };
    // Only the empty name and exactly "Survivant" are refused; a lowercase variant, a longer name
    // and a single space are accepted. A refusal keeps "Avant".
    const Case cases[] = {{"", false}, {"Survivant", false}, {"survivant", true}, {"Le Survivant", true}, {" ", true}};
    for (const Case& c : cases) {
        myProfile.name = "Avant";
        inputBuffer = c.name;
        const Events ev = during(menuChangeNameConfirm);
        const Events expected = c.accepted ? Events{"sound ui_valid", "say Pseudo OK."} : Events{"say Invalide."};
        EXPECT_EQ(ev, expected) << c.name;
        EXPECT_EQ(myProfile.name, c.accepted ? c.name : "Avant");
    }
}

}  // namespace
