/*
 * Checks the SQLite-backed player store through its public calls. Records written by one store
 * object are read back by a second one opened on the same file. Text containing SQL syntax is kept
 * as plain data. A path whose directory does not exist leaves the store closed, and every call
 * then fails without crashing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SqlitePlayerStore.h"
#include "TempDir.h"

namespace {

TEST(SqliteStore, RecordsSurviveReopeningAndRankTheBest) {
  TempCwd dir;
  {
    avs::SqlitePlayerStore store("players.db");
    ASSERT_TRUE(store.isOpen());
    EXPECT_TRUE(store.recordLogin("a", "Alice"));
    EXPECT_TRUE(store.recordLogin("b", "Bob"));
    EXPECT_TRUE(store.recordGames({{"a", "Alice", 5, 3}, {"b", "Bob", 7, 2}}));
    // A second game for "a" under a new name: the read-back expects the name replaced by "Alice2",
    // two games, kills summed to 5+4=9 and best round the larger of 3 and 2. Alice leads Bob on
    // both kills (9 against 7) and round (3 against 2).
    EXPECT_TRUE(store.recordGames({{"a", "Alice2", 4, 2}}));
  }
  avs::SqlitePlayerStore store("players.db");
  const auto top = store.topPlayers(5);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].id, "a");
  EXPECT_EQ(top[0].name, "Alice2");
  EXPECT_EQ(top[0].gamesPlayed, 2);
  EXPECT_EQ(top[0].zombiesKilled, 9);
  EXPECT_EQ(top[0].bestRound, 3);
  EXPECT_EQ(top[1].id, "b");
  EXPECT_EQ(store.topPlayers(1).size(), 1u);
}

TEST(SqliteStore, HostileTextIsStoredAsData) {
  TempCwd dir;
  avs::SqlitePlayerStore store("players.db");
  const std::string evil = "x'); DROP TABLE players; --";
  EXPECT_TRUE(store.recordLogin(evil, evil));
  EXPECT_TRUE(store.recordGames({{evil, evil, 1, 1}}));
  const auto top = store.topPlayers(5);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].name, evil);
}

TEST(SqliteStore, AnUnwritablePlaceFailsWithoutCrashing) {
  TempCwd dir;
  std::filesystem::create_directory("sub");
  avs::SqlitePlayerStore store("sub/missing/players.db");
  EXPECT_FALSE(store.isOpen());
  EXPECT_FALSE(store.recordLogin("a", "Alice"));
  EXPECT_FALSE(store.recordGames({{"a", "Alice", 1, 1}}));
  EXPECT_TRUE(store.topPlayers(5).empty());
}

}  // namespace
