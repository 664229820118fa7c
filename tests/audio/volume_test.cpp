/*
 * Tests the volume manager on the fixture's fake audio. Each adjustment moves a channel by a
 * single-precision step and speaks a percentage. It then rewrites volumes.dat with eight lines, in
 * the order Master, Ambience, Weapons, and so on. Loading reads whitespace-separated numbers over
 * defaults of 1 and stops at the first unreadable item. Selection cycling speaks labels and wraps.
 * The final volume multiplies channel by master. A change immediately refreshes the three music
 * streams, while other streams take the new level when next played.
 */
#include <filesystem>
#include <sstream>

#include "AudioFixture.h"

namespace {

using VolumeTest = AudioFixture;

// Repeated float steps collect rounding error, and several tests below expect exactly that.
const float STEP_UP = 0.05f;
const float STEP_DOWN = -0.05f;

std::vector<std::string> fileLines() {
    std::istringstream in(TempCwd::read("volumes.dat"));
    std::vector<std::string> lines;
    // getline stops at end of input, so the file's final newline adds no empty line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Starts at 1, takes twenty steps down (the last one clamped at 0), then twenty steps up from 0.
TEST_F(VolumeTest, SpokenPercentagesAreTruncatedFromSinglePrecision) {
    std::vector<std::string> down, up;
    for (int i = 0; i < 20; ++i) {
        adjustSelectedChannel(STEP_DOWN);
        down.push_back(fake::spoken.back());
    }
    for (int i = 0; i < 20; ++i) {
        adjustSelectedChannel(STEP_UP);
        up.push_back(fake::spoken.back());
    }
    // The percentage is truncated, not rounded. After four float steps the value sits just under
    // 0.8, so the fourth entry is 79, not 80.
    const std::vector<int> expectedDown = {95, 90, 85, 79, 74, 69, 64, 59, 54, 49,
                                           44, 39, 34, 29, 24, 19, 14, 9,  4,  0};
    for (size_t i = 0; i < expectedDown.size(); ++i) {
        EXPECT_EQ(down[i], std::to_string(expectedDown[i]) + " pourcent") << "step " << i;
        // Counting up from the clamped 0, every step gives an exact multiple of five, ending at
        // 100.
        EXPECT_EQ(up[i], std::to_string(5 * (i + 1)) + " pourcent") << "step " << i;
    }
}

// Only Weapons, line index 2, changes. The text matches the stream's default six significant
// digits: 18 steps give 0.0999998, and 20 or more are clamped to 0.
TEST_F(VolumeTest, VolumeFileWritesFloatsAsTheStandardStreamDoes) {
    struct Case {
        int stepsDown;
        const char* line;
    } cases[] = {{1, "0.95"}, {10, "0.5"}, {18, "0.0999998"}, {20, "0"}, {25, "0"}};
    for (const auto& c : cases) {
        // Removing the file and reinitialising puts every channel back to 1 before each case, as
        // in the "no file" loading case.
        std::filesystem::remove("volumes.dat");
        initVolumeManager();
        for (int i = 0; i < c.stepsDown; ++i) adjustVolume(AudioChannel::Weapons, STEP_DOWN);
        const auto lines = fileLines();
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_EQ(lines[2], c.line) << c.stepsDown << " steps down";
        for (int ch : {0, 1, 3, 4, 5, 6, 7}) EXPECT_EQ(lines[ch], "1");
    }
    // After the 25-step case the whole file is eight newline-terminated lines.
    EXPECT_EQ(TempCwd::read("volumes.dat"), "1\n1\n0\n1\n1\n1\n1\n1\n");
}

TEST_F(VolumeTest, AdjustingAtTheLimitsKeepsTheLimitAndStillRewritesTheFile) {
    // An upward step at 1 stays at 1, yet the file is still written.
    adjustSelectedChannel(STEP_UP);
    EXPECT_EQ(fake::spoken.back(), "100 pourcent");
    EXPECT_EQ(TempCwd::read("volumes.dat"), "1\n1\n1\n1\n1\n1\n1\n1\n");

    // Twenty steps already reach 0, and the 21st holds there. The file is then deleted so the next
    // step at the limit must recreate it, with Ambience on line index 1.
    for (int i = 0; i < 21; ++i) adjustSelectedChannel(STEP_DOWN);
    std::filesystem::remove("volumes.dat");
    adjustSelectedChannel(STEP_DOWN);
    EXPECT_EQ(fake::spoken.back(), "0 pourcent");
    EXPECT_EQ(TempCwd::read("volumes.dat"), "1\n0\n1\n1\n1\n1\n1\n1\n");
}

TEST_F(VolumeTest, NoFileIsWrittenBeforeTheFirstAdjustment) {
    EXPECT_FALSE(std::filesystem::exists("volumes.dat"));
    // Changing the selection alone never creates the file.
    cycleChannel(true);
    EXPECT_FALSE(std::filesystem::exists("volumes.dat"));
}

TEST_F(VolumeTest, CyclingWrapsBothWaysAndSpeaksOnlyTheLabel) {
    // Selection starts on Ambience, so one step forward lands on Weapons. Two steps back from
    // Weapons wrap to Effects.
    cycleChannel(true);
    EXPECT_EQ(fake::spoken.back(), "Armes");
    EXPECT_EQ(selectedChannel, AudioChannel::Weapons);

    cycleChannel(false);
    cycleChannel(false);
    EXPECT_EQ(fake::spoken.back(), "Effets spéciaux");
    EXPECT_EQ(selectedChannel, AudioChannel::Effects);

    // Seven labels, with no entry for Master. Seven steps forward from Effects therefore end on
    // Effects again.
    const std::vector<std::string> labels = {"Ambiances",    "Armes",          "Zombies",
                                             "Votre joueur", "Autres joueurs", "Sons de la carte",
                                             "Effets spéciaux"};
    fake::spoken.clear();
    for (int i = 0; i < 7; ++i) cycleChannel(true);
    ASSERT_EQ(fake::spoken.size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(fake::spoken[i], labels[i]);
    EXPECT_EQ(selectedChannel, AudioChannel::Effects);
    cycleChannel(true);
    EXPECT_EQ(fake::spoken.back(), "Ambiances");
    // Cycling leaves every channel's volume at 1.
    for (const auto& [ch, info] : audioChannels) EXPECT_EQ(info.volume, 1.0f);
}

TEST_F(VolumeTest, SelectedChannelKeysActOnTheSelection) {
    cycleChannel(true);  // Armes
    adjustSelectedChannel(STEP_DOWN);
    EXPECT_EQ(fileLines()[2], "0.95");
    EXPECT_EQ(fileLines()[1], "1");
    EXPECT_EQ(fake::spoken.back(), "95 pourcent");
}

TEST_F(VolumeTest, LoadingReadsOverTheDefaultsUntilTheFirstBadItem) {
    struct Case {
        const char* label;
        const char* content;  // nullptr: no file
        std::vector<float> expected;
    } cases[] = {
        {"no file", nullptr, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"empty file", "", {1, 1, 1, 1, 1, 1, 1, 1}},
        {"full file", "0.5\n1\n0.8\n0.7\n0.6\n0.4\n0.3\n0.2\n", {0.5f, 1, 0.8f, 0.7f, 0.6f, 0.4f, 0.3f, 0.2f}},
        {"three numbers", "0.1\n0.2\n0.3\n", {0.1f, 0.2f, 0.3f, 1, 1, 1, 1, 1}},
        {"any white space", "0.1 0.2\t0.3\r\n\n0.4", {0.1f, 0.2f, 0.3f, 0.4f, 1, 1, 1, 1}},
        {"damaged in the middle", "0.5\n0.6\nabc\n0.2\n", {0.5f, 0.6f, 1, 1, 1, 1, 1, 1}},
        {"out of range kept", "1.5\n-0.25\n", {1.5f, -0.25f, 1, 1, 1, 1, 1, 1}},
        {"extra numbers ignored", "0 0 0 0 0 0 0 0 0.5 0.5", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove("volumes.dat");
        // nullptr leaves no file at all, while "" writes an empty one. Both keep every default of
        // 1.
        if (c.content != nullptr) TempCwd::write("volumes.dat", c.content);
        initVolumeManager();
        for (int ch = 0; ch < 8; ++ch) {
            // Channel numbers 0 to 7 map to AudioChannel in the same order as the file's lines.
            EXPECT_FLOAT_EQ(audioChannels[static_cast<AudioChannel>(ch)].volume, c.expected[ch])
                << c.label << ", channel " << ch;
        }
    }
}

TEST_F(VolumeTest, OutOfRangeValueReturnsToRangeAtItsNextAdjustment) {
    // Ambience is loaded as 1.5, since loading keeps out-of-range values.
    TempCwd::write("volumes.dat", "1\n1.5\n");
    initVolumeManager();
    adjustSelectedChannel(STEP_DOWN);
    // The step from 1.5 lands back on 1, not 1.45. Adjustment clamps to the 0..1 range.
    EXPECT_EQ(audioChannels[AudioChannel::Ambience].volume, 1.0f);
    EXPECT_EQ(fake::spoken.back(), "100 pourcent");
}

TEST_F(VolumeTest, FinalVolumeIsChannelTimesMaster) {
    TempCwd::write("volumes.dat", "0.5\n1\n0.8\n");
    initVolumeManager();
    // Weapons 0.8 × master 0.5 gives 0.4. Master is multiplied by itself, 0.5 × 0.5 = 0.25.
    // Zombies keeps its default of 1, so it gives 0.5.
    EXPECT_FLOAT_EQ(getFinalVolume(AudioChannel::Weapons), 0.4f);
    EXPECT_FLOAT_EQ(getFinalVolume(AudioChannel::Master), 0.25f);
    EXPECT_FLOAT_EQ(getFinalVolume(AudioChannel::Zombies), 0.5f);
}

TEST_F(VolumeTest, UnwritableFileStillChangesTheVolumeForThisRun) {
    // A directory named volumes.dat cannot be written as a file. The in-memory volume and the
    // speech still change.
    std::filesystem::create_directory("volumes.dat");
    adjustSelectedChannel(STEP_DOWN);
    EXPECT_FLOAT_EQ(audioChannels[AudioChannel::Ambience].volume, 0.95f);
    EXPECT_EQ(fake::spoken.back(), "95 pourcent");
}

TEST_F(VolumeTest, RefreshSetsTheThreeMusicStreamsWhateverTheirLevel) {
    startAudio();
    // The menu's clean-up left its music looping at 0; the house music was faded to 40 %.
    audio::setVolume(getSoundHandle("music_menu"), 0.0f);
    audio::setVolume(getSoundHandle("music_maison"), 0.4f);
    audio::setVolume(getSoundHandle("ui_nav"), 0.3f);

    adjustVolume(AudioChannel::Master, STEP_DOWN);  // master 0.95
    adjustVolume(AudioChannel::Ambience, -0.5f);    // music 0.5

    for (const char* music : {"music_menu", "music_lobby", "music_maison"}) {
        // Every music stream, including the untouched lobby one, gets Ambience 0.5 × master 0.95 =
        // 0.475, whatever level it had.
        EXPECT_FLOAT_EQ(stream(music).volume, 0.5f * 0.95f) << music;
    }
    // ui_nav keeps its hand-set 0.3 until its next play applies the current final volume.
    EXPECT_FLOAT_EQ(stream("ui_nav").volume, 0.3f);  // others wait for their next play
    playSound("ui_nav", -1, -1);
    EXPECT_FLOAT_EQ(stream("ui_nav").volume, 0.95f * 0.95f);
}

TEST_F(VolumeTest, RefreshSkipsMissingMusic) {
    fake::missingFiles = {"Sounds/Music/map_attente_1.wav"};
    startAudio();
    adjustVolume(AudioChannel::Ambience, STEP_DOWN);
    // The lobby music has no handle because its file is missing. The refresh skips it, and the
    // menu music still gets 0.95 × master 1.
    EXPECT_FLOAT_EQ(stream("music_menu").volume, 0.95f);
    EXPECT_EQ(getSoundHandle("music_lobby"), 0u);
}

}  // namespace
