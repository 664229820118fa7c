// The audio engine on OpenAL Soft and libsndfile.
//
// Every stream owns one OpenAL source. Short files are decoded once into a buffer; long ones
// (the music) are read from disk a little ahead of the player through a small queue of buffers.
// A background thread advances volume slides and refills streams, so both go on while the game
// loop sleeps. Every entry point takes one lock; the game calls from its single thread.
#include "platform/AudioEngine.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/AudioLoopback.h"

namespace audio {
namespace {

constexpr int OUTPUT_RATE = 44100;
// 256-frame mixing updates. OpenAL Soft takes the output buffer from its configuration rather
// than from this request: the game ships an "alsoft.conf" beside the program (3 periods of 256
// frames, 17.4 ms), which OpenAL Soft reads from the program's directory.
constexpr int OUTPUT_REFRESH_HZ = OUTPUT_RATE / 256;
// Files longer than this are streamed from disk instead of decoded whole.
constexpr double STREAM_ABOVE_SECONDS = 10.0;
constexpr int STREAM_BUFFERS = 4;
constexpr sf_count_t STREAM_CHUNK_FRAMES = 8192;  // ~186 ms per buffer, ~0.7 s read ahead
// Fades move in small steps; without one the worker only keeps the streamed music fed, which
// has most of a second buffered, so it can sleep longer and leave the CPU alone.
constexpr auto UPDATE_PERIOD = std::chrono::milliseconds(5);
constexpr auto IDLE_PERIOD = std::chrono::milliseconds(40);
constexpr size_t LOOPBACK_STEP_FRAMES = 64;  // engine update granularity when rendering
constexpr float MIN_DISTANCE = 1.0f;
constexpr float MAX_DISTANCE = 500.0f;

struct Vec {
    float x = 0, y = 0, z = 0;
};

struct Stream {
    uint32_t flags = 0;
    ALuint source = 0;
    ALuint buffer = 0;  // whole-file sounds
    // Streamed sounds.
    bool streamed = false;
    SNDFILE* file = nullptr;
    int fileChannels = 1;
    int fileRate = OUTPUT_RATE;
    std::array<ALuint, STREAM_BUFFERS> queue{};
    bool streamActive = false;  // from play until the data ran out (or stop)
    ALenum format = AL_FORMAT_MONO16;
    bool downmix = false;
    bool loop = false;
    // Volume and its slide, in engine seconds.
    float volume = 1.0f;
    bool sliding = false;
    float slideFrom = 0, slideTo = 0;
    double slideStart = 0, slideSeconds = 0;
    // 3D.
    bool positional = false;
    Vec position;  // last applied, grid axes
    Vec pendingPosition;
    bool positionDirty = false;
};

std::mutex mu;
std::map<Handle, std::unique_ptr<Stream>> streams;
Handle nextHandle = 1;
ALCdevice* device = nullptr;
ALCcontext* context = nullptr;
bool loopbackMode = false;
LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
int loopbackChannels = 2;
uint64_t loopbackFrames = 0;
float rolloffFactor = 0.5f;
Vec listenerPending;
bool listenerDirty = false;
std::thread updater;
bool updaterStop = false;
std::condition_variable updaterWake;
const auto clockStart = std::chrono::steady_clock::now();

double engineSeconds() {
    if (loopbackMode) return static_cast<double>(loopbackFrames) / OUTPUT_RATE;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - clockStart).count();
}

// The listener faces OpenAL's -z with +x on its right, so the grid's +y (ahead) is OpenAL's -z.
void setAlPosition(ALuint source, const Vec& grid) { alSource3f(source, AL_POSITION, grid.x, grid.y, -grid.z); }

Stream* find(Handle h) {
    if (h == 0) return nullptr;
    auto it = streams.find(h);
    return it == streams.end() ? nullptr : it->second.get();
}

float currentVolume(const Stream& s, double now) {
    if (!s.sliding) return s.volume;
    if (s.slideSeconds <= 0) return s.slideTo;
    const double k = std::min(1.0, std::max(0.0, (now - s.slideStart) / s.slideSeconds));
    return static_cast<float>(s.slideFrom + (s.slideTo - s.slideFrom) * k);
}

void applyGain(const Stream& s, float v) { alSourcef(s.source, AL_GAIN, std::max(0.0f, v)); }

// Folds interleaved frames to mono when the stream needs it (only mono sources are placed).
std::vector<short> toOutput(const Stream& s, std::vector<short>&& pcm, sf_count_t frames) {
    if (!s.downmix) {
        pcm.resize(static_cast<size_t>(frames * s.fileChannels));
        return std::move(pcm);
    }
    std::vector<short> mono(static_cast<size_t>(frames));
    for (sf_count_t f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < s.fileChannels; ++c) sum += pcm[static_cast<size_t>(f * s.fileChannels + c)];
        mono[static_cast<size_t>(f)] = static_cast<short>(sum / s.fileChannels);
    }
    return mono;
}

