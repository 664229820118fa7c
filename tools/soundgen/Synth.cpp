/*
 * Builds the synthesiser from free functions over mono float buffers at RATE samples per second.
 * Generators such as tone, bell and noise each return a new buffer of frames(dur) samples.
 * Processors such as filter, the sweeps, gain, drive, fadeEdges, reverb and normalize change a
 * buffer in place. mix lays one buffer into another at a time offset, and wavBytes turns the
 * result into a 16-bit WAV image. Randomness enters only through the Rng passed to noise, so the
 * same calls with the same seed give the same samples.
 */
#include "Synth.h"

#include <algorithm>

namespace synth {

// Each byte is XORed into the state and then multiplied, so every byte of the text affects the
// result. main seeds each sound's Rng from its path this way.
uint64_t hashName(const std::string& text) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

double waveAt(Wave w, double phase) {
    // Phase is reduced to one cycle, so callers may let it grow without bound. For example, phase
    // 3.25 reads as 0.25, where Sine gives 1, Triangle 0, Saw -0.5 and Square 1.
    const double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return std::sin(2.0 * PI * p);
        case Wave::Triangle: return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
        case Wave::Saw: return 2.0 * p - 1.0;
        case Wave::Square: return p < 0.5 ? 1.0 : -1.0;
    }
    // Reached only if w holds a value outside the four enumerators.
    return 0.0;
}

double Env::at(double t, double dur) const {
    // The three factors multiply. With attack 0.002 and decay 10, at t = 0.102 the attack factor
    // is 1 and the decay factor is e^-1 ≈ 0.37, which is the level unless t lies in the release.
    double a = attack > 0 && t < attack ? t / attack : 1.0;
    // The decay clock starts when the attack ends, not at zero.
    double d = decay > 0 ? std::exp(-decay * std::max(0.0, t - attack)) : 1.0;
    // The release falls linearly to zero at t = dur, and max keeps it from going negative past
    // dur.
    double r = release > 0 && t > dur - release ? std::max(0.0, (dur - t) / release) : 1.0;
    return a * d * r;
}

// Grow pads dst with zeros so all of src fits. Wrap keeps the length and folds late samples to the
// front: with a 100-frame dst, start 90 and a 20-frame src, samples 10–19 land at 0–9.
void mix(Buf& dst, const Buf& src, double at, double g, Edge edge) {
    const size_t start = frames(at);
    if (edge == Edge::Grow && dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    // An empty dst can only happen here with Wrap, and the modulo below needs a non-zero size.
    if (dst.empty()) return;
    for (size_t i = 0; i < src.size(); ++i) {
        dst[(start + i) % dst.size()] += static_cast<float>(src[i] * g);
    }
}

Buf tone(const Tone& t, double dur) {
    Buf out(frames(dur));
    double phase = 0.0;
    const double ratio = t.f1 / t.f0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double time = static_cast<double>(i) / RATE;
        // The frequency at time t is f0·(f1/f0)^(t/dur), so a 100→400 Hz glide is at 200 Hz
        // halfway through.
        double f = t.f0 * std::pow(ratio, time / dur);
        if (t.vibratoDepth > 0) f *= 1.0 + t.vibratoDepth * std::sin(2.0 * PI * t.vibratoHz * time);
        out[i] = static_cast<float>(t.amp * t.env.at(time, dur) * waveAt(t.wave, phase));
        // Phase accumulates f/RATE each sample rather than using f·t, so the wave stays continuous
        // while the pitch glides or wobbles.
        phase += f / RATE;
    }
    return out;
}

Buf bell(double f, const std::vector<Partial>& partials, double dur, double amp) {
    Buf out(frames(dur));
    // Partials start at full amplitude at t = 0. A fixed 1 ms attack and 10 ms release keep the
    // sound from starting or ending on a jump.
    Env edge{0.001, 0.0, 0.01};
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        double v = 0;
        // Each partial has its own rate, weight and exponential decay per second.
        for (const auto& p : partials) v += p.amp * std::exp(-p.decay * t) * std::sin(2.0 * PI * f * p.ratio * t);
        out[i] = static_cast<float>(amp * edge.at(t, dur) * v);
    }
    return out;
}

Buf noise(Rng& rng, double dur, double amp, const Env& env) {
    Buf out(frames(dur));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<float>(amp * env.at(static_cast<double>(i) / RATE, dur) * rng.bipolar());
    }
    return out;
}

Biquad Biquad::lowpass(double f, double q) {
    Biquad b;
    // Every coefficient is divided by a0, so process needs no division. w is the frequency in
    // radians per sample, and alpha sets the width from q.
    const double w = 2 * PI * f / RATE, c = std::cos(w), alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b.b0 = (1 - c) / 2 / a0; b.b1 = (1 - c) / a0; b.b2 = b.b0;
    b.a1 = -2 * c / a0; b.a2 = (1 - alpha) / a0;
    return b;
}

Biquad Biquad::highpass(double f, double q) {
    Biquad b;
    const double w = 2 * PI * f / RATE, c = std::cos(w), alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b.b0 = (1 + c) / 2 / a0; b.b1 = -(1 + c) / a0; b.b2 = b.b0;
    b.a1 = -2 * c / a0; b.a2 = (1 - alpha) / a0;
    return b;
}

Biquad Biquad::bandpass(double f, double q) {
    Biquad b;
    const double w = 2 * PI * f / RATE, c = std::cos(w), alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b.b0 = alpha / a0; b.b1 = 0; b.b2 = -alpha / a0;
    b.a1 = -2 * c / a0; b.a2 = (1 - alpha) / a0;
    return b;
}

