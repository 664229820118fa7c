/*
 * Holds connected peers by number, teams by folded name and running games by id. The transport
 * calls connect, handleLine, tick and disconnect, and handleLine dispatches to login, global
 * commands, the player's game or the lobby. Every game is built with a reference to out_, so its
 * lines join the same outbox the core fills. After each call into a game, settle drains its
 * departures, saves the results, returns players to the lobby and deletes the game once it is
 * over.
 */
#include "ServerCore.h"

#include <algorithm>

#include "Text.h"

namespace avs {

namespace {

struct Command {
  std::string_view keyword;
  std::string_view arg;
  bool hasArg;
};

// Only the first colon splits: "LOGIN:a:b:c" gives keyword LOGIN and argument "a:b:c". "X:" has an
// empty argument with hasArg true, unlike "X".
Command split(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {line, {}, false};
  return {line.substr(0, colon), line.substr(colon + 1), true};
}

}  // namespace

// rng_ reads config_.seed after config_ has been moved in; this works only because config_ is
// declared before rng_.
ServerCore::ServerCore(ServerConfig config, PlayerStore& store, Logger log, uint64_t now)
    : config_(std::move(config)), store_(store), log_(std::move(log)), rng_(config_.seed), startedAt_(now), now_(now) {}

// Swapping keeps out_ as the same object, now empty, which matters because running games hold a
// reference to it.
Outbox ServerCore::takeOutgoing() {
  Outbox o;
  o.swap(out_);
  return o;
}

const ServerCore::Player* ServerCore::player(int peer) const {
  auto it = players_.find(peer);
  return it == players_.end() ? nullptr : &it->second;
}

const ServerCore::Team* ServerCore::teamOf(int peer) const {
  const Player* p = player(peer);
  if (!p || p->teamKey.empty()) return nullptr;
  auto it = teams_.find(p->teamKey);
  return it == teams_.end() ? nullptr : &it->second;
}

HouseGame* ServerCore::gameOf(int peer) {
  const Player* p = player(peer);
  if (!p || !p->gameId) return nullptr;
  auto it = games_.find(p->gameId);
  return it == games_.end() ? nullptr : it->second.get();
}

// A reconnect under the same peer number replaces the old record. The move bucket starts full.
void ServerCore::connect(int peer, Port port) {
  Player p;
  p.peer = peer;
  p.port = port;
  p.connectedAt = now_;
  p.windowStart = now_;
  p.moveTokens = config_.rules.moveBucket;
  p.lastRefillAt = now_;
  players_[peer] = std::move(p);
}

// The line asks the transport to close the connection after sending it. closing makes handleLine
// drop further lines and keeps tick from refusing the peer again.
void ServerCore::refuse(int peer, const std::string& text) {
  out_.push_back({peer, "SAY:" + text, true});
  auto it = players_.find(peer);
  if (it != players_.end()) it->second.closing = true;
}

// Only logged-in players outside any game receive the line, and never the peer named.
void ServerCore::toLobby(int peer, const std::string& line) {
  for (const auto& [id, p] : players_)
    if (p.loggedIn && !p.gameId && id != peer) send(id, line);
}

// Leaving the game before settle records the departure. gameId is copied because settle clears it.
// The name is copied because p dangles after erase.
void ServerCore::disconnect(int peer) {
  auto it = players_.find(peer);
  if (it == players_.end()) return;
  Player& p = it->second;
  if (p.loggedIn) {
    if (p.gameId) {
      const int gameId = p.gameId;
      if (HouseGame* g = gameOf(peer)) g->leave(peer, true, now_);
      settle(gameId);
    }
    leaveTeam(p, true);
    const std::string name = p.name;
    players_.erase(it);
    toLobby(peer, "LOBBY_LEFT:" + name);
    log_("disconnect " + name);
  } else {
    players_.erase(it);
  }
}

void ServerCore::handleLine(int peer, std::string_view line) {
  auto it = players_.find(peer);
  // Overlong lines, lines from refused peers and lines from unknown peers are dropped without a
  // reply.
  if (it == players_.end() || it->second.closing || line.size() > MAX_LINE_BYTES) return;
  Player& p = it->second;
  // Fixed one-second windows: the 51st line within a window is dropped, and the count restarts
  // once 1000 ms have passed since windowStart.
  if (now_ - p.windowStart >= 1000) {
    p.windowStart = now_;
    p.linesInWindow = 0;
  }
  if (++p.linesInWindow > MAX_LINES_PER_SECOND) return;

  const Command c = split(line);
  // Before login only LOGIN with an argument does anything; every other line is ignored.
  if (!p.loggedIn) {
    if (c.keyword == "LOGIN" && c.hasArg) login(p, c.arg);
    return;
  }

  // Everywhere once logged in.
  if (c.hasArg && c.keyword == "PING") {
    // The argument is echoed only when parseUnsigned accepts it.
    if (parseUnsigned(c.arg, 10)) send(peer, "PONG:" + std::string(c.arg));
    return;
  }
  if (!c.hasArg && c.keyword == "REQ_PLAYERS") return playersList(p);
  if (!c.hasArg && c.keyword == "REQ_UPTIME") {
    send(peer, "UPTIME:Serveur en ligne depuis " + frenchDuration((now_ - startedAt_) / 1000) + ".");
    return;
  }

  // Inside a game every remaining command goes to the game. settle runs right after, so a leave or
  // game over is handled within the same line.
  if (p.gameId) {
    const int gameId = p.gameId;
    if (HouseGame* g = gameOf(peer)) {
      g->handle(peer, c.keyword, c.arg, c.hasArg, now_);
      settle(gameId);
    }
    return;
  }

  // Lobby commands with an argument; unknown keywords are ignored.
  if (c.hasArg) {
    if (c.keyword == "MOVE") lobbyMove(p, c.arg);
    else if (c.keyword == "CREATE_TEAM") createTeam(p, c.arg);
    else if (c.keyword == "JOIN_TEAM") joinTeam(p, c.arg);
    return;
  }
  // Outside a game health is always reported as maxHealth.
  if (c.keyword == "CHECK_HEALTH") send(peer, "HEALTH_MSG:Vous avez " + std::to_string(config_.rules.maxHealth) + " points de vie.");
  else if (c.keyword == "REQ_KILLS") rankings(p);
  else if (c.keyword == "GET_TEAMS") listTeams(p);
  else if (c.keyword == "LEAVE_TEAM") leaveTeam(p, false);
  else if (c.keyword == "DESTROY_TEAM") destroyTeam(p);
  else if (c.keyword == "START_GAME") startGame(p);
}

// The argument is name:id:password, split on the first two colons, so the password may contain
// colons. For example, "Ann:42:" gives name Ann, id 42 and an empty password.
void ServerCore::login(Player& p, std::string_view arg) {
  const size_t a = arg.find(':');
  const size_t b = a == std::string_view::npos ? a : arg.find(':', a + 1);
  if (b == std::string_view::npos) return refuse(p.peer, "Identification invalide.");
  const std::string_view name = arg.substr(0, a);
  const std::string_view id = arg.substr(a + 1, b - a - 1);
  const std::string_view password = arg.substr(b + 1);

  bool passwordOk;
  // The main port accepts only an empty password. The test port needs a configured password and a
  // constantTimeEquals match.
  if (p.port == Port::Test)
    passwordOk = config_.testPassword && constantTimeEquals(password, *config_.testPassword);
  else
    passwordOk = password.empty();
  if (!passwordOk) {
    log_("login refused: wrong password");
    return refuse(p.peer, "Mot de passe incorrect.");
  }
  if (!isValidName(name, MAX_NAME_BYTES)) {
    log_("login refused: bad name");
    return refuse(p.peer, "Nom invalide : de 1 à 64 octets, sans caractère de contrôle, ni « | » ni « : ».");
  }
  if (!isValidIdentifier(id)) {
    log_("login refused: bad identifier");
    return refuse(p.peer, "Identifiant invalide.");
  }
  // An id already logged in on another peer refuses the new login and closes its connection.
  for (const auto& [peer, other] : players_) {
    if (other.loggedIn && other.id == id) {
      log_("login refused: " + std::string(name) + " is already connected");
      return refuse(p.peer, "Ce joueur est déjà connecté.");
    }
  }
  p.loggedIn = true;
  p.name = std::string(name);
  p.id = std::string(id);
  p.x = 0;
  p.y = 0;
  // A failed store write is only logged; the login still succeeds.
  if (!store_.recordLogin(p.id, p.name)) log_("database: could not record the login of " + p.name);
  send(p.peer, "GOTO_LOBBY");
  toLobby(p.peer, "LOBBY_JOIN:" + p.name);
  log_("login " + p.name + (p.port == Port::Test ? " on the test port" : ""));
}

void ServerCore::lobbyMove(Player& p, std::string_view arg) {
  if (arg.size() != 1) return;
  int dx = 0, dy = 0;
  switch (arg[0]) {
    case 'Z': dy = 1; break;
    case 'S': dy = -1; break;
    case 'Q': dx = -1; break;
    case 'D': dx = 1; break;
    default: return;
  }
  // Token bucket. With moveRefillMs 100 and bucket 3, an empty bucket after 250 ms gains 2 tokens,
  // and lastRefillAt advances by 200 ms, keeping the 50 ms remainder for the next refill.
  const uint64_t refill = static_cast<uint64_t>(config_.rules.moveRefillMs);
  const uint64_t refills = (now_ - p.lastRefillAt) / refill;
  if (refills > 0) {
    p.moveTokens = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(config_.rules.moveBucket),
                                                       static_cast<uint64_t>(p.moveTokens) + refills));
    p.lastRefillAt += refills * refill;
  }
  if (p.moveTokens <= 0) return;
  // The token is spent even when the step hits the map edge.
  --p.moveTokens;
  const int nx = p.x + dx, ny = p.y + dy;
  if (!house::inBounds(nx, ny)) {
    send(p.peer, "WALL");
    return;
  }
  p.x = nx;
  p.y = ny;
  const std::string cell = std::to_string(nx) + ":" + std::to_string(ny);
  send(p.peer, "POS:" + cell);
  toLobby(p.peer, "REMOTE_MOVE:" + p.id + ":" + cell);
}

