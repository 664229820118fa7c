// AshenVigilBot: one headless player for trying a server by hand. It logs in, creates or
// joins a team, starts the game when it leads, plays at random and prints every line heard.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "Bot.h"

namespace {

void usage() {
  std::cout << "Usage: AshenVigilBot [--host H] [--port P] [--name N] [--id I] [--team T] [--lead] [--seconds S]\n"
               "  On the test port the password is read from ASHENVIGIL_TEST_PASSWORD.\n"
               "  With --lead the bot creates the team and starts the game; otherwise it joins the team.\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1", name = "Robot", id, team;
  int port = 1234, seconds = 60;
  bool lead = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Every option except --lead and --help needs a following value; when it is missing the option
    // falls through to usage and exit code 2.
    const bool hasValue = i + 1 < argc;
    if (a == "--help" || a == "-h") return usage(), 0;
    if (a == "--lead") lead = true;
    else if (a == "--host" && hasValue) host = argv[++i];
    else if (a == "--port" && hasValue) port = std::atoi(argv[++i]);
    else if (a == "--name" && hasValue) name = argv[++i];
    else if (a == "--id" && hasValue) id = argv[++i];
    else if (a == "--team" && hasValue) team = argv[++i];
    else if (a == "--seconds" && hasValue) seconds = std::atoi(argv[++i]);
    else return usage(), 2;
  }
  // With no --id the id comes from the name, so "--name Ann" logs in as "bot-Ann".
  if (id.empty()) id = "bot-" + name;
  std::string password;
  // A password is read from the environment only off the default port; on 1234 the login goes out
  // with an empty password.
  if (port != 1234)
    if (const char* pw = std::getenv("ASHENVIGIL_TEST_PASSWORD")) password = pw;

  avbot::BotNet net(1);
  avbot::Bot& bot = net.add(host, port);
  // On failure, every line heard so far is printed to show what the server answered.
  if (!net.login(bot, name, id, password)) {
    for (const std::string& l : bot.lines()) std::cout << "< " << l << "\n";
    std::cerr << "AshenVigilBot: login failed\n";
    return 1;
  }
  if (!team.empty()) bot.send(lead ? "CREATE_TEAM:" + team : "JOIN_TEAM:" + team);

  std::mt19937 rng(std::random_device{}());
  static const char* MOVES[] = {"MOVE:Z", "MOVE:S", "MOVE:Q", "MOVE:D"};
  bool inGame = false;
  // Index into bot.lines() kept apart from the Bot's own cursor, so each line is printed exactly
  // once and next/expect are never used here.
  size_t read = 0;
  uint64_t nextAct = 0, startAt = 0;
  const uint64_t end = avbot::nowMs() + static_cast<uint64_t>(seconds) * 1000;
  while (avbot::nowMs() < end && bot.link() == avbot::Bot::Link::Connected) {
    // The 10 ms cap keeps each pass short, so action and start timers are checked often.
    net.service(10);
    const uint64_t t = avbot::nowMs();
    for (; read < bot.lines().size(); ++read) {
      const std::string& l = bot.lines()[read];
      std::cout << "< " << l << "\n";
      if (l == "START_MAISON") inGame = true;
      if (l == "GOTO_LOBBY") inGame = false;
      // Each member list update seen outside a game moves the leader's start 3 s later, so the
      // game starts once the team has been quiet for 3 s.
      if (lead && l.rfind("TEAM_MEMBERS:", 0) == 0 && !inGame) startAt = t + 3000;
      // A GOTO_LOBBY that is the very first line heard is passed over; later ones, such as the
      // return after a game, schedule a new start.
      if (lead && l == "GOTO_LOBBY" && read > 0) startAt = t + 3000;
    }
    // Zero means no start is pending.
    if (startAt && t >= startAt) {
      startAt = 0;
      bot.send("START_GAME");
    }
    if (!inGame || t < nextAct) continue;
    // The next action comes 250 to 499 ms later.
    nextAct = t + 250 + rng() % 250;
    // r runs 0 to 9: 0–4 move in a random direction (50%), 5–7 shoot (30%), 8 reload, 9 revive
    // (10% each).
    const unsigned r = rng() % 10;
    const std::string line = r < 5 ? MOVES[rng() % 4] : r < 8 ? "SHOOT" : r < 9 ? "RELOAD" : "REVIVE";
    std::cout << "> " << line << "\n";
    bot.send(line);
  }
  std::cout.flush();
  return 0;
}
