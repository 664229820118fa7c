/*
 * Runs one house-mode zombie game for a fixed team, driven from outside: the constructor places
 * the players, start() announces the game and opens the first pause, handle() applies one player
 * command per call, and tick() advances the world. Nothing is sent directly; every line is
 * appended to the shared Outbox, and players who leave or finish are queued as departures that
 * takeDepartures hands back. Both handle and tick clamp the clock to the latest time seen, so time
 * never runs backwards. Each tick can start a round after a pause, then spawns and moves zombies,
 * then runs the down, regeneration, box and bonus timers, then checks for game over. Zombies head
 * for the nearest living player along a breadth-first distance map built at most once per tick.
 */
#include "HouseGame.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>

#include "Text.h"

namespace avs {

namespace {

// Side of the square map in cells, MAP_MIN to MAP_MAX inclusive.
constexpr int GRID = MAP_MAX - MAP_MIN + 1;
// Marks cells no living player can reach in dist_, and "no living player" in spawn distances.
constexpr int INF = INT_MAX;

// Row-major index into dist_ with (MAP_MIN, MAP_MIN) at 0; the cell must be in bounds. Example:
// (MAP_MIN+2, MAP_MIN+1) gives GRID+2.
int cellIndex(int x, int y) { return (y - MAP_MIN) * GRID + (x - MAP_MIN); }

// Diagonal neighbours count as distance 1. Example: (0,0) to (3,1) gives 3.
int chebyshev(int x0, int y0, int x1, int y1) { return std::max(std::abs(x1 - x0), std::abs(y1 - y0)); }

// Forward and sideways distance of (dx, dy) for a player facing f.
void relative(Facing f, int dx, int dy, int& forward, int& side) {
  // Up is +y. Example: facing Left with a zombie at dx=-3, dy=1 gives forward 3, side 1.
  switch (f) {
    case Facing::Up: forward = dy; side = dx; break;
    case Facing::Down: forward = -dy; side = dx; break;
    case Facing::Right: forward = dx; side = dy; break;
    case Facing::Left: forward = -dx; side = dy; break;
  }
}

std::string cellText(int x, int y) { return std::to_string(x) + ":" + std::to_string(y); }

}  // namespace

// Start cells cycle by member order, so a fifth member shares the first member's cell.
HouseGame::HouseGame(std::vector<HouseMember> members, uint64_t seed, uint64_t now, const Rules& rules, Outbox& out)
    : rules_(rules), out_(out), rng_(seed), now_(now) {
  size_t i = 0;
  for (HouseMember& m : members) {
    Player p;
    p.peer = m.peer;
    p.id = std::move(m.id);
    p.name = std::move(m.name);
    const Cell c = house::START_CELLS[i % 4];
    p.x = c.x;
    p.y = c.y;
    p.health = rules_.maxHealth;
    // Slot 0 holds the melee weapon, slot 1 a fully loaded revolver, and slot 2 stays empty until
    // the box fills it.
    p.slots[0] = {&KNIFE, 0, 0};
    p.slots[1] = {&REVOLVER, REVOLVER.magazine, REVOLVER.reserve};
    p.current = 1;
    p.points = rules_.startPoints;
    p.moveTokens = rules_.moveBucket;
    p.lastRefillAt = now;
    players_.push_back(std::move(p));
    ++i;
  }
  // Number of openings before the box moves, drawn again each time it moves.
  boxUsesLeft_ = roll(rules_.boxMinUses, rules_.boxMaxUses);
  // Sized once here; computeDistances only refills it.
  dist_.assign(GRID * GRID, INF);
}

int HouseGame::roll(int lo, int hi) {
  if (hi <= lo) return lo;
  // Both ends are inclusive: roll(1, 100) gives 1 to 100. A reversed or empty range returns lo.
  return lo + static_cast<int>(rng_() % static_cast<uint64_t>(hi - lo + 1));
}

// Returns null for a peer that is not, or no longer, in this game.
HouseGame::Player* HouseGame::findPlayer(int peer) {
  for (Player& p : players_)
    if (p.peer == peer) return &p;
  return nullptr;
}

void HouseGame::send(const Player& p, std::string line) { out_.push_back({p.peer, std::move(line), false}); }

void HouseGame::sendAll(const std::string& line) {
  for (const Player& p : players_) out_.push_back({p.peer, line, false});
}

void HouseGame::sendOthers(const Player& from, const std::string& line) {
  for (const Player& p : players_)
    if (p.peer != from.peer) out_.push_back({p.peer, line, false});
}

// Swapping leaves departures_ empty, so each departure is handed out once.
std::vector<Departure> HouseGame::takeDepartures() {
  std::vector<Departure> d;
  d.swap(departures_);
  return d;
}

// Zones are nested: zone 1 needs door 0 open, zone 2 needs both doors open.
bool HouseGame::zoneOpen(int zone) const {
  if (zone == 0) return true;
  if (zone == 1) return doorOpen_[0];
  return doorOpen_[0] && doorOpen_[1];
}

// Out-of-bounds cells and walls are never passable; a door cell is passable only while its door is
// open.
bool HouseGame::passable(int x, int y) const {
  if (!house::inBounds(x, y) || house::isWall(x, y)) return false;
  const int d = house::doorAt(x, y);
  return d < 0 || doorOpen_[d];
}

// Only the cells strictly between the ends are tested; the shooter's and target's own cells never
// block.
bool HouseGame::lineOfSight(int x0, int y0, int x1, int y1) const {
  // Bresenham between the two cells; walls and closed doors on the way stop the shot.
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int x = x0, y = y0;
  while (!(x == x1 && y == y1)) {
    const int e2 = 2 * err;
    // Both steps can happen in one pass, which makes a diagonal step.
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
    // Stops before testing the target cell itself.
    if (x == x1 && y == y1) break;
    if (!passable(x, y)) return false;
  }
  return true;
}

bool HouseGame::near(const Player& p, Cell c) const { return chebyshev(p.x, p.y, c.x, c.y) <= 1; }

void HouseGame::start() {
  sendAll("START_MAISON");
  for (const Player& p : players_) send(p, "POS:" + cellText(p.x, p.y));
  phase_ = Phase::Pause;
  // round_ stays 0 until tick ends this pause and calls startRound.
  phaseUntil_ = now_ + static_cast<uint64_t>(rules_.firstRoundDelayMs);
}

void HouseGame::handle(int peer, std::string_view kw, std::string_view arg, bool hasArg, uint64_t now) {
  // After game over and for unknown peers every command is ignored.
  if (over_) return;
  now_ = std::max(now_, now);
  Player* p = findPlayer(peer);
  if (!p) return;
  // Commands are split by whether an argument came: a keyword from the wrong group is dropped.
  if (hasArg) {
    if (kw == "MOVE") move(*p, arg, now_);
    else if (kw == "SWITCH") switchWeapon(*p, arg, now_);
    else if (kw == "GET_MEMBER") getMember(*p, arg);
    return;
  }
  if (kw == "SHOOT") shoot(*p, now_);
  else if (kw == "RELOAD") reload(*p, now_);
  else if (kw == "CHECK_AMMO") checkAmmo(*p);
  else if (kw == "CHECK_HEALTH") checkHealth(*p);
  else if (kw == "ACTION") action(*p, now_);
  else if (kw == "REVIVE") revive(*p);
  else if (kw == "REQ_BOX") reqBox(*p);
  else if (kw == "REQ_ROUND") reqRound(*p);
  else if (kw == "REQ_KILLS") reqKills(*p);
  else if (kw == "REQ_POINTS") say(*p, "Vous avez " + plural(p->points, "point", "points") + ".");
  else if (kw == "LEAVE_MAISON") leave(peer, false, now_);
}

// ---- Player commands ----

void HouseGame::move(Player& p, std::string_view arg, uint64_t now) {
  // Only single-letter moves by living players count.
  if (arg.size() != 1 || p.state != State::Alive) return;
  int dx = 0, dy = 0;
  switch (arg[0]) {
    // Facing is set before the token and wall checks, so a refused move still turns the player,
    // which changes what shoot aims at.
    case 'Z': dy = 1; p.facing = Facing::Up; break;
    case 'S': dy = -1; p.facing = Facing::Down; break;
    case 'Q': dx = -1; p.facing = Facing::Left; break;
    case 'D': dx = 1; p.facing = Facing::Right; break;
    default: return;
  }
  // Token bucket: only whole refill intervals are counted, and lastRefillAt advances by exactly
  // those, so the remainder carries over. Example: moveRefillMs 100 and 250 ms elapsed gives 2
  // tokens, capped at moveBucket, with lastRefillAt moved 200 ms so 50 ms stay pending.
  const uint64_t refills = (now - p.lastRefillAt) / static_cast<uint64_t>(rules_.moveRefillMs);
  if (refills > 0) {
    p.moveTokens = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(rules_.moveBucket),
                                                       static_cast<uint64_t>(p.moveTokens) + refills));
    p.lastRefillAt += refills * static_cast<uint64_t>(rules_.moveRefillMs);
  }
  if (p.moveTokens <= 0) return;
  // The token is spent even when the step then hits a wall or closed door.
  --p.moveTokens;
  const int nx = p.x + dx, ny = p.y + dy;
  if (!house::inBounds(nx, ny) || house::isWall(nx, ny)) {
    send(p, "WALL");
    return;
  }
  const int door = house::doorAt(nx, ny);
  if (door >= 0 && !doorOpen_[door]) {
    send(p, "DOOR_CLOSED:" + cellText(nx, ny));
    return;
  }
  p.x = nx;
  p.y = ny;
  send(p, "POS:" + cellText(nx, ny));
  sendOthers(p, "REMOTE_MOVE:" + p.id + ":" + cellText(nx, ny));
}

