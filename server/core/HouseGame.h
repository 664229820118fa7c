#pragma once
// One game of the house for one team: rounds, zombies, weapons, doors, the mystery box,
// the potion, bonuses, death and revive. Driven by the server core with explicit times.
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Outbox.h"
#include "Rules.h"

namespace avs {

enum class Facing { Up, Down, Left, Right };

struct HouseMember {
  int peer;
  std::string id;
  std::string name;
};

// Why a player's game ended; the core saves the record and, unless disconnected, sends him home.
enum class DepartureReason { GameOver, Left, Disconnected };

struct Departure {
  int peer;
  std::string id;
  std::string name;
  int kills;
  int round;
  DepartureReason reason;
};

class HouseGame {
 public:
  struct Weapon {
    const WeaponSpec* spec = nullptr;
    int magazine = 0;
    int reserve = 0;
  };
  enum class State { Alive, Down, Out };
  struct Player {
    int peer;
    std::string id;
    std::string name;
    int x = 0, y = 0;
    Facing facing = Facing::Up;
    int health = 100;
    State state = State::Alive;
    uint64_t downAt = 0;
    uint64_t lastBittenAt = 0;
    uint64_t nextRegenAt = 0;
    std::array<Weapon, 3> slots{};
    int current = 1;
    int points = 0;
    int kills = 0;
    uint64_t nextShotAt = 0;
    int moveTokens = 0;
    uint64_t lastRefillAt = 0;
  };
  struct Zombie {
    int id;
    int x, y;
    int health;
    uint64_t nextMoveAt;
    uint64_t nextBiteAt;
    bool adjacent = false;
  };
  enum class BoxState { Ready, Opening, Showing, Hidden };
  enum class Phase { Pause, Playing };

  HouseGame(std::vector<HouseMember> members, uint64_t seed, uint64_t now, const Rules& rules, Outbox& out);

  // Sends START_MAISON and the start cells; the first round follows after a short delay.
  void start();
  // One command of a player of this game: keyword and the text after ':' (hasArg says if there was one).
  void handle(int peer, std::string_view keyword, std::string_view arg, bool hasArg, uint64_t now);
  void tick(uint64_t now);
  // The player leaves (LEAVE_MAISON) or lost his connection.
  void leave(int peer, bool disconnected, uint64_t now);

  bool over() const { return over_; }
  std::vector<Departure> takeDepartures();

  // Read access for tests and the core.
  const std::vector<Player>& players() const { return players_; }
  const std::vector<Zombie>& zombies() const { return zombies_; }
  int round() const { return round_; }
  Phase phase() const { return phase_; }
  bool doorOpen(int i) const { return doorOpen_[i]; }
  Cell boxCell() const { return house::BOX_SPOTS[boxSpot_]; }
  BoxState boxState() const { return boxState_; }
  int zombiesLeft() const { return toSpawn_ + static_cast<int>(zombies_.size()); }
  Player* findPlayer(int peer);

  // Test hooks: place things exactly where a rule is to be checked.
  Player* playerForTest(int peer) { return findPlayer(peer); }
  void addZombieForTest(int x, int y, int health, uint64_t now);
  void setToSpawnForTest(int n) { toSpawn_ = n; }
  void setSpawningForTest(bool on) { spawning_ = on; }
  void setBonusChanceForTest(int percent) { rules_.bonusChancePercent = percent; }
  void setBoxUsesLeftForTest(int n) { boxUsesLeft_ = n; }

 private:
  void send(const Player& p, std::string line);
  void sendAll(const std::string& line);
  void sendOthers(const Player& p, const std::string& line);
  void say(const Player& p, const std::string& text) { send(p, "SAY:" + text); }

  int roll(int lo, int hi);  // inclusive
  bool passable(int x, int y) const;
  bool zoneOpen(int zone) const;
  bool lineOfSight(int x0, int y0, int x1, int y1) const;
  bool near(const Player& p, Cell c) const;

  void move(Player& p, std::string_view arg, uint64_t now);
  void shoot(Player& p, uint64_t now);
  void reload(Player& p, uint64_t now);
  void checkAmmo(Player& p);
  void switchWeapon(Player& p, std::string_view arg, uint64_t now);
  void action(Player& p, uint64_t now);
  void revive(Player& p);
  void reqBox(Player& p);
  void reqRound(Player& p);
  void reqKills(Player& p);
  void getMember(Player& p, std::string_view arg);
  void checkHealth(Player& p);

  int findTarget(const Player& p, const WeaponSpec& w) const;
  void damageZombie(Player& p, int zi, const WeaponSpec& w, uint64_t now);
  void dropBonus(uint64_t now);
  void bite(Zombie& z, Player& victim, uint64_t now);

  void startRound(uint64_t now);
  void spawnZombies(uint64_t now);
  void moveZombies(uint64_t now);
  void computeDistances();
  void updatePlayers(uint64_t now);
  void updateBox(uint64_t now);
  void updateBonuses(uint64_t now);
  void checkRoundEnd(uint64_t now);
  void checkGameOver();
  void depart(size_t index, DepartureReason reason);

  Rules rules_;
  Outbox& out_;
  std::mt19937_64 rng_;
  std::vector<Player> players_;
  std::vector<Zombie> zombies_;
  std::vector<Departure> departures_;
  bool over_ = false;

  uint64_t now_ = 0;
  Phase phase_ = Phase::Pause;
  uint64_t phaseUntil_ = 0;
  int round_ = 0;
  int toSpawn_ = 0;
  uint64_t nextSpawnAt_ = 0;
  int nextZombieId_ = 1;
  bool spawning_ = true;
  bool doorOpen_[2] = {false, false};

  int boxSpot_ = 0;
  BoxState boxState_ = BoxState::Ready;
  uint64_t boxUntil_ = 0;
  int boxOpener_ = -1;
  const WeaponSpec* boxWeapon_ = nullptr;
  int boxUsesLeft_ = 5;
  bool boxMoving_ = false;

  uint64_t doublePointsUntil_ = 0;
  uint64_t instantKillUntil_ = 0;

  std::vector<int> dist_;
};

}  // namespace avs