// Reads the next chunk of a streamed file into `buffer`; a looping stream wraps to its start.
// False when the data has run out.
bool fillBuffer(Stream& s, ALuint buffer) {
    std::vector<short> pcm(static_cast<size_t>(STREAM_CHUNK_FRAMES * s.fileChannels));
    sf_count_t got = sf_readf_short(s.file, pcm.data(), STREAM_CHUNK_FRAMES);
    if (got <= 0 && s.loop) {
        sf_seek(s.file, 0, SEEK_SET);
        got = sf_readf_short(s.file, pcm.data(), STREAM_CHUNK_FRAMES);
    }
    if (got <= 0) return false;
    const std::vector<short> out = toOutput(s, std::move(pcm), got);
    alBufferData(buffer, s.format, out.data(), static_cast<ALsizei>(out.size() * sizeof(short)), s.fileRate);
    return true;
}

void restartStream(Stream& s) {
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);  // unqueues everything
    sf_seek(s.file, 0, SEEK_SET);
    int queued = 0;
    for (ALuint b : s.queue) {
        if (!fillBuffer(s, b)) break;
        alSourceQueueBuffers(s.source, 1, &b);
        ++queued;
    }
    s.streamActive = queued > 0;
    if (s.streamActive) alSourcePlay(s.source);
}

void serviceStream(Stream& s) {
    if (!s.streamed || !s.streamActive) return;
    ALint processed = 0;
    alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(s.source, 1, &b);
        if (fillBuffer(s, b)) alSourceQueueBuffers(s.source, 1, &b);
    }
    ALint state = 0, queued = 0;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    alGetSourcei(s.source, AL_BUFFERS_QUEUED, &queued);
    if (state != AL_PLAYING) {
        if (queued > 0) {
            alSourcePlay(s.source);  // ran dry before we refilled: carry on
        } else {
            s.streamActive = false;  // the end of a one-shot stream
        }
    }
}

// One engine step: slides and streaming. Called with the lock held.
// Returns true while a slide is under way.
bool update() {
    const double now = engineSeconds();
    bool sliding = false;
    for (auto& [h, s] : streams) {
        if (s->sliding) {
            applyGain(*s, currentVolume(*s, now));
            if (now - s->slideStart >= s->slideSeconds) {
                s->sliding = false;
                s->volume = s->slideTo;
            }
        }
        sliding = sliding || s->sliding;
        serviceStream(*s);
    }
    return sliding;
}

void updaterLoop() {
    std::unique_lock<std::mutex> lock(mu);
    while (!updaterStop) {
        const bool sliding = update();
        updaterWake.wait_for(lock, sliding ? UPDATE_PERIOD : IDLE_PERIOD, [] { return updaterStop; });
    }
}

void setupListener() {
    const ALfloat orientation[] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    alListener3f(AL_POSITION, 0, 0, 0);
    alListener3f(AL_VELOCITY, 0, 0, 0);
    // Distance law: gain = min / (min + rolloff × (distance − min)), distance clamped to [min, max].
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(0.0f);
}

void freeStream(Stream& s) {
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    alDeleteSources(1, &s.source);
    if (s.buffer != 0) alDeleteBuffers(1, &s.buffer);
    if (s.streamed) alDeleteBuffers(STREAM_BUFFERS, s.queue.data());
    if (s.file != nullptr) sf_close(s.file);
}

void closeAll() {
    for (auto& [h, s] : streams) freeStream(*s);
    streams.clear();
    alcMakeContextCurrent(nullptr);
    if (context != nullptr) alcDestroyContext(context);
    if (device != nullptr) alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
    loopbackMode = false;
}

bool openContext(const ALCint* attrs) {
    context = alcCreateContext(device, attrs);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        closeAll();
        return false;
    }
    setupListener();
    return true;
}

void makePlain(Stream& s) {
    alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s.source, AL_POSITION, 0, 0, 0);
    alSourcef(s.source, AL_ROLLOFF_FACTOR, 0.0f);
}

}  // namespace

