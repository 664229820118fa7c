#pragma once
// A game server stand-in on real ENet over loopback: it runs on its own thread, records what the
// client sends and sends what the test tells it to.
#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class ScriptedServer {
public:
    // Listens on 127.0.0.1 at a free port. A paused server takes datagrams into its socket but
    // does not answer them until resume().
    explicit ScriptedServer(bool paused = false) : paused_(paused) {
        if (enet_initialize() != 0) throw std::runtime_error("enet_initialize");
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = 0;
        host_ = enet_host_create(&address, 4, 2, 0, 0);
        if (host_ == nullptr) throw std::runtime_error("enet_host_create");
        ENetAddress bound{};
        enet_socket_get_address(host_->socket, &bound);
        port_ = bound.port;
        thread_ = std::thread([this] { run(); });
    }

    ~ScriptedServer() {
        stop_ = true;
        thread_.join();
        enet_host_destroy(host_);
    }

    int port() const { return port_; }

    void resume() { paused_ = false; }

    // Sends each payload as one reliable packet, all in the same flush (normally one datagram).
    void sendRaw(const std::vector<std::string>& payloads) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& payload : payloads) {
            ENetPacket* packet = enet_packet_create(payload.data(), payload.size(), ENET_PACKET_FLAG_RELIABLE);
            if (peer_ == nullptr || enet_peer_send(peer_, 0, packet) != 0) {
                throw std::runtime_error("no client to send to");
            }
        }
        enet_host_flush(host_);
    }
    // A protocol line, as the real server sends it: its bytes and a zero byte.
    void sendLine(const std::string& line) { sendRaw({line + std::string(1, '\0')}); }

    void disconnectClient() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (peer_ != nullptr) enet_peer_disconnect(peer_, 0);
    }

    // Raw packet payloads received, in order.
    std::vector<std::string> received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    int connects() const { return connects_; }
    int disconnects() const { return disconnects_; }

    // Waits until `done` holds (checked under the lock) or the deadline passes.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, deadline, done);
    }
    bool waitForPackets(size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(3)) {
        return waitUntil([&] { return received_.size() >= count; }, deadline);
    }
    bool waitForConnect(std::chrono::milliseconds deadline = std::chrono::seconds(3)) {
        return waitUntil([&] { return connects_ > 0; }, deadline);
    }
    bool waitForDisconnect(std::chrono::milliseconds deadline) {
        return waitUntil([&] { return disconnects_ > 0; }, deadline);
    }

private:
    void run() {
        while (!stop_) {
            if (!paused_) {
                std::lock_guard<std::mutex> lock(mutex_);
                ENetEvent event;
                while (enet_host_service(host_, &event, 0) > 0) {
                    if (event.type == ENET_EVENT_TYPE_CONNECT) {
                        peer_ = event.peer;
                        ++connects_;
                    } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                        if (peer_ == event.peer) peer_ = nullptr;
                        ++disconnects_;
                    } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                        received_.emplace_back(reinterpret_cast<const char*>(event.packet->data),
                                               event.packet->dataLength);
                        enet_packet_destroy(event.packet);
                    }
                    changed_.notify_all();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    int port_ = 0;
    std::atomic<bool> paused_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> received_;
    std::atomic<int> connects_{0};
    std::atomic<int> disconnects_{0};
    std::thread thread_;
};

// Services the client (as the main loop's idle turns do) until `done` holds or the deadline passes.
inline bool pumpClientUntil(const std::function<bool()>& done,
                            std::chrono::milliseconds deadline = std::chrono::seconds(3)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        updateNetworkStatus();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}
