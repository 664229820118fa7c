#pragma once
// Every number of the house game in one place, so the rules can be tuned and tested by name.
#include <cstdint>
#include <string_view>
#include <vector>

namespace avs {

constexpr int MAP_MIN = 0;
constexpr int MAP_MAX = 20;
constexpr size_t MAX_LINE_BYTES = 512;
constexpr int MAX_LINES_PER_SECOND = 50;
constexpr size_t MAX_NAME_BYTES = 64;
constexpr size_t MAX_TEAM_NAME_BYTES = 24;
constexpr size_t MAX_TEAM_SIZE = 4;
// A connection that has not logged in by then is closed, so idle ones cannot hold every slot.
constexpr uint64_t LOGIN_TIMEOUT_MS = 30000;

struct WeaponSpec {
  const char* name;
  int damage;
  int range;       // cells; melee weapons reach the adjacent cells only
  int magazine;    // 0 for melee
  int reserve;     // spare rounds at pick-up
  int intervalMs;  // least time between two shots
  int reloadMs;    // no shot this long after a reload
  bool melee;
};

extern const WeaponSpec KNIFE;
extern const WeaponSpec SWORD;
extern const WeaponSpec REVOLVER;
extern const WeaponSpec SHOTGUN;
extern const WeaponSpec M16;
extern const WeaponSpec AK47;
// What the mystery box can hold.
const std::vector<const WeaponSpec*>& boxWeapons();

struct Cell {
  int x;
  int y;
  bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
};

// The house: rows 0-6, 7-13 and 14-20 form three zones; rows 7 and 14 are walls with one door each.
namespace house {
constexpr int WALL_ROWS[2] = {7, 14};
constexpr Cell DOORS[2] = {{10, 7}, {10, 14}};
constexpr Cell START_CELLS[4] = {{9, 3}, {10, 3}, {9, 4}, {10, 4}};
constexpr Cell SWORD_CELL = {0, 3};
constexpr Cell POTION_CELL = {3, 10};
constexpr Cell BOX_SPOTS[4] = {{17, 3}, {17, 10}, {3, 17}, {17, 18}};
bool inBounds(int x, int y);
// A wall cell (door cells are not walls).
bool isWall(int x, int y);
// Index of the door on this cell, or -1.
int doorAt(int x, int y);
// Zone 0, 1 or 2 by row.
int zoneOf(int y);
}  // namespace house

struct Rules {
  int startPoints = 500;
  int doorCost[2] = {750, 1000};
  int boxCost = 950;
  int swordCost = 500;
  int potionCost = 1000;
  int pointsPerHit = 10;
  int pointsPerKill = 60;
  int pointsPerMeleeKill = 100;

  int maxHealth = 100;
  int reviveHealth = 50;
  int reviveWindowMs = 30000;
  int regenDelayMs = 5000;
  int regenStepMs = 1000;
  int regenAmount = 10;

  int firstRoundDelayMs = 3000;
  int roundPauseMs = 8000;
  int maxZombiesAlive = 24;
  int spawnSafeDistance = 4;

  int boxOpeningMs = 3000;
  int boxOfferMs = 10000;
  int boxHiddenMs = 15000;
  int boxMinUses = 4;
  int boxMaxUses = 7;

  int bonusChancePercent = 8;
  int bonusDurationMs = 30000;

  int switchDelayMs = 250;
  // Moves: a small bucket so that a diagonal (two lines at once) passes but running does not.
  int moveBucket = 3;
  int moveRefillMs = 100;

  // Zombies by round r (1-based).
  int zombieCount(int round, int players) const { return 4 + 2 * round + 2 * (players - 1); }
  int zombieHealth(int round) const { return 100 + 60 * (round - 1); }
  int zombieMoveMs(int round) const { int v = 1100 - 70 * (round - 1); return v < 350 ? 350 : v; }
  int spawnIntervalMs(int round) const { int v = 2200 - 150 * (round - 1); return v < 600 ? 600 : v; }
  int biteDamage = 25;
  int biteIntervalMs = 1000;
  int biteWindupMs = 500;
};

}  // namespace avs
