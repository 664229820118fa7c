// Load benchmark: N bots log in, form teams of four, start games and play (walk, shoot, reload,
// ask for information, restart after a game over) for a fixed time against the real server.
// Prints the server's CPU use, the 50th and 99th percentile of its simulation step, the bytes
// each player receives per second and how many bots stayed connected.
//
//   bench_server_load [--players 200,1000] [--seconds 60] [--port 1234] [--server PATH]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <algorithm>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Bot.h"

// Passed to posix_spawn so the server inherits this process's environment.
extern char** environ;

namespace {

// Reads the whole file; a missing log gives an empty string, which the start-up poll treats as not
// yet listening.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Adds utime and stime, fields 14 and 15 of /proc/<pid>/stat, in clock ticks and divides by ticks
// per second. Parsing starts after the last ')' because the command name in field 2 may hold
// spaces or parentheses; substr(close + 2) begins at field 3, hence the counter starting at 3.
// Returns 0 when the file cannot be read.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = content.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(content.substr(close + 2));
  std::string f;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stoull(f);
    if (i == 15) stime = std::stoull(f);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Per-bot state built by pump from the server's lines; read is the index of the first line in
// bot->lines() not yet examined, so each line is handled once. nextActAt and restartAt are nowMs
// times, a restartAt of 0 meaning no restart is pending.
struct Player {
  avbot::Bot* bot = nullptr;
  bool leader = false;
  bool inLobby = false;
  bool hasTeam = false;
  int members = 0;
  bool inGame = false;
  size_t read = 0;
  uint64_t nextActAt = 0;
  uint64_t restartAt = 0;
};

// Starts the server with a fresh database in a new temporary directory and its standard output
// sent to server.log, waits for "listening", brings every bot through login, team and game start,
// then measures one window. A server that fails to start ends the whole process.
void runOnce(const std::string& server, int port, int players, int seconds) {
  char dirTemplate[] = "/tmp/ashenvigil-bench-XXXXXX";
  const std::string dir = mkdtemp(dirTemplate);
  const std::string log = dir + "/server.log";
  std::vector<std::string> args = {server, "--db", dir + "/bench.db", "--seed", "1", "--port-base", std::to_string(port)};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  if (posix_spawn(&pid, server.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    std::cerr << "cannot start " << server << "\n";
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  // Polls the log every 20 ms, up to 200 times, about four seconds in all.
  for (int i = 0; i < 200 && readFile(log).find("listening") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (readFile(log).find("listening") == std::string::npos) {
    std::cerr << "the server did not start (is port " << port << " taken?)\n";
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::exit(1);
  }

  avbot::BotNet net(static_cast<size_t>(players) + 8);
  std::vector<Player> ps(static_cast<size_t>(players));
  std::mt19937 rng(7);
  uint64_t gamesOver = 0;

  // Reads each bot's new lines once; everything else looks at the flags.
  auto pump = [&](int timeoutMs) {
    net.service(timeoutMs);
    const uint64_t t = avbot::nowMs();
    for (Player& p : ps) {
      if (!p.bot) continue;
      const auto& lines = p.bot->lines();
      for (; p.read < lines.size(); ++p.read) {
        const std::string& l = lines[p.read];
        // GOTO_LOBBY ends a game; a leader schedules START_GAME one second later, which the
        // measured loop sends, so teams keep playing after a game over.
        if (l == "GOTO_LOBBY") {
          p.inLobby = true;
          if (p.inGame && p.leader) p.restartAt = t + 1000;
          p.inGame = false;
        } else if (l == "START_MAISON") {
          p.inGame = true;
        } else if (l.rfind("TEAM_OK:", 0) == 0 || l.rfind("TEAM_JOIN_OK:", 0) == 0) {
          p.hasTeam = true;
        } else if (l.rfind("TEAM_MEMBERS:", 0) == 0) {
          // Members are separators plus one: "TEAM_MEMBERS:Nina|Paul" gives 2.
          p.members = static_cast<int>(std::count(l.begin(), l.end(), '|')) + 1;
        } else if (l == "GAME_OVER_SIGNAL" && p.leader) {
          ++gamesOver;
        }
      }
    }
  };
  // Pumps in 5 ms slices until done holds for every bot whose link is not Closed, or until the
  // timeout passes; a timeout returns silently, so later stages go on with whoever made it, and
  // closed bots never hold a stage up.
  auto waitFor = [&](const std::function<bool(const Player&, size_t)>& done, int timeoutMs) {
    const uint64_t until = avbot::nowMs() + static_cast<uint64_t>(timeoutMs);
    while (avbot::nowMs() < until) {
      pump(5);
      bool all = true;
      for (size_t i = 0; i < ps.size() && all; ++i)
        if (ps[i].bot->link() != avbot::Bot::Link::Closed && !done(ps[i], i)) all = false;
      if (all) return;
    }
  };

  // Connect and log in, in batches so the handshakes do not pile up.
  const uint64_t setupStart = avbot::nowMs();
  for (int i = 0; i < players; ++i) {
    ps[static_cast<size_t>(i)].bot = &net.add("127.0.0.1", port);
    // Players 0, 4, 8 and so on lead; player i later joins team T(i/4), so a leader and the next
    // three players share a team.
    ps[static_cast<size_t>(i)].leader = i % 4 == 0;
    // Every 50 bots added, the network is serviced for 20 ms before adding more.
    if (i % 50 == 49) pump(20);
  }
  waitFor([](const Player& p, size_t) { return p.bot->link() == avbot::Bot::Link::Connected; }, 60000);
  auto progress = [&](const char* stage, const std::function<bool(const Player&)>& f) {
    int n = 0;
    for (const Player& p : ps) n += f(p) ? 1 : 0;
    std::fprintf(stderr, "  [%d players] %s: %d after %.1f s\n", players, stage, n,
                 static_cast<double>(avbot::nowMs() - setupStart) / 1000.0);
  };
  progress("connected", [](const Player& p) { return p.bot->link() == avbot::Bot::Link::Connected; });
  for (int i = 0; i < players; ++i) {
    ps[static_cast<size_t>(i)].bot->send("LOGIN:Bot" + std::to_string(i) + ":bench-" + std::to_string(i) + ":");
    // Every arrival is announced to the whole lobby: players arrive at about 100 a second, not all at once.
    if (i % 10 == 9) {
      // After every tenth login the bots are pumped for 100 ms before the next ten are sent.
      const uint64_t until = avbot::nowMs() + 100;
      while (avbot::nowMs() < until) pump(5);
    }
  }
  waitFor([](const Player& p, size_t) { return p.inLobby; }, 120000);
  progress("logged in", [](const Player& p) { return p.inLobby; });
  // Only leaders create teams, and the followers join only after every leader reports a team, so
  // each team name exists before anyone asks to join it.
  for (int i = 0; i < players; i += 4) ps[static_cast<size_t>(i)].bot->send("CREATE_TEAM:T" + std::to_string(i / 4));
  waitFor([](const Player& p, size_t) { return !p.leader || p.hasTeam; }, 60000);
  for (int i = 0; i < players; ++i)
    if (i % 4) ps[static_cast<size_t>(i)].bot->send("JOIN_TEAM:T" + std::to_string(i / 4));
  // A leader at index i waits for min(4, players - i) members: with 10 players, leader 8 waits for
  // 2, since only players 8 and 9 belong to T2.
  waitFor([&](const Player& p, size_t i) { return !p.leader || p.members >= std::min<int>(4, players - static_cast<int>(i)); },
          60000);
  for (Player& p : ps)
    if (p.leader) p.bot->send("START_GAME");
  waitFor([](const Player& p, size_t) { return p.inGame; }, 60000);
  progress("in a game", [](const Player& p) { return p.inGame; });
  const double setupSeconds = static_cast<double>(avbot::nowMs() - setupStart) / 1000.0;

  // The measured window.
  kill(pid, SIGUSR1);
  // Bytes received before the window are subtracted later, so set-up traffic is left out of the
  // per-player rate.
  uint64_t bytesBefore = 0;
  for (Player& p : ps) bytesBefore += p.bot->bytesIn();
  const double cpuBefore = cpuSeconds(pid);
  const uint64_t start = avbot::nowMs();
  const uint64_t end = start + static_cast<uint64_t>(seconds) * 1000;
  static const char* MOVES[] = {"MOVE:Z", "MOVE:S", "MOVE:Q", "MOVE:D"};
  static const char* ASKS[] = {"REQ_ROUND", "REQ_POINTS", "CHECK_AMMO", "CHECK_HEALTH", "REQ_BOX", "ACTION", "REVIVE"};
  gamesOver = 0;
  // Each bot in a game acts every 150 to 449 ms; r picks a move 45% of the time, a shot 40%, a
  // reload 7% and one of the seven requests 8%.
  while (avbot::nowMs() < end) {
    pump(5);
    const uint64_t t = avbot::nowMs();
    for (Player& p : ps) {
      // Tested before the inGame check, since a leader waiting to restart is in the lobby, not in
      // a game.
      if (p.restartAt && t >= p.restartAt) {
        p.restartAt = 0;
        p.bot->send("START_GAME");
      }
      if (!p.inGame || t < p.nextActAt) continue;
      p.nextActAt = t + 150 + rng() % 300;
      const unsigned r = rng() % 100;
      if (r < 45) p.bot->send(MOVES[rng() % 4]);
      else if (r < 85) p.bot->send("SHOOT");
      else if (r < 92) p.bot->send("RELOAD");
      else p.bot->send(ASKS[rng() % 7]);
    }
  }
  const double wall = static_cast<double>(avbot::nowMs() - start) / 1000.0;
  // CPU seconds over wall seconds give the share of one core: 30 s of CPU over a 60 s window
  // prints 50%.
  const double cpu = cpuSeconds(pid) - cpuBefore;
  uint64_t bytesAfter = 0;
  int connected = 0;
  for (Player& p : ps) {
    bytesAfter += p.bot->bytesIn();
    if (p.bot->link() == avbot::Bot::Link::Connected) ++connected;
  }

  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string text = readFile(log);
  // The last step summary covers the measured window.
  const size_t at = text.rfind("steps: ");
  const std::string steps = at == std::string::npos ? "steps: (none)" : text.substr(at, text.find('\n', at) - at);

  std::printf("players=%d seconds=%.1f setup_s=%.1f\n", players, wall, setupSeconds);
  std::printf("  server CPU: %.1f%% of one core\n", 100.0 * cpu / wall);
  std::printf("  simulation %s (step every 25 ms)\n", steps.c_str());
  std::printf("  bytes per player per second: %.0f\n",
              static_cast<double>(bytesAfter - bytesBefore) / wall / players);
  std::printf("  bots still connected: %d of %d\n", connected, players);
  std::printf("  games over during the window: %llu\n", static_cast<unsigned long long>(gamesOver));
  std::fflush(stdout);
  // Removes the temporary directory with its database and log once the figures are printed.
  std::string rm = "rm -rf '" + dir + "'";
  (void)std::system(rm.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string server = AVS_SERVER_BINARY;
  std::vector<int> counts = {200, 1000};
  int seconds = 60;
  int port = 1234;
  // Arguments are read as flag and value pairs; a flag without a value is ignored, unknown flags
  // are skipped, and atoi turns non-numbers into 0.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--server") server = v;
    else if (a == "--seconds") seconds = std::atoi(v.c_str());
    else if (a == "--port") port = std::atoi(v.c_str());
    else if (a == "--players") {
      counts.clear();
      std::stringstream s(v);
      std::string n;
      while (std::getline(s, n, ',')) counts.push_back(std::atoi(n.c_str()));
    }
  }
  // Each count starts its own server in turn, on the same port.
  for (int n : counts) runOnce(server, port, n, seconds);
  return 0;
}
