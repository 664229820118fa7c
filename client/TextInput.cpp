/*
 * Runs the program's one spoken text field, with all state held in the static members. begin loads
 * a prompt and an initial value. handleChar inserts checked UTF-8 characters at the cursor.
 * handleKey moves, deletes, cancels or submits, and submit hands the value to the network or menu
 * code by mode before closing through cancel. Each edit moves the cursor with the boundary helpers
 * so it keeps to character starts. In password mode typed characters and the value are never
 * spoken.
 */
#include "TextInput.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "AudioEvents.h"
#include "Core.h"
#include "LobbyState.h"
#include "MenuManager.h"
#include "Network.h"
#include "platform/Clock.h"
#include "platform/Keyboard.h"

bool TextInput::s_active = false;
TextInputMode TextInput::s_mode = TextInputMode::None;
std::string TextInput::s_value;
uint64_t TextInput::s_cursor = 0;
// The limit counts bytes, not characters; begin always replaces it, never with less than 1.
uint64_t TextInput::s_maxLen = 64;

namespace {

// Seeds rand once, mixing ticks, wall-clock time and this static's address, then plays "ui_key1"
// for about one key in three and "ui_key2" otherwise.
void playKeyRandom() {
    static bool seeded = false;
    if (!seeded) {
        const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&seeded));
        std::srand(platform::ticks() ^ static_cast<uint32_t>(std::time(nullptr)) ^ address);
        seeded = true;
    }
    playSound(std::rand() % 3 == 0 ? "ui_key1" : "ui_key2", -1, -1);
}

void playKeyDelete() { playSound("ui_keySup", -1, -1); }
void playKeyNav() { playSound("ui_keyNav", -1, -1); }

// Continuation bytes have the form 10xxxxxx; for example 0xA9 & 0xC0 = 0x80.
bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 character starting at `i`, and its code point; 0 when the bytes
// there are not one (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short).
size_t decodeChar(const std::string& s, size_t i, uint32_t& cp) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    // Lead bytes C0, C1 and F5 to FF, and stray continuation bytes 80 to BF, all reach the final
    // else. Only the second byte's range depends on the lead byte: E0, ED, F0 and F4 narrow it.
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        // Example: C3 A9 gives cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        len = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        cp = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        cp = b & 0x07;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (size_t j = 1; j < len; ++j) {
        const auto c = static_cast<unsigned char>(s[i + j]);
        if (c < (j == 1 ? lo : 0x80) || c > (j == 1 ? hi : 0xBF)) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    return len;
}

// Control characters (C0, DEL, C1) are not text.
bool isPrintableChar(uint32_t cp) { return cp >= 32 && cp != 127 && !(cp >= 0x80 && cp < 0xA0); }

// Start of the character that ends at `i` (i > 0).
size_t prevBoundary(const std::string& s, size_t i) {
    // Always steps back at least one byte. It stops at 0 even on a continuation byte, so malformed
    // data cannot carry it below the start.
    do {
        --i;
    } while (i > 0 && isContinuation(static_cast<unsigned char>(s[i])));
    return i;
}

// End of the character that starts at `i` (i < size).
size_t nextBoundary(const std::string& s, size_t i) {
    // Always steps forward at least one byte and stops at the size.
    do {
        ++i;
    } while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i])));
    return i;
}

// A cursor position moved back onto the start of the character it stands in.
size_t alignBack(const std::string& s, size_t i) {
    // A position equal to the size is kept, because the end is a boundary.
    i = std::min(i, s.size());
    while (i > 0 && i < s.size() && isContinuation(static_cast<unsigned char>(s[i]))) --i;
    return i;
}

bool isPassword() { return TextInput::mode() == TextInputMode::TestServerPassword; }

}  // namespace

void TextInput::begin(TextInputMode mode, const std::string& prompt, const std::string& initial, size_t maxLen) {
    s_active = true;
    s_mode = mode;
    s_value = initial;
    // A zero limit becomes 1.
    s_maxLen = std::max<uint64_t>(1, maxLen);
    // A longer initial value is kept whole, but the cursor starts at the limit, moved back to a
    // character start. For example, "é" then "a" with limit 1 puts the cursor at 0, because byte 1
    // lies inside the é.
    s_cursor = alignBack(s_value, static_cast<size_t>(std::min<uint64_t>(s_value.size(), s_maxLen)));
    playSound("ui_valid", -1, -1);
    say(prompt);
    if (s_value.empty()) {
        say("Vide");
    } else {
        speakFull();
    }
}

void TextInput::cancel(bool speak) {
    // Also the last step of submit, which calls it without speech.
    s_active = false;
    s_mode = TextInputMode::None;
    // The value may be a password: overwrite it before letting it go.
    std::fill(s_value.begin(), s_value.end(), '\0');
    s_value.clear();
    s_cursor = 0;
    if (speak) {
        playSound("ui_back", -1, -1);
        say("Annulé.");
    }
}

