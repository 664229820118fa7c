/*
 * Checks the sound registry: that soundTable lists exactly the 69 sounds the game uses, with path,
 * channel and flags, that start-up opens each file once, and that a missing device, a missing file
 * or an unknown name leaves sounds silent. Further tests cover playback on the fake engine:
 * placing a sound at a cell or playing it plain, taking the channel volume at each start,
 * restarting one stream, the loop flag, the listener position, re-registration and cleanup.
 * Streams are read back through fake::streams by handle.
 */
#include <map>

#include "AudioFixture.h"

namespace {

using RegistryTest = AudioFixture;

// One registry entry as compared here; flags are compared as raw numbers.
struct Expected {
    std::string path;
    AudioChannel channel;
    uint32_t flags;
};

// The registry as the rest of the game relies on it; weapons from their grid of file stems.
std::map<std::string, Expected> expectedRegistry() {
    using C = AudioChannel;
    std::map<std::string, Expected> r = {
        {"ui_nav", {"Sounds/Interface/menunav.wav", C::Master, 0}},
        {"ui_valid", {"Sounds/Interface/menuvalid.wav", C::Master, 0}},
        {"ui_key1", {"Sounds/Interface/toucheClavier1.wav", C::Master, 0}},
        {"ui_key2", {"Sounds/Interface/toucheClavier2.wav", C::Master, 0}},
        {"ui_keyEnter", {"Sounds/Interface/toucheEnter.wav", C::Master, 0}},
        {"ui_keyNav", {"Sounds/Interface/toucheNav.wav", C::Master, 0}},
        {"ui_keySup", {"Sounds/Interface/toucheSup.wav", C::Master, 0}},
        {"ui_back", {"Sounds/Interface/back.wav", C::Master, 0}},
        {"music_menu", {"Sounds/Music/menu_music_1.wav", C::Ambience, 4}},
        {"music_lobby", {"Sounds/Music/map_attente_1.wav", C::Ambience, 4}},
        {"music_maison", {"Sounds/Music/map_maison_1.wav", C::Ambience, 4}},
        {"music_intro", {"Sounds/Music/intro.wav", C::Ambience, 0}},
        {"game_over", {"Sounds/Map/game_over.wav", C::Ambience, 0}},
        {"door_open", {"Sounds/Map/porte_open.wav", C::Map, 8}},
        {"door_close", {"Sounds/Map/porte_close.wav", C::Map, 8}},
        {"round_start", {"Sounds/Map/round_start.wav", C::Map, 0}},
        {"round_over", {"Sounds/Map/round_over.wav", C::Map, 0}},
        {"wall_lobby", {"Sounds/Map/bord_de_map1.wav", C::Map, 8}},
        {"wall_maison", {"Sounds/Map/bord_de_map2.wav", C::Map, 8}},
        {"potion_vie", {"Sounds/Map/PotionVie.wav", C::Map, 0}},
        {"online", {"Sounds/Map/Online.wav", C::Map, 0}},
        {"offline", {"Sounds/Map/Offline.wav", C::Map, 0}},
        {"zombie_spawn", {"Sounds/Map/zombie_spawn.wav", C::Map, 8}},
        {"box_open", {"Sounds/Map/mystery_box_open.wav", C::Map, 8}},
        {"box_loop", {"Sounds/Map/weapon_spawn_loop.wav", C::Map, 12}},
        {"box_teleport", {"Sounds/Map/mystery_box_teleport.wav", C::Map, 0}},
        {"step_lobby_0", {"Sounds/Player/step_map_attente1.wav", C::OtherPlayers, 8}},
        {"step_lobby_1", {"Sounds/Player/step_map_attente2.wav", C::OtherPlayers, 8}},
        {"step_maison_0", {"Sounds/Player/step_map_maison1.wav", C::OtherPlayers, 8}},
        {"step_maison_1", {"Sounds/Player/step_map_maison2.wav", C::OtherPlayers, 8}},
        {"step_zombie_0", {"Sounds/Zombies/step_zombie1.wav", C::Zombies, 8}},
        {"step_zombie_1", {"Sounds/Zombies/step_zombie2.wav", C::Zombies, 8}},
        {"death_walker", {"Sounds/Zombies/death_walker.wav", C::Zombies, 8}},
        {"impact_bullet", {"Sounds/Weapons/bullet_impact.wav", C::Zombies, 8}},
        {"impact_couteau", {"Sounds/Weapons/couteau_impact.wav", C::Zombies, 8}},
        {"impact_epee", {"Sounds/Weapons/epee_impact.wav", C::Zombies, 8}},
        {"zombie_groan", {"Sounds/Zombies/grognement1.wav", C::Zombies, 8}},
        {"player_death", {"Sounds/Player/death.wav", C::Player, 0}},
        {"morsure", {"Sounds/Player/morsure.wav", C::Player, 8}},
        {"bonus_ammo", {"Sounds/Effects/max_munition.wav", C::Effects, 0}},
        {"bonus_double", {"Sounds/Effects/double_point.wav", C::Effects, 0}},
        {"bonus_insta", {"Sounds/Effects/instant_kill.wav", C::Effects, 0}},
        {"instant_kill_snd", {"Sounds/Effects/instant_kill_sound.wav", C::Effects, 0}},
    };
    // Column a of stems goes with actions[a], and the sound name is action plus weapon: "fire_"
    // and M16 give fire_M16 at Sounds/Weapons/M16_tir.wav. A nullptr means that weapon has no such
    // sound, so there is no fire_Couteau.
    const char* actions[] = {"equip_", "empty_", "fire_", "reload_", "pickup_", "mort_"};
    struct Row {
        const char* weapon;
        const char* stems[6];
    } rows[] = {
        {"Couteau", {"couteau_equipe", "couteau_vide", nullptr, nullptr, nullptr, "couteau_mort"}},
        {"Epee", {"epee_equipe", "epee_vide", nullptr, nullptr, "epee_ramasse", "epee_mort"}},
        {"Revolver", {"revolver_equipe", "revolver_empty", "revolver_tir", "revolver_reload", nullptr, nullptr}},
        {"FusilAPompe", {"fusil_equipe", "fusil_empty", "fusil_tir", "fusil_reload", "fusil_ramasse", nullptr}},
        {"M16", {"M16_equipe", "M16_empty", "M16_tir", "M16_reload", "M16_ramasse", nullptr}},
        {"AK47", {"AK47_equipe", "AK47_empty", "AK47_tir", "AK47_reload", "AK47_ramasse", nullptr}},
    };
    // 43 fixed entries plus 26 weapon stems make 69.
    for (const auto& row : rows) {
        for (int a = 0; a < 6; ++a) {
            if (row.stems[a] == nullptr) continue;
            r[std::string(actions[a]) + row.weapon] = {
                std::string("Sounds/Weapons/") + row.stems[a] + ".wav", C::Weapons, 8};
        }
    }
    return r;
}

TEST_F(RegistryTest, TableRegistersExactlyTheGameSounds) {
    const auto expected = expectedRegistry();
    // Guards the hand-written map itself before it is used as the reference.
    ASSERT_EQ(expected.size(), 69u);
    std::map<std::string, Expected> actual;
    for (const auto& s : soundTable()) {
        // emplace returns false for a name already present, so each duplicate registration is
        // reported.
        EXPECT_TRUE(actual.emplace(s.name, Expected{s.path, s.channel, s.flags}).second)
            << "registered twice: " << s.name;
    }
    // Equal sizes plus a successful lookup of every expected name mean nothing is missing and
    // nothing extra is registered.
    EXPECT_EQ(actual.size(), expected.size());
    for (const auto& [name, e] : expected) {
        auto it = actual.find(name);
        ASSERT_NE(it, actual.end()) << name;
        EXPECT_EQ(it->second.path, e.path) << name;
        EXPECT_EQ(it->second.channel, e.channel) << name;
        EXPECT_EQ(it->second.flags, e.flags) << name;
    }
}

TEST_F(RegistryTest, StartUpOpensEveryFileOnceWithItsFlags) {
    startAudio();
    for (const auto& [name, e] : expectedRegistry()) {
        ASSERT_TRUE(hasSound(name)) << name;
        // Each stream must exist but not be playing after start-up.
        const auto& s = stream(name);
        EXPECT_EQ(s.path, e.path);
        EXPECT_EQ(s.flags, e.flags) << name;
        EXPECT_FALSE(s.playing) << name;
    }
    // One stream per table entry, so no file was opened twice.
    EXPECT_EQ(fake::streams.size(), 69u);
}

TEST_F(RegistryTest, NoDeviceReportsOnceAndEverySoundIsSilent) {
    fake::audioInitFails = true;
    testing::internal::CaptureStderr();
    initAudio();
    // A refused device is reported exactly once, with this single line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Erreur BASS_Init\n");
    EXPECT_FALSE(hasSound("ui_nav"));
    EXPECT_EQ(getSoundHandle("music_menu"), 0u);
    playSound("ui_nav", -1, -1);
    playSound("door_open", 2, 3);
    EXPECT_TRUE(fake::playedPaths().empty());
    cleanupAudio();
}

TEST_F(RegistryTest, MissingFileAndUnknownNameAreSilentAndHarmless) {
    // A missing file produces no message; only its own entry is absent, and the other sounds still
    // load.
    fake::missingFiles = {"Sounds/Map/porte_open.wav"};
    testing::internal::CaptureStderr();
    startAudio();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(hasSound("door_open"));
    EXPECT_EQ(getSoundHandle("door_open"), 0u);
    EXPECT_FALSE(hasSound("no_such_sound"));
    EXPECT_EQ(getSoundHandle("no_such_sound"), 0u);
    playSound("door_open", 1, 1);
    playSound("no_such_sound", -1, -1);
    playSound("Door_open", -1, -1);  // names are case-sensitive
    EXPECT_TRUE(fake::playedPaths().empty());
    EXPECT_TRUE(hasSound("door_close"));
}

TEST_F(RegistryTest, PlayPlacesTheSoundOrPlaysItPlain) {
    struct Case {
        const char* label;
        const char* name;
        int x, y;
        bool positional;
    } cases[] = {
        {"3D sound at a cell", "door_open", 4, 7, true},
        {"both coordinates -1", "door_open", -1, -1, false},
        {"one -1 is enough (y)", "door_open", 4, -1, false},
        {"one -1 is enough (x)", "door_open", -1, 4, false},
        {"plain sound at a cell stays plain", "round_start", 3, 3, false},
        {"cell 0,0 is a position", "morsure", 0, 0, true},
    };
    startAudio();
    for (const auto& c : cases) {
        const uint32_t h = getSoundHandle(c.name);
        // The stream is set to the opposite of the expected state, so the checks below prove
        // playSound set it.
        fake::streams[h].positional = !c.positional;
        const int applied = fake::apply3DCount;
        playSound(c.name, c.x, c.y);
        const auto& s = fake::streams[h];
        EXPECT_TRUE(s.playing) << c.label;
        if (c.positional) {
            EXPECT_TRUE(s.positional) << c.label;
            EXPECT_EQ(s.x, static_cast<float>(c.x)) << c.label;
            // The height is always 0, and the cell's y goes to z.
            EXPECT_EQ(s.y, 0.0f) << c.label;
            EXPECT_EQ(s.z, static_cast<float>(c.y)) << c.label;
        } else if (s.flags & audio::FLAG_3D) {
            EXPECT_FALSE(s.positional) << c.label;
        }
        // The 3D settings are applied on every play, positional or plain.
        EXPECT_GT(fake::apply3DCount, applied) << c.label;
    }
}

TEST_F(RegistryTest, PlayTakesTheChannelVolumeAtEveryStart) {
    // Writing the file and re-running initVolumeManager makes these volumes the ones in force; the
    // figures expected below follow from them.
    TempCwd::write("volumes.dat", "0.5\n1\n0.8\n0.6\n");
    initVolumeManager();
    startAudio();
    playSound("fire_M16", 1, 1);
    playSound("ui_nav", -1, -1);
    playSound("step_zombie_0", 2, 2);
    EXPECT_FLOAT_EQ(stream("fire_M16").volume, 0.4f);
    EXPECT_FLOAT_EQ(stream("ui_nav").volume, 0.25f);
    EXPECT_FLOAT_EQ(stream("step_zombie_0").volume, 0.3f);

    // Volume is read at each start, so the adjustment takes effect on the next play without
    // reloading anything: fire_M16 goes from 0.4 to 0.25.
    adjustVolume(AudioChannel::Weapons, -0.3f);
    playSound("fire_M16", 1, 1);
    EXPECT_FLOAT_EQ(stream("fire_M16").volume, 0.25f);
}

TEST_F(RegistryTest, PlayingAgainRestartsTheSameStream) {
    startAudio();
    playSound("impact_bullet", 1, 2);
    playSound("impact_bullet", 5, 6);
    const auto& s = stream("impact_bullet");
    // The same stream is restarted rather than a second one opened, and it ends at the last
    // position given.
    EXPECT_EQ(s.playCount, 2);
    EXPECT_EQ(s.x, 5.0f);
    EXPECT_EQ(fake::playedPaths(),
              (std::vector<std::string>{"Sounds/Weapons/bullet_impact.wav", "Sounds/Weapons/bullet_impact.wav"}));
}

TEST_F(RegistryTest, OnlyTheBoxLoopSetsItsLoopFlag) {
    startAudio();
    auto& box = stream("box_loop");
    // The flag is cleared first, so a true result shows that playSound set it.
    box.loop = false;
    auto& door = stream("door_open");
    playSound("box_loop", 1, 1);
    playSound("door_open", 1, 1);
    EXPECT_TRUE(box.loop);
    EXPECT_FALSE(door.loop);
}

TEST_F(RegistryTest, ListenerStandsOnTheCellWithHeightZero) {
    startAudio();
    const int applied = fake::apply3DCount;
    updateListenerPosition(6, 9);
    EXPECT_EQ(fake::listenerX, 6.0f);
    EXPECT_EQ(fake::listenerY, 0.0f);
    EXPECT_EQ(fake::listenerZ, 9.0f);
    EXPECT_GT(fake::apply3DCount, applied);
}

TEST_F(RegistryTest, ReRegisteringReplacesTheEntry) {
    startAudio();
    const uint32_t old = getSoundHandle("ui_nav");
    // Registering a name again gives it a new handle, and later plays use the new path.
    reg("ui_nav", "Sounds/Interface/back.wav", AudioChannel::Map, 0);
    EXPECT_NE(getSoundHandle("ui_nav"), old);
    playSound("ui_nav", -1, -1);
    EXPECT_EQ(fake::playedPaths().back(), "Sounds/Interface/back.wav");
}

TEST_F(RegistryTest, CleanupFreesEveryStreamAndEmptiesTheRegistry) {
    startAudio();
    const uint32_t intro = getSoundHandle("music_intro");
    audio::streamFree(intro);  // the intro frees its own music; the second free is harmless
    cleanupAudio();
    // Every stream is freed, the one released early included.
    for (const auto& [h, s] : fake::streams) EXPECT_TRUE(s.freed) << s.path;
    EXPECT_FALSE(fake::audioInitialised);
    EXPECT_FALSE(hasSound("ui_nav"));
    EXPECT_EQ(getSoundHandle("music_intro"), 0u);
}

}  // namespace
