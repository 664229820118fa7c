/*
 * Keeps per-player totals in one SQLite table, players, keyed by login id. The constructor opens
 * or creates the file, switches it to WAL and creates the table; if any of that fails, db_ is left
 * null, and every method then returns false or an empty list. Statement ties each prepared query
 * to its scope, while noteError and exec store the last SQLite message in error_ for lastError.
 */
#include "SqlitePlayerStore.h"

#include <sqlite3.h>

namespace avs {

namespace {

// Prepared statement released on every path.
struct Statement {
  sqlite3_stmt* s = nullptr;
  // A failed prepare leaves s null, so operator bool is false; sqlite3_finalize on null does
  // nothing, so the destructor works either way.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
  ~Statement() { sqlite3_finalize(s); }
  explicit operator bool() const { return s != nullptr; }
};

}  // namespace

SqlitePlayerStore::SqlitePlayerStore(const std::string& path) {
  // sqlite3_open_v2 can hand back a handle even on failure, so the message is read from it before
  // it is closed. NOMUTEX opens the connection without its own mutex, for use from a single
  // thread.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    noteError();
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  // Waits up to 200 ms for a lock held by another connection before giving up with a busy error.
  sqlite3_busy_timeout(db_, 200);
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  if (!exec("CREATE TABLE IF NOT EXISTS players ("
            " id TEXT PRIMARY KEY,"
            " name TEXT NOT NULL,"
            " games_played INTEGER NOT NULL DEFAULT 0,"
            " zombies_killed INTEGER NOT NULL DEFAULT 0,"
            " best_round INTEGER NOT NULL DEFAULT 0)")) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

SqlitePlayerStore::~SqlitePlayerStore() {
  if (db_) sqlite3_close(db_);
}

// Falls back to fixed text when there is no handle to ask.
void SqlitePlayerStore::noteError() { error_ = db_ ? sqlite3_errmsg(db_) : "cannot open the database"; }

bool SqlitePlayerStore::exec(const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  error_ = msg ? msg : "error";
  sqlite3_free(msg);
  return false;
}

bool SqlitePlayerStore::recordLogin(const std::string& id, const std::string& name) {
  if (!db_) return false;
  // A new id gets the column defaults of 0; a known id only has its name replaced and keeps its
  // counters.
  Statement st(db_,
               "INSERT INTO players (id, name) VALUES (?1, ?2) "
               "ON CONFLICT(id) DO UPDATE SET name = excluded.name");
  // The comma operator records the message and then returns false.
  if (!st) return noteError(), false;
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the strings need not outlive the step.
  sqlite3_bind_text(st.s, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st.s, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st.s) != SQLITE_DONE) return noteError(), false;
  return true;
}

bool SqlitePlayerStore::recordGames(const std::vector<GameResult>& results) {
  if (!db_) return false;
  if (results.empty()) return true;
  // IMMEDIATE takes the write lock at the start, so all rows of the batch are written as one unit.
  if (!exec("BEGIN IMMEDIATE")) return false;
  {
    // Each result adds one game and its kills and raises the best round: a row (3 games, 40 kills,
    // best 7) plus a result of 12 kills in round 5 becomes (4, 52, 7). An id listed twice in
    // results is counted twice.
    Statement st(db_,
                 "INSERT INTO players (id, name, games_played, zombies_killed, best_round) VALUES (?1, ?2, 1, ?3, ?4) "
                 "ON CONFLICT(id) DO UPDATE SET name = excluded.name, games_played = games_played + 1, "
                 "zombies_killed = zombies_killed + excluded.zombies_killed, "
                 "best_round = MAX(best_round, excluded.best_round)");
    bool ok = static_cast<bool>(st);
    for (const GameResult& r : results) {
      if (!ok) break;
      // The statement is reset so that it can be bound and stepped again for the next result.
      sqlite3_reset(st.s);
      sqlite3_bind_text(st.s, 1, r.id.data(), static_cast<int>(r.id.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(st.s, 2, r.name.data(), static_cast<int>(r.name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(st.s, 3, r.kills);
      sqlite3_bind_int64(st.s, 4, r.round);
      ok = sqlite3_step(st.s) == SQLITE_DONE;
    }
    if (!ok) {
      // The message is taken before ROLLBACK so that it describes the failed step.
      noteError();
      exec("ROLLBACK");
      return false;
    }
  }
  // The inner block has already finalised the statement; if COMMIT fails, exec's message stays in
  // error_ and the batch is rolled back.
  if (!exec("COMMIT")) {
    exec("ROLLBACK");
    return false;
  }
  return true;
}

std::vector<PlayerRecord> SqlitePlayerStore::topPlayers(int count) {
  std::vector<PlayerRecord> out;
  if (!db_) return out;
  Statement st(db_,
               "SELECT id, name, games_played, zombies_killed, best_round FROM players "
               "ORDER BY zombies_killed DESC, best_round DESC, id ASC LIMIT ?1");
  if (!st) return noteError(), out;
  sqlite3_bind_int(st.s, 1, count);
  while (sqlite3_step(st.s) == SQLITE_ROW) {
    PlayerRecord r;
    r.id = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
    r.name = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 1));
    r.gamesPlayed = sqlite3_column_int64(st.s, 2);
    r.zombiesKilled = sqlite3_column_int64(st.s, 3);
    r.bestRound = sqlite3_column_int64(st.s, 4);
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace avs
