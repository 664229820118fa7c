#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Synth.h"

// One file of the game's sound set and how to make it.
struct SoundRecipe {
    std::string path;  // relative to the game directory
    std::function<synth::Buf(synth::Rng&)> make;
    double peak;  // loudness of the finished file, as a fraction of full scale
    bool loops = false;  // played looping: its end runs straight into its start
};

std::vector<SoundRecipe> effectRecipes();
std::vector<SoundRecipe> weaponRecipes();
std::vector<SoundRecipe> musicRecipes();

// Shared building blocks.
namespace kit {
using synth::Buf;
using synth::Rng;
double midi(double note);
Buf click(Rng& r, double freq, double q, double dur, double amp);
Buf thump(double f0, double f1, double decay, double dur, double amp);
Buf swish(Rng& r, double f0, double f1, double q, double dur, double amp);
Buf creak(Rng& r, double rate0, double rate1, double resonance, double dur, double amp);
Buf metalRing(double f, double dur, double amp, double decay = 6.0);
Buf chime(double f, double dur, double amp, double decay = 4.0);
struct Formant {
    double f, q, gain;
};
Buf voice(Rng& r, double f0, double f1, double vibHz, double vibDepth, const std::vector<Formant>& formants,
          double dur, const synth::Env& env);
Buf lowNoise(Rng& r, double cutoff, double dur, double amp, const synth::Env& env);
}  // namespace kit
