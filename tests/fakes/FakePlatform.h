#pragma once
// Fakes of the client's platform layer: the test sets the clock, holds keys, queues window
// events and reads back what was spoken, launched and played.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/AudioEngine.h"
#include "platform/Window.h"

namespace fake {

// Clock: sleepMs advances it.
extern uint32_t now;
extern uint64_t totalSleptMs;

// Keyboard: virtual-key codes held down.
extern std::set<int> keysDown;

// Speech: every sentence, as UTF-8, and as the UTF-16 the layer received.
extern std::vector<std::string> spoken;
extern std::vector<std::u16string> spokenUtf16;

// Launch: names of started programs.
extern std::vector<std::string> launched;

// Uuid: texts handed out in order; when empty, a counter-based lowercase UUID.
extern std::deque<std::string> uuids;

// Window.
extern bool windowCreateFails;
extern bool windowExists;
extern bool windowFocused;
extern std::string windowTitle;
extern int windowWidth, windowHeight;
extern std::deque<platform::WindowEvent> windowEvents;
// Called on every poll that finds the queue empty (the "idle turn"), before it returns false.
extern std::function<void()> onIdlePoll;

// Audio engine: every stream the game opened, by handle.
struct Stream {
    std::string path;
    uint32_t flags = 0;
    bool playing = false;
    bool loop = false;
    float volume = 1.0f;
    float slideTarget = -1.0f;  // last slide target, -1 when none
    uint32_t slideMs = 0;
    bool positional = false;
    float x = 0, y = 0, z = 0;
    int playCount = 0;
    bool freed = false;
};
extern bool audioInitFails;
extern bool audioInitialised;
extern std::set<std::string> missingFiles;  // paths whose streamCreateFile fails
extern std::map<audio::Handle, Stream> streams;
extern float listenerX, listenerY, listenerZ;
extern int apply3DCount;
// One line per call, in order: "play <path>", "stop <path>", "volume <path> 0.5" ...
extern std::vector<std::string> audioLog;
// Paths played, in order.
std::vector<std::string> playedPaths();

// Puts every fake back to its initial state.
void reset();

}  // namespace fake
