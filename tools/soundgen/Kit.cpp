/*
 * Builds reusable sound pieces on top of the synth primitives: band-passed noise clicks,
 * pitch-sliding sine thumps, swept noise, stick-slip creaks, two families of bell partials,
 * formant voices and doubly low-passed noise. Effects.cpp and Music.cpp compose them. Each call
 * returns a new Buf. The pieces that take an Rng draw from the caller's generator, so they share
 * its sequence with everything else the caller builds.
 */
#include "Sounds.h"

namespace kit {
using namespace synth;

// Equal temperament with note 69 at 440 Hz and 12 notes per octave: midi(57) is 220 Hz and
// midi(60) is about 261.6 Hz.
double midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

Buf click(Rng& r, double freq, double q, double dur, double amp) {
    // The decay term is 5/dur, so shorter clicks die away faster; dur 0.03 gives 166.7. The sine
    // "ping" sits an octave below the band centre.
    Buf b = noise(r, dur, amp * 3.0, Env{0.0005, 5.0 / dur, 0.002});
    filter(b, Biquad::bandpass(freq, q));
    Tone ping{freq * 0.5, freq * 0.5, Wave::Sine, amp * 0.4, Env{0.0005, 12.0 / dur, 0.002}};
    mix(b, tone(ping, dur), 0);
    return b;
}

Buf thump(double f0, double f1, double decay, double dur, double amp) {
    return tone(Tone{f0, f1, Wave::Sine, amp, Env{0.002, decay, 0.01}}, dur);
}

Buf swish(Rng& r, double f0, double f1, double q, double dur, double amp) {
    Buf b = noise(r, dur, amp * 2.0, Env{dur * 0.35, 0.0, dur * 0.6});
    sweepBandpass(b, f0, f1, q);
    return b;
}

// Both rates must be positive, because the rate is interpolated geometrically and then divided by.
// With 30→65 the rate at mid-duration is sqrt(30·65) ≈ 44.2 pulses per second. Edge::Grow lets
// late pulses run past dur, and the resize cuts them back to exactly dur.
Buf creak(Rng& r, double rate0, double rate1, double resonance, double dur, double amp) {
    // Stick-slip: a train of small resonant pulses whose rate drifts.
    Buf out(frames(dur));
    double t = 0.0;
    while (t < dur) {
        const double rate = rate0 * std::pow(rate1 / rate0, t / dur);
        const double env = std::sin(PI * t / dur);
        Buf pulse = bell(resonance * r.range(0.95, 1.05), {{1.0, 1.0, 90.0}, {2.3, 0.4, 140.0}}, 0.03,
                         amp * env * r.range(0.6, 1.0));
        mix(out, pulse, t, 1.0, Edge::Grow);
        t += r.range(0.8, 1.2) / rate;
    }
    out.resize(frames(dur));
    fadeEdges(out, 0.003, 0.01);
    return out;
}

Buf metalRing(double f, double dur, double amp, double decay) {
    return bell(f, {{1.0, 1.0, decay}, {2.76, 0.5, decay * 1.5}, {5.40, 0.25, decay * 2.2}, {8.93, 0.12, decay * 3}},
                dur, amp);
}

Buf chime(double f, double dur, double amp, double decay) {
    return bell(f, {{1.0, 1.0, decay}, {2.0, 0.35, decay * 1.6}, {3.0, 0.15, decay * 2.5}, {4.2, 0.08, decay * 3}},
                dur, amp);
}

// The result is the source low-passed at 2.5·f0 at half level, plus one band-passed copy per
// formant at 1.5 times its gain. For vowelOh the 400 Hz band is mixed at 1.5 and the 2500 Hz band
// at 0.225.
Buf voice(Rng& r, double f0, double f1, double vibHz, double vibDepth, const std::vector<Formant>& formants,
          double dur, const Env& env) {
    Tone src{f0, f1, Wave::Saw, 1.0, env, vibHz, vibDepth};
    Buf s = tone(src, dur);
    // A little breath makes it less synthetic.
    Buf breath = noise(r, dur, 0.04, env);
    mix(s, breath, 0);
    // The throat: the low part of the source under the vowel's formants.
    Buf out = s;
    filter(out, Biquad::lowpass(f0 * 2.5));
    gain(out, 0.5);
    for (const auto& f : formants) {
        Buf band = s;
        filter(band, Biquad::bandpass(f.f, f.q));
        mix(out, band, 0, f.gain * 1.5);
    }
    return out;
}

// Two identical low-pass stages in series give a steeper roll-off above the cutoff than one.
Buf lowNoise(Rng& r, double cutoff, double dur, double amp, const Env& env) {
    Buf b = noise(r, dur, amp, env);
    filter(b, Biquad::lowpass(cutoff));
    filter(b, Biquad::lowpass(cutoff));
    return b;
}

}  // namespace kit
