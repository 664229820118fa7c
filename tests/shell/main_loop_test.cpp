/*
 * Runs the whole game loop against the fake platform, feeding it window events and idle hooks. It
 * checks the exit codes, the window, and the rule that pending events are drained before any idle
 * turn. SetUp resets the intro globals and the scene because runGame changes them and they outlive
 * a single test.
 */
#include <gtest/gtest.h>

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
    // runGame also creates the identity file on its way in.
    EXPECT_TRUE(std::filesystem::exists("identity.dat"));
}

TEST_F(MainLoopTest, PendingEventsAreAllHandledBeforeAnyIdleWork) {
    fake::windowEvents = {{Type::Other, {}, 0}, {Type::Char, "a", 0}, {Type::Close, {}, 0}};
    EXPECT_EQ(runGame(), 0);
    // Three queued events end in Close, so the loop must finish without a single 10 ms idle sleep.
    EXPECT_EQ(fake::totalSleptMs, 0u) << "no idle turn may run while events wait";
}

TEST_F(MainLoopTest, QuitMessageCodeIsTheExitCode) {
    int idle = 0;
    fake::onIdlePoll = [&] {
        if (++idle == 3) platform::postQuit(0);
    };
    EXPECT_EQ(runGame(), 0);
    // Three idle turns run before the quit message, at 10 ms each, giving 30 ms.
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
    // During 600 unfocused idle turns nothing was spoken; the ten focused turns that follow are
    // enough for speech to start.
    EXPECT_EQ(spokenWhileAway, 0u);
    EXPECT_FALSE(fake::spoken.empty()) << "the intro catches up once the window is in front";
}

}  // namespace
