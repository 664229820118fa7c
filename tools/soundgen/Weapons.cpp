// Weapon sounds: shots, dry clicks, reloads, draws, pickups, blade swings and impacts.
#include "Sounds.h"

using namespace synth;
using namespace kit;

namespace {

// Holds the settings for one gun's shot. shot shows where each field is used.
struct Gun {
    double crackHp;     // brightness of the muzzle crack
    double bodyLp;      // colour of the blast
    // These are the start and end frequencies given to thump under the blast.
    double boom0, boom1;
    double length;      // seconds of tail
    // This is passed to drive, so larger values soft-clip the summed shot harder.
    double driveAmount;
    // This is the roomSize given to reverb, which scales its delay lengths.
    double room;
    int blasts;         // shotgun pellets arrive as several blasts a few ms apart
};

Buf shot(Rng& r, const Gun& g) {
    // out starts empty and grows with each mix. There is one high-passed noise crack per blast,
    // each 4 ms after the last: the shotgun's three land at 0, 4 and 8 ms.
    Buf out;
    for (int i = 0; i < g.blasts; ++i) {
        Buf crack = noise(r, 0.05, 1.0, Env{0.0003, 70, 0.005});
        filter(crack, Biquad::highpass(g.crackHp));
        mix(out, crack, 0.004 * i);
    }
    // The body envelope decays at 8/length per second, with a release of 30 % of length. The
    // revolver's length of 0.8 gives a decay of 10 per second and a release of 0.24 s.
    Buf body = noise(r, g.length, 1.0, Env{0.0005, 4.0 / g.length * 2.0, g.length * 0.3});
    filter(body, Biquad::lowpass(g.bodyLp));
    // Two lowpasses in series, the second at 1.5× the cutoff, steepen the fall-off above bodyLp.
    filter(body, Biquad::lowpass(g.bodyLp * 1.5));
    mix(out, body, 0, 1.2);
    mix(out, thump(g.boom0, g.boom1, 6.0 / g.length, g.length, 1.0), 0);
    // Drive comes after the crack, body and thump are summed, so they clip together. Then come 12
    // % reverb and a 50 ms fade-out.
    drive(out, g.driveAmount);
    reverb(out, 0.12, g.room, false);
    fadeEdges(out, 0.0, 0.05);
    return out;
}

Buf dryClick(Rng& r, double f, double body, bool twice) {
    // twice adds a second click 60 ms later at 0.8·f and 0.6 amplitude, as used for the shotgun
    // and both rifles.
    Buf out = click(r, f, 3, 0.05, 1.0);
    mix(out, thump(body, body * 0.8, 60, 0.05, 0.3), 0);
    if (twice) mix(out, click(r, f * 0.8, 3, 0.04, 0.6), 0.06);
    return out;
}

// Metal sliding on metal (a bolt, a pump, a magazine).
Buf slide(Rng& r, double from, double to, double dur, double amp) {
    // The noise fades in over the first 20 % of dur and out over the last 30 %, while its bandpass
    // glides from `from` to `to`.
    Buf s = noise(r, dur, amp, Env{dur * 0.2, 0, dur * 0.3});
    sweepBandpass(s, from, to, 2.5);
    return s;
}

Buf clack(Rng& r, double f, double amp) {
    // The clack is a click plus a ring at 1.3·f, with a quarter of its amplitude and a fast decay
    // of 25.
    Buf c = click(r, f, 2.0, 0.06, amp);
    mix(c, metalRing(f * 1.3, 0.15, amp * 0.25, 25), 0);
    return c;
}

Buf revolverReload(Rng& r) {
    Buf out = clack(r, 2200, 0.8);  // cylinder swings out
    // Six rings, 70 ms apart from 0.25 s, each take a pitch drawn from r within 3800–4400 Hz.
    for (int i = 0; i < 6; ++i) mix(out, metalRing(r.range(3800, 4400), 0.08, 0.25, 40), 0.25 + 0.07 * i);
    // Eight clicks follow, 35 ms apart from 0.75 s.
    for (int i = 0; i < 8; ++i) mix(out, click(r, 3000, 4, 0.02, 0.5), 0.75 + 0.035 * i);  // spin
    mix(out, clack(r, 1900, 1.0), 1.1);  // snaps shut
    return out;
}

Buf shotgunReload(Rng& r) {
    Buf out;
    // Three slide-and-clack pairs run 0.3 s apart, each clack landing where its 0.12 s slide ends.
    for (int i = 0; i < 3; ++i) {
        mix(out, slide(r, 1500, 900, 0.12, 0.6), 0.3 * i);
        mix(out, clack(r, 1100, 0.8), 0.3 * i + 0.12);
    }
    mix(out, slide(r, 700, 1400, 0.15, 0.9), 1.0);  // pump back
    mix(out, clack(r, 900, 1.0), 1.15);
    mix(out, slide(r, 1400, 700, 0.12, 0.9), 1.25);  // and forward
    mix(out, clack(r, 1300, 1.0), 1.37);
    return out;
}

Buf rifleReload(Rng& r, double pitch, double pace) {
    // pitch scales every frequency, and pace scales most start times and the first two slides'
    // lengths. The 0.05 s start and the 0.1 s charging-handle slide stay fixed. So the magazine
    // seats at 0.713 s for the AK47 (pace 1.15) and 0.558 s for the M16 (pace 0.9).
    Buf out = clack(r, 1800 * pitch, 0.8);  // magazine release
    mix(out, slide(r, 1200 * pitch, 700 * pitch, 0.15 * pace, 0.6), 0.05);
    mix(out, slide(r, 700 * pitch, 1200 * pitch, 0.12 * pace, 0.6), 0.5 * pace);
    mix(out, thump(180 * pitch, 120 * pitch, 30, 0.1, 0.6), 0.62 * pace);  // new magazine seated
    mix(out, clack(r, 1500 * pitch, 1.0), 0.62 * pace);
    mix(out, slide(r, 900 * pitch, 2000 * pitch, 0.1, 0.7), 0.95 * pace);  // charging handle
    mix(out, clack(r, 2400 * pitch, 1.0), 1.07 * pace);
    return out;
}

Buf rifleDraw(Rng& r, double pitch) {
    // A slow falling slide comes first, then a rising slide at 0.22 s and a clack at 0.35 s. The
    // M16 uses pitch 1.2 and the AK47 uses 0.8.
    Buf out = slide(r, 600 * pitch, 300 * pitch, 0.2, 0.4);  // lifted from the sling
    mix(out, slide(r, 900 * pitch, 2200 * pitch, 0.12, 0.8), 0.22);
    mix(out, clack(r, 2600 * pitch, 1.0), 0.35);
    return out;
}

Buf revolverDraw(Rng& r) {
    Buf out;
    double t = 0;
    for (int i = 0; i < 12; ++i) {
        mix(out, click(r, 3500, 5, 0.02, 0.5), t);
        // The gaps run 25, 29, 33 ms and so on. The last of the twelve clicks falls at 0.495 s and
        // t ends at 0.564 s, so the clack lands at 0.644 s.
        t += 0.025 + 0.004 * i;  // the cylinder slows down
    }
    mix(out, clack(r, 2000, 1.0), t + 0.08);  // hammer cocked
    return out;
}

Buf shotgunDraw(Rng& r) {
    // This is the same back-and-forward pattern as the end of shotgunReload, moved to start at 0.
    Buf out = slide(r, 700, 1400, 0.15, 0.9);
    mix(out, clack(r, 900, 1.0), 0.15);
    mix(out, slide(r, 1400, 700, 0.12, 0.9), 0.25);
    mix(out, clack(r, 1300, 1.0), 0.37);
    return out;
}

Buf bladeDraw(Rng& r, double low, double high, double ring, double dur) {
    // The swish rises from low to high with q 4, and the ring starts at 60 % of dur and lasts
    // 1.5·dur.
    Buf out = swish(r, low, high, 4, dur, 0.8);
    mix(out, metalRing(ring, dur * 1.5, 0.35, 3.0), dur * 0.6);
    return out;
}

Buf bladeSwing(Rng& r, double low, double high, double dur) {
    // There are two halves. The second sweeps back down to 0.8·low and starts at 0.45·dur while
    // the first lasts 0.5·dur, so they overlap by 5 % of dur.
    Buf out = swish(r, low, high, 1.5, dur * 0.5, 0.9);
    Buf back = swish(r, high, low * 0.8, 1.5, dur * 0.5, 0.9);
    mix(out, back, dur * 0.45);
    return out;
}

Buf pickup(Rng& r, double rattle, double chimeNote) {
    Buf out;
    // Five clacks sit about 30 ms apart, each pitched within ±20 % of rattle and each starting up
    // to 15 ms late. Both values are drawn from r.
    for (int i = 0; i < 5; ++i) mix(out, clack(r, rattle * r.range(0.8, 1.2), 0.6), 0.03 * i + r.range(0, 0.015));
    mix(out, chime(midi(chimeNote), 0.4, 0.35, 6), 0.2);
    // The second chime uses chimeNote + 7, starts 0.1 s after the first and lasts 0.1 s longer.
    mix(out, chime(midi(chimeNote + 7), 0.5, 0.35, 5), 0.3);
    return out;
}

Buf fleshHit(Rng& r, double body) {
    Buf out = lowNoise(r, 600, 0.12, 1.0, Env{0.0005, 30, 0.02});
    // The thump falls from body to 0.55·body under noise low-passed at 600 Hz.
    mix(out, thump(body, body * 0.55, 25, 0.15, 0.7), 0);
    return out;
}

Buf bulletImpact(Rng& r) {
    Buf out = click(r, 3000, 1.5, 0.02, 1.0);
    // The flesh layer starts 3 ms after the click.
    mix(out, fleshHit(r, 150), 0.003);
    return out;
}

Buf knifeImpact(Rng& r) {
    Buf out = swish(r, 6000, 2500, 2, 0.1, 0.7);
    Buf squelch = lowNoise(r, 800, 0.15, 1.0, Env{0.003, 14, 0.03});
    // A 35 Hz wobble moves the gain between 0.2 and 1.0 (0.6 ± 0.4).
    for (size_t i = 0; i < squelch.size(); ++i) squelch[i] *= static_cast<float>(0.6 + 0.4 * std::sin(2 * PI * 35 * i / RATE));
    mix(out, squelch, 0.07);
    return out;
}

Buf swordImpact(Rng& r) {
    Buf out = swish(r, 4000, 1500, 2, 0.16, 0.8);
    // The flesh hit and the ring both start 0.12 s in, while the 0.16 s swish is still sounding.
    mix(out, fleshHit(r, 110), 0.12);
    mix(out, metalRing(1250, 0.6, 0.35, 6), 0.12);
    return out;
}

Buf knifeKill(Rng& r) {
    Buf out = knifeImpact(r);
    // Each knifeImpact call draws new noise from r, so the second hit, 0.18 s later at 0.8 gain,
    // differs from the first.
    mix(out, knifeImpact(r), 0.18, 0.8);
    mix(out, metalRing(3300, 0.5, 0.3, 7), 0.35);
    return out;
}

Buf swordKill(Rng& r) {
    Buf out = swordImpact(r);
    // This adds a low 80→40 Hz thump and a longer, slower-decaying ring at the impact's 1250 Hz.
    mix(out, thump(80, 40, 8, 0.5, 0.8), 0.35);
    mix(out, metalRing(1250, 1.0, 0.4, 3), 0.35);
    return out;
}

// The fields run in order crackHp, bodyLp, boom0, boom1, length, driveAmount, room, blasts. The
// SHOTGUN, for example, has 1.1 s of tail and three blasts.
const Gun REVOLVER{2500, 2800, 130, 55, 0.8, 3.0, 1.3, 1};
const Gun SHOTGUN{1800, 1600, 95, 35, 1.1, 2.5, 1.5, 3};
const Gun M16{3500, 5000, 170, 80, 0.35, 2.0, 0.9, 1};
const Gun AK47{2200, 3300, 115, 55, 0.5, 4.0, 1.0, 1};

}  // namespace

