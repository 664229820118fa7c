#pragma once
// Small deterministic synthesiser: mono float buffers at 44.1 kHz, oscillators, noise, envelopes,
// filters. Everything is seeded, so the same program writes the same bytes every time.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr int RATE = 44100;
constexpr double PI = 3.14159265358979323846;

using Buf = std::vector<float>;

inline size_t frames(double seconds) { return static_cast<size_t>(std::lround(seconds * RATE)); }

// xorshift64*: our own generator, so the output does not depend on the C++ library.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t nextU64() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 2685821657736338717ull;
    }
    double uniform() { return static_cast<double>(nextU64() >> 11) * (1.0 / 9007199254740992.0); }
    double bipolar() { return uniform() * 2.0 - 1.0; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint64_t s_;
};

uint64_t hashName(const std::string& text);

enum class Wave { Sine, Triangle, Saw, Square };
double waveAt(Wave w, double phase);  // phase in cycles

// Envelope: linear attack, exponential decay (per second), linear release over the last `release` s.
struct Env {
    double attack = 0.002;
    double decay = 0.0;  // e^(-decay * t) after the attack
    double release = 0.005;
    double at(double t, double dur) const;
};

// Mixing positions past the end either grow the buffer or wrap to the start (seamless loops).
enum class Edge { Grow, Wrap };

void mix(Buf& dst, const Buf& src, double at, double gain = 1.0, Edge edge = Edge::Grow);

// A tone whose pitch glides exponentially from f0 to f1 over its length.
struct Tone {
    double f0 = 440, f1 = 440;
    Wave wave = Wave::Sine;
    double amp = 0.5;
    Env env;
    double vibratoHz = 0, vibratoDepth = 0;  // depth as a frequency ratio (0.01 = 1 %)
};
Buf tone(const Tone& t, double dur);
// Sum of partials (ratio, relative amplitude, decay per second) for bells and metal.
struct Partial {
    double ratio, amp, decay;
};
Buf bell(double f, const std::vector<Partial>& partials, double dur, double amp);

Buf noise(Rng& rng, double dur, double amp, const Env& env);

// RBJ biquad filters.
class Biquad {
public:
    static Biquad lowpass(double f, double q = 0.707);
    static Biquad highpass(double f, double q = 0.707);
    static Biquad bandpass(double f, double q);
    double process(double x);
    void set(const Biquad& other);  // new coefficients, state kept (for sweeps)

private:
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};
void filter(Buf& b, Biquad f);
// Bandpass whose centre moves exponentially from f0 to f1 over the buffer.
void sweepBandpass(Buf& b, double f0, double f1, double q);
void sweepLowpass(Buf& b, double f0, double f1, double q = 0.707);

void gain(Buf& b, double g);
void drive(Buf& b, double amount);  // soft clipping (tanh)
void fadeEdges(Buf& b, double inSec, double outSec);
// Simple room: a few feedback combs and all-passes. For loops, `loop` makes the tail wrap round.
void reverb(Buf& b, double mixLevel, double roomSize, bool loop);
void normalize(Buf& b, double peak);

// 16-bit PCM mono WAV.
std::vector<uint8_t> wavBytes(const Buf& b);

}  // namespace synth
