// AshenVigilServer: hosts games of Ashen Vigil over ENet. The rules live in the core
// library; this file is the transport, the clock, the database file and the signals.
#include <enet/enet.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ServerCore.h"
#include "SqlitePlayerStore.h"
#include "StepStats.h"
#include "Text.h"

namespace {

constexpr int PORT_MAIN = 1234;
// Game step period in milliseconds; core.tick is called about this often, with time measured from
// server start.
constexpr uint64_t STEP_MS = 25;
// Peer limits handed to enet_host_create for the main host and for the test host.
constexpr size_t MAIN_PEERS = 4000;
constexpr size_t TEST_PEERS = 64;

// Written only by the signal handlers and polled by the main loop; no other work is done inside a
// handler.
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t statsRequested = 0;
void onSignal(int) { stopRequested = 1; }
void onStatsSignal(int) { statsRequested = 1; }

void usage(std::ostream& os) {
  os << "Usage: AshenVigilServer [--bind ADDRESS] [--db FILE] [--seed N] [--start-points N] [--port-base N]\n"
        "  --bind ADDRESS     address to listen on (default 127.0.0.1; 0.0.0.0 to host for others)\n"
        "  --db FILE          player records (default ashenvigil.db beside the server)\n"
        "  --seed N           seed of the game's random draws (default: from the clock)\n"
        "  --start-points N   points each player starts a game with (default 500)\n"
        "  --port-base N      main server port (default 1234); the test server listens on the next one\n"
        "The test server opens only when ASHENVIGIL_TEST_PASSWORD is set in the environment.\n";
}

std::string besideExecutable(const std::string& file) {
  char buf[4096];
  // readlink does not add a terminating NUL, so the string is built from the returned length and
  // one byte of the buffer stays spare. On failure the bare file name is used, relative to the
  // working directory.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return file;
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? file : path.substr(0, slash + 1) + file;
}

uint64_t monotonicMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void logLine(const std::string& text) {
  std::cout << text << std::endl;
}

struct Transport {
  std::map<int, ENetPeer*> peers;
  int nextPeerId = 1;
};

}  // namespace

