// The generated sound set against the registry: every file there, in the format the engine
// expects, loops that loop cleanly, and the same bytes on every run of the generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "AudioEvents.h"
#include "TempDir.h"
#include "platform/AudioEngine.h"

namespace {

namespace fs = std::filesystem;

// Holds what readWav decoded from one file. ok turns true only once a data chunk has been read.
// seconds() divides the sample count by channels, then by rate: 88200 samples, 1 channel and 44100
// Hz give 2.0. Zero channels gives 0 instead of dividing.
struct Wav {
    bool ok = false;
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
    double seconds() const { return channels ? double(samples.size()) / channels / rate : 0; }
};

// Reads n bytes starting at `at` as a little-endian unsigned value, walking from the highest byte
// down so each shift moves earlier bytes lower. For example, bytes AC 44 00 00 read as 0x44AC...
// rather, bytes 44 AC 00 00 with n=4 give 0xAC44, which is 44100.
uint32_t le(const std::string& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Loads the whole file into a string, checks the RIFF and WAVE tags, then walks the chunks from
// offset 12. A short or mis-tagged header returns ok false. Data samples are always read as 16-bit
// values, whatever the fmt chunk says.
Wav readWav(const fs::path& p) {
    Wav w;
    std::ifstream in(p, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const uint32_t len = le(b, at + 4, 4);
        // A chunk whose declared length runs past the buffer ends the walk and returns whatever
        // was decoded before it.
        if (at + 8 + len > b.size()) return w;
        if (id == "fmt ") {
            // These offsets are relative to the chunk header: format at +8, channels at +10, rate
            // at +12, bits at +22. Byte rate and block align lie between rate and bits and are
            // skipped.
            w.format = le(b, at + 8, 2);
            w.channels = le(b, at + 10, 2);
            w.rate = le(b, at + 12, 4);
            w.bits = le(b, at + 22, 2);
        } else if (id == "data") {
            // Each sample takes two bytes, so an odd final byte is dropped.
            w.samples.resize(len / 2);
            for (size_t i = 0; i < w.samples.size(); ++i) w.samples[i] = static_cast<int16_t>(le(b, at + 8 + 2 * i, 2));
            w.ok = true;
        }
        // RIFF pads odd-length chunks to an even size. A chunk with len 5 therefore advances 8 + 5
        // + 1 = 14 bytes.
        at += 8 + len + (len & 1);
    }
    return w;
}

// Every registered path is joined onto this directory to find the committed sound files.
const fs::path GAME_DIR = ASHENVIGIL_GAME_DIR;

// Walks every entry of soundTable(). Format 1 means plain PCM, and each sound must last longer
// than 0.02 s.
TEST(SoundFiles, EveryRegisteredFileIsMono16BitPcmAt44100) {
    for (const auto& s : soundTable()) {
        const Wav w = readWav(GAME_DIR / s.path);
        ASSERT_TRUE(w.ok) << s.path;
        EXPECT_EQ(w.format, 1) << s.path;
        EXPECT_EQ(w.channels, 1) << s.path;  // only mono sources can be placed
        EXPECT_EQ(w.rate, 44100) << s.path;
        EXPECT_EQ(w.bits, 16) << s.path;
        EXPECT_GT(w.seconds(), 0.02) << s.path;
    }
}

TEST(SoundFiles, NoTwoSoundsAreTheSame) {
    std::set<std::vector<int16_t>> seen;
    for (const auto& s : soundTable()) {
        // insert() reports false when an identical sample vector is already in the set. Two
        // entries with the same audio, or the same path listed twice, therefore fail.
        EXPECT_TRUE(seen.insert(readWav(GAME_DIR / s.path).samples).second) << s.path;
    }
}

TEST(SoundFiles, LengthsFitTheirUse) {
    struct Case {
        const char* path;
        double minSec, maxSec;
    } cases[] = {
        {"Sounds/Music/menu_music_1.wav", 30, 60},
        {"Sounds/Music/map_attente_1.wav", 30, 60},
        {"Sounds/Music/map_maison_1.wav", 30, 60},
        {"Sounds/Music/intro.wav", 5, 7},
        {"Sounds/Interface/menunav.wav", 0.02, 0.3},
        {"Sounds/Player/step_map_attente1.wav", 0.05, 0.5},
        {"Sounds/Player/step_map_maison1.wav", 0.05, 0.5},
        {"Sounds/Zombies/step_zombie1.wav", 0.1, 1.0},
        {"Sounds/Weapons/M16_tir.wav", 0.1, 1.5},
    };
    // Both bounds are inclusive. The file is read fresh for each case.
    for (const auto& c : cases) {
        const double s = readWav(GAME_DIR / c.path).seconds();
        EXPECT_GE(s, c.minSec) << c.path;
        EXPECT_LE(s, c.maxSec) << c.path;
    }
}

// A loop's seam is no bigger a step than the sound makes anywhere else; a one-shot ends silent.
TEST(SoundFiles, LoopsJoinWithoutAClickAndOneShotsEndSilent) {
    for (const auto& s : soundTable()) {
        const Wav w = readWav(GAME_DIR / s.path);
        // front() and back() below need at least one sample, so an empty data chunk stops the test
        // here.
        ASSERT_FALSE(w.samples.empty()) << s.path;
        const int first = w.samples.front(), last = w.samples.back();
        if (s.flags & audio::FLAG_LOOP) {
            std::vector<int> steps;
            // int16_t values are promoted to int before subtracting, so a jump from -32768 to
            // 32767 gives 65535 without wrapping.
            for (size_t i = 1; i < w.samples.size(); ++i) steps.push_back(std::abs(w.samples[i] - w.samples[i - 1]));
            std::sort(steps.begin(), steps.end());
            // With 1000 steps the index is 990, the 991st smallest. The seam may be no larger than
            // a step that 1% of the sound's own steps exceed.
            const int p99 = steps[steps.size() * 99 / 100];
            EXPECT_LE(std::abs(first - last), p99) << s.path;
        } else {
            // A one-shot must start and end within 64 of zero.
            EXPECT_LE(std::abs(first), 64) << s.path;
            EXPECT_LE(std::abs(last), 64) << s.path;
        }
    }
}

// Runs the generator through the shell into a temporary directory. Then each registered file is
// compared byte for byte with the copy under GAME_DIR. The quotes keep paths with spaces intact,
// and a non-zero exit status fails at once.
TEST(SoundFiles, GeneratorWritesTheSameBytesEveryTime) {
    TempCwd dir;
    const std::string cmd = std::string("\"") + SOUNDGEN_PATH + "\" \"" + dir.path().string() + "\" > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const auto& s : soundTable()) {
        EXPECT_EQ(TempCwd::read((dir.path() / s.path).string()), TempCwd::read((GAME_DIR / s.path).string()))
            << s.path;
    }
}

}  // namespace
