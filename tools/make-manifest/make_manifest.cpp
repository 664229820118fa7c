// make-manifest: writes "update.json" for a release directory: the version given and every
// regular file under the directory with its MD5, sorted by path.
//
//   make-manifest <release directory> <version>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

namespace fs = std::filesystem;

namespace {

// Streams the file through OpenSSL's MD5 in 8 KiB blocks and writes 32 lowercase hex characters
// into hex. It returns false if the file won't open, the digest setup fails, reading stops before
// end of file, or the digest is not 16 bytes. In every failing case hex is left as it was.
bool fileMd5(const fs::path& path, std::string& hex) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx);
        return false;
    }
    char buffer[8192];
    // The last partial read sets eof and fail but still reports its byte count, so the tail is
    // hashed before the loop ends. A 10000-byte file is hashed as 8192 bytes, then 1808 bytes.
    while (in) {
        in.read(buffer, sizeof buffer);
        if (in.gcount() > 0) EVP_DigestUpdate(ctx, buffer, static_cast<size_t>(in.gcount()));
    }
    // Only reaching eof counts as a complete read; a stream error ends the loop without eof and
    // makes the result false.
    const bool readAll = in.eof();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool ok = readAll && EVP_DigestFinal_ex(ctx, digest, &length) == 1 && length == 16;
    EVP_MD_CTX_free(ctx);
    if (!ok) return false;
    static const char digits[] = "0123456789abcdef";
    hex.clear();
    // Each byte becomes two digits, high nibble first: 0xA7 gives "a7".
    for (unsigned i = 0; i < 16; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage exits with 2; every other failure exits with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-manifest <release directory> <version>\n");
        return 2;
    }
    const fs::path root = argv[1];
    const std::string version = argv[2];
    std::error_code ec;
    // The error_code overload turns a missing path into false instead of an exception.
    if (!fs::is_directory(root, ec)) {
        std::fprintf(stderr, "make-manifest: %s is not a directory\n", argv[1]);
        return 1;
    }

    std::vector<std::pair<std::string, std::string>> files;
    try {
        // Symbolic links are neither followed nor listed: only what the directory really holds.
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
            // Directories, sockets and other non-regular entries are skipped as well.
            if (it->symlink_status().type() != fs::file_type::regular) continue;
            // The path is relative to the root with forward slashes: root/sub/a.bin becomes
            // "sub/a.bin".
            const std::string rel = it->path().lexically_relative(root).generic_string();
            // Only the top-level manifest and its temp file are excluded; a nested
            // "sub/update.json" is still listed.
            if (rel == "update.json" || rel == "update.json.tmp") continue;
            std::string md5;
            if (!fileMd5(it->path(), md5)) {
                // One unreadable file aborts the run before anything is written.
                std::fprintf(stderr, "make-manifest: cannot read %s\n", it->path().c_str());
                return 1;
            }
            files.emplace_back(rel, md5);
        }
    } catch (const fs::filesystem_error& e) {
        std::fprintf(stderr, "make-manifest: %s\n", e.what());
        return 1;
    }
    // Relative paths are unique, so the pairs sort by path, byte by byte; "B.txt" sorts before
    // "a.txt".
    std::sort(files.begin(), files.end());

    // The "files" array is present even when the directory holds no files.
    nlohmann::json manifest = {{"version", version}, {"files", nlohmann::json::array()}};
    for (const auto& [path, md5] : files) manifest["files"].push_back({{"path", path}, {"md5", md5}});

    std::string text;
    try {
        // nlohmann's dump throws on strings that are not valid UTF-8, which is why this step is
        // guarded.
        text = manifest.dump(2) + "\n";
    } catch (const nlohmann::json::exception&) {
        std::fprintf(stderr, "make-manifest: a file name or the version is not valid UTF-8\n");
        return 1;
    }
    // Written beside and renamed, so that a server never serves half a manifest.
    const fs::path target = root / "update.json";
    const fs::path temp = root / "update.json.tmp";
    {
        // trunc discards any temp file left over from an earlier run. The closing brace closes the
        // file before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "make-manifest: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    // std::filesystem::rename replaces an existing update.json. On failure the temp file stays in
    // place.
    fs::rename(temp, target, ec);
    if (ec) {
        std::fprintf(stderr, "make-manifest: cannot write %s\n", target.c_str());
        return 1;
    }
    std::printf("%zu files, version %s\n", files.size(), version.c_str());
    return 0;
}
