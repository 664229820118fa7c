/*
 * Defines the weapon table, the mystery box pool (built once, on first call) and the house grid
 * helpers. The helpers classify a cell as out of bounds, wall, door or zone from the constants in
 * the header.
 */
#include "Rules.h"

namespace avs {

//                            name           dmg  rng mag  res  intv reload melee
const WeaponSpec KNIFE    = {"Couteau",      150, 1,  0,   0,   450, 0,    true};
const WeaponSpec SWORD    = {"Epee",         400, 1,  0,   0,   500, 0,    true};
const WeaponSpec REVOLVER = {"Revolver",     60,  8,  6,   36,  300, 1200, false};
const WeaponSpec SHOTGUN  = {"FusilAPompe",  200, 4,  6,   30,  800, 1800, false};
const WeaponSpec M16      = {"M16",          70,  10, 30,  150, 130, 1500, false};
const WeaponSpec AK47     = {"AK47",         85,  10, 30,  120, 150, 1600, false};

const std::vector<const WeaponSpec*>& boxWeapons() {
  static const std::vector<const WeaponSpec*> list = {&SHOTGUN, &M16, &AK47, &SWORD};
  return list;
}

namespace house {

bool inBounds(int x, int y) { return x >= MAP_MIN && x <= MAP_MAX && y >= MAP_MIN && y <= MAP_MAX; }

int doorAt(int x, int y) {
  for (int i = 0; i < 2; ++i)
    if (DOORS[i].x == x && DOORS[i].y == y) return i;
  return -1;
}

// Out-of-bounds cells never count as walls. A cell on row 7 or 14 is a wall unless it holds a
// door, so (10,7) is not a wall.
bool isWall(int x, int y) {
  if (!inBounds(x, y)) return false;
  return (y == WALL_ROWS[0] || y == WALL_ROWS[1]) && doorAt(x, y) < 0;
}

// A wall row belongs to the zone below it: y=7 gives zone 1 and y=14 gives zone 2.
int zoneOf(int y) { return y < WALL_ROWS[0] ? 0 : (y < WALL_ROWS[1] ? 1 : 2); }

}  // namespace house
}  // namespace avs
