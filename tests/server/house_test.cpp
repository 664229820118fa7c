// The house game, driven through the core's line interface on a simulated clock.
#include <set>

#include "CoreFixture.h"

namespace avs_test {
namespace {

using H = avs::HouseGame;

// Adds house helpers to CoreFixture. solo starts a game for peer 1 alone and duo starts one for
// peers 1 and 2. p reaches a peer's player through the game that peer is in. place writes the
// coordinates straight into that player, so no move line is sent and no movement limit is spent.
class ServerHouse : public CoreFixture {
 protected:
  H& solo() { return startGame({{1, "Alice"}}); }
  H& duo() { return startGame({{1, "Alice"}, {2, "Bob"}}); }
  H::Player& p(int peer) { return *core->gameOf(peer)->playerForTest(peer); }
  void place(int peer, int x, int y) {
    p(peer).x = x;
    p(peer).y = y;
  }
  // Runs into round 1 and stops further spawns, so only the zombies a test adds are there.
  void quietRound(H& g) {
    advance(rules.firstRoundDelayMs);
    // Spawning is switched off only once round 1 has begun. clearAll then drops the round-start
    // lines, so later take calls hold only what the test itself causes.
    g.setSpawningForTest(false);
    clearAll();
  }
};

// One move attempt: the cell peer 1 is placed on, the move line it sends, and the single line it
// must get back.
struct HouseMoveCase {
  int x, y;
  std::string move;
  std::string answer;
};

TEST_F(ServerHouse, WallsEdgesAndClosedDoorsStopMoves) {
  // Directions follow the lobby grid: Z is +y, D is +x, S is -y and Q is -x. For example, (9,3)
  // with D answers POS:10:3. (10,6) with Z runs into the closed door at 10:7, and (10,8) with S
  // reaches the same door from the far side.
  const HouseMoveCase cases[] = {
      {9, 3, "MOVE:D", "POS:10:3"},  {9, 3, "MOVE:Z", "POS:9:4"},
      {9, 6, "MOVE:Z", "WALL"},      {10, 6, "MOVE:Z", "DOOR_CLOSED:10:7"},
      {0, 3, "MOVE:Q", "WALL"},      {9, 0, "MOVE:S", "WALL"},
      {20, 3, "MOVE:D", "WALL"},     {10, 8, "MOVE:S", "DOOR_CLOSED:10:7"},
      {3, 13, "MOVE:Z", "WALL"},     {10, 13, "MOVE:Z", "DOOR_CLOSED:10:14"},
      {5, 20, "MOVE:Z", "WALL"},
  };
  duo();
  for (const HouseMoveCase& c : cases) {
    place(1, c.x, c.y);
    // Time passes before each attempt so the movement limit does not swallow an answer across the
    // eleven cases.
    advance(200);
    clearAll();
    send(1, c.move);
    EXPECT_EQ(take(1), std::vector<std::string>{c.answer}) << c.x << "," << c.y << " " << c.move;
    const auto others = take(2);
    // A prefix test for "POS:". Only a move that succeeded is echoed to the other player, with the
    // mover's identifier and the coordinates after "POS:". For example, POS:10:3 becomes
    // REMOTE_MOVE:id-Alice:10:3.
    if (c.answer.rfind("POS:", 0) == 0)
      EXPECT_EQ(others, std::vector<std::string>{"REMOTE_MOVE:id-Alice:" + c.answer.substr(4)});
    else
      EXPECT_TRUE(others.empty());
  }
}

// The first door, at 10:7, costs 750. An ACTION with 500 points is refused with both numbers. With
// 800 points the door opens for both players and leaves 800 - 750 = 50.
TEST_F(ServerHouse, DoorsOpenForPointsAndLetPlayersThrough) {
  duo();
  place(1, 10, 6);
  send(1, "ACTION");
  EXPECT_EQ(take(1), std::vector<std::string>{"SAY:Il vous faut 750 points, vous en avez 500."});
  p(1).points = 800;
  send(1, "ACTION");
  EXPECT_EQ(take(1), std::vector<std::string>{"DOOR_OPENED:10:7"});
  EXPECT_EQ(take(2), std::vector<std::string>{"DOOR_OPENED:10:7"});
  EXPECT_EQ(p(1).points, 50);
  send(1, "MOVE:Z");
  advance(100);
  // The second step needs the 100 ms pause. The first MOVE:Z lands on the door cell 10:7 and this
  // one on 10:8.
  send(1, "MOVE:Z");
  EXPECT_EQ(take(1), (std::vector<std::string>{"POS:10:7", "POS:10:8"}));
  // The second door is paid for from the other side of nothing: standing beside it is enough.
  place(1, 11, 13);
  // One point short of the 1000 the door at 10:14 asks.
  p(1).points = 999;
  send(1, "ACTION");
  EXPECT_EQ(take(1), std::vector<std::string>{"SAY:Il vous faut 1000 points, vous en avez 999."});
}

struct ShotCase {
  std::vector<std::pair<int, int>> zombies;  // the player stands on (10, 3) facing ahead (+y)
  std::string hit;                           // "" when nothing is hit
};

TEST_F(ServerHouse, ShotsHitTheNearestZombieAheadWithinRangeAndSight) {
  // A zombie is hit when it lies ahead and is no farther aside than ahead. (12,5) is 2 aside and 2
  // ahead, so it is hit; (13,5) is 3 aside and 2 ahead, so it is missed. When several are in the
  // cone, the nearest one is hit, so (9,5) wins over (10,6).
  const ShotCase cases[] = {
      {{{10, 5}}, "Z_HIT:1:Revolver:10:5"},
      {{{12, 5}}, "Z_HIT:1:Revolver:12:5"},
      {{{13, 5}}, ""},                       // beside the quarter ahead
      {{{10, 2}}, ""},                       // behind
      {{{10, 3}}, ""},                       // same cell: not ahead
      {{{10, 6}, {9, 5}}, "Z_HIT:2:Revolver:9:5"},
      {{{10, 11}}, ""},                      // behind the closed door
      {{{4, 6}, {10, 12}}, ""},              // out of range, and behind the wall
      {{{16, 6}}, ""},                       // six aside, three ahead
      {{{10, 4}, {10, 6}}, "Z_HIT:1:Revolver:10:4"},
  };
  for (const ShotCase& c : cases) {
    // Each case gets a fresh core, so zombie numbering starts at 1 again and the second zombie
    // added is the 2 in a hit line.
    reset();
    H& g = solo();
    place(1, 10, 3);
    for (const auto& [x, y] : c.zombies) g.addZombieForTest(x, y, 1000, now);
    send(1, "SHOOT");
    const auto lines = take(1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "SHOOT_OK:Revolver");
    // With nothing hit, SHOOT_OK is the only line; streaming the last line shows any unexpected
    // hit.
    if (c.hit.empty())
      EXPECT_EQ(lines.size(), 1u) << lines.back();
    else
      EXPECT_EQ(lines, (std::vector<std::string>{"SHOOT_OK:Revolver", c.hit}));
  }
}

TEST_F(ServerHouse, AKillScoresAndEveryoneHearsIt) {
  H& g = duo();
  // No bonus may drop, so the exact line lists below hold.
  g.setBonusChanceForTest(0);
  place(1, 10, 3);
  // Health of two revolver hits: the first shot only hits, the second kills.
  g.addZombieForTest(10, 5, avs::REVOLVER.damage * 2, now);
  send(1, "SHOOT");
  EXPECT_EQ(take(1), (std::vector<std::string>{"SHOOT_OK:Revolver", "Z_HIT:1:Revolver:10:5"}));
  // The other player hears the shot with the shooter's identifier, weapon and cell 10:3, then the
  // same hit.
  EXPECT_EQ(take(2), (std::vector<std::string>{"REMOTE_SHOOT:id-Alice:Revolver:10:3", "Z_HIT:1:Revolver:10:5"}));
  // Waits out the revolver's pace, or the second SHOOT would be ignored.
  advance(avs::REVOLVER.intervalMs);
  send(1, "SHOOT");
  EXPECT_EQ(take(2), (std::vector<std::string>{"REMOTE_SHOOT:id-Alice:Revolver:10:3", "Z_DIE:1:Revolver:10:5"}));
  // One hit and one kill are scored on top of the starting points.
  EXPECT_EQ(p(1).points, rules.startPoints + rules.pointsPerHit + rules.pointsPerKill);
  EXPECT_EQ(p(1).kills, 1);
  EXPECT_TRUE(g.zombies().empty());
}

TEST_F(ServerHouse, TheWeaponSetsThePaceAndTheMagazineRunsDry) {
  quietRound(solo());
  send(1, "SHOOT");
  // Shots inside the weapon's interval get no answer at all. Even intervalMs - 25 after the first
  // shot is still too soon.
  send(1, "SHOOT");  // too soon: ignored
  advance(avs::REVOLVER.intervalMs - 25);
  send(1, "SHOOT");  // still too soon
  EXPECT_EQ(take(1), std::vector<std::string>{"SHOOT_OK:Revolver"});
  for (int i = 1; i < avs::REVOLVER.magazine; ++i) {
    advance(avs::REVOLVER.intervalMs);
    send(1, "SHOOT");
  }
  advance(avs::REVOLVER.intervalMs);
  send(1, "SHOOT");
  auto lines = take(1);
  EXPECT_EQ(lines.back(), "SHOOT_FAIL:Revolver");
  // The first SHOOT_OK was already taken, so magazine - 1 remain here. The whole magazine is fired
  // before SHOOT_FAIL.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SHOOT_OK:Revolver"), avs::REVOLVER.magazine - 1);
  send(1, "RELOAD");
  send(1, "CHECK_AMMO");
  send(1, "SHOOT");  // reloading
  // The reload drew 6 from the 36 in reserve, leaving 30, and the magazine already reads full. The
  // SHOOT during the reload gets no answer.
  EXPECT_EQ(take(1), (std::vector<std::string>{"RELOAD_OK:Revolver", "AMMO_MSG:Revolver : 6 sur 6 balles, 30 en réserve."}));
  send(1, "RELOAD");
  EXPECT_EQ(take(1), std::vector<std::string>{"SAY:Le chargeur est plein."});
  // Only after reloadMs does the weapon fire again.
  advance(avs::REVOLVER.reloadMs);
  send(1, "SHOOT");
  EXPECT_EQ(take(1), std::vector<std::string>{"SHOOT_OK:Revolver"});
}

TEST_F(ServerHouse, MeleeReachesEveryAdjacentCellAndSlotsMustHoldAWeapon) {
  H& g = solo();
  g.setBonusChanceForTest(0);
  place(1, 10, 3);
  g.addZombieForTest(11, 2, 100, now);
  // Slots 2 and 3 hold nothing. A single refusal is expected for the two switches, then the knife
  // from slot 0.
  send(1, "SWITCH:2");
  send(1, "SWITCH:3");
  send(1, "SWITCH:0");
  // This SHOOT comes before switchDelayMs has passed, so it gets no answer.
  send(1, "SHOOT");  // switching takes a moment
  EXPECT_EQ(take(1), (std::vector<std::string>{"SAY:Aucune arme dans cet emplacement.", "SWITCH_OK:Couteau"}));
  advance(rules.switchDelayMs);
  send(1, "SHOOT");
  // (11,2) is diagonally behind a player on (10,3) facing +y, yet the knife still reaches it. The
  // 100-health zombie dies in one blow.
  EXPECT_EQ(take(1), (std::vector<std::string>{"SHOOT_OK:Couteau", "Z_DIE:1:Couteau:11:2"}));
  // A melee kill scores pointsPerMeleeKill alone, with no per-hit points.
  EXPECT_EQ(p(1).points, rules.startPoints + rules.pointsPerMeleeKill);
  send(1, "CHECK_AMMO");
  EXPECT_EQ(take(1), std::vector<std::string>{"AMMO_MSG:Couteau, arme de mêlée."});
}

TEST_F(ServerHouse, TheSwordOnTheWallReplacesTheKnife) {
  solo();
  place(1, 1, 3);
  send(1, "ACTION");
  EXPECT_EQ(take(1), std::vector<std::string>{"EPEE_PICKUP_OK"});
  // Standing on (1,3), ACTION buys the sword for swordCost.
  EXPECT_EQ(p(1).points, rules.startPoints - rules.swordCost);
  send(1, "ACTION");
  send(1, "SWITCH:0");
  // A second purchase is refused, and slot 0 now holds the sword instead of the knife.
  EXPECT_EQ(take(1), (std::vector<std::string>{"SAY:Vous avez déjà l'épée.", "SWITCH_OK:Epee"}));
}

TEST_F(ServerHouse, ThePotionHealsFullyForItsPrice) {
  solo();
  place(1, 3, 9);
  send(1, "ACTION");
  EXPECT_EQ(take(1), std::vector<std::string>{"SAY:Votre santé est déjà au maximum."});
  p(1).health = 40;
  send(1, "ACTION");
  // The potion at (3,9) costs 1000, so it is refused first at full health and then for lack of
  // points.
  EXPECT_EQ(take(1), std::vector<std::string>{"SAY:Il vous faut 1000 points, vous en avez 500."});
  p(1).points = 1200;
  send(1, "ACTION");
  send(1, "CHECK_HEALTH");
  EXPECT_EQ(take(1), (std::vector<std::string>{"POTION_BOUGHT", "HEALTH_MSG:Vous avez 100 points de vie."}));
  // 1200 - 1000 = 200, and health is back to 100.
  EXPECT_EQ(p(1).points, 200);
}

TEST_F(ServerHouse, TheBoxOffersAWeaponToItsOpenerOnly) {
  H& g = duo();
  quietRound(g);
  place(1, 16, 3);
  place(2, 16, 4);
  p(1).points = 5000;
  send(1, "ACTION");
  // The box at 17:3 tells the second player it is opening.
  EXPECT_EQ(take(2), std::vector<std::string>{"BOX_OPENING_START:17:3"});
  send(2, "ACTION");
  // While it opens, anyone else's ACTION only gets a spoken notice.
  EXPECT_EQ(take(2), std::vector<std::string>{"SAY:La boîte est en train de s'ouvrir."});
  advance(rules.boxOpeningMs);
  const std::string spawn = firstWithPrefix(take(2), "BOX_SPAWN:");
  ASSERT_FALSE(spawn.empty());
  // The weapon name runs from offset 10, just past "BOX_SPAWN:", up to the next colon. For
  // example, BOX_SPAWN:Revolver:17:3 gives Revolver.
  const std::string weapon = spawn.substr(10, spawn.find(':', 10) - 10);
  EXPECT_EQ(spawn, "BOX_SPAWN:" + weapon + ":17:3");
  send(2, "ACTION");
  EXPECT_EQ(take(2), std::vector<std::string>{"SAY:Cette arme n'est pas pour vous."});
  clearAll();
  send(1, "ACTION");
  // The opener gets the weapon and is switched to it; the teammate sees only the pickup.
  EXPECT_EQ(take(1), (std::vector<std::string>{"BOX_PICKUP_OK:" + weapon + ":17:3", "SWITCH_OK:" + weapon}));
  EXPECT_EQ(take(2), std::vector<std::string>{"BOX_PICKUP_OK:" + weapon + ":17:3"});
  // The weapon lands in slot 2, the opener pays boxCost, and the box is ready for another use.
  EXPECT_EQ(p(1).slots[2].spec->name, weapon);
  EXPECT_EQ(p(1).points, 5000 - rules.boxCost);
  EXPECT_EQ(g.boxState(), H::BoxState::Ready);

  // Left in the box, the weapon goes away.
  send(1, "ACTION");
  // A second opening is left untouched through the opening time and the whole offer, so the weapon
  // despawns unclaimed.
  advance(rules.boxOpeningMs + rules.boxOfferMs);
  const auto lines = take(1);
  EXPECT_TRUE(has(lines, "BOX_DESPAWN"));
  EXPECT_FALSE(hasPrefix(lines, "BOX_PICKUP_OK:"));
}

TEST_F(ServerHouse, AfterSomeUsesTheBoxFliesToAnOpenZone) {
  H& g = solo();
  quietRound(g);
  p(1).points = 10000;
  place(1, 10, 6);
  // With 10000 points, the ACTION at (10,6) pays doorCost[0] for the door at 10:7.
  send(1, "ACTION");  // opens the first door: the box may now go to the second zone
  place(1, 16, 3);
  // One use left means this opening sends the box away instead of offering a weapon.
  g.setBoxUsesLeftForTest(1);
  clearAll();
  send(1, "ACTION");
  advance(rules.boxOpeningMs);
  auto lines = take(1);
  EXPECT_TRUE(has(lines, "BOX_TELEPORT:17:10"));
  EXPECT_TRUE(has(lines, "BOX_HIDDEN:" + std::to_string(rules.boxHiddenMs)));
  EXPECT_FALSE(hasPrefix(lines, "BOX_SPAWN:"));
  // Only the door was paid for; the box's own price is returned.
  EXPECT_EQ(p(1).points, 10000 - rules.doorCost[0]);  // refunded
  send(1, "REQ_BOX");
  EXPECT_EQ(take(1), std::vector<std::string>{"SAY:La boîte est indisponible pour le moment."});
  advance(rules.boxHiddenMs);
  EXPECT_TRUE(has(take(1), "BOX_READY:17:10"));
  send(1, "REQ_BOX");
  // From (16,3) to the box at 17:10: 17 - 16 = 1 to the right and 10 - 3 = 7 ahead.
  EXPECT_EQ(take(1), std::vector<std::string>{"SAY:La boîte est à 1 case à droite et 7 cases devant."});
}

TEST_F(ServerHouse, InformationRequests) {
  duo();
  send(1, "REQ_ROUND");
  send(1, "REQ_BOX");
  send(1, "REQ_POINTS");
  send(1, "REQ_KILLS");
  // GET_MEMBER counts from 0 but the answer counts from 1. Index 1 is Bob on his start cell 10:3,
  // index 4 answers place 5, and a non-number gets no answer.
  send(1, "GET_MEMBER:1");
  send(1, "GET_MEMBER:4");
  send(1, "GET_MEMBER:x");
  send(1, "CHECK_HEALTH");
  send(1, "CHECK_AMMO");
  // Before round 1, REQ_ROUND says the game is starting. From (9,3), the box at 17:3 is 17 - 9 = 8
  // cells right with nothing ahead, and the reserve starts at 36.
  EXPECT_EQ(take(1), (std::vector<std::string>{
                         "SAY:La partie commence.",
                         "SAY:La boîte est à 8 cases à droite.",
                         "SAY:Vous avez 500 points.",
                         "STATS:Alice : 0 zombie tué. Bob : 0 zombie tué.",
                         "SAY:Bob, position 10, 3, 100 points de vie.",
                         "SAY:Aucun équipier à la place 5.",
                         "HEALTH_MSG:Vous avez 100 points de vie.",
                         "AMMO_MSG:Revolver : 6 sur 6 balles, 36 en réserve.",
                     }));
  advance(rules.firstRoundDelayMs);
  EXPECT_EQ(take(1).front(), "ROUND_START:1");
  send(1, "REQ_ROUND");
  // The remaining count is rules.zombieCount for round 1 with two players.
  EXPECT_EQ(take(1), std::vector<std::string>{"SAY:Round 1, " + std::to_string(rules.zombieCount(1, 2)) +
                                              " zombies restants."});
}

TEST_F(ServerHouse, ZombiesSpawnOnOpenEdgesAndNeverCrossAClosedDoor) {
  H& g = solo();
  (void)g;
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    advance(1000);
    for (const std::string& l : take(1)) lines.push_back(l);
  }
  int spawns = 0;
  for (const std::string& l : lines) {
    int id, x, y;
    // sscanf returns 3 only when all three numbers parse, which tells spawn lines from position
    // lines.
    if (sscanf(l.c_str(), "Z_SPAWN:%d:%d:%d", &id, &x, &y) == 3) {
      ++spawns;
      EXPECT_LT(y, 7) << l;
      // With every door closed, spawns come only on the open zone's edges: x 0, x 20 or y 0, all
      // below y 7.
      EXPECT_TRUE(x == 0 || x == 20 || y == 0) << l;
    } else if (sscanf(l.c_str(), "Z_POS:%d:%d:%d", &id, &x, &y) == 3) {
      EXPECT_LT(y, 7) << l;
      // Walking zombies never step on a wall or past the door row.
      EXPECT_FALSE(avs::house::isWall(x, y)) << l;
    }
  }
  EXPECT_GT(spawns, 0);
  EXPECT_TRUE(has(lines, "ROUND_START:1"));
}

TEST_F(ServerHouse, ZombiesWalkAroundWallsThroughOpenDoorsOnly) {
  // The same zombie is run once with the first door closed and once with it open.
  for (bool open : {false, true}) {
    reset();
    H& g = solo();
    quietRound(g);
    place(1, 10, 11);
    if (open) {
      // The door is bought from (10,6) with 1000 ≥ 750, then the player returns beyond it to
      // (10,11).
      place(1, 10, 6);
      p(1).points = 1000;
      send(1, "ACTION");
      place(1, 10, 11);
    }
    // Enough health that bites never down the player during the 30 seconds.
    p(1).health = 100000;
    g.addZombieForTest(3, 3, 1000, now);
    advance(30000);
    // front() is the added zombie, since spawning is off.
    const H::Zombie& z = g.zombies().front();
    if (open) {
      // Through the open door, the zombie ends orthogonally next to the player and has bitten him.
      EXPECT_EQ(std::abs(z.x - 10) + std::abs(z.y - 11), 1) << z.x << "," << z.y;
      EXPECT_TRUE(hasPrefix(take(1), "PLAYER_HIT:id-Alice:"));
    } else {
      // With the door shut, the zombie never leaves (3,3).
      EXPECT_EQ(z.x, 3);
      EXPECT_EQ(z.y, 3);
    }
  }
}

TEST_F(ServerHouse, BitesDownAPlayerAndATeamMateRevivesHim) {
  H& g = duo();
  quietRound(g);
  place(1, 9, 3);
  place(2, 11, 3);
  // Health of exactly one bite, so the first bite downs Alice.
  p(1).health = rules.biteDamage;
  g.addZombieForTest(9, 2, 1000, now);
  advance(rules.biteWindupMs + 25);  // the zombie notices its prey on the next step
  // The bite takes 25 points. The fallen player alone gets YOU_DIED, while the teammate sees the
  // hit and the fall.
  EXPECT_EQ(take(1), (std::vector<std::string>{"PLAYER_HIT:id-Alice:25", "PLAYER_DOWN:id-Alice:9:3", "YOU_DIED"}));
  EXPECT_EQ(take(2), (std::vector<std::string>{"PLAYER_HIT:id-Alice:25", "PLAYER_DOWN:id-Alice:9:3"}));
  // The fallen can neither walk nor shoot.
  send(1, "MOVE:Z");
  send(1, "SHOOT");
  EXPECT_TRUE(take(1).empty());
  send(2, "REVIVE");
  EXPECT_EQ(take(2), std::vector<std::string>{"SAY:Aucun équipier à terre près de vous."});
  // (11,3) is two cells from (9,3), so the first REVIVE is refused. (10,4) is diagonally next to
  // her, and this one succeeds.
  place(2, 10, 4);
  send(2, "REVIVE");
  EXPECT_EQ(take(1), std::vector<std::string>{"SAY:Alice a été réanimé par Bob."});
  EXPECT_EQ(p(1).state, H::State::Alive);
  EXPECT_EQ(p(1).health, rules.reviveHealth);
}

TEST_F(ServerHouse, UnrevivedPlayersSuccumbAndReturnNextRound) {
  H& g = duo();
  quietRound(g);
  p(1).health = rules.biteDamage;
  place(1, 9, 3);
  place(2, 18, 18);  // out of the zombie's reach
  // A 1-health zombie, so Bob's single shot kills it later.
  g.addZombieForTest(9, 2, 1, now);
  advance(rules.biteWindupMs + 25);  // the zombie notices its prey on the next step
  clearAll();
  advance(rules.reviveWindowMs);
  EXPECT_TRUE(has(take(1), "SAY:Vous avez succombé. Vous reviendrez au prochain round."));
  EXPECT_TRUE(has(take(2), "SAY:Alice a succombé."));
  EXPECT_EQ(p(1).state, H::State::Out);
  // Bob ends the round; Alice comes back.
  g.setToSpawnForTest(0);
  place(2, 9, 1);
  advance(avs::REVOLVER.intervalMs);
  send(2, "SHOOT");
  EXPECT_TRUE(has(take(2), "ROUND_END"));
  advance(rules.roundPauseMs);
  const auto lines = take(1);
  EXPECT_TRUE(has(lines, "ROUND_START:2"));
  // Alice comes back Alive on her start cell 9:3 when round 2 starts.
  EXPECT_TRUE(has(lines, "POS:9:3"));
  EXPECT_EQ(p(1).state, H::State::Alive);
}

TEST_F(ServerHouse, WhenEveryoneIsDownTheGameEndsAndTheTeamGoesHome) {
  H& g = duo();
  quietRound(g);
  // Kills set by hand show up in the end stats and in the stored record.
  p(1).kills = 3;
  p(1).health = rules.biteDamage;
  p(2).health = rules.biteDamage;
  place(1, 9, 3);
  place(2, 10, 3);
  g.addZombieForTest(9, 2, 1000, now);
  g.addZombieForTest(10, 2, 1000, now);
  advance(rules.biteWindupMs + 25);  // the zombie notices its prey on the next step
  const auto lines = take(1);
  ASSERT_GE(lines.size(), 4u);
  // Both players fall on the same step; Alice's last three lines are the end signal, the stats and
  // the return to the lobby.
  EXPECT_EQ(lines[lines.size() - 3], "GAME_OVER_SIGNAL");
  EXPECT_EQ(lines[lines.size() - 2],
            "STATS:Partie terminée au round 1. Alice : 3 zombies tués, 500 points. Bob : 0 zombie tué, 500 points.");
  EXPECT_EQ(lines.back(), "GOTO_LOBBY");
  EXPECT_EQ(take(2).back(), "GOTO_LOBBY");
  EXPECT_EQ(core->gameCount(), 0u);
  // The game is written to the store: one game, 3 kills, best round 1.
  EXPECT_EQ(store.records["id-Alice"].gamesPlayed, 1);
  EXPECT_EQ(store.records["id-Alice"].zombiesKilled, 3);
  EXPECT_EQ(store.records["id-Alice"].bestRound, 1);
  EXPECT_EQ(store.records["id-Bob"].gamesPlayed, 1);
  // Back in the lobby on (0, 0) with the team kept, ready for another game.
  send(1, "MOVE:Z");
  // Back in the lobby from (0,0), and the teammate hears the move.
  EXPECT_EQ(take(1), std::vector<std::string>{"POS:0:1"});
  EXPECT_EQ(take(2), std::vector<std::string>{"REMOTE_MOVE:id-Alice:0:1"});
  send(2, "GET_TEAMS");
  // The team survives the game and can start another.
  EXPECT_EQ(take(2), std::vector<std::string>{"TEAM_LIST:Alpha (2/4)"});
  send(1, "START_GAME");
  EXPECT_EQ(take(1).front(), "START_MAISON");
}

TEST_F(ServerHouse, LeavingTheHouse) {
  duo();
  send(2, "LEAVE_MAISON");
  EXPECT_EQ(take(2), std::vector<std::string>{"GOTO_LOBBY"});
  EXPECT_EQ(take(1), std::vector<std::string>{"SAY:Bob a quitté la partie."});
  // Bob's game is counted as soon as he leaves.
  EXPECT_EQ(store.records["id-Bob"].gamesPlayed, 1);
  // Back in the lobby Bob cannot start or dissolve the running game's team.
  send(2, "MOVE:Z");
  EXPECT_EQ(take(2), std::vector<std::string>{"POS:0:1"});
  // With its last player gone, the game is removed and Alice's game is counted too.
  core->disconnect(1);
  collect();
  EXPECT_EQ(core->gameCount(), 0u);
  EXPECT_EQ(store.records["id-Alice"].gamesPlayed, 1);
  clearAll();
  // Once the game is gone, Bob's START_GAME starts a new house game.
  send(2, "START_GAME");
  EXPECT_EQ(take(2).front(), "START_MAISON");
}

TEST_F(ServerHouse, KillsSometimesDropBonusesForTheTeam) {
  H& g = duo();
  quietRound(g);
  // Every kill drops a bonus.
  g.setBonusChanceForTest(100);
  place(1, 10, 3);
  place(2, 0, 0);
  send(1, "SWITCH:0");
  bool doubled = false, instant = false, maxAmmo = false;
  for (int i = 0; i < 40 && !(doubled && instant && maxAmmo); ++i) {
    advance(avs::KNIFE.intervalMs);
    // Once instant kill is on, even a zombie the knife could never kill falls at once.
    g.addZombieForTest(10, 4, instant ? 100000 : 1, now);
    // Alice's magazine and Bob's reserve are emptied so a max-ammo drop shows on both.
    p(1).slots[1].magazine = 0;
    p(2).slots[1].reserve = 0;
    const int before = p(1).points;
    send(1, "SHOOT");
    const auto lines = take(1);
    const auto mates = take(2);
    ASSERT_TRUE(hasPrefix(lines, "Z_DIE:"));
    // doubled still holds the previous kills' state, so the kill that drops double points is not
    // itself doubled.
    EXPECT_EQ(p(1).points - before, (doubled ? 2 : 1) * rules.pointsPerMeleeKill);
    int bonuses = 0;
    for (const char* b : {"BONUS_MAX_AMMO", "BONUS_DOUBLE_POINTS_START", "BONUS_INSTANT_KILL_START"}) {
      if (!has(lines, b)) continue;
      ++bonuses;
      EXPECT_TRUE(has(mates, b));
      if (std::string(b) == "BONUS_MAX_AMMO") {
        maxAmmo = true;
        // Max ammo refills the whole team: Alice's magazine and Bob's reserve.
        EXPECT_EQ(p(1).slots[1].magazine, avs::REVOLVER.magazine);
        EXPECT_EQ(p(2).slots[1].reserve, avs::REVOLVER.reserve);
      } else if (std::string(b) == "BONUS_DOUBLE_POINTS_START") {
        doubled = true;
      } else {
        instant = true;
      }
    }
    // Exactly one bonus per kill, and the teammate hears it too.
    EXPECT_EQ(bonuses, 1);
  }
  EXPECT_TRUE(doubled && instant && maxAmmo);
  // Double points and instant kill both end after bonusDurationMs.
  advance(rules.bonusDurationMs);
  const auto lines = take(1);
  EXPECT_TRUE(has(lines, "BONUS_DOUBLE_POINTS_END"));
  EXPECT_TRUE(has(lines, "SAY:Fin de la mort instantanée."));
}

}  // namespace
}  // namespace avs_test
