// soundgen: writes the game's whole sound set under <game dir>/Sounds/. Deterministic: every
// file is made from a generator seeded by its own path, so builds give the same bytes.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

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
    // The long music first, so that the short sounds fill in around it.
    std::vector<SoundRecipe> all = musicRecipes();
    for (auto* group : {effectRecipes, weaponRecipes}) {
        auto more = group();
        all.insert(all.end(), more.begin(), more.end());
    }
    std::set<std::string> seen;
    for (const auto& recipe : all) {
        if (!seen.insert(recipe.path).second) {
            std::fprintf(stderr, "soundgen: %s is made twice\n", recipe.path.c_str());
            return 1;
        }
    }
    // Each file depends on nothing but its own recipe and seed, so they can be made in parallel.
    std::vector<std::vector<uint8_t>> files(all.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < all.size(); i = next++) {
            synth::Rng rng(synth::hashName(all[i].path));
            synth::Buf b = all[i].make(rng);
            synth::normalize(b, all[i].peak);
            // A one-shot ends on silence; a loop must not, or its seam would dip.
            if (!all[i].loops) synth::fadeEdges(b, 0.0, 0.005);
            files[i] = synth::wavBytes(b);
        }
    };
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();

    int written = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& bytes = files[i];
        const fs::path out = root / all[i].path;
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
