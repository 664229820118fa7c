/*
 * Plays weapon and mystery-box sounds, building sound names from weapon names given as text. When
 * a box weapon appears, its listening cell is recorded and its loop starts. updateMysteryBoxAudio,
 * called each pass of the main loop, restarts that loop at the same cell once more than 999 ms
 * have passed. This goes on until stopBoxWeaponLoop clears the flag and stops the sound. The four
 * globals are this shared loop state.
 */
#include "Weapons.h"

#include <cctype>
#include <cstdint>

#include "AudioEvents.h"
#include "Core.h"
#include "platform/AudioEngine.h"
#include "platform/Clock.h"

bool boxWeaponVisible = false;
uint32_t lastBoxSpawnSoundTime = 0;
int32_t curBoxX = -1;
int32_t curBoxY = -1;

namespace {

// The C locale's white-space class, without depending on the process locale.
bool isCSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A name made only of white space ends up empty.
void trimSpaces(std::string& text) {
    while (!text.empty() && isCSpace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t start = 0;
    while (start < text.size() && isCSpace(static_cast<unsigned char>(text[start]))) ++start;
    text.erase(0, start);
}

void stripControls(std::string& text) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        // Drops only bytes 0 to 31. DEL and bytes from 128 up, such as UTF-8 sequences, are kept.
        if (static_cast<unsigned char>(c) > 31) kept += c;
    }
    text.swap(kept);
}

// The cast to unsigned char keeps bytes above 127 out of the negative values that toupper and
// tolower do not accept.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

// For " shotgun\n" it tries equip_shotgun, then equip_SHOTGUN, then equip_Shotgun. It plays the
// first that exists and nothing if none does.
void playWeaponEquip(const std::string& weapon) {
    std::string name = weapon;
    trimSpaces(name);
    stripControls(name);

    std::string allUpper = name;
    for (char& c : allUpper) c = upper(c);
    std::string capitalised = name;
    for (size_t i = 0; i < capitalised.size(); ++i) {
        capitalised[i] = i == 0 ? upper(capitalised[i]) : lower(capitalised[i]);
    }

    for (const std::string* candidate : {&name, &allUpper, &capitalised}) {
        const std::string sound = "equip_" + *candidate;
        if (hasSound(sound)) {
            playSound(sound, -1, -1);
            return;
        }
    }
}

// The name is used as given, with no trimming.
void playDryFire(const std::string& weapon) { playSound("empty_" + weapon, -1, -1); }

void playBoxOpening(int x, int y) { playSound("box_open", x, y); }

void playBoxWeaponSpawn(const std::string& weapon, int x, int y) {
    say(weapon + " apparu");
    curBoxX = x;
    curBoxY = y + 10;  // heard ten rows beyond the box
    boxWeaponVisible = true;
    // Start time for the once-a-second restart.
    lastBoxSpawnSoundTime = platform::ticks();
    playSound("box_loop", curBoxX, curBoxY);
}

void stopBoxWeaponLoop() {
    boxWeaponVisible = false;
    const uint32_t h = getSoundHandle("box_loop");
    // A handle of 0 means the loop sound is not loaded.
    if (h != 0) audio::stop(h);
}

void playBoxPickup(const std::string& weapon, int x, int y) {
    std::string name = weapon;
    // Trims spaces and tabs at both ends, and CR and LF only at the end; other control bytes stay.
    while (!name.empty() &&
           (name.back() == '\r' || name.back() == '\n' || name.back() == ' ' || name.back() == '\t')) {
        name.pop_back();
    }
    size_t start = 0;
    while (start < name.size() && (name[start] == ' ' || name[start] == '\t')) ++start;
    name.erase(0, start);
    playSound("pickup_" + name, x, y);
}

// The position is ignored, and the teleport sound plays unplaced.
void playBoxTeleport(int, int) { playSound("box_teleport", -1, -1); }

void updateMysteryBoxAudio() {
    if (!boxWeaponVisible) return;
    const uint32_t now = platform::ticks();
    // Unsigned difference: the restart goes on across the tick counter's wrap.
    if (static_cast<uint32_t>(now - lastBoxSpawnSoundTime) <= 999) return;
    // Example: last at 0xFFFFFF00 and now at 0x000002E8 gives 256 + 744 = 1000, which is above
    // 999, so the loop restarts.
    playSound("box_loop", curBoxX, curBoxY);
    lastBoxSpawnSoundTime = now;
}

void cleanupWeaponsAudio() { stopBoxWeaponLoop(); }
