#pragma once
// Runs each test in a fresh directory with the volumes at their defaults and every sound registered
// on the fake engine.
#include <gtest/gtest.h>

#include "Audio.h"
#include "AudioEvents.h"
#include "FakePlatform.h"
#include "MapMaison.h"
#include "Network.h"
#include "TempDir.h"
#include "VolumeManager.h"
#include "Weapons.h"

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        unloadAllGameSounds();
        fake::reset();
        localPlayer = {};
        localZombies.clear();
        isInMaison = false;
        boxWeaponVisible = false;
        lastBoxSpawnSoundTime = 0;
        curBoxX = curBoxY = -1;
        currentNavIdx = 0;
        selectedChannel = AudioChannel::Ambience;
        initVolumeManager();
    }
    void TearDown() override { unloadAllGameSounds(); }

    // Opens the fake device and registers the whole table, like the game's start-up.
    void startAudio() {
        initAudio();
        fake::audioLog.clear();
    }

    static fake::Stream& stream(const std::string& name) {
        const uint32_t h = getSoundHandle(name);
        EXPECT_NE(h, 0u) << name;
        return fake::streams[h];
    }

    TempCwd cwd_;
};
