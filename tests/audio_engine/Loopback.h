#pragma once
// Helpers for hearing the engine through OpenAL Soft's loopback device: test sound files and
// level measurements of the rendered stereo mix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/AudioEngine.h"
#include "platform/AudioLoopback.h"

namespace loop {

constexpr int RATE = audio::LOOPBACK_RATE;

// A 16-bit PCM WAV; `frames` holds interleaved samples in -1..1.
inline void writeWav(const std::string& path, const std::vector<float>& samples, int channels) {
    std::vector<char> b;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(static_cast<char>(v)); b.push_back(static_cast<char>(v >> 8)); };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'}); u32(36 + bytes); b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), {'f', 'm', 't', ' '}); u32(16); u16(1); u16(static_cast<uint16_t>(channels));
    u32(RATE); u32(RATE * 2 * channels); u16(static_cast<uint16_t>(2 * channels)); u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'}); u32(bytes);
    for (float s : samples) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f))));
    std::ofstream(path, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
}

inline std::vector<float> sine(double seconds, double hz = 440.0, double amp = 0.5) {
    std::vector<float> s(static_cast<size_t>(seconds * RATE));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(amp * std::sin(2 * M_PI * hz * i / RATE));
    return s;
}

struct Levels {
    double left = 0, right = 0;
    double total() const { return std::sqrt(left * left + right * right); }
};

// Renders `seconds` of the mix and gives the RMS of each channel.
inline Levels render(double seconds, std::vector<float>* keep = nullptr) {
    const size_t frames = static_cast<size_t>(seconds * RATE);
    std::vector<float> out(frames * 2);
    audio::renderLoopback(out.data(), frames);
    double l = 0, r = 0;
    for (size_t i = 0; i < frames; ++i) {
        l += out[2 * i] * out[2 * i];
        r += out[2 * i + 1] * out[2 * i + 1];
    }
    if (keep != nullptr) *keep = out;
    return {std::sqrt(l / frames), std::sqrt(r / frames)};
}

}  // namespace loop

// Each test runs in a fresh directory on a fresh loopback device.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(audio::initLoopback());
        loop::writeWav("tone.wav", loop::sine(2.0), 1);
    }
    void TearDown() override { audio::shutdown(); }

    // The same sound heard at grid cell (x, y) with the listener on (lx, ly).
    loop::Levels heardAt(float x, float y, float lx = 0, float ly = 0) {
        const audio::Handle h = audio::streamCreateFile("tone.wav", audio::FLAG_3D | audio::FLAG_LOOP);
        EXPECT_NE(h, 0u);
        audio::setListenerPosition(lx, 0, ly);
        audio::set3DMode(h, true);
        audio::set3DPosition(h, x, 0, y);
        audio::apply3D();
        audio::play(h);
        loop::render(0.05);  // let the panning settle
        const loop::Levels l = loop::render(0.2);
        audio::streamFree(h);
        return l;
    }

    TempCwd cwd_;
};
