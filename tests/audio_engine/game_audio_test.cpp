// The game's registry and cues on the real engine with the generated sound set, heard through
// the loopback device.
#include <gtest/gtest.h>

#include <unistd.h>

#include "Audio.h"
#include "AudioEvents.h"
#include "Loopback.h"
#include "MapMaison.h"
#include "Network.h"
#include "VolumeManager.h"

namespace {

class GameAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(chdir(ASHENVIGIL_GAME_DIR), 0);
        ASSERT_TRUE(audio::initLoopback());
        initVolumeManager();
        for (auto& [channel, info] : audioChannels) info.volume = 1.0f;  // whatever "volumes.dat" says
        initAudio();          // the device is open already: registers every sound on it
        localPlayer = {5, 5};
        isInMaison = false;
    }
    void TearDown() override { cleanupAudio(); }

    // Peak-window levels of a sound from its start, long enough to hold its body.
    static loop::Levels hear(double seconds) { return loop::render(seconds); }
};

TEST_F(GameAudioTest, ZombieTwoCellsRightIsHeardOnTheRight) {
    updateListenerPosition(5, 5);
    for (int dx : {2, -2}) {
        playSound("step_zombie_0", 5 + dx, 5);
        const loop::Levels l = hear(0.3);
        ASSERT_GT(l.total(), 0.01);
        if (dx > 0) EXPECT_GT(l.right, 2 * l.left);
        if (dx < 0) EXPECT_GT(l.left, 2 * l.right);
        loop::render(0.5);
    }
}

TEST_F(GameAudioTest, OwnStepAndWallAtTheListenersCellAreCentredAndUnattenuated) {
    updateListenerPosition(5, 5);
    playStepAt(5, 5);  // our own step: plain
    loop::Levels own = hear(0.15);
    EXPECT_NEAR(own.left, own.right, own.total() * 0.01);
    loop::render(0.5);

    playSound("wall_lobby", -1, -1);
    const loop::Levels plain = hear(0.2);
    loop::render(0.5);
    playWallSound();  // at the player's cell, where the listener stands
    const loop::Levels placed = hear(0.2);
    EXPECT_NEAR(placed.left, placed.right, placed.total() * 0.01);
    EXPECT_NEAR(placed.total() / plain.total(), 1.0, 0.02);
}

TEST_F(GameAudioTest, InterfaceSoundsFollowTheMasterVolumeSquared) {
    playSound("ui_valid", -1, -1);
    const double full = hear(0.15).total();
    loop::render(0.3);
    audioChannels[AudioChannel::Master].volume = 0.5f;
    playSound("ui_valid", -1, -1);
    EXPECT_NEAR(hear(0.15).total() / full, 0.25, 0.01);
}

TEST_F(GameAudioTest, FarZombieIsQuieterThanNearOne) {
    updateListenerPosition(0, 0);
    playSound("zombie_groan", 0, 2);
    const double near = hear(0.5).total();
    loop::render(2.0);
    playSound("zombie_groan", 0, 20);
    const double far = hear(0.5).total();
    // Inverse distance with roll-off 0.5: 1 / (1 + 0.5 × 1) against 1 / (1 + 0.5 × 19).
    EXPECT_NEAR(far / near, 1.5 / 10.5, 0.01);
}

TEST_F(GameAudioTest, SceneMusicLoopsWhenFadedOutAndComesBackOnRefresh) {
    const uint32_t music = getSoundHandle("music_menu");
    ASSERT_NE(music, 0u);
    audio::setVolume(music, 0.0f);
    audio::play(music);
    audio::slideVolume(music, getFinalVolume(AudioChannel::Ambience), 1000);
    loop::render(1.0);
    EXPECT_GT(hear(0.5).total(), 0.01);
    audio::slideVolume(music, 0.0f, 500);
    loop::render(0.5);
    EXPECT_LT(hear(0.2).total(), 1e-4);
    loop::render(35.0);  // beyond the loop's end
    EXPECT_TRUE(audio::isPlaying(music));
    audioChannels[AudioChannel::Ambience].volume = 0.95f;  // as a volume key does, without its file
    refreshActiveVolumes();
    EXPECT_GT(hear(0.5).total(), 0.01);
}

}  // namespace
