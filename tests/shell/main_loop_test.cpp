#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "FakePlatform.h"
#include "Intro.h"
#include "SceneManager.h"
#include "TempDir.h"
#include "main.h"

namespace {

using Type = platform::WindowEvent::Type;

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        introPhase1Done = introPhase2Done = introFading = introHandedOver = false;
        hIntro = 0;
        SceneManager::currentScene = Scene::Menu;
    }
    TempCwd cwd;
};

TEST_F(MainLoopTest, ClosingTheWindowEndsWithZeroAfterOpeningTheTitledWindow) {
    fake::windowEvents.push_back({Type::Close, {}, 0});
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(fake::windowTitle, "AshenVigil 1.005");
    EXPECT_EQ(fake::windowWidth, 800);
    EXPECT_EQ(fake::windowHeight, 600);
    EXPECT_FALSE(fake::windowExists);
    EXPECT_TRUE(std::filesystem::exists("identity.dat"));
}

TEST_F(MainLoopTest, PendingEventsAreAllHandledBeforeAnyIdleWork) {
    fake::windowEvents = {{Type::Other, {}, 0}, {Type::Char, "a", 0}, {Type::Close, {}, 0}};
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(fake::totalSleptMs, 0u) << "no idle turn may run while events wait";
}

TEST_F(MainLoopTest, QuitMessageCodeIsTheExitCode) {
    int idle = 0;
    fake::onIdlePoll = [&] {
        if (++idle == 3) platform::postQuit(0);
    };
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(fake::totalSleptMs, 30u) << "one 10 ms sleep per idle turn";
}

TEST_F(MainLoopTest, WindowThatCannotBeCreatedEndsWithOne) {
    fake::windowCreateFails = true;
    EXPECT_EQ(runGame(), 1);
}

TEST_F(MainLoopTest, NothingAdvancesWhileAnotherWindowHasTheFocus) {
    fake::windowFocused = false;
    int idle = 0;
    size_t spokenWhileAway = 0;
    fake::onIdlePoll = [&] {
        ++idle;
        if (idle == 600) {  // six seconds in the background
            spokenWhileAway = fake::spoken.size();
            fake::windowFocused = true;
        }
        if (idle == 610) platform::postQuit(0);
    };
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(spokenWhileAway, 0u);
    EXPECT_FALSE(fake::spoken.empty()) << "the intro catches up once the window is in front";
}

}  // namespace

namespace {

// The intro hands over to the menu once, when its music ends, however long the music lasts.
TEST_F(MainLoopTest, LongIntroMusicStartsTheMenuWhenItEnds) {
    const auto countMenu = [] { return std::count(fake::spoken.begin(), fake::spoken.end(), "Menu principal."); };
    int idle = 0;
    std::vector<std::string> heardAtNine;
    long menusAfterEnd = -1;
    fake::onIdlePoll = [&] {
        ++idle;
        if (idle == 900) {
            heardAtNine = fake::spoken;
            for (auto& [handle, stream] : fake::streams) {
                if (stream.path == "Sounds/Music/intro.wav") stream.playing = false;
            }
        }
        if (idle == 1000) {
            menusAfterEnd = countMenu();
            platform::postQuit(0);
        }
    };
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(heardAtNine, (std::vector<std::string>{"Bienvenue sur Ashen Vigil !",
                                                     "Pour survivre : écoutez, tirez, et courrez."}));
    EXPECT_EQ(menusAfterEnd, 1);
    EXPECT_FALSE(introFading);
    EXPECT_EQ(hIntro, 0u) << "the intro releases its music after the hand-over";
}

}  // namespace
