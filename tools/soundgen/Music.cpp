// Scene music and the intro. Each scene loop is built on a circular buffer: every note's tail
// wraps round to the start and drones hold whole cycles, so the loop point cannot click.
#include "Sounds.h"

using namespace synth;
using namespace kit;

namespace {

// A frequency nudged so that it completes whole cycles in `loopSec`.
double wholeCycles(double f, double loopSec) { return std::round(f * loopSec) / loopSec; }

void drone(Buf& out, double f, double amp, Wave w, double loopSec) {
    Tone t{wholeCycles(f, loopSec), wholeCycles(f, loopSec), w, amp, Env{0, 0, 0}};
    Buf d = tone(t, loopSec);
    d.resize(out.size(), 0.0f);
    mix(out, d, 0, 1.0, Edge::Wrap);
}

// Filters a loop as if it had already been playing: the second of two passes is kept.
void loopFilter(Buf& b, Biquad f) {
    for (float s : b) f.process(s);
    filter(b, f);
}

Buf padNote(double f, double dur, double amp, double cutoff) {
    Env env{dur * 0.3, 0.0, dur * 0.45};
    Buf a = tone(Tone{f, f, Wave::Saw, amp, env}, dur);
    mix(a, tone(Tone{f * 1.004, f * 1.004, Wave::Saw, amp, env}, dur), 0);
    mix(a, tone(Tone{f * 0.5, f * 0.5, Wave::Sine, amp, env}, dur), 0);
    filter(a, Biquad::lowpass(cutoff));
    return a;
}

Buf pluck(double f, double dur, double amp) {
    Buf a = tone(Tone{f, f, Wave::Triangle, amp, Env{0.004, 3.5, 0.05}}, dur);
    mix(a, tone(Tone{f * 2, f * 2, Wave::Sine, amp * 0.3, Env{0.002, 6.0, 0.05}}, dur), 0);
    return a;
}

Buf marimba(double f, double dur, double amp) {
    return bell(f, {{1.0, 1.0, 5.0}, {3.93, 0.25, 14.0}, {9.2, 0.06, 30.0}}, dur, amp);
}

Buf hat(Rng& r, double amp) {
    Buf h = noise(r, 0.06, amp, Env{0.0005, 70, 0.01});
    filter(h, Biquad::highpass(7000));
    return h;
}

Buf menuMusic(Rng& r) {
    const double L = 32.0, beat = 0.5;
    Buf out(frames(L), 0.0f);
    // Am F C G, two bars each, twice.
    const int roots[] = {57, 53, 48, 55};
    const std::vector<std::vector<int>> chords = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    for (int bar = 0; bar < 16; ++bar) {
        const int c = (bar / 2) % 4;
        const double t0 = bar * 4 * beat;
        if (bar % 2 == 0) {
            for (int n : chords[c]) mix(out, padNote(midi(n), 4.8, 0.05, 1100), t0, 1.0, Edge::Wrap);
            mix(out, pluck(midi(roots[c] - 12), 3.5, 0.35), t0, 1.0, Edge::Wrap);
        }
        // Arpeggio in eighths over two octaves.
        const int pattern[] = {0, 1, 2, 4, 5, 4, 2, 1};
        for (int i = 0; i < 8; ++i) {
            const int k = pattern[i];
            const int note = chords[c][k % 3] + 12 * (k / 3) + 12;
            mix(out, pluck(midi(note), 0.9, 0.12), t0 + i * beat * 0.5, 1.0, Edge::Wrap);
        }
    }
    // A slow bell melody in the second half.
    const int melody[] = {76, 74, 72, 71, 72, 69, 67, 71};
    for (int i = 0; i < 8; ++i) mix(out, chime(midi(melody[i]), 2.0, 0.18, 1.8), 16.0 + 2.0 * i, 1.0, Edge::Wrap);
    (void)r;
    reverb(out, 0.3, 1.3, true);
    return out;
}

Buf lobbyMusic(Rng& r) {
    const double beat = 60.0 / 90.0, L = 48 * beat;  // 12 bars, 32 s
    Buf out(frames(L), 0.0f);
    // D Bm G A, three bars each.
    const std::vector<std::vector<int>> chords = {{62, 66, 69}, {59, 62, 66}, {55, 59, 62}, {57, 61, 64}};
    for (int bar = 0; bar < 12; ++bar) {
        const int c = bar / 3;
        const double t0 = bar * 4 * beat;
        if (bar % 3 == 0) {
            for (int n : chords[c]) mix(out, padNote(midi(n), 3 * 4 * beat + 1.0, 0.03, 1500), t0, 1.0, Edge::Wrap);
        }
        for (int b = 0; b < 4; ++b) {
            const double t = t0 + b * beat;
            if (b % 2 == 0) mix(out, thump(90, 50, 18, 0.25, 0.35), t, 1.0, Edge::Wrap);
            mix(out, hat(r, 0.12), t + beat * 0.5, 1.0, Edge::Wrap);
            mix(out, pluck(midi(chords[c][0] - 24), 0.6, b == 0 ? 0.4 : 0.25), t, 1.0, Edge::Wrap);
        }
        // Marimba figure: a little syncopated.
        const double offs[] = {0, 0.75, 1.5, 2.0, 2.75, 3.5};
        const int idx[] = {0, 1, 2, 1, 2, 0};
        for (int i = 0; i < 6; ++i) {
            const int note = chords[c][idx[i]] + (i >= 3 && bar % 2 == 1 ? 24 : 12);
            mix(out, marimba(midi(note), 0.7, 0.2), t0 + offs[i] * beat, 1.0, Edge::Wrap);
        }
    }
    reverb(out, 0.2, 1.0, true);
    return out;
}

Buf houseMusic(Rng& r) {
    const double L = 32.0;
    Buf out(frames(L), 0.0f);
    drone(out, midi(38), 0.10, Wave::Saw, L);
    drone(out, midi(38) * 1.003, 0.10, Wave::Saw, L);
    drone(out, midi(45), 0.06, Wave::Saw, L);
    drone(out, midi(26), 0.25, Wave::Sine, L);
    loopFilter(out, Biquad::lowpass(500));
    // Heartbeat, one per second.
    for (int i = 0; i < 32; ++i) {
        mix(out, thump(55, 40, 16, 0.25, 0.45), i * 1.0, 1.0, Edge::Wrap);
        mix(out, thump(50, 38, 18, 0.2, 0.3), i * 1.0 + 0.28, 1.0, Edge::Wrap);
    }
    // Dissonant swells.
    for (int i = 0; i < 4; ++i) {
        mix(out, padNote(midi(i % 2 ? 51 : 56), 6.0, 0.035, 900), 2.0 + 8.0 * i, 1.0, Edge::Wrap);
    }
    // Eerie high tones.
    const double eerie[] = {86, 87, 82, 81};
    for (int i = 0; i < 4; ++i) {
        Tone t{midi(eerie[i]), midi(eerie[i]) * 0.985, Wave::Sine, 0.05, Env{1.0, 0.0, 1.5}, 4.5, 0.008};
        mix(out, tone(t, 4.0), 5.5 + 8.0 * i, 1.0, Edge::Wrap);
    }
    // Wind through the house.
    for (int i = 0; i < 4; ++i) {
        Buf gust = noise(r, 7.0, 0.25, Env{3.0, 0.0, 3.5});
        sweepBandpass(gust, r.range(300, 500), r.range(800, 1400), 2.0);
        mix(out, gust, 8.0 * i + r.range(0, 2.0), 1.0, Edge::Wrap);
    }
    // A floorboard creaks somewhere.
    mix(out, creak(r, 40, 25, 700, 0.6, 0.08), 13.3, 1.0, Edge::Wrap);
    mix(out, creak(r, 30, 45, 850, 0.5, 0.06), 27.1, 1.0, Edge::Wrap);
    reverb(out, 0.25, 1.4, true);
    return out;
}

Buf intro(Rng& r) {
    const double L = 6.0;
    Buf out(frames(L), 0.0f);
    Buf swell = noise(r, 3.0, 0.5, Env{2.5, 0, 0.3});
    sweepBandpass(swell, 200, 3000, 1.5);
    mix(out, swell, 0);
    Buf rise = tone(Tone{55, 110, Wave::Saw, 0.3, Env{2.5, 0, 0.2}}, 3.0);
    filter(rise, Biquad::lowpass(800));
    mix(out, rise, 0);
    // The hit: a boom, a minor chord in the brass and a bell.
    mix(out, thump(70, 32, 1.6, 3.0, 1.0), 3.0);
    for (int n : {50, 53, 57, 62}) {
        Buf b = tone(Tone{midi(n), midi(n), Wave::Saw, 0.15, Env{0.01, 1.0, 0.5}, 5, 0.004}, 3.0);
        mix(b, tone(Tone{midi(n) * 1.005, midi(n) * 1.005, Wave::Saw, 0.1, Env{0.01, 1.0, 0.5}}, 3.0), 0);
        sweepLowpass(b, 4000, 600);
        mix(out, b, 3.0);
    }
    mix(out, metalRing(midi(62), 3.0, 0.35, 1.5), 3.0);
    reverb(out, 0.3, 1.4, false);
    out.resize(frames(L));
    fadeEdges(out, 0.01, 1.0);
    return out;
}

}  // namespace

std::vector<SoundRecipe> musicRecipes() {
    return {
        {"Sounds/Music/menu_music_1.wav", menuMusic, 0.7, true},
        {"Sounds/Music/map_attente_1.wav", lobbyMusic, 0.7, true},
        {"Sounds/Music/map_maison_1.wav", houseMusic, 0.7, true},
        {"Sounds/Music/intro.wav", intro, 0.8},
    };
}
