// The real server binary driven by headless bots over ENet on the loopback interface.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "Bot.h"
#include "ServerProcess.h"
#include "SqlitePlayerStore.h"
#include "TempDir.h"

namespace avs_test {
namespace {

// Given to the server as its test password. The login test checks that it works only on the TEST
// port and never appears in the log.
const std::string PASSWORD = "e2e-s3cret";
constexpr int MAIN = 1234;
constexpr int TEST = 1235;

struct Zombie {
  int x, y;
};

class ServerLive : public ::testing::Test {
 protected:
  void SetUp() override {
    // REQ_POINTS later expects 17800, below the 20000 start points given here, after the sword,
    // the door and the box.
    ASSERT_TRUE(server.start(dir.path().string(), {"--seed", "7", "--start-points", "20000"}, PASSWORD))
        << server.log();
  }

  avbot::Bot& bot(int port = MAIN) { return net.add("127.0.0.1", port); }

  // Logs in with the identifier "id-" plus the name. A failure is recorded without stopping the
  // test.
  avbot::Bot& player(const std::string& name) {
    avbot::Bot& b = bot();
    EXPECT_TRUE(net.login(b, name, "id-" + name)) << name;
    return b;
  }

  std::string expect(avbot::Bot& b, const std::string& prefix, int timeoutMs = 5000) {
    // net.expect moves the bot's read position past the line it returns, so successive calls read
    // successive matches. On time-out an empty string is returned, so the caller's EXPECT_EQ shows
    // a readable mismatch.
    auto l = net.expect(b, prefix, timeoutMs);
    EXPECT_TRUE(l.has_value()) << b.name << " never heard " << prefix;
    return l.value_or("");
  }

  bool closedSoon(avbot::Bot& b) {
    return net.waitUntil([&] { return b.link() == avbot::Bot::Link::Closed; }, 3000);
  }

  static bool heard(const avbot::Bot& b, const std::string& line) {
    return std::find(b.lines().begin(), b.lines().end(), line) != b.lines().end();
  }

  // The position the server last gave this bot.
  static std::pair<int, int> position(const avbot::Bot& b) {
    // Replays every line heard: the last POS wins, and GOTO_LOBBY resets to 0,0.
    std::pair<int, int> pos{0, 0};
    for (const std::string& l : b.lines()) {
      int x, y;
      if (sscanf(l.c_str(), "POS:%d:%d", &x, &y) == 2) pos = {x, y};
      else if (l == "GOTO_LOBBY") pos = {0, 0};
    }
    return pos;
  }

  // The zombies as this bot has heard them.
  static std::map<int, Zombie> zombies(const avbot::Bot& b) {
    // ROUND_START empties the map, Z_POS moves only ids already spawned, and Z_DIE removes one.
    std::map<int, Zombie> z;
    for (const std::string& l : b.lines()) {
      int id, x, y;
      if (l.rfind("ROUND_START:", 0) == 0) z.clear();
      else if (sscanf(l.c_str(), "Z_SPAWN:%d:%d:%d", &id, &x, &y) == 3) z[id] = {x, y};
      else if (sscanf(l.c_str(), "Z_POS:%d:%d:%d", &id, &x, &y) == 3 && z.count(id)) z[id] = {x, y};
      else if (sscanf(l.c_str(), "Z_DIE:%d:", &id) == 1) z.erase(id);
    }
    return z;
  }

  // One move, waiting for the server's answer (the bot's read position is left alone).
  std::string step(avbot::Bot& b, char dir) {
    // Moves are spaced at least 110 ms apart. Servicing first and then recording the line count
    // means only replies to this move are examined.
    std::this_thread::sleep_for(std::chrono::milliseconds(110));
    net.service(0);
    size_t from = b.lines().size();
    b.send(std::string("MOVE:") + dir);
    std::string answer;
    net.waitUntil(
        [&] {
          for (; from < b.lines().size(); ++from) {
            const std::string& l = b.lines()[from];
            // A move is answered by POS, WALL or DOOR_CLOSED; if none comes within 3 s the answer
            // stays empty.
            if (l.rfind("POS:", 0) == 0 || l == "WALL" || l.rfind("DOOR_CLOSED:", 0) == 0) {
              answer = l;
              return true;
            }
          }
          return false;
        },
        3000);
    return answer;
  }

