#pragma once
// Runs each test in a fresh directory with the volumes at their defaults and every sound registered
// on the fake engine.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

    // Names of the sounds started since startAudio, in order.
    std::vector<std::string> played() {
        std::map<std::string, std::string> nameOfPath;
        for (const auto& s : soundTable()) nameOfPath[s.path] = s.name;
        std::vector<std::string> names;
        for (const auto& p : fake::playedPaths()) names.push_back(nameOfPath[p]);
        return names;
    }

    static fake::Stream& stream(const std::string& name) {
        const uint32_t h = getSoundHandle(name);
        EXPECT_NE(h, 0u) << name;
        return fake::streams[h];
    }

    TempCwd cwd_;
};