// Returns an index into zombies_ or -1. Keys are compared lexicographically and the lowest wins;
// the zombie id as last key makes the choice independent of vector order.
int HouseGame::findTarget(const Player& p, const WeaponSpec& w) const {
  int best = -1;
  int bestKey[3] = {0, 0, 0};
  for (size_t i = 0; i < zombies_.size(); ++i) {
    const Zombie& z = zombies_[i];
    int forward = 0, side = 0;
    relative(p.facing, z.x - p.x, z.y - p.y, forward, side);
    // A 90-degree cone: facing Up, a zombie at dx=2, dy=2 is ahead, one at dx=3, dy=2 is not.
    const bool ahead = forward > 0 && std::abs(side) <= forward;
    int key[3];
    if (w.melee) {
      // Melee reaches any of the eight surrounding cells, even behind, without a line-of-sight
      // test.
      if (chebyshev(p.x, p.y, z.x, z.y) > 1) continue;
      // Prefer what the player faces, then the closest.
      key[0] = ahead ? 0 : 1;
      key[1] = std::abs(z.x - p.x) + std::abs(z.y - p.y);
    } else {
      // Ranged weapons pick the nearest visible zombie in the cone within range, then the one
      // closest to the aim line.
      if (!ahead || forward > w.range) continue;
      if (!lineOfSight(p.x, p.y, z.x, z.y)) continue;
      key[0] = forward;
      key[1] = std::abs(side);
    }
    key[2] = z.id;
    if (best < 0 || std::lexicographical_compare(key, key + 3, bestKey, bestKey + 3)) {
      best = static_cast<int>(i);
      std::copy(key, key + 3, bestKey);
    }
  }
  return best;
}