// Counts every logged-in player but names at most 30, in peer-number order. With 35 players, 30
// names are followed by " et 5 autres".
void ServerCore::playersList(Player& p) {
  constexpr int MAX_NAMES = 30;
  std::string names;
  int count = 0;
  for (const auto& [id, q] : players_) {
    if (!q.loggedIn) continue;
    if (count < MAX_NAMES) names += (count ? ", " : "") + q.name;
    ++count;
  }
  if (count > MAX_NAMES) names += " et " + std::to_string(count - MAX_NAMES) + " autres";
  send(p.peer, "PLAYERS_LIST:" + plural(count, "joueur", "joueurs") + " en ligne : " + names + ".");
}

void ServerCore::rankings(Player& p) {
  const std::vector<PlayerRecord> top = store_.topPlayers(5);
  if (top.empty()) {
    send(p.peer, "STATS:Aucun joueur classé pour l'instant.");
    return;
  }
  std::string text = "Classement :";
  int rank = 1;
  for (const PlayerRecord& r : top) {
    text += " " + std::to_string(rank++) + ". " + r.name + ", " +
            plural(r.zombiesKilled, "zombie tué", "zombies tués") + ", meilleur round " +
            std::to_string(r.bestRound) + ", " + plural(r.gamesPlayed, "partie", "parties") + ".";
  }
  send(p.peer, "STATS:" + text);
}

