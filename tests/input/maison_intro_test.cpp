/*
 * Tests scene changes between the lobby and the house, and the timed intro. Entering the house
 * revives the local player, puts them back at the origin and crossfades from the lobby music to
 * the house music; going back reverses the fade. The intro tests set `fake::now` to fixed offsets
 * from T0 and check only what each main-loop turn said. Every intro test calls `start()` first, so
 * the clock is set before `startIntro` records its start.
 */
#include "InputFixture.h"

namespace {

class MaisonTest : public InputTest {};

TEST_F(MaisonTest, GameStartsAliveAtTheOriginWithQuietMusic) {
    // The music names are registered before the switch, so the switch finds streams to slide and
    // play.
    doubles::addStream("music_maison", "Sounds/Music/map_maison_1.wav");
    doubles::addStream("music_lobby", "Sounds/Music/map_attente_1.wav");
    doubles::finalVolume = 0.5f;
    SceneManager::currentScene = Scene::Lobby;
    // The player is marked dead and moved off the origin to show that the switch clears both.
    setLocalDead(true);
    localPlayer = {4, 9};
    EXPECT_EQ(during([] { SceneManager::switchScene(Scene::Maison); }),
              (Events{"stopGameOverSound", "say Partie lancée. Bonne chance."}));
    EXPECT_TRUE(isInMaison);
    EXPECT_FALSE(isLocalDead());
    // The lobby music fades out before the house music is set to 0, played and slid to 0.2; on the
    // way back the lobby music ends at finalVolume, 0.5.
    EXPECT_EQ(fake::audioLog, (std::vector<std::string>{"slide Sounds/Music/map_attente_1.wav 0 500",
                                                        "volume Sounds/Music/map_maison_1.wav 0",
                                                        "play Sounds/Music/map_maison_1.wav",
                                                        "slide Sounds/Music/map_maison_1.wav 0.2 1000"}));
    // 'C' speaks the position, which is 0, 0 after the switch rather than the 4, 9 set before it.
    EXPECT_EQ(pass({'C'}), Events{"say 0, 0"});
    fake::audioLog.clear();
    EXPECT_EQ(during([] { SceneManager::switchScene(Scene::Lobby); }),
              (Events{"stopGameOverSound", "listener 0,0", "say Map d'attente."}));
    EXPECT_FALSE(isInMaison);
    EXPECT_EQ(fake::audioLog, (std::vector<std::string>{"slide Sounds/Music/map_maison_1.wav 0 500",
                                                        "volume Sounds/Music/map_attente_1.wav 0",
                                                        "play Sounds/Music/map_attente_1.wav",
                                                        "slide Sounds/Music/map_attente_1.wav 0.5 1000"}));
}

// With no streams registered, the switch makes no audio calls but speaks and stops the game-over
// sound as usual.
TEST_F(MaisonTest, MissingMusicLeavesEverythingElseWorking) {
    SceneManager::currentScene = Scene::Lobby;
    EXPECT_EQ(during([] { SceneManager::switchScene(Scene::Maison); }),
              (Events{"stopGameOverSound", "say Partie lancée. Bonne chance."}));
    EXPECT_TRUE(fake::audioLog.empty());
}

// The intro, driven as the main loop drives it: updateIntro while its gate is open, then skipIntro
// when Enter is held, then the dispatcher once the second line is out.
class IntroTest : public InputTest {
protected:
    // Turn times are offsets added to this fixed, non-zero start time.
    static constexpr uint32_t T0 = 50000;
    // Stays 0 when the intro music is not registered.
    audio::Handle music = 0;