void HouseGame::shoot(Player& p, uint64_t now) {
  if (p.state != State::Alive) return;
  Weapon& w = p.slots[static_cast<size_t>(p.current)];
  // nextShotAt is shared by shoot, reload and switch, so any of them can delay the next shot.
  if (!w.spec || now < p.nextShotAt) return;
  // An empty magazine still costs the full shot interval.
  if (!w.spec->melee && w.magazine <= 0) {
    send(p, std::string("SHOOT_FAIL:") + w.spec->name);
    p.nextShotAt = now + static_cast<uint64_t>(w.spec->intervalMs);
    return;
  }
  p.nextShotAt = now + static_cast<uint64_t>(w.spec->intervalMs);
  if (!w.spec->melee) --w.magazine;
  send(p, std::string("SHOOT_OK:") + w.spec->name);
  sendOthers(p, "REMOTE_SHOOT:" + p.id + ":" + w.spec->name + ":" + cellText(p.x, p.y));
  const int target = findTarget(p, *w.spec);
  // A miss sends nothing beyond the shot lines.
  if (target >= 0) damageZombie(p, target, *w.spec, now);
}

void HouseGame::damageZombie(Player& p, int zi, const WeaponSpec& w, uint64_t now) {
  Zombie& z = zombies_[static_cast<size_t>(zi)];
  // A bonus is active while now is before its end time; 0 means off.
  const int mult = now < doublePointsUntil_ ? 2 : 1;
  const bool instant = now < instantKillUntil_;
  // Instant kill removes all remaining health whatever the weapon's damage.
  z.health -= instant ? z.health : w.damage;
  // Built before the erase below, which destroys z and shifts later indices.
  const std::string where = std::string(w.name) + ":" + cellText(z.x, z.y);
  if (z.health > 0) {
    p.points += rules_.pointsPerHit * mult;
    sendAll("Z_HIT:" + std::to_string(z.id) + ":" + where);
    return;
  }
  p.points += (w.melee ? rules_.pointsPerMeleeKill : rules_.pointsPerKill) * mult;
  p.kills += 1;
  sendAll("Z_DIE:" + std::to_string(z.id) + ":" + where);
  zombies_.erase(zombies_.begin() + zi);
  // The chance is a percentage: bonusChancePercent 10 drops a bonus on about one kill in ten.
  if (roll(1, 100) <= rules_.bonusChancePercent) dropBonus(now);
  // Killing the last zombie of a fully spawned round pauses the game at once.
  checkRoundEnd(now);
}

void HouseGame::dropBonus(uint64_t now) {
  // The three bonuses are equally likely.
  switch (roll(0, 2)) {
    case 0:
      // Refills every ranged weapon of every player, including those down or out.
      for (Player& p : players_)
        for (Weapon& w : p.slots)
          if (w.spec && !w.spec->melee) {
            w.magazine = w.spec->magazine;
            w.reserve = w.spec->reserve;
          }
      sendAll("BONUS_MAX_AMMO");
      break;
    case 1:
      // A second drop restarts the duration rather than adding to it.
      doublePointsUntil_ = now + static_cast<uint64_t>(rules_.bonusDurationMs);
      sendAll("BONUS_DOUBLE_POINTS_START");
      break;
    default:
      instantKillUntil_ = now + static_cast<uint64_t>(rules_.bonusDurationMs);
      sendAll("BONUS_INSTANT_KILL_START");
      break;
  }
}

