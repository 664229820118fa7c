// Interface, map, player, zombie and bonus sounds.
#include "Sounds.h"

using namespace synth;
using namespace kit;

namespace {

// Starts one note every `each` seconds, and each note lasts 1.6·each, so neighbours overlap. For
// menuvalid (784, 1175; 0.07) the notes start at 0 and 0.07 s, each 0.112 s long, so the blip ends
// near 0.182 s. The sum is then low-passed at 6000 Hz.
Buf blip(std::initializer_list<double> freqs, double each, Wave w, double amp) {
    Buf out;
    double t = 0;
    for (double f : freqs) {
        mix(out, tone(Tone{f, f, w, amp, Env{0.002, 8.0, 0.01}}, each * 1.6), t);
        t += each;
    }
    Biquad lp = Biquad::lowpass(6000);
    filter(out, lp);
    return out;
}

// A click centred on freq plus a 0.03 s thump sliding from body down to 0.8·body. keyClick(r,
// 3400, 1700) pairs a 3400 Hz click with a 1700→1360 Hz sine.
Buf keyClick(Rng& r, double freq, double body) {
    Buf b = click(r, freq, 2.5, 0.03, 0.8);
    mix(b, thump(body, body * 0.8, 90.0, 0.03, 0.3), 0);
    return b;
}

// Footstep on gravel and stone: a heel thud and a handful of crunching grains.
Buf gravelStep(Rng& r, double band, double heel) {
    // The heel is a 0.12 s sine falling to 0.65·heel.
    Buf out = thump(heel, heel * 0.65, 30.0, 0.12, 0.6);
    for (int i = 0; i < 9; ++i) {
        // Each of the nine grains starts 0.004 s in, plus up to 0.07 s scaled by r.uniform(). Its
        // band is a random multiple of `band` taken with r.range(0.7, 1.4).
        const double at = 0.004 + r.uniform() * 0.07;
        mix(out, click(r, band * r.range(0.7, 1.4), 1.2, 0.02, r.range(0.3, 0.7)), at);
    }
    Buf scuff = noise(r, 0.11, 0.15, Env{0.01, 25.0, 0.02});
    // The scuff band sits at 0.6·band, so 1080 Hz for band 1800.
    filter(scuff, Biquad::bandpass(band * 0.6, 0.8));
    mix(out, scuff, 0.0);
    return out;
}

// Footstep on old floorboards: a hollow knock with two board modes and a faint creak.
Buf woodStep(Rng& r, double mode1, double mode2, bool creaks) {
    Buf out = thump(mode1, mode1 * 0.85, 28.0, 0.18, 0.7);
    // The board resonance starts 2 ms after the knock and has partials at mode2 and 1.6·mode2,
    // e.g. 480 and 768 Hz.
    mix(out, bell(mode2, {{1.0, 1.0, 35.0}, {1.6, 0.5, 50.0}}, 0.15, 0.35), 0.002);
    Buf knock = noise(r, 0.04, 0.5, Env{0.0005, 90.0, 0.005});
    filter(knock, Biquad::bandpass(900, 1.5));
    mix(out, knock, 0);
    // Only step_map_maison2 passes creaks = true. Its creak starts at 0.05 s, lasts 0.16 s, and
    // its pulse rate falls from 70 to 45 per second.
    if (creaks) mix(out, creak(r, 70, 45, 950, 0.16, 0.12), 0.05);
    return out;
}

// A heavy, dragging zombie foot: a low stomp and the scrape of the other foot.
Buf zombieStep(Rng& r, double stomp, double scrapeFrom, double scrapeTo, double dragLen, bool dragFirst) {
    Buf out;
    // dragFirst swaps the order. With it the scrape starts at 0 and the stomp lands at
    // 0.7·dragLen, which is 0.294 s for step_zombie2's 0.42. Without it the stomp comes first and
    // the scrape follows at 0.12 s.
    const double stompAt = dragFirst ? dragLen * 0.7 : 0.0;
    mix(out, thump(stomp, stomp * 0.6, 11.0, 0.35, 0.9), stompAt);
    Buf thud = lowNoise(r, 350, 0.12, 0.8, Env{0.001, 35.0, 0.02});
    mix(out, thud, stompAt);
    Buf drag = noise(r, dragLen, 0.7, Env{dragLen * 0.3, 0.0, dragLen * 0.5});
    sweepBandpass(drag, scrapeFrom, scrapeTo, 1.4);
    mix(out, drag, dragFirst ? 0.0 : 0.12);
    return out;
}

// Each triple becomes one band-pass in voice(): centre, q, then a level that voice multiplies by
// 1.5.
std::vector<Formant> vowelOh() { return {{400, 6, 1.0}, {800, 7, 0.6}, {2500, 9, 0.15}}; }
std::vector<Formant> vowelAh() { return {{700, 6, 1.0}, {1150, 7, 0.7}, {2600, 9, 0.2}}; }

Buf groan(Rng& r) {
    const double dur = 1.9;
    Env env{0.25, 0.0, 0.6};
    Buf a = voice(r, 88, 72, 5.5, 0.03, vowelOh(), dur, env);
    Buf b = voice(r, 90, 70, 6.0, 0.035, vowelAh(), dur, env);
    // Slide from "oh" to "ah" across the groan.
    Buf out(a.size());
    for (size_t i = 0; i < out.size(); ++i) {
        // k runs linearly from 0 to just under 1, so at the midpoint each vowel contributes half.
        // b is read at a's indices, so it must be at least as long as a; both come from the same
        // duration.
        const double k = static_cast<double>(i) / out.size();
        out[i] = static_cast<float>(a[i] * (1 - k) + b[i] * k);
    }
    drive(out, 2.0);
    Buf rasp = noise(r, dur, 0.03, env);
    filter(rasp, Biquad::bandpass(1500, 3));
    mix(out, rasp, 0);
    return out;
}

Buf zombieDeath(Rng& r) {
    // The pitch falls from 140 to 45 Hz under a wide 13 Hz vibrato. The body-fall thump and noise
    // at 0.95 s land just before the 1.1 s voice ends.
    Buf out = voice(r, 140, 45, 13.0, 0.09, vowelAh(), 1.1, Env{0.03, 1.2, 0.35});
    drive(out, 3.0);
    gain(out, 0.8);
    mix(out, thump(85, 38, 9.0, 0.5, 0.9), 0.95);
    mix(out, lowNoise(r, 500, 0.3, 0.9, Env{0.001, 18.0, 0.05}), 0.95);
    return out;
}

Buf playerDeath(Rng& r) {
    Buf out = voice(r, 210, 95, 6.0, 0.04, {{650, 6, 1.0}, {1100, 7, 0.6}, {2700, 9, 0.2}}, 1.2,
                    Env{0.02, 0.8, 0.4});
    drive(out, 1.5);
    // The collapse at 1.05 s lands near the end of the 1.2 s cry.
    mix(out, thump(75, 40, 8.0, 0.6, 0.9), 1.05);
    mix(out, lowNoise(r, 600, 0.25, 0.7, Env{0.001, 20.0, 0.05}), 1.05);
    // A last, slowing heartbeat.
    mix(out, thump(55, 45, 14.0, 0.3, 0.6), 1.6);
    // The second beat repeats the first at 0.4 instead of 0.6, so it is quieter as well as later.
    mix(out, thump(55, 45, 14.0, 0.3, 0.4), 2.3);
    return out;
}

Buf bite(Rng& r) {
    Buf out;
    // Fourteen tooth clicks, each starting somewhere in the first 0.14 s.
    for (int i = 0; i < 14; ++i) mix(out, click(r, r.range(900, 2200), 1.0, 0.025, r.range(0.4, 0.9)), r.uniform() * 0.14);
    Buf squelch = lowNoise(r, 700, 0.3, 1.0, Env{0.01, 8.0, 0.05});
    // i/RATE is the time in seconds. The squelch's level swings 28 times a second between 0.2 and
    // 1.0 of its own amplitude.
    for (size_t i = 0; i < squelch.size(); ++i) squelch[i] *= static_cast<float>(0.6 + 0.4 * std::sin(2 * PI * 28 * i / RATE));
    mix(out, squelch, 0.05);
    mix(out, thump(120, 70, 20, 0.2, 0.6), 0.0);
    return out;
}

Buf doorOpen(Rng& r) {
    Buf out = click(r, 2200, 4, 0.05, 0.8);  // latch
    mix(out, click(r, 1400, 3, 0.06, 0.6), 0.05);
    // The main hinge creak starts at 0.12 s, just after the latch clicks at 0 and 0.05 s; its
    // pulse rate rises from 30 to 65. A quieter, higher one joins at 0.2 s.
    mix(out, creak(r, 30, 65, 720, 0.95, 0.7), 0.12);
    mix(out, creak(r, 35, 80, 1450, 0.8, 0.25), 0.2);
    return out;
}

Buf doorClose(Rng& r) {
    Buf out = creak(r, 70, 30, 820, 0.4, 0.5);
    // The slam thump and its noise both land at 0.42 s, as the 0.4 s closing creak ends; the latch
    // follows 0.05 s later.
    mix(out, thump(90, 45, 12, 0.45, 1.0), 0.42);
    Buf slam = lowNoise(r, 900, 0.2, 1.0, Env{0.0005, 22.0, 0.03});
    mix(out, slam, 0.42);
    mix(out, click(r, 1800, 3, 0.06, 0.7), 0.47);  // latch catches
    return out;
}

Buf brassNote(double f, double dur, double amp) {
    // A saw with 5.5 Hz vibrato plus a second saw 0.3% sharp at 0.6 of the level. The two beat at
    // 0.003·f, about 0.78 Hz at 261.6 Hz.
    Buf a = tone(Tone{f, f, Wave::Saw, amp, Env{0.02, 1.5, 0.08}, 5.5, 0.004}, dur);
    mix(a, tone(Tone{f * 1.003, f * 1.003, Wave::Saw, amp * 0.6, Env{0.02, 1.5, 0.08}}, dur), 0);
    sweepLowpass(a, 4000, 1500);
    return a;
}

Buf roundStart(Rng& r) {
    Buf out = thump(70, 45, 5, 0.8, 0.8);
    mix(out, lowNoise(r, 300, 0.4, 0.5, Env{0.001, 10, 0.05}), 0);
    const double notes[] = {60, 64, 67, 72};
    // The notes enter at 0.1, 0.25, 0.4 and 0.55 s; only the fourth is held 0.9 s. The 55 in the
    // next line joins it at 0.55 s.
    for (int i = 0; i < 4; ++i) mix(out, brassNote(midi(notes[i]), i == 3 ? 0.9 : 0.25, 0.35), 0.1 + 0.15 * i);
    mix(out, brassNote(midi(55), 0.9, 0.25), 0.55);
    reverb(out, 0.25, 1.0, false);
    // The buffer is set to exactly 1.7 s, which cuts the reverb tail, and the fade smooths the
    // cut.
    out.resize(frames(1.7), 0.0f);
    fadeEdges(out, 0.0, 0.15);
    return out;
}

Buf roundOver(Rng& r) {
    Buf out;
    const double notes[] = {79, 76, 72, 67};
    // Four chimes falling 0.18 s apart, at 0, 0.18, 0.36 and 0.54 s. The brass chord and thump
    // then arrive together at 0.75 s.
    for (int i = 0; i < 4; ++i) mix(out, chime(midi(notes[i]), 0.9, 0.5, 3.5), 0.18 * i);
    for (double n : {48.0, 55.0, 60.0, 64.0}) mix(out, brassNote(midi(n), 1.2, 0.15), 0.75);
    mix(out, thump(65, 40, 4, 0.9, 0.6), 0.75);
    (void)r;
    reverb(out, 0.3, 1.1, false);
    out.resize(frames(2.2), 0.0f);
    fadeEdges(out, 0.0, 0.3);
    return out;
}

Buf gameOver(Rng& r) {
    Buf out;
    const double melody[] = {69, 67, 65, 64};
    const double len[] = {0.55, 0.55, 0.55, 1.8};
    double t = 0.2;
    for (int i = 0; i < 4; ++i) {
        // Each note sounds 0.3 s longer than its slot, so it overlaps the next. The notes start at
        // 0.2, 0.75, 1.3 and 1.85 s.
        mix(out, tone(Tone{midi(melody[i]), midi(melody[i]), Wave::Triangle, 0.35, Env{0.03, 0.7, 0.2}, 5, 0.006},
                      len[i] + 0.3),
            t);
        t += len[i];
    }
    // A low tolling bell and a dark pad under the melody.
    mix(out, metalRing(midi(45), 3.5, 0.5, 1.2), 0.0);
    // The second toll starts at 1.85 s, together with the held last melody note.
    mix(out, metalRing(midi(45), 2.5, 0.4, 1.5), 1.85);
    for (double n : {45.0, 48.0, 52.0}) {
        // Each pad tone lasts 4.0 s, close to the 4.2 s length set below.
        Buf pad = tone(Tone{midi(n), midi(n), Wave::Saw, 0.12, Env{0.6, 0.0, 1.2}}, 4.0);
        filter(pad, Biquad::lowpass(900));
        mix(out, pad, 0.0);
    }
    (void)r;
    reverb(out, 0.35, 1.3, false);
    out.resize(frames(4.2), 0.0f);
    fadeEdges(out, 0.0, 0.5);
    return out;
}

Buf wallStone(Rng& r) {
    Buf out = thump(95, 60, 25, 0.2, 1.0);
    mix(out, lowNoise(r, 1200, 0.08, 0.8, Env{0.0005, 45, 0.01}), 0);
    Buf grit = noise(r, 0.12, 0.25, Env{0.002, 30, 0.02});
    filter(grit, Biquad::highpass(2500));
    mix(out, grit, 0.005);
    return out;
}

Buf wallWood(Rng& r) {
    // The partial ratios 1, 2.25 and 3.9 on 210 Hz give 210, 472.5 and 819 Hz.
    Buf out = bell(210, {{1.0, 1.0, 22}, {2.25, 0.6, 30}, {3.9, 0.3, 45}}, 0.3, 0.8);
    Buf knock = noise(r, 0.03, 0.9, Env{0.0005, 120, 0.005});
    filter(knock, Biquad::bandpass(1300, 1.4));
    mix(out, knock, 0);
    mix(out, thump(110, 80, 30, 0.15, 0.5), 0);
    return out;
}

Buf potion(Rng& r) {
    Buf out;
    for (int i = 0; i < 9; ++i) {
        const double f = r.range(350, 600);
        // Nine bubbles, one per 0.05 s with up to 0.02 s of jitter. Each glides from f up to 2.2·f
        // in 0.06 s.
        mix(out, tone(Tone{f, f * 2.2, Wave::Sine, 0.35, Env{0.003, 25, 0.01}}, 0.06), 0.05 * i + r.range(0, 0.02));
    }
    const double notes[] = {84, 88, 91, 96};
    // The chimes start at 0.45 s, 0.08 s apart, at the same moment as the sparkle.
    for (int i = 0; i < 4; ++i) mix(out, chime(midi(notes[i]), 0.8, 0.3, 4.5), 0.45 + 0.08 * i);
    Buf sparkle = noise(r, 0.8, 0.08, Env{0.05, 3, 0.3});
    filter(sparkle, Biquad::highpass(7000));
    mix(out, sparkle, 0.45);
    reverb(out, 0.2, 0.8, false);
    return out;
}

Buf twoChime(double a, double b, double decay) {
    // b enters 0.15 s after a. Online rises 76→83 and Offline falls 83→76 with a different decay
    // value.
    Buf out = chime(midi(a), 0.6, 0.5, decay);
    mix(out, chime(midi(b), 0.7, 0.5, decay), 0.15);
    return out;
}

Buf zombieSpawn(Rng& r) {
    Buf rumble = lowNoise(r, 160, 1.4, 1.2, Env{0.5, 0.0, 0.5});
    Buf growl = voice(r, 55, 78, 7, 0.05, vowelOh(), 1.1, Env{0.3, 0.5, 0.3});
    drive(growl, 2.5);
    // The growl starts 0.25 s into the 1.4 s rumble at 0.6 of its level. The ten clicks fall
    // between 0.3 and 1.2 s.
    mix(rumble, growl, 0.25, 0.6);
    for (int i = 0; i < 10; ++i) mix(rumble, click(r, r.range(400, 900), 1.0, 0.04, 0.35), 0.3 + r.uniform() * 0.9);
    return rumble;
}

Buf boxOpen(Rng& r) {
    Buf out = creak(r, 25, 55, 600, 0.55, 0.6);
    mix(out, thump(100, 70, 15, 0.25, 0.5), 0.55);
    const double notes[] = {72, 76, 79, 83, 88};
    // The five chimes start at 0.55 s, 0.07 s apart, together with the lid thump.
    for (int i = 0; i < 5; ++i) mix(out, chime(midi(notes[i]), 1.2, 0.22, 2.5), 0.55 + 0.07 * i);
    // Start and end pitch are both midi(60), about 261.6 Hz, so the choir holds one pitch. It is
    // mixed at 0.25 from 0.5 s.
    Buf choir = voice(r, midi(60), midi(60), 5, 0.01, vowelAh(), 1.3, Env{0.3, 0, 0.6});
    mix(out, choir, 0.5, 0.25);
    reverb(out, 0.3, 1.0, false);
    return out;
}

// One second that loops seamlessly: a hum with whole cycles in the second and a bell arpeggio
// whose tails wrap round to the start.
Buf boxLoop(Rng& r) {
    // The buffer is fixed at 1 s before mixing, and Edge::Wrap needs that length already set.
    Buf out(frames(1.0), 0.0f);
    for (double f : {220.0, 330.0, 440.0}) {
        Tone hum{f, f, Wave::Sine, f == 220.0 ? 0.12 : 0.05, Env{0, 0, 0}, 3.0, 0.0};
        Buf h = tone(hum, 1.0);
        mix(out, h, 0, 1.0, Edge::Wrap);
    }
    const double notes[] = {81, 85, 88, 93};
    // The chimes start at 0, 0.25, 0.5 and 0.75 s. The last one runs to 1.65 s, so its final 0.65
    // s wraps onto the start of the loop.
    for (int i = 0; i < 4; ++i) mix(out, chime(midi(notes[i]), 0.9, 0.3, 5.0), 0.25 * i, 1.0, Edge::Wrap);
    Buf shimmer = noise(r, 1.0, 0.03, Env{0, 0, 0});
    filter(shimmer, Biquad::highpass(6000));
    mix(out, shimmer, 0, 1.0, Edge::Wrap);
    return out;
}

Buf teleport(Rng& r) {
    Buf up = noise(r, 0.7, 1.0, Env{0.3, 0, 0.2});
    sweepBandpass(up, 300, 5000, 3);
    Buf down = noise(r, 0.6, 1.0, Env{0.05, 2, 0.3});
    sweepBandpass(down, 5000, 200, 3);
    Buf out = up;
    // The falling sweep starts at 0.65 s, overlapping the last 0.05 s of the 0.7 s rise. The thump
    // lands on that crossover.
    mix(out, down, 0.65);
    mix(out, tone(Tone{200, 1800, Wave::Triangle, 0.3, Env{0.2, 0, 0.1}}, 0.7), 0);
    mix(out, thump(90, 40, 8, 0.5, 0.7), 0.65);
    reverb(out, 0.3, 1.2, false);
    return out;
}

Buf bonusAmmo(Rng& r) {
    Buf out;
    // Six rings 0.03 s apart, each at a random pitch from r.range(2500, 3500).
    for (int i = 0; i < 6; ++i) mix(out, metalRing(r.range(2500, 3500), 0.1, 0.25, 30), 0.03 * i);  // rattling rounds
    const double notes[] = {67, 72, 76, 79, 84};
    for (int i = 0; i < 5; ++i) mix(out, chime(midi(notes[i]), 0.7, 0.35, 3.5), 0.15 + 0.09 * i);
    reverb(out, 0.2, 0.9, false);
    return out;
}

Buf bonusDouble(Rng&) {
    Buf out;
    for (int k = 0; k < 2; ++k) {
        // Two identical pairs 0.35 s apart; in each, the higher chime follows 0.09 s after the
        // lower. No random numbers are used.
        mix(out, chime(midi(83), 0.3, 0.45, 8), 0.35 * k);
        mix(out, chime(midi(88), 0.6, 0.45, 5), 0.35 * k + 0.09);
    }
    reverb(out, 0.15, 0.8, false);
    return out;
}

Buf bonusInsta(Rng& r) {
    Buf out;
    for (double n : {38.0, 41.0, 44.0}) {
        // The three stabs are stacked three semitones apart. Each is driven and then low-passed at
        // 2500 Hz.
        Buf stab = tone(Tone{midi(n), midi(n), Wave::Saw, 0.3, Env{0.01, 1.5, 0.2}}, 1.2);
        drive(stab, 2.5);
        filter(stab, Biquad::lowpass(2500));
        mix(out, stab, 0.0);
    }
    mix(out, metalRing(midi(74), 1.0, 0.3, 3), 0.3);
    mix(out, metalRing(midi(68), 1.2, 0.3, 3), 0.55);
    mix(out, thump(60, 35, 4, 0.8, 0.7), 0);
    reverb(out, 0.3, 1.2, false);
    (void)r;
    return out;
}

Buf instaZap(Rng& r) {
    // A saw falling from 2200 to 90 Hz over 0.7 s.
    Buf zap = tone(Tone{2200, 90, Wave::Saw, 0.6, Env{0.002, 4, 0.05}}, 0.7);
    drive(zap, 3);
    Buf crackle = noise(r, 0.6, 0.8, Env{0.001, 6, 0.05});
    filter(crackle, Biquad::highpass(1500));
    // i/RATE converts the sample index to seconds, so the crackle is modulated by a 37 Hz square
    // wave.
    for (size_t i = 0; i < crackle.size(); ++i) crackle[i] *= static_cast<float>(0.5 + 0.5 * waveAt(Wave::Square, 37.0 * i / RATE));
    mix(zap, crackle, 0);
    mix(zap, thump(80, 30, 6, 0.6, 0.8), 0.02);
    return zap;
}

}  // namespace

