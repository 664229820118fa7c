/*
 * Tests weapon and mystery-box sounds on the fixture's fake audio, with audio started before each
 * test. Each play call turns a weapon name into a sound key in its own way. Equip normalises the
 * name, dry fire uses it unchanged, and pickup trims some whitespace. Box sounds are positional at
 * their grid cell, and cell y becomes the z coordinate. A weapon spawn speaks an announcement and
 * starts a looping sound ten rows past the box. updateMysteryBoxAudio restarts that loop against
 * fake::now until it is stopped.
 */
#include "AudioFixture.h"

namespace {

class WeaponsTest : public AudioFixture {
protected:
    void SetUp() override {
        // The base set-up runs first, so startAudio works on the fixture's fresh state.
        AudioFixture::SetUp();
        startAudio();
    }
};

TEST_F(WeaponsTest, EquipNormalisesTheName) {
    struct Case {
        std::string weapon;
        const char* sound;  // nullptr: nothing plays
    } cases[] = {
        {" M16\r\n", "equip_M16"},
        {"M16", "equip_M16"},
        {"m16", "equip_M16"},
        {"ak47", "equip_AK47"},
        {"epee", "equip_Epee"},
        {"REVOLVER", "equip_Revolver"},
        {"revolver", "equip_Revolver"},
        {"\tCou\x01teau\x1f ", "equip_Couteau"},
        {"FusilAPompe", "equip_FusilAPompe"},
        {"fusilapompe", nullptr},
        {"", nullptr},
        {"Bazooka", nullptr},
        {"Epee\x7f", nullptr},  // DEL is not a control byte here
    };
    for (const auto& c : cases) {
        // Clearing the log first means each case sees only its own plays.
        fake::audioLog.clear();
        playWeaponEquip(c.weapon);
        if (c.sound == nullptr) {
            EXPECT_TRUE(played().empty()) << c.weapon;
        } else {
            EXPECT_EQ(played(), std::vector<std::string>{c.sound}) << c.weapon;
            EXPECT_FALSE(stream(c.sound).positional) << c.weapon;
        }
    }
}

TEST_F(WeaponsTest, DryFireUsesTheNameAsItCame) {
    struct Case {
        const char* weapon;
        const char* sound;
    } cases[] = {{"M16", "empty_M16"}, {"Couteau", "empty_Couteau"}, {"M16 ", nullptr}, {"m16", nullptr}};
    for (const auto& c : cases) {
        fake::audioLog.clear();
        playDryFire(c.weapon);
        if (c.sound == nullptr) {
            EXPECT_TRUE(played().empty()) << c.weapon;
        } else {
            EXPECT_EQ(played(), std::vector<std::string>{c.sound}) << c.weapon;
            EXPECT_FALSE(stream(c.sound).positional);
        }
    }
}

TEST_F(WeaponsTest, PickupTrimsOnlyLineEndsSpacesAndTabs) {
    struct Case {
        const char* weapon;
        const char* sound;
    } cases[] = {
        {"AK47\r\n", "pickup_AK47"}, {" \tEpee \t\r\n", "pickup_Epee"}, {"M16", "pickup_M16"},
        {"FusilAPompe", "pickup_FusilAPompe"}, {"Couteau", nullptr}, {"\nM16", nullptr},
        {"M16\v", nullptr}, {"m16", nullptr},
    };
    for (const auto& c : cases) {
        fake::audioLog.clear();
        playBoxPickup(c.weapon, 4, 5);
        if (c.sound == nullptr) {
            EXPECT_TRUE(played().empty()) << c.weapon;
        } else {
            EXPECT_EQ(played(), std::vector<std::string>{c.sound}) << c.weapon;
            EXPECT_TRUE(stream(c.sound).positional);
            EXPECT_EQ(stream(c.sound).x, 4.0f);
            // The cell's second coordinate goes to z, leaving y for height.
            EXPECT_EQ(stream(c.sound).z, 5.0f);
        }
    }
}

TEST_F(WeaponsTest, BoxOpensAtItsCellAndTeleportIsPlain) {
    playBoxOpening(2, 8);
    EXPECT_TRUE(stream("box_open").positional);
    EXPECT_EQ(stream("box_open").x, 2.0f);
    EXPECT_EQ(stream("box_open").z, 8.0f);
    playBoxTeleport(3, 4);
    EXPECT_EQ(played(), (std::vector<std::string>{"box_open", "box_teleport"}));
    EXPECT_FALSE(stream("box_teleport").positional);
}

TEST_F(WeaponsTest, ShownWeaponIsAnnouncedAndLoopsTenRowsBeyondTheBox) {
    fake::now = 5000;
    playBoxWeaponSpawn("M16", 5, 7);
    EXPECT_EQ(fake::spoken, std::vector<std::string>{"M16 apparu"});
    const auto& loop = stream("box_loop");
    EXPECT_TRUE(loop.playing);
    EXPECT_TRUE(loop.loop);
    EXPECT_TRUE(loop.positional);
    EXPECT_EQ(loop.x, 5.0f);
    // Ten rows beyond the box: 7 + 10 = 17.
    EXPECT_EQ(loop.z, 17.0f);
    EXPECT_TRUE(boxWeaponVisible);
    // The spawn records fake::now as the loop's last start.
    EXPECT_EQ(lastBoxSpawnSoundTime, 5000u);
}

TEST_F(WeaponsTest, LoopRestartsOnceASecondAcrossTheTickWrap) {
    struct Case {
        uint32_t start;
    } cases[] = {{5000}, {0xFFFFFF00u}};
    for (const auto& c : cases) {
        fake::now = c.start;
        playBoxWeaponSpawn("AK47", 1, 1);
        const int starts = stream("box_loop").playCount;

        fake::now = c.start + 999;
        updateMysteryBoxAudio();
        // 999 ms is not yet a second, so no restart.
        EXPECT_EQ(stream("box_loop").playCount, starts) << c.start;

        fake::now = c.start + 1000;
        updateMysteryBoxAudio();
        EXPECT_EQ(stream("box_loop").playCount, starts + 1) << c.start;
        EXPECT_EQ(lastBoxSpawnSoundTime, c.start + 1000);

        fake::now = c.start + 1500;
        updateMysteryBoxAudio();
        // Only 500 ms have passed since the restart at start + 1000.
        EXPECT_EQ(stream("box_loop").playCount, starts + 1) << c.start;

        fake::now = c.start + 2345;
        updateMysteryBoxAudio();
        // 1345 ms since the last start, so the loop restarts and the time moves to start + 2345.
        // The z of 1 + 10 = 11 is kept.
        EXPECT_EQ(stream("box_loop").playCount, starts + 2) << c.start;
        EXPECT_EQ(lastBoxSpawnSoundTime, c.start + 2345);
        EXPECT_EQ(stream("box_loop").z, 11.0f);
    }
}

TEST_F(WeaponsTest, StoppedLoopStaysOffUntilTheNextSpawn) {
    fake::now = 100;
    playBoxWeaponSpawn("Epee", 3, 3);
    stopBoxWeaponLoop();
    EXPECT_FALSE(stream("box_loop").playing);
    EXPECT_FALSE(boxWeaponVisible);
    // Stopping hides the weapon but keeps the loop's cell, with y already offset: 3 + 10 = 13.
    EXPECT_EQ(curBoxX, 3);
    EXPECT_EQ(curBoxY, 13);

    fake::now = 10000;
    updateMysteryBoxAudio();
    // Even ten seconds later, updates do not restart a stopped loop.
    EXPECT_FALSE(stream("box_loop").playing);

    playBoxWeaponSpawn("M16", 4, 0);
    EXPECT_TRUE(stream("box_loop").playing);
    // A new spawn starts it again at 0 + 10.
    EXPECT_EQ(stream("box_loop").z, 10.0f);
    cleanupWeaponsAudio();
    EXPECT_FALSE(stream("box_loop").playing);
}

TEST_F(WeaponsTest, AnnouncementIsMadeEvenWithoutTheLoopSound) {
    cleanupAudio();
    // Audio is torn down and the fakes reset, so the missing loop file takes effect on the next
    // start.
    fake::reset();
    fake::missingFiles = {"Sounds/Map/weapon_spawn_loop.wav"};
    startAudio();
    playBoxWeaponSpawn("Revolver", 1, 2);
    EXPECT_EQ(fake::spoken, std::vector<std::string>{"Revolver apparu"});
    fake::now = 5000;
    updateMysteryBoxAudio();
    stopBoxWeaponLoop();
    // Without the loop file, neither the spawn nor the update nor the stop plays anything.
    EXPECT_TRUE(fake::playedPaths().empty());
}

}  // namespace