int main(int argc, char** argv) {
  std::string bind = "127.0.0.1";
  std::string dbPath = besideExecutable("ashenvigil.db");
  std::optional<uint64_t> seed;
  // -1 means the option was not given, so the rules keep their own default.
  int startPoints = -1;
  int portBase = PORT_MAIN;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // value() consumes the next argument by advancing i; when none is left the condition fails and
    // the argument falls through to the error branch.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (a == "--help" || a == "-h") {
      usage(std::cout);
      return 0;
    }
    std::optional<std::string> v;
    if (a == "--bind" && (v = value())) bind = *v;
    else if (a == "--db" && (v = value())) dbPath = *v;
    else if (a == "--seed" && (v = value()) && avs::parseUnsigned(*v)) seed = avs::parseUnsigned(*v);
    else if (a == "--start-points" && (v = value()) && avs::parseUnsigned(*v, 9)) startPoints = static_cast<int>(*avs::parseUnsigned(*v, 9));
    else if (a == "--port-base" && (v = value()) && avs::parseUnsigned(*v, 5) && *avs::parseUnsigned(*v, 5) > 0 &&
             *avs::parseUnsigned(*v, 5) < 65535)
      portBase = static_cast<int>(*avs::parseUnsigned(*v, 5));
    else {
      std::cerr << "AshenVigilServer: bad argument: " << a << "\n";
      usage(std::cerr);
      return 2;
    }
  }

  avs::ServerConfig config;
  // Without --seed, the clock's raw count becomes the seed, so each run draws differently.
  config.seed = seed ? *seed : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  if (startPoints >= 0) config.rules.startPoints = startPoints;
  const char* testPassword = std::getenv("ASHENVIGIL_TEST_PASSWORD");
  // An empty variable counts as unset and keeps the test port closed.
  if (testPassword && *testPassword) config.testPassword = std::string(testPassword);

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  // With SIGPIPE ignored, a write on a closed socket returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  // SIGUSR1 prints the step figures so far and starts counting afresh (used by the benchmark).
  std::signal(SIGUSR1, onStatsSignal);

  if (enet_initialize() != 0) {
    std::cerr << "AshenVigilServer: cannot initialise ENet\n";
    return 1;
  }
  auto makeHost = [&](int port, size_t peers) -> ENetHost* {
    ENetAddress address;
    if (bind == "0.0.0.0") address.host = ENET_HOST_ANY;
    else if (enet_address_set_host(&address, bind.c_str()) != 0) return nullptr;
    address.port = static_cast<enet_uint16>(port);
    // Two channels and no bandwidth limits (0 means none for ENet); every send uses channel 0.
    return enet_host_create(&address, peers, 2, 0, 0);
  };
  ENetHost* mainHost = makeHost(portBase, MAIN_PEERS);
  if (!mainHost) {
    std::cerr << "AshenVigilServer: cannot listen on " << bind << ":" << portBase << "\n";
    enet_deinitialize();
    return 1;
  }
  ENetHost* testHost = nullptr;
  if (config.testPassword) {
    testHost = makeHost(portBase + 1, TEST_PEERS);
    if (!testHost) {
      std::cerr << "AshenVigilServer: cannot listen on " << bind << ":" << portBase + 1 << "\n";
      enet_host_destroy(mainHost);
      enet_deinitialize();
      return 1;
    }
  }

  auto store = std::make_unique<avs::SqlitePlayerStore>(dbPath);
  // The server keeps running without a database; the store's methods then report failure.
  if (!store->isOpen())
    logLine("database: cannot open " + dbPath + " (" + store->lastError() + "); records will not be kept");

  const uint64_t startMs = monotonicMs();
  avs::ServerCore core(config, *store, logLine, 0);
  Transport transport;
  avs::StepStats stats;

  logLine("AshenVigilServer listening on " + bind + ":" + std::to_string(portBase) +
          (testHost ? " and test port " + std::to_string(portBase + 1) : " (test port closed)"));

  auto flushOutgoing = [&]() {
    for (avs::Outgoing& o : core.takeOutgoing()) {
      auto it = transport.peers.find(o.peer);
      // Lines for peers that have already left are dropped.
      if (it == transport.peers.end()) continue;
      // The terminating NUL is sent too (size + 1); the receiving side stops at the first NUL
      // through strnlen, or at the packet end if there is none.
      ENetPacket* packet = enet_packet_create(o.line.c_str(), o.line.size() + 1, ENET_PACKET_FLAG_RELIABLE);
      // ENet keeps the packet only when the send succeeds, so a refused packet is freed here.
      if (enet_peer_send(it->second, 0, packet) != 0) enet_packet_destroy(packet);
      if (o.disconnectAfter) {
        // disconnect_later lets queued packets, including this last line, go out first. Clearing
        // data and erasing the id make the later DISCONNECT event read id 0 and skip
        // core.disconnect, so the core is told only once.
        enet_peer_disconnect_later(it->second, 0);
        it->second->data = nullptr;
        transport.peers.erase(it);
        core.disconnect(o.peer);
      }
    }
    enet_host_flush(mainHost);
    if (testHost) enet_host_flush(testHost);
  };

  auto serviceHost = [&](ENetHost* host, avs::Port port, enet_uint32 timeout) {
    ENetEvent event;
    // The first call waits up to timeout for an event; enet_host_check_events then drains the
    // events already received without waiting.
    int r = enet_host_service(host, &event, timeout);
    while (r > 0) {
      switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
          // Ids start at 1 and are never reused, so a 0 in peer->data marks a peer the core no
          // longer tracks.
          const int id = transport.nextPeerId++;
          event.peer->data = reinterpret_cast<void*>(static_cast<intptr_t>(id));
          transport.peers[id] = event.peer;
          core.connect(id, port);
          break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
          const int id = static_cast<int>(reinterpret_cast<intptr_t>(event.peer->data));
          if (id) {
            const char* bytes = reinterpret_cast<const char*>(event.packet->data);
            const size_t len = strnlen(bytes, event.packet->dataLength);
            core.handleLine(id, std::string_view(bytes, len));
          }
          // The packet is freed on both paths, including for untracked peers.
          enet_packet_destroy(event.packet);
          break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
          const int id = static_cast<int>(reinterpret_cast<intptr_t>(event.peer->data));
          if (id) {
            transport.peers.erase(id);
            core.disconnect(id);
          }
          event.peer->data = nullptr;
          break;
        }
        case ENET_EVENT_TYPE_NONE:
          break;
      }
      r = enet_host_check_events(host, &event);
    }
  };

  uint64_t nextStep = STEP_MS;
  while (!stopRequested) {
    if (statsRequested) {
      statsRequested = 0;
      logLine(stats.summary());
      // The figures are reset after printing, so each SIGUSR1 covers only the steps since the last
      // one.
      stats = avs::StepStats();
    }
    const uint64_t now = monotonicMs() - startMs;
    // The wait is capped at 5 ms, so signals and the test host (serviced with a zero timeout) are
    // checked often, even between steps.
    const uint64_t wait = nextStep > now ? std::min<uint64_t>(nextStep - now, 5) : 0;
    serviceHost(mainHost, avs::Port::Main, static_cast<enet_uint32>(wait));
    if (testHost) serviceHost(testHost, avs::Port::Test, 0);
    flushOutgoing();
    const uint64_t after = monotonicMs() - startMs;
    if (after >= nextStep) {
      const auto t0 = std::chrono::steady_clock::now();
      // The core receives milliseconds elapsed since start, not a step count.
      core.tick(after);
      const auto t1 = std::chrono::steady_clock::now();
      stats.add(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count()));
      flushOutgoing();
      // A late tick moves the deadline to now. With nextStep 100 and a tick at 180, nextStep
      // becomes 180, the next pass ticks again at once and sets max(205, about 180) = 205. Missed
      // steps are not replayed one by one.
      nextStep = std::max(nextStep + STEP_MS, after);
    }
  }

  logLine("shutting down");
  for (auto& [id, peer] : transport.peers) {
    // Clearing data makes any events serviced during the drain look untracked; the drain loop
    // discards them anyway.
    peer->data = nullptr;
    enet_peer_disconnect(peer, 0);
  }
  transport.peers.clear();
  // Give the disconnect requests a moment to leave.
  const uint64_t until = monotonicMs() + 300;
  ENetEvent event;
  while (monotonicMs() < until) {
    enet_host_service(mainHost, &event, 10);
    if (testHost) enet_host_service(testHost, &event, 0);
  }
  enet_host_destroy(mainHost);
  if (testHost) enet_host_destroy(testHost);
  enet_deinitialize();
  // The database is closed before the final summary is logged.
  store.reset();
  logLine(stats.summary());
  logLine("stopped");
  return 0;
}
