// Fuzzes the reading of the update manifest and the building of the download list, and
// checks that every path the list accepts stays inside the game directory.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "UpdaterCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    nlohmann::json manifest;
    if (readManifestFrom(in, manifest) != ManifestError::None) return 0;
    std::vector<ManifestFile> list;
    if (buildDownloadList(manifest, list) != ManifestError::None) {
        if (!list.empty()) std::abort();
        return 0;
    }
    for (const ManifestFile& file : list) {
        if (!isConfinedPath(file.path)) std::abort();
        const std::filesystem::path local = std::filesystem::path(localPathOf(file.path)).lexically_normal();
        if (local.is_absolute() || local.empty() || *local.begin() == ".." || *local.begin() == ".") std::abort();
        (void)fileUrl("https://localhost/updates/", file.path);
    }
    return 0;
}
