#pragma once
// The server's rules without the network: logins, the lobby, teams and the games of the
// house. The transport feeds it connections, lines and the clock, and sends what it queues.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "HouseGame.h"
#include "Outbox.h"
#include "PlayerStore.h"
#include "Rules.h"

namespace avs {

enum class Port { Main, Test };

struct ServerConfig {
  uint64_t seed = 1;
  // The test port's password; without one nobody logs in there.
  std::optional<std::string> testPassword;
  Rules rules;
};

class ServerCore {
 public:
  using Logger = std::function<void(const std::string&)>;

  ServerCore(ServerConfig config, PlayerStore& store, Logger log, uint64_t now = 0);

  void connect(int peer, Port port);
  void disconnect(int peer);
  void handleLine(int peer, std::string_view line);
  // Advances the clock and every game. Lines handled afterwards carry this time.
  void tick(uint64_t nowMs);

  Outbox takeOutgoing();
  Outbox& outgoing() { return out_; }

  // Read access for tests and the transport.
  struct Team {
    std::string name;
    std::vector<int> members;  // leader first
    int gameId = 0;
    uint64_t seq = 0;
  };
  struct Player {
    int peer = 0;
    Port port = Port::Main;
    bool loggedIn = false;
    bool closing = false;  // refused: waiting for the transport to close it
    std::string name;
    std::string id;
    int x = 0, y = 0;
    std::string teamKey;
    int gameId = 0;
    uint64_t connectedAt = 0;
    uint64_t windowStart = 0;
    int linesInWindow = 0;
    int moveTokens = 0;
    uint64_t lastRefillAt = 0;
  };
  const Player* player(int peer) const;
  const Team* teamOf(int peer) const;
  HouseGame* gameOf(int peer);
  size_t playerCount() const { return players_.size(); }
  size_t gameCount() const { return games_.size(); }
  uint64_t now() const { return now_; }

 private:
  void send(int peer, std::string line) { out_.push_back({peer, std::move(line), false}); }
  void say(int peer, const std::string& text) { send(peer, "SAY:" + text); }
  void refuse(int peer, const std::string& text);
  void toLobby(int peer, const std::string& line);

  void login(Player& p, std::string_view arg);
  void lobbyMove(Player& p, std::string_view arg);
  void playersList(Player& p);
  void rankings(Player& p);
  void createTeam(Player& p, std::string_view name);
  void joinTeam(Player& p, std::string_view name);
  void listTeams(Player& p);
  void leaveTeam(Player& p, bool quiet);
  void destroyTeam(Player& p);
  void startGame(Player& p);
  void sendMembers(const Team& t);

  void settle(int gameId);
  void saveResults(const std::vector<GameResult>& results);

  ServerConfig config_;
  PlayerStore& store_;
  Logger log_;
  std::mt19937_64 rng_;
  uint64_t startedAt_;
  uint64_t now_;
  Outbox out_;
  std::map<int, Player> players_;
  std::map<std::string, Team> teams_;  // by folded name
  std::map<int, std::unique_ptr<HouseGame>> games_;
  int nextGameId_ = 1;
  uint64_t nextTeamSeq_ = 1;
};

}  // namespace avs
