/*
 * Keeps player records in a map keyed by identifier and ranks them with one comparison. Setting
 * failWrites makes both writers return false before touching any record, so a failed write leaves
 * the map unchanged.
 */
#include "PlayerStore.h"

#include <algorithm>

namespace avs {

// Strict order: more kills first, then the higher best round, then the smaller id as the
// tie-break.
bool rankedBefore(const PlayerRecord& a, const PlayerRecord& b) {
  if (a.zombiesKilled != b.zombiesKilled) return a.zombiesKilled > b.zombiesKilled;
  if (a.bestRound != b.bestRound) return a.bestRound > b.bestRound;
  return a.id < b.id;
}

bool MemoryPlayerStore::recordLogin(const std::string& id, const std::string& name) {
  if (failWrites) return false;
  PlayerRecord& r = records[id];
  r.id = id;
  r.name = name;
  return true;
}

bool MemoryPlayerStore::recordGames(const std::vector<GameResult>& results) {
  if (failWrites) return false;
  // A batch that names one id twice adds both games to that record.
  for (const GameResult& g : results) {
    PlayerRecord& r = records[g.id];
    r.id = g.id;
    r.name = g.name;
    r.gamesPlayed += 1;
    r.zombiesKilled += g.kills;
    r.bestRound = std::max(r.bestRound, g.round);
  }
  return true;
}

std::vector<PlayerRecord> MemoryPlayerStore::topPlayers(int count) {
  std::vector<PlayerRecord> all;
  for (const auto& [id, r] : records) all.push_back(r);
  std::sort(all.begin(), all.end(), rankedBefore);
  if (static_cast<int>(all.size()) > count) all.resize(static_cast<size_t>(count));
  return all;
}

}  // namespace avs