// Names go out leader first, joined by '|', and every member gets the same line.
void ServerCore::sendMembers(const Team& t) {
  std::string line = "TEAM_MEMBERS:";
  for (size_t i = 0; i < t.members.size(); ++i) {
    if (i) line += "|";
    line += players_[t.members[i]].name;
  }
  for (int m : t.members) send(m, line);
}

void ServerCore::createTeam(Player& p, std::string_view name) {
  if (!p.teamKey.empty()) return say(p.peer, "Vous êtes déjà dans une équipe.");
  // " (" would cut the name when the team list entry is read back.
  if (!isValidName(name, MAX_TEAM_NAME_BYTES) || name.find(" (") != std::string_view::npos)
    return say(p.peer, "Nom d'équipe invalide : de 1 à 24 octets, sans « | » ni « : ».");
  // Names that differ only in ASCII case fold to the same key and so collide.
  const std::string key = asciiLower(name);
  if (teams_.count(key)) return say(p.peer, "Une équipe porte déjà ce nom.");
  Team t;
  t.name = std::string(name);
  t.members = {p.peer};
  // seq records creation order for listTeams, since the map orders teams by key.
  t.seq = nextTeamSeq_++;
  p.teamKey = key;
  // A reference into std::map stays valid, so stored can be used after the move.
  const Team& stored = teams_[key] = std::move(t);
  send(p.peer, "TEAM_OK:" + stored.name);
  sendMembers(stored);
  log_("team " + stored.name + " created by " + p.name);
}

