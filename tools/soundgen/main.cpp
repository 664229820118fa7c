// soundgen: writes the game's whole sound set under <game dir>/Sounds/. Deterministic: every
// file is made from a generator seeded by its own path, so builds give the same bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "Sounds.h"

namespace fs = std::filesystem;

static bool sameContent(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == bytes;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <game directory>\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<SoundRecipe> all = effectRecipes();
    for (auto* group : {weaponRecipes, musicRecipes}) {
        auto more = group();
        all.insert(all.end(), more.begin(), more.end());
    }
    std::set<std::string> seen;
    int written = 0;
    for (const auto& recipe : all) {
        if (!seen.insert(recipe.path).second) {
            std::fprintf(stderr, "soundgen: %s is made twice\n", recipe.path.c_str());
            return 1;
        }
        synth::Rng rng(synth::hashName(recipe.path));
        synth::Buf b = recipe.make(rng);
        synth::normalize(b, recipe.peak);
        // A one-shot ends on silence; a loop must not, or its seam would dip.
        if (!recipe.loops) synth::fadeEdges(b, 0.0, 0.005);
        const auto bytes = synth::wavBytes(b);
        const fs::path out = root / recipe.path;
        // Unchanged files keep their time stamps, so nothing downstream rebuilds.
        if (sameContent(out, bytes)) continue;
        std::error_code ec;
        fs::create_directories(out.parent_path(), ec);
        std::ofstream f(out, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!f) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", out.string().c_str());
            return 1;
        }
        ++written;
    }
    std::printf("soundgen: %zu sounds, %d written\n", all.size(), written);
    return 0;
}