bool init() {
    std::lock_guard<std::mutex> lock(mu);
    if (context != nullptr) return true;
    device = alcOpenDevice(nullptr);
    if (device == nullptr) return false;
    const ALCint attrs[] = {ALC_FREQUENCY, OUTPUT_RATE, ALC_REFRESH, OUTPUT_REFRESH_HZ, 0};
    if (!openContext(attrs)) return false;
    updaterStop = false;
    updater = std::thread(updaterLoop);
    // A process that exits without closing the engine (exit() from anywhere) must still stop
    // the worker before the globals it uses are destroyed.
    static const bool closesAtExit = (std::atexit([] { shutdown(); }), true);
    (void)closesAtExit;
    return true;
}

bool initLoopback(int channels) {
    std::lock_guard<std::mutex> lock(mu);
    if (context != nullptr || (channels != 2 && channels != 4)) return false;
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) return false;
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (openLoopback == nullptr || renderSamples == nullptr) return false;
    device = openLoopback(nullptr);
    if (device == nullptr) return false;
    loopbackChannels = channels;
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, channels == 4 ? ALC_QUAD_SOFT : ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, LOOPBACK_RATE, ALC_HRTF_SOFT, ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    if (!openContext(attrs)) return false;
    loopbackMode = true;
    loopbackFrames = 0;
    return true;
}

void renderLoopback(float* out, size_t frames) {
    std::lock_guard<std::mutex> lock(mu);
    if (!loopbackMode) {
        std::fill(out, out + frames * loopbackChannels, 0.0f);
        return;
    }
    while (frames > 0) {
        const size_t n = std::min(frames, LOOPBACK_STEP_FRAMES);
        renderSamples(device, out, static_cast<ALCsizei>(n));
        out += n * loopbackChannels;
        frames -= n;
        loopbackFrames += n;
        update();
    }
}

void set3DFactors(float, float rolloff, float doppler) {
    std::lock_guard<std::mutex> lock(mu);
    // One grid cell is one distance unit; with no Doppler the distance factor changes nothing.
    rolloffFactor = rolloff;
    if (context == nullptr) return;
    alDopplerFactor(doppler);
    for (auto& [h, s] : streams) {
        if (s->positional) alSourcef(s->source, AL_ROLLOFF_FACTOR, rolloffFactor);
    }
}

void setListenerPosition(float x, float y, float z) {
    std::lock_guard<std::mutex> lock(mu);
    listenerPending = {x, y, z};
    listenerDirty = true;
}

void apply3D() {
    std::lock_guard<std::mutex> lock(mu);
    if (context == nullptr) return;
    if (listenerDirty) {
        alListener3f(AL_POSITION, listenerPending.x, listenerPending.y, -listenerPending.z);
        listenerDirty = false;
    }
    for (auto& [h, s] : streams) {
        if (!s->positionDirty) continue;
        s->position = s->pendingPosition;
        s->positionDirty = false;
        if (s->positional) setAlPosition(s->source, s->position);
    }
}

Handle streamCreateFile(const std::string& path, uint32_t flags) {
    std::lock_guard<std::mutex> lock(mu);
    if (context == nullptr) return 0;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return 0;
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 1) {
        sf_close(file);
        return 0;
    }
    auto s = std::make_unique<Stream>();
    s->flags = flags;
    s->loop = (flags & FLAG_LOOP) != 0;
    s->fileChannels = info.channels;
    s->fileRate = info.samplerate;
    // OpenAL only places mono sources; anything neither mono nor stereo is folded to mono too.
    s->downmix = info.channels > 2 || (info.channels == 2 && (flags & FLAG_3D) != 0);
    s->format = (info.channels == 2 && !s->downmix) ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;

    alGetError();
    alGenSources(1, &s->source);
    if (alGetError() != AL_NO_ERROR) {
        sf_close(file);
        return 0;
    }
    s->streamed = static_cast<double>(info.frames) / info.samplerate > STREAM_ABOVE_SECONDS;
    if (s->streamed) {
        s->file = file;
        alGenBuffers(STREAM_BUFFERS, s->queue.data());
    } else {
        std::vector<short> pcm(static_cast<size_t>(info.frames * info.channels));
        const sf_count_t got = sf_readf_short(file, pcm.data(), info.frames);
        sf_close(file);
        if (got <= 0) {
            alDeleteSources(1, &s->source);
            return 0;
        }
        const std::vector<short> out = toOutput(*s, std::move(pcm), got);
        alGenBuffers(1, &s->buffer);
        alBufferData(s->buffer, s->format, out.data(), static_cast<ALsizei>(out.size() * sizeof(short)),
                     s->fileRate);
        alSourcei(s->source, AL_BUFFER, static_cast<ALint>(s->buffer));
        alSourcei(s->source, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
    }
    if (alGetError() != AL_NO_ERROR) {
        freeStream(*s);
        return 0;
    }
    alSourcef(s->source, AL_REFERENCE_DISTANCE, MIN_DISTANCE);
    alSourcef(s->source, AL_MAX_DISTANCE, MAX_DISTANCE);
    alSourcef(s->source, AL_GAIN, 1.0f);
    makePlain(*s);
    const Handle h = nextHandle++;  // never reused, so a stale handle finds nothing
    streams.emplace(h, std::move(s));
    return h;
}

