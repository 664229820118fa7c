// Latency from a play call to the first audible sample, through a device simulated on OpenAL
// Soft's loopback output: a thread renders one period at a time at the real pace, and a rendered
// period reaches the speaker after the periods queued before it. Also prints the mixing cost of
// one period with every game sound playing, against the period's length (the underrun margin).
#include <AL/alc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Audio.h"
#include "AudioEvents.h"
#include "VolumeManager.h"
#include "platform/AudioEngine.h"
#include "platform/AudioLoopback.h"

namespace {

constexpr int PERIOD_FRAMES = 256;  // what the engine asks OpenAL Soft for
constexpr int PERIODS = 3;          // OpenAL Soft's default number of periods
constexpr int RATE = audio::LOOPBACK_RATE;
using Clock = std::chrono::steady_clock;

void writeClick(const char* path) {
    // A sound that is loud from its very first sample, so the onset is unambiguous.
    std::vector<int16_t> pcm(RATE / 10);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(20000 * std::sin(2 * M_PI * 1000 * i / RATE + 1.0));
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
    f.write("RIFF", 4); u32(36 + bytes); f.write("WAVEfmt ", 8); u32(16); u16(1); u16(1); u32(RATE); u32(RATE * 2);
    u16(2); u16(16); f.write("data", 4); u32(bytes);
    f.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

void grantedByRealDevice() {
    if (!audio::init()) {
        std::printf("no output device could be opened\n");
        return;
    }
    ALCdevice* dev = alcGetContextsDevice(alcGetCurrentContext());
    ALCint freq = 0, refresh = 0;
    alcGetIntegerv(dev, ALC_FREQUENCY, 1, &freq);
    alcGetIntegerv(dev, ALC_REFRESH, 1, &refresh);
    std::printf("device \"%s\": %d Hz, refresh %d Hz -> update of %d frames (%.2f ms)\n",
                alcGetString(dev, ALC_DEVICE_SPECIFIER), freq, refresh, refresh ? freq / refresh : 0,
                refresh ? 1000.0 / refresh : 0.0);
    audio::shutdown();
}

}  // namespace

int main() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (chdir(ASHENVIGIL_GAME_DIR) != 0) {
        std::perror("chdir");
        return 1;
    }
    grantedByRealDevice();

    if (!audio::initLoopback()) {
        std::printf("loopback device unavailable\n");
        return 1;
    }
    const char* clickPath = "/tmp/ashenvigil-latency-click.wav";
    writeClick(clickPath);
    const audio::Handle click = audio::streamCreateFile(clickPath, audio::FLAG_3D);
    std::remove(clickPath);

    // Mixing cost with the whole sound set playing at once, placed around the listener.
    initVolumeManager();
    initAudio();  // the loopback device is already open: this registers the 69 sounds on it
    int i = 0;
    for (const auto& s : soundTable()) {
        audio::setLoop(getSoundHandle(s.name), true);  // keep every one of them sounding
        playSound(s.name, i % 21, (i * 7) % 21);
        ++i;
    }
    std::vector<float> block(PERIOD_FRAMES * 2);
    const auto c0 = Clock::now();
    const int costBlocks = 2000;
    for (int b = 0; b < costBlocks; ++b) audio::renderLoopback(block.data(), PERIOD_FRAMES);
    const double perBlockMs = std::chrono::duration<double, std::milli>(Clock::now() - c0).count() / costBlocks;
    for (const auto& s : soundTable()) audio::stop(getSoundHandle(s.name));
    std::printf("mixing one %d-frame period (%.2f ms of sound) with all %zu sounds playing: %.3f ms of CPU (%.1f %%)\n",
                PERIOD_FRAMES, 1000.0 * PERIOD_FRAMES / RATE, soundTable().size(), perBlockMs,
                100.0 * perBlockMs / (1000.0 * PERIOD_FRAMES / RATE));

    // The simulated device.
    std::atomic<bool> running{true};
    std::atomic<bool> armed{false};
    std::atomic<int64_t> playAtNs{0};
    std::vector<double> latencies;
    std::mutex latMu;
    std::thread device([&] {
        const auto period = std::chrono::nanoseconds(1000000000LL * PERIOD_FRAMES / RATE);
        auto next = Clock::now();
        std::vector<float> out(PERIOD_FRAMES * 2);
        while (running) {
            const auto renderedAt = Clock::now();
            audio::renderLoopback(out.data(), PERIOD_FRAMES);
            if (armed) {
                for (int k = 0; k < PERIOD_FRAMES; ++k) {
                    if (std::fabs(out[2 * k]) + std::fabs(out[2 * k + 1]) > 1e-3) {
                        const double waitMs =
                            (renderedAt.time_since_epoch().count() - playAtNs.load()) / 1e6;
                        const double queuedMs = 1000.0 * ((PERIODS - 1) * PERIOD_FRAMES + k) / RATE;
                        std::lock_guard<std::mutex> lock(latMu);
                        latencies.push_back(waitMs + queuedMs);
                        armed = false;
                        break;
                    }
                }
            }
            next += period;
            std::this_thread::sleep_until(next);
        }
    });

    std::mt19937 rng(42);
    std::uniform_int_distribution<int> jitterUs(0, 20000);
    double callUs = 0;
    const int trials = 100;
    for (int t = 0; t < trials; ++t) {
        std::this_thread::sleep_for(std::chrono::microseconds(30000 + jitterUs(rng)));
        audio::stop(click);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        playAtNs = Clock::now().time_since_epoch().count();
        armed = true;
        const auto c = Clock::now();
        audio::setVolume(click, 1.0f);
        audio::set3DMode(click, false);
        audio::apply3D();
        audio::play(click);
        callUs += std::chrono::duration<double, std::micro>(Clock::now() - c).count();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    running = false;
    device.join();

    std::sort(latencies.begin(), latencies.end());
    double sum = 0;
    for (double l : latencies) sum += l;
    std::printf("buffer: %d periods of %d frames at %d Hz = %.2f ms of buffering\n", PERIODS, PERIOD_FRAMES, RATE,
                1000.0 * PERIODS * PERIOD_FRAMES / RATE);
    std::printf("play call (volume, 3D off, apply, play): %.1f us on average\n", callUs / trials);
    if (!latencies.empty()) {
        std::printf("play call -> first audible sample at the speaker over %zu plays: min %.2f ms, median %.2f ms, "
                    "mean %.2f ms, max %.2f ms\n",
                    latencies.size(), latencies.front(), latencies[latencies.size() / 2], sum / latencies.size(),
                    latencies.back());
    }
    cleanupAudio();
    return 0;
}