void ServerCore::joinTeam(Player& p, std::string_view name) {
  if (!p.teamKey.empty()) return say(p.peer, "Vous êtes déjà dans une équipe.");
  auto it = teams_.find(asciiLower(name));
  if (it == teams_.end()) return say(p.peer, "Cette équipe n'existe pas.");
  Team& t = it->second;
  // A team in a game, a full team (MAX_TEAM_SIZE) or a team that already has a member with this
  // display name refuses the join.
  if (t.gameId) return say(p.peer, "Cette équipe est en partie.");
  if (t.members.size() >= MAX_TEAM_SIZE) return say(p.peer, "L'équipe " + t.name + " est complète.");
  for (int m : t.members)
    if (players_[m].name == p.name)
      return say(p.peer, "Un joueur nommé " + p.name + " est déjà dans cette équipe.");
  t.members.push_back(p.peer);
  p.teamKey = it->first;
  send(p.peer, "TEAM_JOIN_OK:" + t.name);
  sendMembers(t);
  log_("team " + t.name + " joined by " + p.name);
}

// Lists only teams not in a game, in creation order, each as "Name (n/4)".
void ServerCore::listTeams(Player& p) {
  std::vector<const Team*> open;
  for (const auto& [key, t] : teams_)
    if (!t.gameId) open.push_back(&t);
  std::sort(open.begin(), open.end(), [](const Team* a, const Team* b) { return a->seq < b->seq; });
  std::string line = "TEAM_LIST:";
  for (size_t i = 0; i < open.size(); ++i) {
    if (i) line += "|";
    line += open[i]->name + " (" + std::to_string(open[i]->members.size()) + "/" + std::to_string(MAX_TEAM_SIZE) + ")";
  }
  send(p.peer, line);
}

// quiet is set on disconnect, so the leaving peer gets no reply. An emptied team is erased.
void ServerCore::leaveTeam(Player& p, bool quiet) {
  auto it = teams_.find(p.teamKey);
  if (it == teams_.end()) {
    if (!quiet) say(p.peer, "Vous n'êtes dans aucune équipe.");
    return;
  }
  Team& t = it->second;
  t.members.erase(std::remove(t.members.begin(), t.members.end(), p.peer), t.members.end());
  p.teamKey.clear();
  if (!quiet) send(p.peer, "LEFT_TEAM");
  if (t.members.empty()) {
    log_("team " + t.name + " closed");
    teams_.erase(it);
    return;
  }
  // When the leader goes, the next member leads.
  sendMembers(t);
}

