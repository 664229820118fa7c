// Any line the server may send goes through the dispatcher: it must never crash or misbehave.
// Each input is also read as the fields of "POS:" and checked against standard stream input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "ClientState.h"
#include "PacketHandler.h"
#include "platform/AudioEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        audio::init();
        myProfile = PlayerProfile{"Nina", "me-1"};
        return true;
    }();
    (void)started;

    const std::string line(reinterpret_cast<const char*>(data), size);
    handleIncomingPacket(line);

    // Keep memory flat over long runs: the zombie list and the fakes' records only grow.
    if (localZombies.size() > 64) localZombies.clear();
    if (fake::spoken.size() > 64 || fake::streams.size() > 64 || fake::audioLog.size() > 256) {
        fake::reset();
        releaseFinishedBonusStreams();
        audio::init();
    }

    const int32_t x0 = 11, y0 = 12;
    localPlayer = PlayerClient{x0, y0};
    handleIncomingPacket("POS:" + line);
    std::istringstream in(line);
    int32_t x = x0, y = y0;
    in >> x;
    in.get();
    in >> y;
    if (localPlayer.x != x || localPlayer.y != y) std::abort();
    return 0;
}
