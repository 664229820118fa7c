// Time from a packet's arrival at the client's socket to the end of the loop turn that played its
// sound: the server sends "Z_POS:" lines over loopback; the client waits for its socket to become
// readable, notes the time, and runs the network service of one main-loop turn.
#include <enet/enet.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "FakePlatform.h"
#include "Network.h"
#include "PacketHandler.h"
#include "ScriptedServer.h"
#include "platform/AudioEngine.h"

using Clock = std::chrono::steady_clock;

int main() {
    fake::reset();
    audio::init();
    ScriptedServer server;
    if (!connectToServer("127.0.0.1", server.port())) {
        std::printf("no connection\n");
        return 1;
    }
    pumpClientUntil([&] { return server.connects() > 0; });

    constexpr int SAMPLES = 1000;
    std::vector<double> micros;
    micros.reserve(SAMPLES);
    for (int i = 0; i < SAMPLES; ++i) {
        localZombies = {{1, 0, 0}};
        const int x = 1 + i % 19;
        server.sendLine("Z_POS:1," + std::to_string(x) + ",5");

        pollfd socketReady{client->socket, POLLIN, 0};
        if (poll(&socketReady, 1, 2000) <= 0) {
            std::printf("packet %d never arrived\n", i);
            return 1;
        }
        const auto arrived = Clock::now();
        updateNetworkStatus();
        const auto handled = Clock::now();
        if (localZombies[0].x != x) {
            // The datagram held only an acknowledgement; the line comes in a later turn.
            --i;
            continue;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(handled - arrived).count());
        if (fake::audioLog.size() > 4096) fake::audioLog.clear();
    }
    disconnectFromServer();

    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) { return micros[static_cast<size_t>(q * (micros.size() - 1))]; };
    std::printf("packet at socket -> zombie step played, same loop turn (%zu packets, loopback ENet)\n",
                micros.size());
    std::printf("  median %.1f us   p90 %.1f us   p99 %.1f us   max %.1f us\n", at(0.5), at(0.9), at(0.99),
                micros.back());
    std::printf("  the main loop's own 10 ms pause adds up to 10000 us before the turn begins\n");
    return 0;
}
