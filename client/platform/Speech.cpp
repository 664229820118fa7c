#include "platform/Speech.h"

#include <libspeechd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// speech-dispatcher is reached from a worker thread of this layer: opening the connection or a
// busy speech server can take seconds, and the game loop must never wait for speech. Only the
// latest sentence matters, since each one cuts off the one before.
struct SpeechWorker {
    std::mutex mutex;
    std::condition_variable wake;
    std::string pending;
    bool hasPending = false;
};

SpeechWorker* worker = nullptr;  // never destroyed: the thread may outlive static destruction

void runWorker(SpeechWorker* w) {
    SPDConnection* connection = nullptr;
    auto lastAttempt = std::chrono::steady_clock::time_point{};
    bool attempted = false;
    for (;;) {
        std::string text;
        {
            std::unique_lock<std::mutex> lock(w->mutex);
            w->wake.wait(lock, [w] { return w->hasPending; });
            text = std::move(w->pending);
            w->hasPending = false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (connection == nullptr && (!attempted || now - lastAttempt > std::chrono::seconds(10))) {
            attempted = true;
            lastAttempt = now;
            connection = spd_open("AshenVigil", "main", nullptr, SPD_MODE_SINGLE);
            if (connection != nullptr) spd_set_language(connection, "fr");
        }
        if (connection == nullptr) continue;
        spd_cancel(connection);
        if (spd_say(connection, SPD_MESSAGE, text.c_str()) < 0) {
            // The speech server went away: try a new connection with a later sentence.
            spd_close(connection);
            connection = nullptr;
        }
    }
}

std::string toUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

void appendTranscript(const std::string& line) {
    const char* path = std::getenv("ASHENVIGIL_SPEECH_LOG");
    if (path == nullptr || *path == '\0') return;
    // Opened per line so that a reader sees each sentence as soon as it is said.
    if (FILE* f = std::fopen(path, "ab")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

}  // namespace

void speechSay(const std::u16string& text) {
    std::string utf8 = toUtf8(text);
    appendTranscript(utf8);
    if (worker == nullptr) {
        worker = new SpeechWorker;
        std::thread(runWorker, worker).detach();
    }
    {
        std::lock_guard<std::mutex> lock(worker->mutex);
        worker->pending = std::move(utf8);
        worker->hasPending = true;
    }
    worker->wake.notify_one();
}

}  // namespace platform
