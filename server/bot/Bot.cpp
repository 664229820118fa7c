/*
 * Drives test clients over ENet. BotNet owns one client host and its Bots; each Bot holds a peer
 * and a list of received text lines. service pumps the host and passes connect, receive and
 * disconnect events to the Bot stored in the peer's data pointer. waitUntil repeats service in
 * short slices until a predicate holds, and connect, expect and login are built on it. next only
 * advances a cursor, so any line that expect skips is consumed for good.
 */
#include "Bot.h"

#include <enet/enet.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace avbot {

// A steady clock keeps deadlines unaffected by changes to the wall clock.
uint64_t nowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void Bot::send(const std::string& line) {
  if (!peer_ || link_ != Link::Connected) return;
  // The terminating NUL is sent too (size + 1), and the receiving side cuts each line at it.
  ENetPacket* packet = enet_packet_create(line.c_str(), line.size() + 1, ENET_PACKET_FLAG_RELIABLE);
  // ENet owns the packet only once the send succeeds; otherwise it must be freed here.
  if (enet_peer_send(peer_, 0, packet) != 0) enet_packet_destroy(packet);
  bytesOut_ += line.size() + 1;
}

std::optional<std::string> Bot::next() {
  if (cursor_ >= lines_.size()) return std::nullopt;
  return lines_[cursor_++];
}

BotNet::BotNet(size_t maxBots) {
  if (enet_initialize() != 0) throw std::runtime_error("enet_initialize failed");
  // A null address makes this a client-only host: up to maxBots peers, 2 channels, no bandwidth
  // limits.
  host_ = enet_host_create(nullptr, maxBots, 2, 0, 0);
  if (!host_) throw std::runtime_error("enet_host_create failed");
}

BotNet::~BotNet() {
  for (auto& b : bots_)
    if (b->peer_ && b->link_ == Bot::Link::Connected) enet_peer_disconnect(b->peer_, 0);
  // No service call follows, so the flush is what actually sends the queued disconnects.
  enet_host_flush(host_);
  enet_host_destroy(host_);
  enet_deinitialize();
}

Bot& BotNet::add(const std::string& host, int port) {
  auto bot = std::make_unique<Bot>();
  ENetAddress address;
  enet_address_set_host(&address, host.c_str());
  address.port = static_cast<enet_uint16>(port);
  bot->peer_ = enet_host_connect(host_, &address, 2, 0);
  if (!bot->peer_) bot->link_ = Bot::Link::Closed;
  else bot->peer_->data = bot.get();
  bots_.push_back(std::move(bot));
  return *bots_.back();
}

void BotNet::service(int timeoutMs) {
  ENetEvent event;
  // Only this first call may wait; enet_host_check_events then drains events already queued,
  // without waiting.
  int r = enet_host_service(host_, &event, static_cast<enet_uint32>(timeoutMs));
  while (r > 0) {
    Bot* bot = static_cast<Bot*>(event.peer->data);
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (bot) bot->link_ = Bot::Link::Connected;
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        if (bot) {
          const char* bytes = reinterpret_cast<const char*>(event.packet->data);
          // strnlen stops at the packet's end even if no NUL arrived.
          bot->lines_.emplace_back(bytes, strnlen(bytes, event.packet->dataLength));
          bot->bytesIn_ += event.packet->dataLength;
        }
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (bot) {
          bot->link_ = Bot::Link::Closed;
          // Clearing the peer makes send and the destructor skip this bot.
          bot->peer_ = nullptr;
        }
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    r = enet_host_check_events(host_, &event);
  }
  enet_host_flush(host_);
}

bool BotNet::waitUntil(const std::function<bool()>& done, int timeoutMs) {
  const uint64_t end = nowMs() + static_cast<uint64_t>(timeoutMs);
  while (true) {
    if (done()) return true;
    const uint64_t t = nowMs();
    if (t >= end) return false;
    // A slice of at most 5 ms keeps the predicate checked often; for example, 12 ms left gives
    // service(5).
    service(static_cast<int>(std::min<uint64_t>(end - t, 5)));
  }
}

std::optional<std::string> BotNet::expect(Bot& bot, const std::string& prefix, int timeoutMs) {
  std::optional<std::string> found;
  waitUntil(
      [&] {
        while (auto l = bot.next()) {
          if (l->rfind(prefix, 0) == 0) {
            found = *l;
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return found;
}

bool BotNet::connect(Bot& bot, int timeoutMs) {
  // Connecting ends at either Connected or Closed, so a refused connection returns false here
  // before the timeout.
  return waitUntil([&] { return bot.link() != Bot::Link::Connecting; }, timeoutMs) &&
         bot.link() == Bot::Link::Connected;
}

bool BotNet::login(Bot& bot, const std::string& name, const std::string& id, const std::string& password,
                   int timeoutMs) {
  if (!connect(bot, timeoutMs)) return false;
  bot.name = name;
  bot.id = id;
  // The server's "GOTO_LOBBY" line is taken as a successful login; any lines received before it
  // are consumed.
  bot.send("LOGIN:" + name + ":" + id + ":" + password);
  return expect(bot, "GOTO_LOBBY", timeoutMs).has_value();
}

}  // namespace avbot