void TextInput::submit() {
    // In every mode, None included, the field closes afterwards and the value is wiped, so each
    // branch uses or copies s_value before that.
    if (!s_active) return;
    playSound("ui_keyEnter", -1, -1);
    switch (s_mode) {
        case TextInputMode::TestServerPassword:
            // The password is sent only after the test port connects. On failure the field still
            // closes.
            if (connectToServer(serverHost(), PORT_TEST)) {
                sendIdentification(myProfile, s_value);
                isSelectingServer = false;
                say("Connexion au serveur de test.");
            } else {
                say("Échec de la connexion au serveur de test.");
            }
            break;
        case TextInputMode::PlayerName:
            // The name reaches the menu's confirm step through inputBuffer.
            inputBuffer = s_value;
            menuChangeNameConfirm();
            break;
        case TextInputMode::TeamName:
            teamNameBuffer = s_value;
            // An empty team name is refused here and not sent.
            if (!teamNameBuffer.empty()) {
                sendCreateTeam(teamNameBuffer);
                say("Création de l'équipe " + teamNameBuffer);
            } else {
                say("Nom invalide.");
            }
            break;
        default:
            break;
    }
    cancel(false);
}

void TextInput::handleChar(const std::string& utf8Char) {
    size_t i = 0;
    // Reads each well-formed character of the input in turn, stopping once the field is no longer
    // active.
    while (s_active && i < utf8Char.size()) {
        uint32_t cp = 0;
        const size_t len = decodeChar(utf8Char, i, cp);
        if (len == 0) {
            ++i;  // not UTF-8: dropped byte by byte
            continue;
        }
        const std::string ch = utf8Char.substr(i, len);
        i += len;
        // Enter and Backspace act through the polled keys only, so a press acts once.
        if (!isPrintableChar(cp)) continue;
        // With 63 of 64 bytes used, a two-byte é is refused while an ASCII letter still fits.
        if (s_value.size() + ch.size() > s_maxLen) {
            playSound("ui_back", -1, -1);
            say("Limite atteinte.");
            continue;
        }
        // Inserting at a boundary never splits an existing character.
        s_value.insert(static_cast<size_t>(s_cursor), ch);
        s_cursor += ch.size();
        playKeyRandom();
        if (!isPassword()) say(ch);
    }
}

void TextInput::handleKey(int virtualKey) {
    if (!s_active) return;
    // Both values are read before any change, so each case works from the state before the key.
    const size_t length = s_value.size();
    const size_t cur = static_cast<size_t>(s_cursor);
    switch (virtualKey) {
        case VK_ESCAPE:
            cancel(true);
            break;
        case VK_RETURN:
            submit();
            break;
        case VK_LEFT:
            playKeyNav();
            if (cur > 0) {
                s_cursor = prevBoundary(s_value, cur);
                speakCurrentChar();
            } else {
                say("Début.");
            }
            break;
        case VK_RIGHT:
            playKeyNav();
            if (cur < length) {
                s_cursor = nextBoundary(s_value, cur);
                speakCurrentChar();
            } else {
                say("Fin.");
            }
            break;
        case VK_UP:
        case VK_DOWN:
            playKeyNav();
            speakFull();
            break;
        case VK_BACK:
            // Removes the whole character before the cursor. For "aé" with the cursor at 3,
            // prevBoundary gives 1 and two bytes go.
            if (cur > 0 && !s_value.empty()) {
                const size_t start = prevBoundary(s_value, cur);
                s_value.erase(start, cur - start);
                s_cursor = start;
                playKeyDelete();
                speakEmptyIfNeeded();
            } else {
                say("Vide");
            }
            break;
        case VK_DELETE:
            if (cur < length && !s_value.empty()) {
                // Removes the character after the cursor; the cursor stays where it is.
                s_value.erase(cur, nextBoundary(s_value, cur) - cur);
                playKeyDelete();
                speakEmptyIfNeeded();
            } else {
                say("Rien à supprimer.");
            }
            break;
        case VK_HOME:
            s_cursor = 0;
            playKeyNav();
            say("Début.");
            break;
        case VK_END:
            // Puts the cursor after the last byte, the one position equal to the size.
            s_cursor = length;
            playKeyNav();
            say("Fin.");
            break;
        default:
            break;
    }
}

bool TextInput::isActive() { return s_active; }
TextInputMode TextInput::mode() { return s_mode; }
const std::string& TextInput::value() { return s_value; }
size_t TextInput::cursor() { return static_cast<size_t>(s_cursor); }

// Speaks the character just before the cursor, or the first one when the cursor is at 0. After
// moving right past a in "ab", it says "a".
void TextInput::speakCurrentChar() {
    if (s_value.empty()) {
        say("Vide");
        return;
    }
    if (isPassword()) return;
    // Clamped so that a cursor past the value cannot reach beyond it.
    const size_t cur = std::min(static_cast<size_t>(s_cursor), s_value.size());
    const size_t start = cur == 0 ? 0 : prevBoundary(s_value, cur);
    say(s_value.substr(start, nextBoundary(s_value, start) - start));
}

void TextInput::speakFull() {
    if (s_value.empty()) {
        say("Vide");
        return;
    }
    if (isPassword()) return;
    say(s_value);
}

// Used after deletions: says "Vide" once the value is gone, otherwise the character at the cursor.
void TextInput::speakEmptyIfNeeded() {
    if (s_value.empty()) {
        say("Vide");
    } else {
        speakCurrentChar();
    }
}