// Only the leader (members.front()) can dissolve the team, and only outside a game. Each member's
// teamKey is cleared before the team is erased.
void ServerCore::destroyTeam(Player& p) {
  auto it = teams_.find(p.teamKey);
  if (it == teams_.end()) return say(p.peer, "Vous n'êtes dans aucune équipe.");
  Team& t = it->second;
  if (t.members.front() != p.peer) return say(p.peer, "Seul le chef peut dissoudre l'équipe.");
  if (t.gameId) return say(p.peer, "Votre équipe est en partie.");
  for (int m : t.members) {
    players_[m].teamKey.clear();
    send(m, "TEAM_DESTROYED");
  }
  log_("team " + t.name + " dissolved by " + p.name);
  teams_.erase(it);
}

void ServerCore::startGame(Player& p) {
  auto it = teams_.find(p.teamKey);
  if (it == teams_.end()) return say(p.peer, "Vous n'êtes dans aucune équipe.");
  Team& t = it->second;
  if (t.members.front() != p.peer) return say(p.peer, "Seul le chef peut lancer la partie.");
  if (t.gameId) return say(p.peer, "Votre équipe est déjà en partie.");
  std::vector<HouseMember> members;
  // The members are copied now; later team changes do not reach the game.
  for (int m : t.members) members.push_back({m, players_[m].id, players_[m].name});
  const int gameId = nextGameId_++;
  // Each game's seed is drawn from the core's generator, so a run is reproducible from
  // config_.seed.
  auto game = std::make_unique<HouseGame>(std::move(members), rng_(), now_, config_.rules, out_);
  game->start();
  games_[gameId] = std::move(game);
  // A nonzero team gameId blocks joining, destroying and starting again until settle clears it.
  t.gameId = gameId;
  for (int m : t.members) players_[m].gameId = gameId;
  log_("game " + std::to_string(gameId) + " started for team " + t.name + " (" + std::to_string(t.members.size()) + " players)");
}

void ServerCore::settle(int gameId) {
  auto it = games_.find(gameId);
  if (it == games_.end()) return;
  HouseGame& g = *it->second;
  // All departures of one step go to the store in a single recordGames call.
  const std::vector<Departure> gone = g.takeDepartures();
  if (!gone.empty()) {
    std::vector<GameResult> results;
    for (const Departure& d : gone) results.push_back({d.id, d.name, d.kills, d.round});
    saveResults(results);
    for (const Departure& d : gone) {
      auto pit = players_.find(d.peer);
      // Players already erased are skipped. In disconnect, settle runs before the erase, so the
      // leaving player still gets a gameId of zero.
      if (pit == players_.end()) continue;
      pit->second.gameId = 0;
      // A disconnected player gets no GOTO_LOBBY.
      if (d.reason == DepartureReason::Disconnected) continue;
      pit->second.x = 0;
      pit->second.y = 0;
      send(d.peer, "GOTO_LOBBY");
    }
  }
  // Only a finished game unlocks its team and is destroyed; its remaining departures were handled
  // just above.
  if (!g.over()) return;
  for (auto& [key, t] : teams_)
    if (t.gameId == gameId) t.gameId = 0;
  log_("game " + std::to_string(gameId) + " ended at round " + std::to_string(g.round()));
  games_.erase(it);
}

void ServerCore::saveResults(const std::vector<GameResult>& results) {
  if (!store_.recordGames(results)) log_("database: could not record the results of a game");
}

void ServerCore::tick(uint64_t nowMs) {
  // The clock never goes backwards; an older time is ignored.
  if (nowMs > now_) now_ = nowMs;
  std::vector<int> late;
  // Late peers are collected first and refused afterwards.
  for (const auto& [peer, p] : players_)
    if (!p.loggedIn && !p.closing && now_ - p.connectedAt >= LOGIN_TIMEOUT_MS) late.push_back(peer);
  for (int peer : late) refuse(peer, "Délai d'identification dépassé.");
  std::vector<int> ids;
  ids.reserve(games_.size());
  // Ids are copied first because settle can erase a game from games_ while the loop runs. Each id
  // is erased only by its own settle, so games_[id] finds every listed game.
  for (auto& [id, g] : games_) ids.push_back(id);
  for (int id : ids) {
    games_[id]->tick(now_);
    settle(id);
  }
}

}  // namespace avs