void HouseGame::reload(Player& p, uint64_t now) {
  if (p.state != State::Alive) return;
  Weapon& w = p.slots[static_cast<size_t>(p.current)];
  if (!w.spec || w.spec->melee) return;
  if (w.magazine >= w.spec->magazine) {
    say(p, "Le chargeur est plein.");
    return;
  }
  if (w.reserve <= 0) {
    say(p, "Plus de munitions en réserve.");
    return;
  }
  // Example: a 6-round magazine with 2 loaded and 3 in reserve takes 3, leaving 5 loaded and 0 in
  // reserve.
  const int take = std::min(w.spec->magazine - w.magazine, w.reserve);
  w.magazine += take;
  w.reserve -= take;
  // Ammo moves at once, but shooting waits reloadMs; max keeps a longer cooldown already pending.
  p.nextShotAt = std::max(p.nextShotAt, now + static_cast<uint64_t>(w.spec->reloadMs));
  send(p, std::string("RELOAD_OK:") + w.spec->name);
}

void HouseGame::checkAmmo(Player& p) {
  const Weapon& w = p.slots[static_cast<size_t>(p.current)];
  if (!w.spec) return;
  if (w.spec->melee) {
    send(p, std::string("AMMO_MSG:") + w.spec->name + ", arme de mêlée.");
    return;
  }
  send(p, std::string("AMMO_MSG:") + w.spec->name + " : " + std::to_string(w.magazine) + " sur " +
              plural(w.spec->magazine, "balle", "balles") + ", " + std::to_string(w.reserve) + " en réserve.");
}

void HouseGame::switchWeapon(Player& p, std::string_view arg, uint64_t now) {
  if (p.state != State::Alive) return;
  const auto slot = parseUnsigned(arg, 1);
  // Slots are numbered 0 to 2 in the argument.
  if (!slot || *slot > 2) return;
  const Weapon& w = p.slots[*slot];
  if (!w.spec) {
    say(p, "Aucune arme dans cet emplacement.");
    return;
  }
  p.current = static_cast<int>(*slot);
  p.nextShotAt = std::max(p.nextShotAt, now + static_cast<uint64_t>(rules_.switchDelayMs));
  send(p, std::string("SWITCH_OK:") + w.spec->name);
}

void HouseGame::checkHealth(Player& p) {
  switch (p.state) {
    case State::Alive:
      send(p, "HEALTH_MSG:Vous avez " + plural(p.health, "point", "points") + " de vie.");
      break;
    case State::Down:
      send(p, "HEALTH_MSG:Vous êtes à terre. Un équipier peut vous réanimer.");
      break;
    case State::Out:
      send(p, "HEALTH_MSG:Vous êtes hors de combat jusqu'au prochain round.");
      break;
  }
}