    void start(bool withMusic) {
        fake::now = T0;
        if (withMusic) music = doubles::addStream("music_intro", "Sounds/Music/intro.wav");
        // The menu music is always registered, so handing over to the menu finds it.
        doubles::addStream("music_menu", "Sounds/Music/menu_music_1.wav");
        startIntro();
    }
    // One main-loop turn at `at` ms after the start; what it said.
    std::vector<std::string> turn(uint32_t at, bool enter = false) { return turn(at, enter ? std::set<int>{VK_RETURN} : std::set<int>{}); }
    // Sets the clock and held keys, calls `updateIntro` (and `skipIntro` on Enter) only while the
    // gate is open, then runs the dispatcher once the second line is done. It returns only the
    // lines added during this turn, and releases the keys afterwards.
    std::vector<std::string> turn(uint32_t at, std::set<int> keys) {
        fake::now = T0 + at;
        const bool enter = keys.count(VK_RETURN) != 0;
        fake::keysDown = keys;
        const size_t before = fake::spoken.size();
        if (!introPhase2Done || introFading || !introHandedOver) {
            updateIntro();
            if (enter) skipIntro();
        }
        if (introPhase2Done) updateInputs();
        fake::keysDown.clear();
        return std::vector<std::string>(fake::spoken.begin() + static_cast<long>(before), fake::spoken.end());
    }
    bool gateOpen() const { return !introPhase2Done || introFading || !introHandedOver; }
    static std::vector<std::string> says(std::initializer_list<const char*> s) { return {s.begin(), s.end()}; }
};

const char* const LINE1 = "Bienvenue sur Ashen Vigil !";
const char* const LINE2 = "Pour survivre : écoutez, tirez, et courrez.";

// Each line is due exactly at its time: 1999 and 3999 ms are silent. The menu waits for the music
// to stop, not for a fixed time.
TEST_F(IntroTest, LinesAtTwoAndFourSecondsThenTheMenuWhenTheMusicEnds) {
    start(true);
    EXPECT_EQ(fake::playedPaths(), std::vector<std::string>{"Sounds/Music/intro.wav"});
    EXPECT_TRUE(turn(1999).empty());
    EXPECT_EQ(turn(2000), says({LINE1}));
    EXPECT_TRUE(turn(3999).empty());
    EXPECT_EQ(turn(4000), says({LINE2}));
    EXPECT_TRUE(turn(9000).empty()) << "a long music keeps the intro running";
    EXPECT_TRUE(gateOpen());
    // A stream that stops playing counts as the music having ended.
    fake::streams[music].playing = false;  // the music ends
    EXPECT_EQ(turn(12000), says({"Menu principal."}));
    EXPECT_EQ(hIntro, 0u) << "an ended music has nothing to fade";
    EXPECT_FALSE(gateOpen());
    EXPECT_TRUE(fake::streams[music].freed);
}

// After the second line, Down already moves in the menu. Enter at 6000 starts the menu and fades
// the music to 0 over 800 ms. Held Enter is ignored until more than 200 ms have passed, so it
// confirms at 6201 but not at 6100.
TEST_F(IntroTest, KeysActInTheMenuFromTheSecondLineButEnterStillHandsOver) {
    start(true);
    turn(4000);
    EXPECT_EQ(turn(4500, std::set<int>{VK_DOWN}), says({"Options"}));
    EXPECT_EQ(turn(6000, true), says({"Menu principal."})) << "Enter hands over; it does not confirm the entry";
    EXPECT_EQ(SceneManager::currentScene, Scene::Menu);
    EXPECT_EQ(menuSelection, 0);
    EXPECT_TRUE(introFading);
    EXPECT_EQ(fake::streams[music].slideTarget, 0.0f);
    EXPECT_EQ(fake::streams[music].slideMs, 800u);
    EXPECT_TRUE(turn(6100, true).empty()) << "held Enter neither skips again nor confirms before 200 ms";
    EXPECT_EQ(turn(6201, true), says({"Sélection du serveur. Serveur Principal"}));
}

// Enter at 1500 skips both lines and records the time. The fade then keeps the handle while the
// volume is 0.3, and frees it once the volume has dropped to 0.01.
TEST_F(IntroTest, EnterEarlySkipsBothLinesAndFadesTheMusicOut) {
    start(true);
    EXPECT_EQ(turn(1500, true), says({"Menu principal."}));
    EXPECT_EQ(lastActionTime, T0 + 1500);
    EXPECT_TRUE(introPhase1Done && introPhase2Done);
    EXPECT_EQ(fake::streams[music].slideTarget, 0.0f);
    EXPECT_EQ(fake::streams[music].slideMs, 800u);
    EXPECT_TRUE(turn(1600, true).empty());
    fake::streams[music].volume = 0.3f;
    EXPECT_TRUE(turn(1900).empty());
    EXPECT_NE(hIntro, 0u);
    fake::streams[music].volume = 0.01f;
    EXPECT_TRUE(turn(2300).empty());
    EXPECT_EQ(hIntro, 0u);
    EXPECT_TRUE(fake::streams[music].freed);
    EXPECT_FALSE(gateOpen());
    EXPECT_TRUE(turn(5000).empty()) << "no intro line after a skip";
    // Holding Enter over several turns announces the menu only once.
    EXPECT_EQ(std::count(fake::spoken.begin(), fake::spoken.end(), "Menu principal."), 1);
}

// The music stops at once, but nothing happens before 1 s. At 2500 the first line is due and the
// menu follows it, so the second line is never spoken.
TEST_F(IntroTest, ShortMusicStartsTheMenuWithoutTheSecondLine) {
    start(true);
    fake::streams[music].playing = false;
    EXPECT_TRUE(turn(1000).empty()) << "the end is only looked for after the first second";
    EXPECT_EQ(turn(2500), says({LINE1, "Menu principal."}));
    EXPECT_TRUE(turn(4500).empty());
    EXPECT_FALSE(gateOpen());
}

// Without music, the menu starts at 7000, not just after the second line at 4000; 5000 is still
// silent.
TEST_F(IntroTest, WithoutMusicBothLinesAreSpokenThenTheMenuStarts) {
    start(false);
    EXPECT_EQ(hIntro, 0u);
    EXPECT_EQ(turn(2000), says({LINE1}));
    EXPECT_EQ(turn(4000), says({LINE2}));
    EXPECT_TRUE(turn(5000).empty()) << "the second line is left time to be heard";
    EXPECT_EQ(turn(7000), says({"Menu principal."}));
    EXPECT_TRUE(turn(7010).empty());
    EXPECT_FALSE(gateOpen());
}

// Enter at 3000 first speaks the line already due, then starts the menu; the gate closes after the
// following turn.
TEST_F(IntroTest, WithoutMusicEnterEndsTheIntroAtOnce) {
    start(false);
    EXPECT_EQ(turn(3000, true), says({LINE1, "Menu principal."}));
    turn(3010);
    EXPECT_FALSE(gateOpen());
}

// A single late turn speaks everything due, in order.
TEST_F(IntroTest, BackgroundCatchUpSpeaksEverythingDueInOrder) {
    start(true);
    fake::streams[music].playing = false;
    EXPECT_EQ(turn(10000), says({LINE1, LINE2, "Menu principal."}));
}

}  // namespace