  // Straight lines: first along x, then along y.
  void walkTo(avbot::Bot& b, int x, int y) {
    for (int guard = 0; guard < 60; ++guard) {
      const auto [px, py] = position(b);
      if (px == x && py == y) return;
      // D raises x, Q lowers it, Z raises y and S lowers it. For example, from 10,6 to 1,3 the
      // walk is nine Q steps then three S steps.
      const char dir = px < x ? 'D' : px > x ? 'Q' : py < y ? 'Z' : 'S';
      const std::string a = step(b, dir);
      // A fatal assertion here returns only from walkTo, so the calling test carries on after a
      // blocked walk.
      ASSERT_EQ(a.rfind("POS:", 0), 0u) << b.name << " blocked: " << a;
    }
    FAIL() << b.name << " did not reach " << x << "," << y;
  }

  // Members are destroyed in reverse order, so the server process is stopped before the temporary
  // directory goes.
  TempCwd dir;
  ServerProcess server;
  avbot::BotNet net{64};
};

TEST_F(ServerLive, LoginAndItsRefusals) {
  avbot::Bot& alice = player("Alice");

  avbot::Bot& twin = bot();
  ASSERT_TRUE(net.connect(twin));
  // The twin reuses the first player's identifier under another name and is refused because that
  // identifier is already connected.
  twin.send("LOGIN:Mallory:id-Alice:");
  EXPECT_EQ(expect(twin, "SAY:"), "SAY:Ce joueur est déjà connecté.");
  EXPECT_TRUE(closedSoon(twin));

  avbot::Bot& badName = bot();
  ASSERT_TRUE(net.connect(badName));
  badName.send("LOGIN:A|B:id-x:");
  EXPECT_EQ(expect(badName, "SAY:").rfind("SAY:Nom invalide", 0), 0u);
  EXPECT_TRUE(closedSoon(badName));

  avbot::Bot& mainWithPassword = bot();
  ASSERT_TRUE(net.connect(mainWithPassword));
  // The test password sent to the main port is refused like a wrong one.
  mainWithPassword.send("LOGIN:Max:id-max:" + PASSWORD);
  EXPECT_EQ(expect(mainWithPassword, "SAY:"), "SAY:Mot de passe incorrect.");
  EXPECT_TRUE(closedSoon(mainWithPassword));

  avbot::Bot& wrong = bot(TEST);
  ASSERT_TRUE(net.connect(wrong));
  wrong.send("LOGIN:Tess:id-tess:guess");
  EXPECT_EQ(expect(wrong, "SAY:"), "SAY:Mot de passe incorrect.");
  EXPECT_TRUE(closedSoon(wrong));

  avbot::Bot& tester = bot(TEST);
  EXPECT_TRUE(net.login(tester, "Tess", "id-tess", PASSWORD));
  EXPECT_EQ(expect(alice, "LOBBY_JOIN:"), "LOBBY_JOIN:Tess");

  const std::string log = server.log();
  EXPECT_NE(log.find("login Alice"), std::string::npos);
  // The log must record the login but contain neither the right nor the wrong password.
  EXPECT_EQ(log.find(PASSWORD), std::string::npos);
  EXPECT_EQ(log.find("guess"), std::string::npos);
}

TEST_F(ServerLive, WithoutThePasswordSettingTheTestPortStaysClosed) {
  // The server from SetUp is stopped first, cleanly, so that a second one can start without a
  // password.
  ASSERT_EQ(server.stop(), 0);
  ServerProcess plain;
  ASSERT_TRUE(plain.start(dir.path().string(), {}, ""));
  avbot::Bot& b = bot(TEST);
  EXPECT_FALSE(net.connect(b, 1500));
  EXPECT_NE(plain.log().find("test port closed"), std::string::npos);
}

TEST_F(ServerLive, TheLobby) {
  avbot::Bot& alice = player("Alice");
  avbot::Bot& bob = player("Bob");
  expect(alice, "LOBBY_JOIN:Bob");
  // The lobby start is 0,0: S and Q hit walls, Z raises y and D raises x.
  EXPECT_EQ(step(alice, 'S'), "WALL");
  EXPECT_EQ(step(alice, 'Q'), "WALL");
  EXPECT_EQ(step(alice, 'Z'), "POS:0:1");
  EXPECT_EQ(step(alice, 'D'), "POS:1:1");
  EXPECT_EQ(expect(bob, "REMOTE_MOVE:"), "REMOTE_MOVE:id-Alice:0:1");
  EXPECT_EQ(expect(bob, "REMOTE_MOVE:"), "REMOTE_MOVE:id-Alice:1:1");
  alice.send("PING:4000000000");
  EXPECT_EQ(expect(alice, "PONG:"), "PONG:4000000000");
  alice.send("REQ_PLAYERS");
  EXPECT_EQ(expect(alice, "PLAYERS_LIST:"), "PLAYERS_LIST:2 joueurs en ligne : Alice, Bob.");
  alice.send("REQ_UPTIME");
  EXPECT_EQ(expect(alice, "UPTIME:").rfind("UPTIME:Serveur en ligne depuis ", 0), 0u);
  alice.send("CHECK_HEALTH");
  EXPECT_EQ(expect(alice, "HEALTH_MSG:"), "HEALTH_MSG:Vous avez 100 points de vie.");
  alice.send("REQ_KILLS");
  EXPECT_EQ(expect(alice, "STATS:").rfind("STATS:Classement : 1. ", 0), 0u);
  // Nonsense and commands out of place are ignored; the connection stays.
  net.service(50);
  const size_t from = alice.lines().size();
  for (const char* l : {"SHOOT", "FOO:BAR", "MOVE:X", "LOGIN:Eve:id-eve:", "LEAVE_MAISON", "REVIVE", "ACTION"})
    alice.send(l);
  alice.send("PING:1");
  EXPECT_EQ(expect(alice, "PONG:"), "PONG:1");
  EXPECT_EQ(std::vector<std::string>(alice.lines().begin() + static_cast<long>(from), alice.lines().end()),
            std::vector<std::string>{"PONG:1"});
}

TEST_F(ServerLive, EveryTeamFlow) {
  avbot::Bot& a = player("Alice");
  avbot::Bot& b = player("Bob");
  avbot::Bot& c = player("Carl");
  avbot::Bot& d = player("Dana");
  avbot::Bot& e = player("Emma");
  avbot::Bot& twin = bot();
  // A second login under a taken name is accepted when the identifier differs; only joining the
  // same team as that name is refused.
  ASSERT_TRUE(net.login(twin, "Alice", "id-alice-2"));

  a.send("CREATE_TEAM:Alpha");
  EXPECT_EQ(expect(a, "TEAM_OK:"), "TEAM_OK:Alpha");
  EXPECT_EQ(expect(a, "TEAM_MEMBERS:"), "TEAM_MEMBERS:Alice");
  // Team names clash regardless of letter case.
  e.send("CREATE_TEAM:alpha");
  EXPECT_EQ(expect(e, "SAY:"), "SAY:Une équipe porte déjà ce nom.");
  b.send("GET_TEAMS");
  EXPECT_EQ(expect(b, "TEAM_LIST:"), "TEAM_LIST:Alpha (1/4)");
  b.send("JOIN_TEAM:Alpha");
  EXPECT_EQ(expect(b, "TEAM_JOIN_OK:"), "TEAM_JOIN_OK:Alpha");
  EXPECT_EQ(expect(b, "TEAM_MEMBERS:"), "TEAM_MEMBERS:Alice|Bob");
  EXPECT_EQ(expect(a, "TEAM_MEMBERS:"), "TEAM_MEMBERS:Alice|Bob");
  twin.send("JOIN_TEAM:Alpha");
  EXPECT_EQ(expect(twin, "SAY:"), "SAY:Un joueur nommé Alice est déjà dans cette équipe.");
  c.send("JOIN_TEAM:Alpha");
  expect(c, "TEAM_JOIN_OK:Alpha");
  d.send("JOIN_TEAM:Alpha");
  // The count in TEAM_LIST is members out of four; the fifth player is refused below.
  EXPECT_EQ(expect(d, "TEAM_MEMBERS:"), "TEAM_MEMBERS:Alice|Bob|Carl|Dana");
  e.send("JOIN_TEAM:Alpha");
  EXPECT_EQ(expect(e, "SAY:"), "SAY:L'équipe Alpha est complète.");
  e.send("JOIN_TEAM:Nowhere");
  EXPECT_EQ(expect(e, "SAY:"), "SAY:Cette équipe n'existe pas.");
  b.send("JOIN_TEAM:Alpha");
  EXPECT_EQ(expect(b, "SAY:"), "SAY:Vous êtes déjà dans une équipe.");

  d.send("LEAVE_TEAM");
  EXPECT_EQ(expect(d, "LEFT_TEAM"), "LEFT_TEAM");
  // This consumes the older four-member line still unread since Dana joined, so the next expect
  // sees the list sent after she left.
  expect(a, "TEAM_MEMBERS:Alice|Bob|Carl|Dana");
  EXPECT_EQ(expect(a, "TEAM_MEMBERS:"), "TEAM_MEMBERS:Alice|Bob|Carl");
  b.send("DESTROY_TEAM");
  EXPECT_EQ(expect(b, "SAY:"), "SAY:Seul le chef peut dissoudre l'équipe.");
  b.send("START_GAME");
  EXPECT_EQ(expect(b, "SAY:"), "SAY:Seul le chef peut lancer la partie.");
  a.send("DESTROY_TEAM");
  for (avbot::Bot* m : {&a, &b, &c}) EXPECT_EQ(expect(*m, "TEAM_DESTROYED"), "TEAM_DESTROYED");

  e.send("CREATE_TEAM:Beta");
  expect(e, "TEAM_OK:Beta");
  d.send("JOIN_TEAM:Beta");
  expect(d, "TEAM_JOIN_OK:Beta");
  e.send("START_GAME");
  for (avbot::Bot* m : {&e, &d}) EXPECT_EQ(expect(*m, "START_MAISON"), "START_MAISON");
  EXPECT_EQ(expect(e, "POS:"), "POS:9:3");
  EXPECT_EQ(expect(d, "POS:"), "POS:10:3");
  a.send("GET_TEAMS");
  // A team in a game is not listed; after both members leave it reappears as 2/4.
  EXPECT_EQ(expect(a, "TEAM_LIST:"), "TEAM_LIST:");
  d.send("LEAVE_MAISON");
  EXPECT_EQ(expect(d, "GOTO_LOBBY"), "GOTO_LOBBY");
  EXPECT_EQ(expect(e, "SAY:"), "SAY:Dana a quitté la partie.");
  e.send("LEAVE_MAISON");
  expect(e, "GOTO_LOBBY");
  a.send("GET_TEAMS");
  EXPECT_EQ(expect(a, "TEAM_LIST:"), "TEAM_LIST:Beta (2/4)");
}

TEST_F(ServerLive, AWholeGameFromStartToGameOver) {
  avbot::Bot& a = player("Alice");
  avbot::Bot& b = player("Bob");
  a.send("CREATE_TEAM:Zeta");
  b.send("JOIN_TEAM:Zeta");
  expect(a, "TEAM_MEMBERS:Alice|Bob");
  a.send("START_GAME");
  expect(a, "START_MAISON");
  expect(b, "START_MAISON");
  EXPECT_EQ(expect(a, "POS:"), "POS:9:3");
  EXPECT_EQ(expect(b, "POS:"), "POS:10:3");

  // The sword on the wall of the first zone.
  walkTo(a, 1, 3);
  a.send("ACTION");
  expect(a, "EPEE_PICKUP_OK");
  // The first door; walking into it closed first.
  walkTo(a, 10, 6);
  // Walking into the closed door answers with the door's cell and leaves the player at 10,6. After
  // ACTION, the same step enters it.
  EXPECT_EQ(step(a, 'Z'), "DOOR_CLOSED:10:7");
  a.send("ACTION");
  EXPECT_EQ(expect(a, "DOOR_OPENED:"), "DOOR_OPENED:10:7");
  EXPECT_EQ(expect(b, "DOOR_OPENED:"), "DOOR_OPENED:10:7");
  EXPECT_EQ(step(a, 'Z'), "POS:10:7");
  EXPECT_EQ(step(a, 'D'), "WALL");
  EXPECT_EQ(step(a, 'S'), "POS:10:6");
  // The mystery box.
  walkTo(a, 16, 3);
  a.send("REQ_BOX");
  EXPECT_EQ(expect(a, "SAY:La boîte"), "SAY:La boîte est à 1 case à droite.");
  a.send("ACTION");
  EXPECT_EQ(expect(b, "BOX_OPENING_START:"), "BOX_OPENING_START:17:3");
  const std::string spawn = expect(a, "BOX_SPAWN:", 6000);
  // The weapon is the text after the 10-character "BOX_SPAWN:" up to the next ':'; for example,
  // "BOX_SPAWN:Ray Gun:17:3" gives "Ray Gun".
  const std::string weapon = spawn.substr(10, spawn.find(':', 10) - 10);
  a.send("ACTION");
  EXPECT_EQ(expect(a, "BOX_PICKUP_OK:"), "BOX_PICKUP_OK:" + weapon + ":17:3");
  EXPECT_EQ(expect(a, "SWITCH_OK:"), "SWITCH_OK:" + weapon);
  a.send("REQ_POINTS");
  EXPECT_EQ(expect(a, "SAY:Vous avez"), "SAY:Vous avez 17800 points.");

  // Back beside Bob; the round has begun.
  walkTo(a, 10, 4);
  EXPECT_TRUE(net.waitUntil([&] { return heard(a, "ROUND_START:1"); }, 10000));
  b.send("SHOOT");
  EXPECT_EQ(expect(b, "SHOOT_OK:"), "SHOOT_OK:Revolver");
  EXPECT_EQ(expect(a, "REMOTE_SHOOT:"), "REMOTE_SHOOT:id-Bob:Revolver:10:3");
  a.send("SWITCH:0");
  EXPECT_EQ(expect(a, "SWITCH_OK:"), "SWITCH_OK:Epee");

  // Alice fights with the sword until she has a kill.
  const auto killed = [&] {
    for (const std::string& l : a.lines())
      if (l.rfind("Z_DIE:", 0) == 0) return true;
    return false;
  };
  uint64_t lastSwing = 0;
  ASSERT_TRUE(net.waitUntil(
      [&] {
        if (killed()) return true;
        const auto [x, y] = position(a);
        for (const auto& [id, z] : zombies(a))
          if (std::abs(z.x - x) <= 1 && std::abs(z.y - y) <= 1 && avbot::nowMs() - lastSwing > 550) {
            a.send("SHOOT");
            lastSwing = avbot::nowMs();
          }
        return false;
      },
      60000))
      << "no kill";
  a.send("REQ_KILLS");
  EXPECT_EQ(expect(a, "STATS:").rfind("STATS:Alice : ", 0), 0u);

  // Nobody fights any more: the first to fall is revived by the other.
  const std::string down = expect(b, "PLAYER_DOWN:", 60000);
  ASSERT_FALSE(down.empty());
  avbot::Bot& fallen = down.rfind("PLAYER_DOWN:id-Alice:", 0) == 0 ? a : b;
  avbot::Bot& helper = &fallen == &a ? b : a;
  expect(fallen, "YOU_DIED");
  helper.send("REVIVE");
  EXPECT_EQ(expect(fallen, "SAY:" + fallen.name + " a été réanimé"),
            "SAY:" + fallen.name + " a été réanimé par " + helper.name + ".");

  // The revived player runs through the open door to the potion.
  walkTo(fallen, 10, 9);
  walkTo(fallen, 4, 9);
  fallen.send("ACTION");
  EXPECT_EQ(expect(fallen, "POTION_BOUGHT"), "POTION_BOUGHT");

  // Then the zombies win.
  EXPECT_EQ(expect(a, "GAME_OVER_SIGNAL", 90000), "GAME_OVER_SIGNAL");
  EXPECT_EQ(expect(a, "STATS:").rfind("STATS:Partie terminée au round ", 0), 0u);
  EXPECT_EQ(expect(a, "GOTO_LOBBY"), "GOTO_LOBBY");
  EXPECT_EQ(expect(b, "GAME_OVER_SIGNAL"), "GAME_OVER_SIGNAL");
  EXPECT_EQ(expect(b, "GOTO_LOBBY"), "GOTO_LOBBY");
  // The team is kept.
  b.send("GET_TEAMS");
  EXPECT_EQ(expect(b, "TEAM_LIST:"), "TEAM_LIST:Zeta (2/4)");

  // A clean stop is needed before the database file is opened directly. Records are then keyed by
  // identifier.
  ASSERT_EQ(server.stop(), 0);
  avs::SqlitePlayerStore store(server.dbPath);
  std::map<std::string, avs::PlayerRecord> records;
  for (const auto& r : store.topPlayers(10)) records[r.id] = r;
  EXPECT_EQ(records["id-Alice"].gamesPlayed, 1);
  EXPECT_GE(records["id-Alice"].zombiesKilled, 1);
  EXPECT_GE(records["id-Alice"].bestRound, 1);
  EXPECT_EQ(records["id-Bob"].gamesPlayed, 1);
}

TEST_F(ServerLive, StoppingDisconnectsEveryoneAndKeepsTheRecords) {
  avbot::Bot& a = player("Alice");
  ASSERT_EQ(server.stop(), 0);
  // Stopping the server closes each bot's link within 3 s. The single stored record is the one
  // logged-in player.
  EXPECT_TRUE(closedSoon(a));
  const std::string log = server.log();
  EXPECT_NE(log.find("stopped"), std::string::npos);
  avs::SqlitePlayerStore store(server.dbPath);
  const auto top = store.topPlayers(5);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].name, "Alice");
}

}  // namespace
}  // namespace avs_test