// Does one thing per call, in order of priority: a closed door beside the player (door 0 first),
// then the box, the potion, the sword. pay sends the shortfall message and deducts nothing when
// points are short.
void HouseGame::action(Player& p, uint64_t now) {
  if (p.state != State::Alive) return;
  auto pay = [&](int cost) {
    if (p.points < cost) {
      say(p, "Il vous faut " + plural(cost, "point", "points") + ", vous en avez " + std::to_string(p.points) + ".");
      return false;
    }
    p.points -= cost;
    return true;
  };
  for (int d = 0; d < 2; ++d) {
    // Open doors are passed over, so a player beside both an open door and the box reaches the
    // box.
    if (doorOpen_[d] || !near(p, house::DOORS[d])) continue;
    if (!pay(rules_.doorCost[d])) return;
    doorOpen_[d] = true;
    sendAll("DOOR_OPENED:" + cellText(house::DOORS[d].x, house::DOORS[d].y));
    return;
  }
  const Cell box = boxCell();
  if (near(p, box)) {
    const std::string at = cellText(box.x, box.y);
    switch (boxState_) {
      case BoxState::Ready:
        if (!pay(rules_.boxCost)) return;
        boxState_ = BoxState::Opening;
        boxOpener_ = p.peer;
        boxUntil_ = now + static_cast<uint64_t>(rules_.boxOpeningMs);
        // The opening that brings the use count to zero makes the box move instead of offering a
        // weapon; updateBox refunds the cost then.
        boxMoving_ = --boxUsesLeft_ <= 0;
        if (!boxMoving_) {
          // Never offer the weapon the opener already carries in the box slot.
          std::vector<const WeaponSpec*> choices;
          for (const WeaponSpec* w : boxWeapons())
            if (w != p.slots[2].spec) choices.push_back(w);
          boxWeapon_ = choices[static_cast<size_t>(roll(0, static_cast<int>(choices.size()) - 1))];
        }
        sendAll("BOX_OPENING_START:" + at);
        return;
      case BoxState::Opening:
        say(p, "La boîte est en train de s'ouvrir.");
        return;
      case BoxState::Showing:
        if (boxOpener_ != p.peer) {
          say(p, "Cette arme n'est pas pour vous.");
          return;
        }
        // The box weapon replaces slot 2 fully loaded and becomes current.
        p.slots[2] = {boxWeapon_, boxWeapon_->magazine, boxWeapon_->reserve};
        p.current = 2;
        boxState_ = BoxState::Ready;
        boxOpener_ = -1;
        sendAll(std::string("BOX_PICKUP_OK:") + boxWeapon_->name + ":" + at);
        send(p, std::string("SWITCH_OK:") + boxWeapon_->name);
        return;
      // A hidden box falls through to the potion and sword checks.
      case BoxState::Hidden:
        break;
    }
  }
  if (near(p, house::POTION_CELL)) {
    if (p.health >= rules_.maxHealth) {
      say(p, "Votre santé est déjà au maximum.");
      return;
    }
    if (!pay(rules_.potionCost)) return;
    p.health = rules_.maxHealth;
    send(p, "POTION_BOUGHT");
    return;
  }
  if (near(p, house::SWORD_CELL)) {
    if (p.slots[0].spec == &SWORD) {
      say(p, "Vous avez déjà l'épée.");
      return;
    }
    if (!pay(rules_.swordCost)) return;
    p.slots[0] = {&SWORD, 0, 0};
    send(p, "EPEE_PICKUP_OK");
    return;
  }
  say(p, "Rien à utiliser ici.");
}

void HouseGame::revive(Player& p) {
  // Only Down teammates within one cell, diagonals included, can be revived; the first in player
  // order is chosen and Out players never are.
  if (p.state != State::Alive) return;
  for (Player& other : players_) {
    if (other.peer == p.peer || other.state != State::Down) continue;
    if (chebyshev(p.x, p.y, other.x, other.y) > 1) continue;
    other.state = State::Alive;
    other.health = rules_.reviveHealth;
    // Regeneration delay counts from the revive, not from the bite that downed them.
    other.lastBittenAt = now_;
    sendAll("SAY:" + other.name + " a été réanimé par " + p.name + ".");
    return;
  }
  say(p, "Aucun équipier à terre près de vous.");
}

void HouseGame::reqBox(Player& p) {
  if (boxState_ == BoxState::Hidden) {
    say(p, "La boîte est indisponible pour le moment.");
    return;
  }
  const Cell b = boxCell();
  // Directions use the map axes, not the player's facing: positive dx is right, positive dy is
  // ahead.
  const int dx = b.x - p.x, dy = b.y - p.y;
  if (dx == 0 && dy == 0) {
    say(p, "La boîte est ici.");
    return;
  }
  std::string text = "La boîte est à ";
  if (dx != 0) text += plural(std::abs(dx), "case", "cases") + (dx > 0 ? " à droite" : " à gauche");
  if (dx != 0 && dy != 0) text += " et ";
  if (dy != 0) text += plural(std::abs(dy), "case", "cases") + (dy > 0 ? " devant" : " derrière");
  say(p, text + ".");
}

void HouseGame::reqRound(Player& p) {
  // Round 0 means the first round has not started yet.
  if (round_ == 0) {
    say(p, "La partie commence.");
  } else if (phase_ == Phase::Pause) {
    say(p, "Round " + std::to_string(round_) + " terminé, le suivant arrive.");
  } else {
    const int left = zombiesLeft();
    say(p, "Round " + std::to_string(round_) + ", " + plural(left, "zombie restant", "zombies restants") + ".");
  }
}

void HouseGame::reqKills(Player& p) {
  std::string text;
  for (const Player& q : players_) {
    if (!text.empty()) text += " ";
    text += q.name + " : " + plural(q.kills, "zombie tué", "zombies tués") + ".";
  }
  send(p, "STATS:" + text);
}

void HouseGame::getMember(Player& p, std::string_view arg) {
  const auto index = parseUnsigned(arg, 2);
  if (!index) return;
  // The index is zero-based, while the message shows the place counted from 1.
  if (*index >= players_.size()) {
    say(p, "Aucun équipier à la place " + std::to_string(*index + 1) + ".");
    return;
  }
  const Player& m = players_[*index];
  std::string state;
  if (m.state == State::Alive) state = plural(m.health, "point", "points") + " de vie";
  else if (m.state == State::Down) state = "à terre";
  else state = "hors de combat";
  say(p, m.name + ", position " + std::to_string(m.x) + ", " + std::to_string(m.y) + ", " + state + ".");
}

