// Without any usable output device (OpenAL Soft given no driver), the engine opens nothing and
// the game runs silent after one line on standard error.
#include <gtest/gtest.h>

#include "Audio.h"
#include "AudioEvents.h"
#include "TempDir.h"
#include "VolumeManager.h"
#include "platform/AudioEngine.h"

namespace {

TEST(NoDevice, EngineOpensNothingAndEveryCallIsHarmless) {
    TempCwd dir;
    TempCwd::write("a.wav", "");
    EXPECT_FALSE(audio::init());
    EXPECT_EQ(audio::streamCreateFile("a.wav", 0), 0u);
    audio::setListenerPosition(1, 0, 1);
    audio::apply3D();
    audio::set3DFactors(1, 0.5f, 0);
    audio::shutdown();
}

TEST(NoDevice, GameSaysSoOnceAndPlaysNothing) {
    TempCwd dir;
    initVolumeManager();
    testing::internal::CaptureStderr();
    initAudio();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Erreur BASS_Init\n");
    EXPECT_FALSE(hasSound("ui_nav"));
    playSound("ui_nav", -1, -1);
    playSound("door_open", 3, 4);
    updateListenerPosition(2, 2);
    cleanupAudio();
}

}  // namespace
