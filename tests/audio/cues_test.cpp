/*
 * Checks the sound cues played during a game (footsteps, zombie steps, weapon impacts, wall bumps,
 * the game-over stop and the zombie groan) against the fake audio engine. Each test opens audio
 * through startAudio, sets the globals the cues read (localPlayer, isInMaison, localZombies),
 * triggers a cue and compares the names played and the positions of their streams.
 */
#include <cstdlib>
#include <set>

#include "AudioFixture.h"

namespace {

// Each test starts with the whole table registered and the play log empty.
class CuesTest : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        startAudio();
    }
};

TEST_F(CuesTest, FootstepsFollowTheMapAndTheListener) {
    struct Case {
        const char* label;
        bool inMaison;
        int x, y;
        const char* surface;
        bool plain;
    } cases[] = {
        {"own step in the lobby", false, 3, 4, "lobby", true},
        {"other player in the lobby", false, 5, 4, "lobby", false},
        {"own step in the house", true, 3, 4, "maison", true},
        {"other player in the house", true, 3, 9, "maison", false},
        {"other player on our own cell", true, 3, 4, "maison", true},
    };
    // The listener stands on (3,4): a step on that cell is expected plain and any other cell
    // positional, and the last case shows that the choice depends on the cell, not on who steps.
    localPlayer = {3, 4};
    for (const auto& c : cases) {
        isInMaison = c.inMaison;
        fake::audioLog.clear();
        // Every stream is first set to the opposite of the expected state, so the later check
        // proves the cue itself set it.
        for (auto& [h, s] : fake::streams) s.positional = !c.plain;
        playStepAt(c.x, c.y);
        const auto names = played();
        ASSERT_EQ(names.size(), 1u) << c.label;
        const std::string prefix = std::string("step_") + c.surface + "_";
        // rfind(prefix, 0) == 0 tests "starts with", leaving the variant digit free.
        ASSERT_EQ(names[0].rfind(prefix, 0), 0u) << c.label << ": " << names[0];
        const auto& s = stream(names[0]);
        EXPECT_EQ(s.positional, !c.plain) << c.label;
        if (!c.plain) {
            EXPECT_EQ(s.x, static_cast<float>(c.x)) << c.label;
            // The cell's y is placed on the z axis.
            EXPECT_EQ(s.z, static_cast<float>(c.y)) << c.label;
        }
    }
}

TEST_F(CuesTest, StepVariantsAreDrawnFromTheCGenerator) {
    // Reseeding replays the same rand() sequence, so the cue must draw exactly one rand() % 2 per
    // step in this order. The set-size check confirms the expected run holds both variants, so a
    // cue that always played one variant would fail.
    std::srand(7);
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) expected.push_back("step_zombie_" + std::to_string(std::rand() % 2));
    std::srand(7);
    for (int i = 0; i < 40; ++i) playZombieStep(2, 3);
    EXPECT_EQ(played(), expected);
    EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), 2u);
}

TEST_F(CuesTest, ZombieStepsAreTheZombiePairInBothMaps) {
    for (bool inMaison : {false, true}) {
        isInMaison = inMaison;
        fake::audioLog.clear();
        playZombieStep(8, 2);
        const auto names = played();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind("step_zombie_", 0), 0u);
        EXPECT_EQ(stream(names[0]).x, 8.0f);
        EXPECT_EQ(stream(names[0]).z, 2.0f);
    }
}

TEST_F(CuesTest, ImpactsFollowTheExactWeaponName) {
    struct Case {
        const char* weapon;
        bool killed;
        const char* sound;
    } cases[] = {
        {"Couteau", false, "impact_couteau"}, {"Epee", false, "impact_epee"},
        {"M16", false, "impact_bullet"},      {"couteau", false, "impact_bullet"},
        {"", false, "impact_bullet"},         {"Epee ", false, "impact_bullet"},
        {"Couteau", true, "death_walker"},    {"AK47", true, "death_walker"},
    };
    // A kill plays death_walker whatever the weapon; otherwise the name must match exactly, so
    // "couteau", "" and "Epee " all fall back to the bullet impact.
    for (const auto& c : cases) {
        fake::audioLog.clear();
        playImpactSound(c.weapon, c.killed, 6, 11);
        EXPECT_EQ(played(), std::vector<std::string>{c.sound}) << c.weapon << " killed=" << c.killed;
        EXPECT_TRUE(stream(c.sound).positional);
        EXPECT_EQ(stream(c.sound).x, 6.0f);
        EXPECT_EQ(stream(c.sound).z, 11.0f);
    }
}

TEST_F(CuesTest, WallBumpIsHeardAtThePlayersCell) {
    // The bump is placed at the player's own cell, (0,20) giving x 0 and z 20, in either map.
    localPlayer = {0, 20};
    for (bool inMaison : {false, true}) {
        isInMaison = inMaison;
        fake::audioLog.clear();
        playWallSound();
        const char* expected = inMaison ? "wall_maison" : "wall_lobby";
        EXPECT_EQ(played(), std::vector<std::string>{expected});
        EXPECT_TRUE(stream(expected).positional);
        EXPECT_EQ(stream(expected).x, 0.0f);
        EXPECT_EQ(stream(expected).z, 20.0f);
    }
}

TEST_F(CuesTest, GameOverStopsOnlyItsOwnStream) {
    playSound("game_over", -1, -1);
    playSound("round_over", -1, -1);
    stopGameOverSound();
    EXPECT_FALSE(stream("game_over").playing);
    EXPECT_TRUE(stream("round_over").playing);
}

TEST_F(CuesTest, GroanFollowsTheLastZombieOnlyWhilePlaying) {
    // The groan follows the last entry, whose second and third values (9,12) become x and z.
    localZombies = {{1, 2, 3}, {2, 5, 6}, {3, 9, 12}};
    auto& groan = stream("zombie_groan");

    updateZombieAudio(0, 0);
    EXPECT_EQ(groan.x, 0.0f);  // not playing: not moved

    playSound("zombie_groan", 1, 1);
    const int applied = fake::apply3DCount;
    updateZombieAudio(0, 0);
    EXPECT_EQ(groan.x, 9.0f);
    EXPECT_EQ(groan.z, 12.0f);
    EXPECT_GT(fake::apply3DCount, applied);

    // With no zombies left, the groan keeps its last position.
    localZombies.clear();
    updateZombieAudio(0, 0);
    EXPECT_EQ(groan.x, 9.0f);
}

TEST_F(CuesTest, CuesWithMissingFilesDoNothing) {
    cleanupAudio();
    fake::reset();
    fake::audioInitFails = true;
    // The init error is captured so that it stays out of the test output; with the device refused,
    // no handles exist and every cue must log nothing.
    testing::internal::CaptureStderr();
    initAudio();
    testing::internal::GetCapturedStderr();
    localZombies = {{1, 2, 3}};
    playStepAt(1, 1);
    playWallSound();
    playImpactSound("M16", false, 1, 1);
    stopGameOverSound();
    updateZombieAudio(0, 0);
    EXPECT_TRUE(fake::audioLog.empty());
}

}  // namespace