void HouseGame::leave(int peer, bool disconnected, uint64_t now) {
  now_ = std::max(now_, now);
  for (size_t i = 0; i < players_.size(); ++i) {
    if (players_[i].peer != peer) continue;
    const std::string name = players_[i].name;
    // An opener leaving while the weapon is offered frees it for nobody; the box returns to Ready
    // when the offer expires.
    if (boxOpener_ == peer && boxState_ == BoxState::Showing) boxOpener_ = -1;
    depart(i, disconnected ? DepartureReason::Disconnected : DepartureReason::Left);
    // When the last player leaves, the game ends without a game-over message.
    if (players_.empty()) {
      over_ = true;
      return;
    }
    sendAll("SAY:" + name + (disconnected ? " s'est déconnecté." : " a quitté la partie."));
    // The players left may all be down or out, which ends the game.
    checkGameOver();
    return;
  }
}

void HouseGame::depart(size_t index, DepartureReason reason) {
  const Player& p = players_[index];
  // Records kills and the round reached before the player is erased.
  departures_.push_back({p.peer, p.id, p.name, p.kills, round_, reason});
  players_.erase(players_.begin() + static_cast<long>(index));
}

// ---- Simulation ----

void HouseGame::tick(uint64_t now) {
  if (over_) return;
  now_ = std::max(now_, now);
  // A round started here begins spawning in this same tick.
  if (phase_ == Phase::Pause && now_ >= phaseUntil_) startRound(now_);
  if (phase_ == Phase::Playing) {
    spawnZombies(now_);
    moveZombies(now_);
    checkRoundEnd(now_);
  }
  updatePlayers(now_);
  updateBox(now_);
  updateBonuses(now_);
  checkGameOver();
}

void HouseGame::startRound(uint64_t now) {
  ++round_;
  phase_ = Phase::Playing;
  // Zombie count depends on the round and on the number of players still present.
  toSpawn_ = rules_.zombieCount(round_, static_cast<int>(players_.size()));
  // The first zombie appears one second after the round starts.
  nextSpawnAt_ = now + 1000;
  sendAll("ROUND_START:" + std::to_string(round_));
  // Out players return alive on start cells taken in turn; Down players stay down.
  size_t free = 0;
  for (Player& p : players_) {
    if (p.state != State::Out) continue;
    const Cell c = house::START_CELLS[free++ % 4];
    p.state = State::Alive;
    p.health = rules_.maxHealth;
    p.x = c.x;
    p.y = c.y;
    send(p, "POS:" + cellText(c.x, c.y));
    say(p, "Vous êtes de retour.");
  }
}

void HouseGame::spawnZombies(uint64_t now) {
  // The timer advances before the cap check, so a full house delays the next try by a whole
  // interval.
  if (!spawning_ || toSpawn_ <= 0 || now < nextSpawnAt_) return;
  nextSpawnAt_ = now + static_cast<uint64_t>(rules_.spawnIntervalMs(round_));
  if (static_cast<int>(zombies_.size()) >= rules_.maxZombiesAlive) return;
  // Spawn cells lie on the map border, in open zones, passable, free of zombies and not under a
  // living player. Cells at least spawnSafeDistance from every living player are preferred; closer
  // ones are used only when none qualify. With nobody alive, every cell counts as far enough.
  std::vector<Cell> candidates, fallback;
  auto consider = [&](int x, int y) {
    if (!zoneOpen(house::zoneOf(y)) || !passable(x, y)) return;
    for (const Zombie& z : zombies_)
      if (z.x == x && z.y == y) return;
    int closest = INF;
    for (const Player& p : players_)
      if (p.state == State::Alive) closest = std::min(closest, chebyshev(p.x, p.y, x, y));
    if (closest == 0) return;
    (closest >= rules_.spawnSafeDistance ? candidates : fallback).push_back({x, y});
  };
  for (int y = MAP_MIN; y <= MAP_MAX; ++y) {
    consider(MAP_MIN, y);
    consider(MAP_MAX, y);
  }
  // Corners were already covered by the column loop above.
  for (int x = MAP_MIN + 1; x < MAP_MAX; ++x) {
    consider(x, MAP_MIN);
    consider(x, MAP_MAX);
  }
  std::vector<Cell>& pool = candidates.empty() ? fallback : candidates;
  if (pool.empty()) return;
  const Cell c = pool[static_cast<size_t>(roll(0, static_cast<int>(pool.size()) - 1))];
  Zombie z{nextZombieId_++, c.x, c.y, rules_.zombieHealth(round_),
           now + static_cast<uint64_t>(rules_.zombieMoveMs(round_)), 0, false};
  zombies_.push_back(z);
  --toSpawn_;
  sendAll("Z_SPAWN:" + std::to_string(z.id) + ":" + cellText(c.x, c.y));
}

