#pragma once
// A server core on a simulated clock with an in-memory store, and helpers to talk to it as
// numbered peers and read back what each peer was sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ServerCore.h"

namespace avs_test {

class CoreFixture : public ::testing::Test {
 protected:
  CoreFixture() { reset(); }

  void reset(std::optional<std::string> testPassword = std::nullopt) {
    avs::ServerConfig cfg;
    cfg.seed = 42;
    cfg.testPassword = std::move(testPassword);
    cfg.rules = rules;
    log.clear();
    core = std::make_unique<avs::ServerCore>(cfg, store, [this](const std::string& l) { log.push_back(l); }, 0);
    now = 0;
  }

  void connect(int peer, avs::Port port = avs::Port::Main) { core->connect(peer, port); }

  // Connects and logs in; the name is also used to build the identifier.
  void login(int peer, const std::string& name) {
    connect(peer);
    send(peer, "LOGIN:" + name + ":id-" + name + ":");
  }

  void send(int peer, const std::string& line) {
    core->handleLine(peer, line);
    collect();
  }

  void advance(uint64_t ms) {
    // Small steps, as the real server ticks.
    const uint64_t end = now + ms;
    while (now < end) {
      now = std::min(end, now + 25);
      core->tick(now);
    }
    collect();
  }

  void collect() {
    for (avs::Outgoing& o : core->takeOutgoing()) {
      inbox[o.peer].push_back(o.line);
      if (o.disconnectAfter) closed.push_back(o.peer);
    }
  }

  // Lines received by a peer since the last call, then forgets them.
  std::vector<std::string> take(int peer) {
    std::vector<std::string> v;
    v.swap(inbox[peer]);
    return v;
  }
  void clearAll() { inbox.clear(); }

  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static bool hasPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
  static std::string firstWithPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) return l;
    return {};
  }

  // A started game for the given peers (the first one leads), right after START_MAISON.
  avs::HouseGame& startGame(const std::vector<std::pair<int, std::string>>& members, const std::string& team = "Alpha") {
    for (const auto& [peer, name] : members) login(peer, name);
    send(members[0].first, "CREATE_TEAM:" + team);
    for (size_t i = 1; i < members.size(); ++i) send(members[i].first, "JOIN_TEAM:" + team);
    send(members[0].first, "START_GAME");
    clearAll();
    return *core->gameOf(members[0].first);
  }

  avs::Rules rules;
  avs::MemoryPlayerStore store;
  std::unique_ptr<avs::ServerCore> core;
  std::vector<std::string> log;
  std::map<int, std::vector<std::string>> inbox;
  std::vector<int> closed;
  uint64_t now = 0;
};

}  // namespace avs_test
