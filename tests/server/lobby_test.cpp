// Login, the lobby and teams, through the core's line interface.
#include "CoreFixture.h"

namespace avs_test {
namespace {

using ServerLobby = CoreFixture;

// A login sends GOTO_LOBBY to the newcomer and LOBBY_JOIN to those already there. The store keys
// the record by identifier; a disconnect is announced with LOBBY_LEFT.
TEST_F(ServerLobby, LoginPutsThePlayerInTheLobbyAndTellsTheOthers) {
  login(1, "Alice");
  EXPECT_EQ(take(1), std::vector<std::string>{"GOTO_LOBBY"});
  login(2, "Bob");
  EXPECT_EQ(take(2), std::vector<std::string>{"GOTO_LOBBY"});
  EXPECT_EQ(take(1), std::vector<std::string>{"LOBBY_JOIN:Bob"});
  EXPECT_EQ(store.records["id-Alice"].name, "Alice");
  core->disconnect(2);
  collect();
  EXPECT_EQ(take(1), std::vector<std::string>{"LOBBY_LEFT:Bob"});
}

struct RefusalCase {
  avs::Port port;
  std::string line;
  std::string say;
};

// Each refusal speaks a reason and then asks to close the connection. The main port refuses a
// non-empty password. The test port wants "secret" exactly, so case differences fail. A name must
// be 1 to 64 bytes with no control byte, '|' or ':'. An empty identifier and missing fields get
// their own answers.
TEST_F(ServerLobby, BadLoginsAreRefusedWithAReasonThenClosed) {
  const std::string badName = "SAY:Nom invalide : de 1 à 64 octets, sans caractère de contrôle, ni « | » ni « : ».";
  const RefusalCase cases[] = {
      {avs::Port::Main, "LOGIN:Alice:id1:nope", "SAY:Mot de passe incorrect."},
      {avs::Port::Test, "LOGIN:Alice:id1:", "SAY:Mot de passe incorrect."},
      {avs::Port::Test, "LOGIN:Alice:id1:Secret", "SAY:Mot de passe incorrect."},
      {avs::Port::Main, "LOGIN::id1:", badName},
      {avs::Port::Main, "LOGIN:" + std::string(65, 'a') + ":id1:", badName},
      {avs::Port::Main, "LOGIN:A|B:id1:", badName},
      {avs::Port::Main, "LOGIN:A\x01:id1:", badName},
      {avs::Port::Main, "LOGIN:Alice::", "SAY:Identifiant invalide."},
      {avs::Port::Main, "LOGIN:Alice", "SAY:Identification invalide."},
      {avs::Port::Main, "LOGIN:Alice:id1", "SAY:Identification invalide."},
  };
  reset("secret");
  // Each case uses a fresh peer number, so one refusal cannot affect the next.
  int peer = 10;
  for (const RefusalCase& c : cases) {
    connect(peer, c.port);
    send(peer, c.line);
    EXPECT_EQ(take(peer), std::vector<std::string>{c.say}) << c.line;
    EXPECT_EQ(closed.back(), peer) << c.line;
    EXPECT_FALSE(core->player(peer)->loggedIn);
    // Until the transport closes it, a refused connection is not heard any more.
    send(peer, "LOGIN:Alice:id-ok:");
    EXPECT_TRUE(take(peer).empty());
    ++peer;
  }
  // The configured password never reaches the log, even when a refused attempt comes close to it.
  for (const std::string& l : log) EXPECT_EQ(l.find("secret"), std::string::npos) << l;
}

TEST_F(ServerLobby, TestPortTakesTheConfiguredPasswordOnly) {
  reset("s3cret:with:colons");
  connect(1, avs::Port::Test);
  // Everything after the third colon is the password, colons included.
  send(1, "LOGIN:Alice:id1:s3cret:with:colons");
  EXPECT_EQ(take(1), std::vector<std::string>{"GOTO_LOBBY"});
}

TEST_F(ServerLobby, AnIdentifierAlreadyConnectedIsRefused) {
  login(1, "Alice");
  connect(2);
  // The identifier decides: a second login as id-Alice is refused and closed, whatever the name.
  send(2, "LOGIN:Other:id-Alice:");
  EXPECT_EQ(take(2), std::vector<std::string>{"SAY:Ce joueur est déjà connecté."});
  EXPECT_EQ(closed.back(), 2);
}

TEST_F(ServerLobby, AConnectionThatNeverLogsInIsClosed) {
  connect(1);
  // At 100 ms before the limit nothing is said. A later login by another peer does not reset peer
  // 1's clock.
  advance(avs::LOGIN_TIMEOUT_MS - 100);
  login(2, "Alice");
  EXPECT_TRUE(take(1).empty());
  advance(100);
  EXPECT_EQ(take(1), std::vector<std::string>{"SAY:Délai d'identification dépassé."});
  EXPECT_EQ(closed, std::vector<int>{1});
  // The close happens once, and a logged-in peer is never timed out.
  advance(avs::LOGIN_TIMEOUT_MS);
  EXPECT_EQ(closed, std::vector<int>{1});
  EXPECT_TRUE(core->player(2)->loggedIn);
}

TEST_F(ServerLobby, NothingButLoginIsHeardBeforeLoggingIn) {
  connect(1);
  // Before login, every other command is dropped without an answer.
  for (const char* l : {"PING:5", "REQ_PLAYERS", "MOVE:Z", "CREATE_TEAM:A", "SHOOT"}) send(1, l);
  EXPECT_TRUE(take(1).empty());
}

struct MoveCase {
  std::vector<std::string> moves;
  std::string last;
};

// Each case logs in a new peer on (0,0). From there S and Q go below 0 and hit the edge.
TEST_F(ServerLobby, MovesFollowTheGridAndStopAtItsEdges) {
  const MoveCase cases[] = {
      {{"MOVE:Z"}, "POS:0:1"},
      {{"MOVE:D"}, "POS:1:0"},
      {{"MOVE:S"}, "WALL"},
      {{"MOVE:Q"}, "WALL"},
      {{"MOVE:Z", "MOVE:S"}, "POS:0:0"},
  };
  int peer = 1;
  for (const MoveCase& c : cases) {
    login(peer, "P" + std::to_string(peer));
    take(peer);
    for (const std::string& m : c.moves) {
      advance(200);
      send(peer, m);
    }
    EXPECT_EQ(take(peer).back(), c.last);
    core->disconnect(peer);
    ++peer;
  }
}

TEST_F(ServerLobby, TheFarEdgeIsAWallToo) {
  login(1, "Alice");
  // 25 steps right end at x 20, and every step past it answers WALL.
  for (int i = 0; i < 25; ++i) {
    advance(200);
    send(1, "MOVE:D");
  }
  const auto lines = take(1);
  EXPECT_TRUE(has(lines, "POS:20:0"));
  EXPECT_EQ(lines.back(), "WALL");
  EXPECT_EQ(core->player(1)->x, 20);
}

TEST_F(ServerLobby, OthersInTheLobbyHearMovesByIdentifier) {
  login(1, "Alice");
  login(2, "Bob");
  clearAll();
  send(1, "MOVE:Z");
  EXPECT_EQ(take(2), std::vector<std::string>{"REMOTE_MOVE:id-Alice:0:1"});
}

TEST_F(ServerLobby, RunningFasterThanAPlayerCanIsNotAnswered) {
  login(1, "Alice");
  take(1);
  // Without time passing, only moveBucket moves are answered; the rest are silently dropped.
  for (int i = 0; i < 10; ++i) send(1, "MOVE:Z");
  EXPECT_EQ(take(1).size(), static_cast<size_t>(rules.moveBucket));
}

TEST_F(ServerLobby, InformationRequests) {
  login(1, "Alice");
  login(2, "Bob");
  // 3 h + 61 s, read back as 3 hours, 1 minute and 1 second.
  advance(3 * 3600 * 1000 + 61 * 1000);
  clearAll();
  send(1, "PING:4294967295");
  send(1, "REQ_PLAYERS");
  send(1, "REQ_UPTIME");
  send(1, "CHECK_HEALTH");
  EXPECT_EQ(take(1), (std::vector<std::string>{
                         "PONG:4294967295",
                         "PLAYERS_LIST:2 joueurs en ligne : Alice, Bob.",
                         "UPTIME:Serveur en ligne depuis 3 heures, 1 minute et 1 seconde.",
                         "HEALTH_MSG:Vous avez 100 points de vie.",
                     }));
}

TEST_F(ServerLobby, RankingsShowTheTopFive) {
  const std::pair<const char*, int> players[] = {{"a", 5}, {"b", 50}, {"c", 1}, {"d", 20}, {"e", 7}, {"f", 9}};
  // bestRound is kills / 5, so b gets 10, d gets 4, and f, e and a get 1. c, with 1 kill, is sixth
  // and is left out.
  for (const auto& [name, kills] : players) store.recordGames({{name, std::string("N") + name, kills, kills / 5}});
  login(1, "Alice");
  take(1);
  send(1, "REQ_KILLS");
  EXPECT_EQ(take(1), std::vector<std::string>{
                         "STATS:Classement : 1. Nb, 50 zombies tués, meilleur round 10, 1 partie. "
                         "2. Nd, 20 zombies tués, meilleur round 4, 1 partie. "
                         "3. Nf, 9 zombies tués, meilleur round 1, 1 partie. "
                         "4. Ne, 7 zombies tués, meilleur round 1, 1 partie. "
                         "5. Na, 5 zombies tués, meilleur round 1, 1 partie."});
}

TEST_F(ServerLobby, MalformedAndOversizedLinesAreIgnored) {
  login(1, "Alice");
  take(1);
  // Non-numeric, empty and negative arguments, lower case, a trailing space, an unexpected
  // argument, a two-letter or empty move, SHOOT outside a game, and a PING over 600 bytes long.
  for (const std::string l : std::vector<std::string>{"PING:abc", "PING:", "PING:-1", "ping:1", "REQ_PLAYERS ", "REQ_PLAYERS:x", "MOVE:ZZ",
                               "MOVE:", "SHOOT", "START_GAME", "", "PING:1" + std::string(600, '0')})
    send(1, l);
  const auto lines = take(1);
  // START_GAME without a team answers with a spoken refusal, nothing else answers.
  EXPECT_EQ(lines, std::vector<std::string>{"SAY:Vous n'êtes dans aucune équipe."});
}

TEST_F(ServerLobby, MoreThanFiftyLinesASecondAreDropped) {
  login(1, "Alice");
  advance(1000);
  take(1);
  // 80 lines in one instant: only the first 50 get an answer.
  for (int i = 0; i < 80; ++i) send(1, "PING:" + std::to_string(i));
  EXPECT_EQ(take(1).size(), 50u);
  advance(1000);
  // A second later the limit has passed and lines are heard again.
  send(1, "PING:7");
  EXPECT_EQ(take(1), std::vector<std::string>{"PONG:7"});
}

// ---- Teams ----

TEST_F(ServerLobby, CreatingATeamNamesItsLeader) {
  login(1, "Alice");
  take(1);
  send(1, "CREATE_TEAM:Alpha");
  EXPECT_EQ(take(1), (std::vector<std::string>{"TEAM_OK:Alpha", "TEAM_MEMBERS:Alice"}));
  login(2, "Bob");
  take(2);
  // Team names are compared without regard to case.
  send(2, "CREATE_TEAM:alpha");
  EXPECT_EQ(take(2), std::vector<std::string>{"SAY:Une équipe porte déjà ce nom."});
  // Refused names: empty, 25 bytes, containing '|', or containing " (".
  for (const std::string bad : std::vector<std::string>{"", std::string(25, 'x'), "A|B", "A (B"}) {
    send(2, "CREATE_TEAM:" + bad);
    EXPECT_TRUE(hasPrefix(take(2), "SAY:Nom d'équipe invalide")) << bad;
  }
}

TEST_F(ServerLobby, JoiningAndListing) {
  login(1, "Alice");
  login(2, "Bob");
  login(3, "Carl");
  send(1, "CREATE_TEAM:Alpha");
  send(3, "CREATE_TEAM:Beta");
  clearAll();
  send(2, "GET_TEAMS");
  // Teams are joined with '|', each with its member count out of 4.
  EXPECT_EQ(take(2), std::vector<std::string>{"TEAM_LIST:Alpha (1/4)|Beta (1/4)"});
  send(2, "JOIN_TEAM:Alpha");
  EXPECT_EQ(take(2), (std::vector<std::string>{"TEAM_JOIN_OK:Alpha", "TEAM_MEMBERS:Alice|Bob"}));
  EXPECT_EQ(take(1), std::vector<std::string>{"TEAM_MEMBERS:Alice|Bob"});
  send(2, "JOIN_TEAM:Beta");
  EXPECT_EQ(take(2), std::vector<std::string>{"SAY:Vous êtes déjà dans une équipe."});
  send(2, "GET_TEAMS");
  EXPECT_EQ(take(2), std::vector<std::string>{"TEAM_LIST:Alpha (2/4)|Beta (1/4)"});
}

TEST_F(ServerLobby, JoinRefusals) {
  login(1, "Alice");
  send(1, "CREATE_TEAM:Alpha");
  for (int i = 2; i <= 4; ++i) {
    login(i, "P" + std::to_string(i));
    send(i, "JOIN_TEAM:Alpha");
  }
  login(5, "Eve");
  connect(6);
  // A second Alice with another identifier may log in. Her JOIN is refused by name once peer 4's
  // departure frees a place.
  send(6, "LOGIN:Alice:another-id:");
  clearAll();
  send(5, "JOIN_TEAM:Alpha");
  EXPECT_EQ(take(5), std::vector<std::string>{"SAY:L'équipe Alpha est complète."});
  send(5, "JOIN_TEAM:Nope");
  EXPECT_EQ(take(5), std::vector<std::string>{"SAY:Cette équipe n'existe pas."});
  core->disconnect(4);
  collect();
  clearAll();
  send(6, "JOIN_TEAM:Alpha");
  EXPECT_EQ(take(6), std::vector<std::string>{"SAY:Un joueur nommé Alice est déjà dans cette équipe."});
}

TEST_F(ServerLobby, LeavingAndDissolving) {
  login(1, "Alice");
  login(2, "Bob");
  login(3, "Carl");
  send(1, "CREATE_TEAM:Alpha");
  send(2, "JOIN_TEAM:Alpha");
  send(3, "JOIN_TEAM:Alpha");
  clearAll();
  // Only the leader may dissolve the team. A member who leaves gets LEFT_TEAM, and those who
  // remain get the new list.
  send(2, "DESTROY_TEAM");
  EXPECT_EQ(take(2), std::vector<std::string>{"SAY:Seul le chef peut dissoudre l'équipe."});
  send(3, "LEAVE_TEAM");
  EXPECT_EQ(take(3), std::vector<std::string>{"LEFT_TEAM"});
  EXPECT_EQ(take(1), std::vector<std::string>{"TEAM_MEMBERS:Alice|Bob"});
  EXPECT_EQ(take(2), std::vector<std::string>{"TEAM_MEMBERS:Alice|Bob"});
  send(1, "DESTROY_TEAM");
  EXPECT_EQ(take(1), std::vector<std::string>{"TEAM_DESTROYED"});
  EXPECT_EQ(take(2), std::vector<std::string>{"TEAM_DESTROYED"});
  send(3, "GET_TEAMS");
  EXPECT_EQ(take(3), std::vector<std::string>{"TEAM_LIST:"});
}

TEST_F(ServerLobby, TheNextMemberLeadsWhenTheLeaderGoes) {
  login(1, "Alice");
  login(2, "Bob");
  send(1, "CREATE_TEAM:Alpha");
  send(2, "JOIN_TEAM:Alpha");
  clearAll();
  core->disconnect(1);
  collect();
  // Bob, the next member, becomes leader. He hears the shortened team before the lobby departure
  // and may then start the game.
  EXPECT_EQ(take(2), (std::vector<std::string>{"TEAM_MEMBERS:Bob", "LOBBY_LEFT:Alice"}));
  send(2, "START_GAME");
  EXPECT_EQ(take(2).front(), "START_MAISON");
}

TEST_F(ServerLobby, StartingTakesTheTeamIntoTheHouse) {
  login(1, "Alice");
  login(2, "Bob");
  login(3, "Carl");
  send(1, "CREATE_TEAM:Alpha");
  send(2, "JOIN_TEAM:Alpha");
  clearAll();
  send(2, "START_GAME");
  EXPECT_EQ(take(2), std::vector<std::string>{"SAY:Seul le chef peut lancer la partie."});
  send(1, "START_GAME");
  // Start cells follow team order: the leader on 9:3, the next member on 10:3. Carl, outside the
  // team, hears nothing.
  EXPECT_EQ(take(1), (std::vector<std::string>{"START_MAISON", "POS:9:3"}));
  EXPECT_EQ(take(2), (std::vector<std::string>{"START_MAISON", "POS:10:3"}));
  EXPECT_TRUE(take(3).empty());
  send(3, "GET_TEAMS");
  // A team in a game no longer shows in the list.
  EXPECT_EQ(take(3), std::vector<std::string>{"TEAM_LIST:"});
  // Lobby moves no longer reach players in a game, and team commands from inside a game do nothing.
  send(3, "MOVE:Z");
  EXPECT_TRUE(take(1).empty());
  send(1, "DESTROY_TEAM");
  send(1, "CREATE_TEAM:Other");
  EXPECT_TRUE(take(1).empty());
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("game 1 started") == 0; }));
}

TEST_F(ServerLobby, ADatabaseThatCannotBeWrittenIsLoggedAndPlayGoesOn) {
  // Every store write fails; the login still succeeds, and a log line beginning "database:"
  // records the failure.
  store.failWrites = true;
  login(1, "Alice");
  EXPECT_EQ(take(1), std::vector<std::string>{"GOTO_LOBBY"});
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.rfind("database:", 0) == 0; }));
}

}  // namespace
}  // namespace avs_test
