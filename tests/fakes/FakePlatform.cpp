/*
 * Backs the clock, keyboard, speech, launcher, UUID and window parts of the platform layer with
 * the globals declared in FakePlatform.h. The clock moves only when code calls sleepMs, and held
 * keys are whatever keysDown contains. Spoken text is kept both as received and converted to
 * UTF-8. Window events come from a queue the test fills. reset puts all of these back and also
 * calls resetAudio, so one call clears the audio fake too.
 */
#include "FakePlatform.h"

#include <cstdio>

#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/Launch.h"
#include "platform/Speech.h"
#include "platform/Uuid.h"

namespace fake {

uint32_t now = 0;
uint64_t totalSleptMs = 0;
std::set<int> keysDown;
std::vector<std::string> spoken;
std::vector<std::u16string> spokenUtf16;
std::vector<std::string> launched;
std::deque<std::string> uuids;
bool windowCreateFails = false;
bool windowExists = false;
bool windowFocused = true;
std::string windowTitle;
int windowWidth = 0, windowHeight = 0;
std::deque<platform::WindowEvent> windowEvents;
std::function<void()> onIdlePoll;
static uint32_t uuidCounter = 0;

// Defined in the audio fake; declared here so reset can clear it as well.
void resetAudio();

void reset() {
    now = 0;
    totalSleptMs = 0;
    keysDown.clear();
    spoken.clear();
    spokenUtf16.clear();
    launched.clear();
    uuids.clear();
    windowCreateFails = false;
    windowExists = false;
    windowFocused = true;
    windowTitle.clear();
    windowWidth = windowHeight = 0;
    windowEvents.clear();
    onIdlePoll = nullptr;
    resetAudio();
}

static std::string toUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        // A high surrogate followed by another unit is combined with it: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, which then takes the four-byte branch.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // Encodes by code point range: one byte below 0x80, two below 0x800, three below 0x10000
        // and four above that.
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

}  // namespace fake

namespace platform {

uint32_t ticks() { return fake::now; }
// Sleeping only advances the fake clock, so timed loops finish at once; totalSleptMs adds up every
// sleep since reset.
void sleepMs(uint32_t ms) {
    fake::now += ms;
    fake::totalSleptMs += ms;
}

bool isKeyDown(int vk) { return fake::keysDown.count(vk) != 0; }

void speechSay(const std::u16string& text) {
    fake::spokenUtf16.push_back(text);
    fake::spoken.push_back(fake::toUtf8(text));
}

bool launchProgram(const std::string& name) {
    fake::launched.push_back(name);
    return true;
}

std::string newUuidText() {
    // Texts queued by the test are handed out first, in order.
    if (!fake::uuids.empty()) {
        std::string id = fake::uuids.front();
        fake::uuids.pop_front();
        return id;
    }
    char text[37];
    // 36 characters plus the terminator fill the buffer; the counter is pre-incremented, so the
    // first generated text ends in 000000000001.
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012x", ++fake::uuidCounter);
    return text;
}

bool createWindow(const std::string& title, int width, int height, std::string& error) {
    if (fake::windowCreateFails) {
        error = "no display";
        return false;
    }
    fake::windowExists = true;
    fake::windowTitle = title;
    fake::windowWidth = width;
    fake::windowHeight = height;
    return true;
}

bool pollWindowEvent(WindowEvent& event) {
    // On an empty queue the idle hook runs, but this poll still returns false even if the hook
    // queued events; those come out of the next poll.
    if (fake::windowEvents.empty()) {
        if (fake::onIdlePoll) fake::onIdlePoll();
        if (fake::windowEvents.empty()) return false;
        // Events queued by the idle hook are taken by the next poll, as in a real queue.
        return false;
    }
    event = fake::windowEvents.front();
    fake::windowEvents.pop_front();
    return true;
}

void destroyWindow() { fake::windowExists = false; }

void postQuit(int exitCode) {
    // Quit goes to the back of the queue, so events queued before it are polled first.
    fake::windowEvents.push_back({WindowEvent::Type::Quit, {}, exitCode});
}

// Focus counts only while a window exists.
bool windowHasFocus() { return fake::windowExists && fake::windowFocused; }

}  // namespace platform