double Biquad::process(double x) {
    // Direct form I: the current input, two past inputs and two past outputs.
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1; x1 = x; y2 = y1; y1 = y;
    return y;
}

void Biquad::set(const Biquad& o) {
    // The history x1..y2 is left alone, so a sweep changes the colour without restarting the
    // filter.
    b0 = o.b0; b1 = o.b1; b2 = o.b2; a1 = o.a1; a2 = o.a2;
}

// f is taken by value, so each call starts from its own state and leaves the caller's Biquad
// unchanged.
void filter(Buf& b, Biquad f) {
    for (auto& s : b) s = static_cast<float>(f.process(s));
}

template <typename Make>
static void sweep(Buf& b, double f0, double f1, Make make) {
    Biquad f = make(f0);
    // n is at least 1 even for an empty buffer. Every 32 samples the filter is rebuilt at
    // f0·(f1/f0)^(i/n): for 1500→900 over 2000 samples, i = 1024 gives about 1155 Hz.
    const double n = std::max<double>(1, b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        if (i % 32 == 0) f.set(make(f0 * std::pow(f1 / f0, i / n)));
        b[i] = static_cast<float>(f.process(b[i]));
    }
}

void sweepBandpass(Buf& b, double f0, double f1, double q) {
    sweep(b, f0, f1, [q](double f) { return Biquad::bandpass(f, q); });
}

void sweepLowpass(Buf& b, double f0, double f1, double q) {
    sweep(b, f0, f1, [q](double f) { return Biquad::lowpass(f, q); });
}

void gain(Buf& b, double g) {
    for (auto& s : b) s = static_cast<float>(s * g);
}

void drive(Buf& b, double amount) {
    // Dividing by tanh(amount) keeps full scale at full scale. With amount 3, 1.0 stays 1.0 while
    // 0.5 becomes tanh(1.5)/tanh(3) ≈ 0.91.
    const double norm = std::tanh(amount);
    for (auto& s : b) s = static_cast<float>(std::tanh(s * amount) / norm);
}

void fadeEdges(Buf& b, double inSec, double outSec) {
    // Both ramps are capped at the buffer length. The fade-out counts from the last sample, which
    // is multiplied by 0, so the buffer ends on silence.
    const size_t in = std::min(b.size(), frames(inSec)), out = std::min(b.size(), frames(outSec));
    for (size_t i = 0; i < in; ++i) b[i] = static_cast<float>(b[i] * (double(i) / in));
    for (size_t i = 0; i < out; ++i) b[b.size() - 1 - i] = static_cast<float>(b[b.size() - 1 - i] * (double(i) / out));
}

void reverb(Buf& b, double mixLevel, double roomSize, bool loop) {
    if (b.empty()) return;
    const int combLen[] = {1116, 1188, 1277, 1356};
    const int apLen[] = {556, 441};
    std::vector<std::vector<double>> combs, aps;
    // Four feedback combs run in parallel and are averaged, then two all-passes run in series.
    // roomSize scales every delay length.
    for (int l : combLen) combs.emplace_back(static_cast<size_t>(l * roomSize), 0.0);
    for (int l : apLen) aps.emplace_back(static_cast<size_t>(l * roomSize), 0.0);
    std::vector<size_t> ci(4, 0), ai(2, 0);
    Buf wet(b.size(), 0.0f);
    // A loop runs twice so that the tail of its end is already sounding at its start.
    const int passes = loop ? 2 : 1;
    // On the second pass the delay lines still hold the end's tail, and wet is overwritten, so the
    // first samples of wet carry that tail.
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < b.size(); ++i) {
            const double x = b[i];
            double y = 0;
            for (size_t c = 0; c < combs.size(); ++c) {
                double& cell = combs[c][ci[c]];
                const double out = cell;
                // Each trip round a comb keeps 78 % of what went in.
                cell = x + out * 0.78;
                ci[c] = (ci[c] + 1) % combs[c].size();
                y += out;
            }
            y *= 0.25;
            for (size_t a = 0; a < aps.size(); ++a) {
                double& cell = aps[a][ai[a]];
                const double buf = cell;
                const double out = -y + buf;
                cell = y + buf * 0.5;
                ai[a] = (ai[a] + 1) % aps[a].size();
                y = out;
            }
            wet[i] = static_cast<float>(y);
        }
    }
    // Dry and wet are crossfaded, so mixLevel 0.12 keeps 88 % of the dry signal.
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>(b[i] * (1 - mixLevel) + wet[i] * mixLevel);
}

void normalize(Buf& b, double peak) {
    float m = 0;
    for (float s : b) m = std::max(m, std::fabs(s));
    // An all-silent buffer is left as it is.
    if (m > 0) gain(b, peak / m);
}

std::vector<uint8_t> wavBytes(const Buf& b) {
    // Two bytes per sample follow a 44-byte header, and the RIFF size counts everything after its
    // own 8 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(b.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { out.push_back(static_cast<uint8_t>(v)); out.push_back(static_cast<uint8_t>(v >> 8)); };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF"); u32(36 + dataBytes); tag("WAVE");
    // This is PCM format 1 with one channel, a byte rate of RATE·2 and a block align of 2 for
    // 16-bit mono.
    tag("fmt "); u32(16); u16(1); u16(1); u32(RATE); u32(RATE * 2); u16(2); u16(16);
    tag("data"); u32(dataBytes);
    for (float s : b) {
        // Samples are clamped, then scaled by 32767, so 0.5 becomes 16384. The int16_t cast stores
        // negative values as two's complement, written low byte first.
        const double c = std::max(-1.0, std::min(1.0, static_cast<double>(s)));
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0))));
    }
    return out;
}

}  // namespace synth