// Each entry gives an output path under Sounds/, a generator taking the Rng, and a number. Only
// weapon_spawn_loop adds the trailing true, and boxLoop is built to loop seamlessly.
std::vector<SoundRecipe> effectRecipes() {
    // Wraps a named one-argument generator as std::function<Buf(Rng&)>. Sounds that need arguments
    // use lambdas instead.
    auto fixed = [](Buf (*f)(Rng&)) { return std::function<Buf(Rng&)>(f); };
    return {
        {"Sounds/Interface/menunav.wav", [](Rng&) { return blip({1046.5}, 0.04, Wave::Triangle, 0.5); }, 0.5},
        {"Sounds/Interface/menuvalid.wav", [](Rng&) { return blip({784, 1175}, 0.07, Wave::Triangle, 0.5); }, 0.55},
        {"Sounds/Interface/back.wav", [](Rng&) { return blip({659, 440}, 0.08, Wave::Square, 0.3); }, 0.5},
        {"Sounds/Interface/toucheClavier1.wav", [](Rng& r) { return keyClick(r, 3400, 1700); }, 0.45},
        {"Sounds/Interface/toucheClavier2.wav", [](Rng& r) { return keyClick(r, 2300, 1150); }, 0.45},
        {"Sounds/Interface/toucheEnter.wav",
         [](Rng& r) {
             // The Enter key is two low key clicks 45 ms apart.
             Buf b = keyClick(r, 1300, 500);
             mix(b, keyClick(r, 1000, 380), 0.045);
             return b;
         },
         0.5},
        {"Sounds/Interface/toucheNav.wav", [](Rng& r) { return keyClick(r, 5200, 2600); }, 0.4},
        {"Sounds/Interface/toucheSup.wav",
         [](Rng& r) {
             // The delete key adds a triangle tone falling from 900 to 420 Hz, starting 10 ms
             // after the click.
             Buf b = keyClick(r, 1800, 900);
             mix(b, tone(Tone{900, 420, Wave::Triangle, 0.4, Env{0.003, 10, 0.01}}, 0.1), 0.01);
             return b;
         },
         0.45},
        {"Sounds/Map/game_over.wav", fixed(gameOver), 0.8},
        {"Sounds/Map/porte_open.wav", fixed(doorOpen), 0.85},
        {"Sounds/Map/porte_close.wav", fixed(doorClose), 0.9},
        {"Sounds/Map/round_start.wav", fixed(roundStart), 0.8},
        {"Sounds/Map/round_over.wav", fixed(roundOver), 0.8},
        {"Sounds/Map/bord_de_map1.wav", fixed(wallStone), 0.8},
        {"Sounds/Map/bord_de_map2.wav", fixed(wallWood), 0.8},
        {"Sounds/Map/PotionVie.wav", fixed(potion), 0.7},
        {"Sounds/Map/Online.wav", [](Rng&) { return twoChime(76, 83, 4); }, 0.6},
        {"Sounds/Map/Offline.wav", [](Rng&) { return twoChime(83, 76, 6); }, 0.6},
        {"Sounds/Map/zombie_spawn.wav", fixed(zombieSpawn), 0.85},
        {"Sounds/Map/mystery_box_open.wav", fixed(boxOpen), 0.8},
        {"Sounds/Map/weapon_spawn_loop.wav", fixed(boxLoop), 0.6, true},
        {"Sounds/Map/mystery_box_teleport.wav", fixed(teleport), 0.8},
        {"Sounds/Player/step_map_attente1.wav", [](Rng& r) { return gravelStep(r, 1800, 110); }, 0.75},
        {"Sounds/Player/step_map_attente2.wav", [](Rng& r) { return gravelStep(r, 2300, 95); }, 0.75},
        {"Sounds/Player/step_map_maison1.wav", [](Rng& r) { return woodStep(r, 170, 480, false); }, 0.75},
        {"Sounds/Player/step_map_maison2.wav", [](Rng& r) { return woodStep(r, 150, 560, true); }, 0.75},
        {"Sounds/Player/death.wav", fixed(playerDeath), 0.9},
        {"Sounds/Player/morsure.wav", fixed(bite), 0.9},
        {"Sounds/Zombies/step_zombie1.wav", [](Rng& r) { return zombieStep(r, 65, 500, 260, 0.35, false); }, 0.85},
        {"Sounds/Zombies/step_zombie2.wav", [](Rng& r) { return zombieStep(r, 55, 380, 220, 0.42, true); }, 0.85},
        {"Sounds/Zombies/death_walker.wav", fixed(zombieDeath), 0.9},
        {"Sounds/Zombies/grognement1.wav", fixed(groan), 0.85},
        {"Sounds/Effects/max_munition.wav", fixed(bonusAmmo), 0.75},
        {"Sounds/Effects/double_point.wav", fixed(bonusDouble), 0.75},
        {"Sounds/Effects/instant_kill.wav", fixed(bonusInsta), 0.8},
        {"Sounds/Effects/instant_kill_sound.wav", fixed(instaZap), 0.85},
    };
}
