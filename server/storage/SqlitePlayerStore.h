#pragma once
#include <string>

#include "PlayerStore.h"

struct sqlite3;

namespace avs {

// Player records in one SQLite file. Every write is one transaction; a failed write is
// reported to the caller, which keeps the server running.
class SqlitePlayerStore : public PlayerStore {
 public:
  explicit SqlitePlayerStore(const std::string& path);
  ~SqlitePlayerStore() override;
  SqlitePlayerStore(const SqlitePlayerStore&) = delete;
  SqlitePlayerStore& operator=(const SqlitePlayerStore&) = delete;

  bool isOpen() const { return db_ != nullptr; }
  const std::string& lastError() const { return error_; }

  bool recordLogin(const std::string& id, const std::string& name) override;
  bool recordGames(const std::vector<GameResult>& results) override;
  std::vector<PlayerRecord> topPlayers(int count) override;

 private:
  bool exec(const char* sql);
  void noteError();

  sqlite3* db_ = nullptr;
  std::string error_;
};

}  // namespace avs
