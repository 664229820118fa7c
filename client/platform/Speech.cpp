#include "platform/Speech.h"

#include <libspeechd.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

SPDConnection* connection = nullptr;
bool connectionTried = false;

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
    const std::string utf8 = toUtf8(text);
    appendTranscript(utf8);
    if (!connectionTried) {
        // One attempt per run: without a speech service the game goes on silently.
        connectionTried = true;
        connection = spd_open("AshenVigil", "main", nullptr, SPD_MODE_SINGLE);
        if (connection != nullptr) spd_set_language(connection, "fr");
    }
    if (connection == nullptr) return;
    spd_cancel(connection);
    spd_say(connection, SPD_MESSAGE, utf8.c_str());
}

}  // namespace platform