// Adds a zombie without a spawn message and without touching toSpawn_; before round 1 it uses
// round 1 speed.
void HouseGame::addZombieForTest(int x, int y, int health, uint64_t now) {
  Zombie z{nextZombieId_++, x, y, health, now + static_cast<uint64_t>(rules_.zombieMoveMs(std::max(round_, 1))), 0,
           false};
  zombies_.push_back(z);
}

// Multi-source breadth-first search from every living player over four-way passable cells: dist_
// becomes steps to the nearest living player, INF where none can be reached. Closed doors block;
// zombies do not.
void HouseGame::computeDistances() {
  std::fill(dist_.begin(), dist_.end(), INF);
  std::deque<Cell> queue;
  for (const Player& p : players_) {
    if (p.state != State::Alive) continue;
    dist_[static_cast<size_t>(cellIndex(p.x, p.y))] = 0;
    queue.push_back({p.x, p.y});
  }
  static const int DX[4] = {0, 0, -1, 1}, DY[4] = {1, -1, 0, 0};
  while (!queue.empty()) {
    const Cell c = queue.front();
    queue.pop_front();
    const int d = dist_[static_cast<size_t>(cellIndex(c.x, c.y))];
    for (int k = 0; k < 4; ++k) {
      const int nx = c.x + DX[k], ny = c.y + DY[k];
      if (!passable(nx, ny)) continue;
      int& nd = dist_[static_cast<size_t>(cellIndex(nx, ny))];
      if (nd != INF) continue;
      nd = d + 1;
      queue.push_back({nx, ny});
    }
  }
}

void HouseGame::bite(Zombie& z, Player& victim, uint64_t now) {
  z.nextBiteAt = now + static_cast<uint64_t>(rules_.biteIntervalMs);
  victim.health -= rules_.biteDamage;
  victim.lastBittenAt = now;
  sendAll("PLAYER_HIT:" + victim.id + ":" + std::to_string(rules_.biteDamage));
  if (victim.health > 0) return;
  // Health is clamped at 0 and the victim goes down, awaiting a revive.
  victim.health = 0;
  victim.state = State::Down;
  victim.downAt = now;
  sendAll("PLAYER_DOWN:" + victim.id + ":" + cellText(victim.x, victim.y));
  send(victim, "YOU_DIED");
}

void HouseGame::moveZombies(uint64_t now) {
  bool haveDistances = false;
  static const int DX[4] = {0, 0, -1, 1}, DY[4] = {1, -1, 0, 0};
  for (Zombie& z : zombies_) {
    // Bite whoever living stands on or beside the zombie's cell.
    Player* victim = nullptr;
    // Targets a living player on the zombie's cell or orthogonally beside it (diagonals excluded),
    // the one with least health; ties keep the earlier player.
    for (Player& p : players_)
      if (p.state == State::Alive && std::abs(p.x - z.x) + std::abs(p.y - z.y) <= 1 &&
          (!victim || p.health < victim->health))
        victim = &p;
    if (victim) {
      // On first contact the bite waits at least biteWindupMs; while contact lasts, bites follow
      // every biteIntervalMs.
      if (!z.adjacent) {
        z.adjacent = true;
        z.nextBiteAt = std::max(z.nextBiteAt, now + static_cast<uint64_t>(rules_.biteWindupMs));
      }
      if (now >= z.nextBiteAt) bite(z, *victim, now);
      // A zombie in contact does not move.
      continue;
    }
    // Losing contact resets it, so the next contact gets the windup again.
    z.adjacent = false;
    if (now < z.nextMoveAt) continue;
    z.nextMoveAt = now + static_cast<uint64_t>(rules_.zombieMoveMs(round_));
    // Built lazily once per tick; players do not move during this loop and zombies do not count as
    // obstacles, so the map stays valid.
    if (!haveDistances) {
      computeDistances();
      haveDistances = true;
    }
    const int here = dist_[static_cast<size_t>(cellIndex(z.x, z.y))];
    int bestD = here;
    int options[4];
    int count = 0;
    for (int k = 0; k < 4; ++k) {
      const int nx = z.x + DX[k], ny = z.y + DY[k];
      if (!passable(nx, ny)) continue;
      const int d = dist_[static_cast<size_t>(cellIndex(nx, ny))];
      // Skips player cells and unreachable cells, and anything farther than the best found so far;
      // equal best cells are collected together.
      if (d == 0 || d == INF || d > bestD) continue;
      bool taken = false;
      for (const Zombie& o : zombies_)
        if (&o != &z && o.x == nx && o.y == ny) taken = true;
      if (taken) continue;
      if (d < bestD) {
        bestD = d;
        count = 0;
      }
      options[count++] = k;
    }
    // Moves only to a strictly closer cell, picked at random among equally close ones.
    if (count == 0 || bestD >= here) continue;
    const int k = options[roll(0, count - 1)];
    z.x += DX[k];
    z.y += DY[k];
    sendAll("Z_POS:" + std::to_string(z.id) + ":" + cellText(z.x, z.y));
  }
}