void play(Handle h) {
    std::lock_guard<std::mutex> lock(mu);
    Stream* s = find(h);
    if (s == nullptr) return;
    applyGain(*s, currentVolume(*s, engineSeconds()));
    if (s->streamed) {
        restartStream(*s);
    } else {
        alSourceStop(s->source);
        alSourceRewind(s->source);
        alSourcePlay(s->source);
    }
}

void stop(Handle h) {
    std::lock_guard<std::mutex> lock(mu);
    Stream* s = find(h);
    if (s == nullptr) return;
    alSourceStop(s->source);
    s->streamActive = false;
}

bool isPlaying(Handle h) {
    std::lock_guard<std::mutex> lock(mu);
    Stream* s = find(h);
    if (s == nullptr) return false;
    if (s->streamed) return s->streamActive;
    ALint state = 0;
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void setLoop(Handle h, bool loop) {
    std::lock_guard<std::mutex> lock(mu);
    Stream* s = find(h);
    if (s == nullptr) return;
    s->loop = loop;
    if (!s->streamed) alSourcei(s->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void setVolume(Handle h, float volume) {
    std::lock_guard<std::mutex> lock(mu);
    Stream* s = find(h);
    if (s == nullptr) return;
    s->sliding = false;
    s->volume = volume;
    applyGain(*s, volume);
}

float getVolume(Handle h) {
    std::lock_guard<std::mutex> lock(mu);
    Stream* s = find(h);
    return s != nullptr ? currentVolume(*s, engineSeconds()) : 0.0f;
}

void slideVolume(Handle h, float target, uint32_t ms) {
    std::lock_guard<std::mutex> lock(mu);
    Stream* s = find(h);
    if (s == nullptr) return;
    const double now = engineSeconds();
    s->volume = currentVolume(*s, now);
    if (ms == 0) {
        s->sliding = false;
        s->volume = target;
        applyGain(*s, target);
        return;
    }
    s->slideFrom = s->volume;
    s->slideTo = target;
    s->slideStart = now;
    s->slideSeconds = ms / 1000.0;
    s->sliding = true;
    updaterWake.notify_all();  // start stepping now rather than at the end of an idle wait
}

bool set3DMode(Handle h, bool positional) {
    std::lock_guard<std::mutex> lock(mu);
    Stream* s = find(h);
    if (s == nullptr || (s->flags & FLAG_3D) == 0) return false;
    s->positional = positional;
    if (positional) {
        alSourcei(s->source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(s->source, AL_REFERENCE_DISTANCE, MIN_DISTANCE);
        alSourcef(s->source, AL_MAX_DISTANCE, MAX_DISTANCE);
        alSourcef(s->source, AL_ROLLOFF_FACTOR, rolloffFactor);
        setAlPosition(s->source, s->position);
    } else {
        makePlain(*s);
    }
    return true;
}

void set3DPosition(Handle h, float x, float y, float z) {
    std::lock_guard<std::mutex> lock(mu);
    Stream* s = find(h);
    if (s == nullptr) return;
    s->pendingPosition = {x, y, z};
    s->positionDirty = true;
}

void streamFree(Handle h) {
    std::lock_guard<std::mutex> lock(mu);
    auto it = streams.find(h);
    if (h == 0 || it == streams.end()) return;
    freeStream(*it->second);
    streams.erase(it);
}

void shutdown() {
    {
        std::lock_guard<std::mutex> lock(mu);
        updaterStop = true;
    }
    updaterWake.notify_all();
    if (updater.joinable()) updater.join();
    std::lock_guard<std::mutex> lock(mu);
    closeAll();
    listenerDirty = false;
    rolloffFactor = 0.5f;
}

}  // namespace audio