// main normalizes each buffer to its recipe's peak. No weapon recipe sets loops, so each one also
// gets main's 5 ms fade-out.
std::vector<SoundRecipe> weaponRecipes() {
    // Each path joins this prefix to a file name, relative to the game directory given to main.
    const std::string w = "Sounds/Weapons/";
    return {
        {w + "bullet_impact.wav", bulletImpact, 0.85},
        {w + "couteau_impact.wav", knifeImpact, 0.85},
        {w + "epee_impact.wav", swordImpact, 0.85},
        {w + "couteau_equipe.wav", [](Rng& r) { return bladeDraw(r, 3000, 7000, 3600, 0.35); }, 0.7},
        {w + "couteau_vide.wav", [](Rng& r) { return bladeSwing(r, 1500, 3500, 0.25); }, 0.7},
        {w + "couteau_mort.wav", knifeKill, 0.85},
        {w + "epee_equipe.wav", [](Rng& r) { return bladeDraw(r, 1200, 4500, 1150, 0.7); }, 0.75},
        {w + "epee_vide.wav", [](Rng& r) { return bladeSwing(r, 600, 2000, 0.45); }, 0.75},
        {w + "epee_ramasse.wav", [](Rng& r) {
             // The sword pickup lays the generic pickup over a long, slowly decaying 1150 Hz ring,
             // both starting at 0.
             Buf b = metalRing(1150, 1.0, 0.5, 3);
             mix(b, pickup(r, 1500, 76), 0);
             return b;
         }, 0.75},
        {w + "epee_mort.wav", swordKill, 0.85},
        {w + "revolver_equipe.wav", revolverDraw, 0.7},
        {w + "revolver_empty.wav", [](Rng& r) { return dryClick(r, 2600, 400, false); }, 0.6},
        {w + "revolver_tir.wav", [](Rng& r) { return shot(r, REVOLVER); }, 0.95},
        {w + "revolver_reload.wav", revolverReload, 0.75},
        {w + "fusil_equipe.wav", shotgunDraw, 0.75},
        {w + "fusil_empty.wav", [](Rng& r) { return dryClick(r, 1500, 250, true); }, 0.6},
        {w + "fusil_tir.wav", [](Rng& r) { return shot(r, SHOTGUN); }, 0.97},
        {w + "fusil_reload.wav", shotgunReload, 0.75},
        {w + "fusil_ramasse.wav", [](Rng& r) { return pickup(r, 1100, 67); }, 0.75},
        {w + "M16_equipe.wav", [](Rng& r) { return rifleDraw(r, 1.2); }, 0.75},
        {w + "M16_empty.wav", [](Rng& r) { return dryClick(r, 3400, 500, true); }, 0.6},
        {w + "M16_tir.wav", [](Rng& r) { return shot(r, M16); }, 0.95},
        {w + "M16_reload.wav", [](Rng& r) { return rifleReload(r, 1.2, 0.9); }, 0.75},
        {w + "M16_ramasse.wav", [](Rng& r) { return pickup(r, 2000, 72); }, 0.75},
        {w + "AK47_equipe.wav", [](Rng& r) { return rifleDraw(r, 0.8); }, 0.75},
        {w + "AK47_empty.wav", [](Rng& r) { return dryClick(r, 2000, 320, true); }, 0.6},
        {w + "AK47_tir.wav", [](Rng& r) { return shot(r, AK47); }, 0.97},
        {w + "AK47_reload.wav", [](Rng& r) { return rifleReload(r, 0.8, 1.15); }, 0.75},
        {w + "AK47_ramasse.wav", [](Rng& r) { return pickup(r, 1400, 69); }, 0.75},
    };
}