void HouseGame::updatePlayers(uint64_t now) {
  for (Player& p : players_) {
    // A Down player not revived within reviveWindowMs becomes Out until the next round.
    if (p.state == State::Down && now - p.downAt >= static_cast<uint64_t>(rules_.reviveWindowMs)) {
      p.state = State::Out;
      say(p, "Vous avez succombé. Vous reviendrez au prochain round.");
      sendOthers(p, "SAY:" + p.name + " a succombé.");
    } else if (p.state == State::Alive && p.health < rules_.maxHealth &&
               now - p.lastBittenAt >= static_cast<uint64_t>(rules_.regenDelayMs) && now >= p.nextRegenAt) {
      p.health = std::min(rules_.maxHealth, p.health + rules_.regenAmount);
      p.nextRegenAt = now + static_cast<uint64_t>(rules_.regenStepMs);
    }
  }
}

void HouseGame::updateBox(uint64_t now) {
  // boxUntil_ is the deadline of the current box state; a Ready box has nothing pending.
  if (now < boxUntil_) return;
  const Cell b = boxCell();
  switch (boxState_) {
    case BoxState::Opening:
      if (boxMoving_) {
        // The box flies away: the opener gets his points back.
        if (Player* opener = findPlayer(boxOpener_)) {
          opener->points += rules_.boxCost;
          say(*opener, "La boîte s'envole, vos points vous sont rendus.");
        }
        int spot = boxSpot_;
        std::vector<int> spots;
        for (int i = 0; i < 4; ++i)
          if (i != boxSpot_ && zoneOpen(house::zoneOf(house::BOX_SPOTS[i].y))) spots.push_back(i);
        if (!spots.empty()) spot = spots[static_cast<size_t>(roll(0, static_cast<int>(spots.size()) - 1))];
        boxSpot_ = spot;
        const Cell n = boxCell();
        sendAll("BOX_TELEPORT:" + cellText(n.x, n.y));
        sendAll("BOX_HIDDEN:" + std::to_string(rules_.boxHiddenMs));
        boxState_ = BoxState::Hidden;
        boxUntil_ = now + static_cast<uint64_t>(rules_.boxHiddenMs);
        boxOpener_ = -1;
        boxMoving_ = false;
        boxUsesLeft_ = roll(rules_.boxMinUses, rules_.boxMaxUses);
      } else {
        // The weapon is offered for boxOfferMs, and only the opener can take it.
        boxState_ = BoxState::Showing;
        boxUntil_ = now + static_cast<uint64_t>(rules_.boxOfferMs);
        sendAll(std::string("BOX_SPAWN:") + boxWeapon_->name + ":" + cellText(b.x, b.y));
      }
      break;
    case BoxState::Showing:
      // An unclaimed weapon is lost and the box can be opened again.
      boxState_ = BoxState::Ready;
      boxOpener_ = -1;
      sendAll("BOX_DESPAWN");
      break;
    case BoxState::Hidden:
      boxState_ = BoxState::Ready;
      sendAll("BOX_READY:" + cellText(b.x, b.y));
      break;
    case BoxState::Ready:
      break;
  }
}

void HouseGame::updateBonuses(uint64_t now) {
  // Reset to 0 so the end message is sent once.
  if (doublePointsUntil_ && now >= doublePointsUntil_) {
    doublePointsUntil_ = 0;
    sendAll("BONUS_DOUBLE_POINTS_END");
  }
  if (instantKillUntil_ && now >= instantKillUntil_) {
    instantKillUntil_ = 0;
    sendAll("SAY:Fin de la mort instantanée.");
  }
}

void HouseGame::checkRoundEnd(uint64_t now) {
  // A round ends only when every zombie has been spawned and killed.
  if (phase_ != Phase::Playing || toSpawn_ > 0 || !zombies_.empty()) return;
  phase_ = Phase::Pause;
  phaseUntil_ = now + static_cast<uint64_t>(rules_.roundPauseMs);
  sendAll("ROUND_END");
}

void HouseGame::checkGameOver() {
  if (over_ || players_.empty()) return;
  // The game is over once nobody is alive: everyone left is down or out.
  for (const Player& p : players_)
    if (p.state == State::Alive) return;
  sendAll("GAME_OVER_SIGNAL");
  std::string text = "Partie terminée au round " + std::to_string(round_) + ".";
  for (const Player& p : players_)
    text += " " + p.name + " : " + plural(p.kills, "zombie tué", "zombies tués") + ", " +
            plural(p.points, "point", "points") + ".";
  sendAll("STATS:" + text);
  while (!players_.empty()) depart(0, DepartureReason::GameOver);
  over_ = true;
}

}  // namespace avs
