/*
 * Implements the audio engine interface over in-memory state, so tests can check what the game
 * asked of it. streamCreateFile hands out increasing handles and stores one Stream record per
 * handle. The other calls look the handle up through find, which treats unknown and freed handles
 * as absent, so calls on them do nothing. play, stop, setVolume and slideVolume also append a line
 * to audioLog, which playedPaths filters. resetAudio restores every value, including the handle
 * counter, so handles restart at 1 after each reset.
 */
#include "FakePlatform.h"

#include <sstream>

namespace fake {

bool audioInitFails = false;
bool audioInitialised = false;
std::set<std::string> missingFiles;
std::map<audio::Handle, Stream> streams;
float listenerX = 0, listenerY = 0, listenerZ = 0;
int apply3DCount = 0;
std::vector<std::string> audioLog;
// Starts at 1, so a valid handle is never 0, the value streamCreateFile returns on failure.
static audio::Handle nextHandle = 1;

void resetAudio() {
    audioInitFails = false;
    audioInitialised = false;
    missingFiles.clear();
    streams.clear();
    listenerX = listenerY = listenerZ = 0;
    apply3DCount = 0;
    audioLog.clear();
    nextHandle = 1;
}

std::vector<std::string> playedPaths() {
    std::vector<std::string> out;
    for (const auto& line : audioLog) {
        // rfind at position 0 matches only at the start, so this keeps lines beginning with "play
        // " and strips those five characters, leaving the path.
        if (line.rfind("play ", 0) == 0) out.push_back(line.substr(5));
    }
    return out;
}

static Stream* find(audio::Handle h) {
    auto it = streams.find(h);
    // Freed streams stay in the map, so their handle is not handed out again, but they act as if
    // absent.
    if (it == streams.end() || it->second.freed) return nullptr;
    return &it->second;
}

static void log(const std::string& what, const Stream& s, const std::string& extra = {}) {
    audioLog.push_back(what + " " + s.path + (extra.empty() ? "" : " " + extra));
}

}  // namespace fake

namespace audio {

using fake::find;

bool init() {
    // Fails only when the test set audioInitFails; the result also decides whether
    // streamCreateFile can open anything.
    fake::audioInitialised = !fake::audioInitFails;
    return fake::audioInitialised;
}
void set3DFactors(float, float, float) {}
void setListenerPosition(float x, float y, float z) {
    fake::listenerX = x;
    fake::listenerY = y;
    fake::listenerZ = z;
}
void apply3D() { ++fake::apply3DCount; }

Handle streamCreateFile(const std::string& path, uint32_t flags) {
    // Fails before init or after shutdown, and for paths listed in missingFiles; no handle is
    // consumed in that case.
    if (!fake::audioInitialised || fake::missingFiles.count(path) != 0) return 0;
    const Handle h = fake::nextHandle++;
    fake::Stream s;
    s.path = path;
    s.flags = flags;
    s.loop = (flags & FLAG_LOOP) != 0;
    fake::streams[h] = s;
    return h;
}

void play(Handle h) {
    if (auto* s = find(h)) {
        s->playing = true;
        ++s->playCount;
        fake::log("play", *s);
    }
}
void stop(Handle h) {
    if (auto* s = find(h)) {
        s->playing = false;
        fake::log("stop", *s);
    }
}
bool isPlaying(Handle h) {
    auto* s = find(h);
    return s != nullptr && s->playing;
}
void setLoop(Handle h, bool loop) {
    if (auto* s = find(h)) s->loop = loop;
}
void setVolume(Handle h, float volume) {
    if (auto* s = find(h)) {
        s->volume = volume;
        // A direct volume set cancels any pending slide, shown by the -1 target.
        s->slideTarget = -1.0f;
        std::ostringstream v;
        v << volume;
        fake::log("volume", *s, v.str());
    }
}
float getVolume(Handle h) {
    auto* s = find(h);
    return s != nullptr ? s->volume : 0.0f;
}
void slideVolume(Handle h, float target, uint32_t ms) {
    if (auto* s = find(h)) {
        s->slideTarget = target;
        s->slideMs = ms;
        std::ostringstream v;
        v << target << " " << ms;
        fake::log("slide", *s, v.str());
    }
}
bool set3DMode(Handle h, bool positional) {
    auto* s = find(h);
    // Only streams opened with FLAG_3D can switch mode; the others return false and keep their
    // positional flag.
    if (s == nullptr || (s->flags & FLAG_3D) == 0) return false;
    s->positional = positional;
    return true;
}
void set3DPosition(Handle h, float x, float y, float z) {
    if (auto* s = find(h)) {
        s->x = x;
        s->y = y;
        s->z = z;
    }
}
void streamFree(Handle h) {
    if (auto* s = find(h)) {
        s->playing = false;
        s->freed = true;
    }
}
// Existing streams keep their state; only later streamCreateFile calls fail.
void shutdown() { fake::audioInitialised = false; }

}  // namespace audio
