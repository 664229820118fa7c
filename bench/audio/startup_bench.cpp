// Start-up of the audio subsystem as the game does it: the volume file, then the device and all
// 69 sounds opened from the game directory. Prints time and peak memory.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Audio.h"
#include "AudioEvents.h"
#include "VolumeManager.h"
#include "platform/AudioEngine.h"

static long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int main() {
    // No sound card here: OpenAL Soft's null output still mixes like a real device.
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (chdir(ASHENVIGIL_GAME_DIR) != 0) {
        std::perror("chdir");
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const long before = peakKb();
    for (int run = 0; run < 5; ++run) {
        const auto t0 = Clock::now();
        initVolumeManager();
        initAudio();
        const auto t1 = Clock::now();
        int loaded = 0;
        for (const auto& s : soundTable()) loaded += hasSound(s.name) ? 1 : 0;
        std::printf("run %d: initVolumeManager + initAudio %.2f ms, %d/%zu sounds open, peak RSS %.1f MB "
                    "(%.1f MB before start-up)\n",
                    run + 1, std::chrono::duration<double, std::milli>(t1 - t0).count(), loaded, soundTable().size(),
                    peakKb() / 1024.0, before / 1024.0);
        cleanupAudio();
    }
    // Where the time goes: the device, then the files (decoding the short ones, opening the music).
    const auto t0 = Clock::now();
    audio::init();
    const auto t1 = Clock::now();
    loadAllGameSounds();
    const auto t2 = Clock::now();
    std::printf("breakdown: device %.2f ms, registering the sounds %.2f ms\n",
                std::chrono::duration<double, std::milli>(t1 - t0).count(),
                std::chrono::duration<double, std::milli>(t2 - t1).count());
    cleanupAudio();
    return 0;
}
