#pragma once
// A headless client of the game's line protocol: one ENet host carrying any number of bots,
// each with its own connection and the lines it received. Used by the end-to-end tests and
// the load benchmark.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace avbot {

uint64_t nowMs();

class Bot {
 public:
  enum class Link { Connecting, Connected, Closed };

  void send(const std::string& line);
  Link link() const { return link_; }

  // Every line received, in order.
  const std::vector<std::string>& lines() const { return lines_; }
  // Lines not yet read by `next` or `expect`.
  size_t unread() const { return lines_.size() - cursor_; }
  std::optional<std::string> next();
  void skipAll() { cursor_ = lines_.size(); }
  uint64_t bytesIn() const { return bytesIn_; }
  uint64_t bytesOut() const { return bytesOut_; }

  // Free for the caller's own bookkeeping (bench and tests).
  std::string name;
  std::string id;

 private:
  friend class BotNet;
  _ENetPeer* peer_ = nullptr;
  Link link_ = Link::Connecting;
  std::vector<std::string> lines_;
  size_t cursor_ = 0;
  uint64_t bytesIn_ = 0;
  uint64_t bytesOut_ = 0;
};

class BotNet {
 public:
  explicit BotNet(size_t maxBots = 64);
  ~BotNet();
  BotNet(const BotNet&) = delete;
  BotNet& operator=(const BotNet&) = delete;

  // Starts a connection; the bot is Connected once the server accepts it.
  Bot& add(const std::string& host, int port);
  // Runs the network for up to timeoutMs (0: only what is pending).
  void service(int timeoutMs);
  // Services until the condition holds or the time runs out.
  bool waitUntil(const std::function<bool()>& done, int timeoutMs);
  // Reads the bot's lines until one starts with the prefix; false on time-out. Lines read
  // on the way are passed over.
  std::optional<std::string> expect(Bot& bot, const std::string& prefix, int timeoutMs = 5000);
  bool connect(Bot& bot, int timeoutMs = 5000);
  // Connects and logs in; true when the server answers GOTO_LOBBY.
  bool login(Bot& bot, const std::string& name, const std::string& id, const std::string& password = "",
             int timeoutMs = 5000);

  std::vector<std::unique_ptr<Bot>>& bots() { return bots_; }

 private:
  _ENetHost* host_ = nullptr;
  std::vector<std::unique_ptr<Bot>> bots_;
};

}  // namespace avbot
