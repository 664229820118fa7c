#pragma once
// Where player records live. The rules only see this interface; the program uses SQLite,
// the tests an in-memory store.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace avs {

struct PlayerRecord {
  std::string id;
  std::string name;
  int64_t gamesPlayed = 0;
  int64_t zombiesKilled = 0;
  int64_t bestRound = 0;
};

struct GameResult {
  std::string id;
  std::string name;
  int64_t kills = 0;
  int64_t round = 0;
};

class PlayerStore {
 public:
  virtual ~PlayerStore() = default;
  // Creates the record if needed and remembers the latest name. False when it could not be written.
  virtual bool recordLogin(const std::string& id, const std::string& name) = 0;
  // Adds finished games, all in one transaction.
  virtual bool recordGames(const std::vector<GameResult>& results) = 0;
  // Best players first: most zombies killed, then best round.
  virtual std::vector<PlayerRecord> topPlayers(int count) = 0;
};

class MemoryPlayerStore : public PlayerStore {
 public:
  bool recordLogin(const std::string& id, const std::string& name) override;
  bool recordGames(const std::vector<GameResult>& results) override;
  std::vector<PlayerRecord> topPlayers(int count) override;

  std::map<std::string, PlayerRecord> records;
  bool failWrites = false;
};

// Ranking order shared by every store.
bool rankedBefore(const PlayerRecord& a, const PlayerRecord& b);

}  // namespace avs
