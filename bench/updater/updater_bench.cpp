// Updater figures: MD5 verification against md5sum, HTTPS download throughput against the curl
// command, and peak memory of a download as the file grows.
//
//   updater_bench [work directory]   (default: a fresh directory under /tmp)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "TestServer.h"
#include "UpdaterCore.h"

namespace fs = std::filesystem;

namespace {

// Seconds elapsed since start, as a fraction.
double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Fills the file from mt19937_64 with the given seed, so the same seed always gives the same
// content. Data goes out in 1 MiB blocks and the last one is cut to what remains: 10 MiB is
// exactly ten blocks, while 1.5 MiB would be one full block then half of one.
void writeRandomFile(const fs::path& path, size_t bytes, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::vector<uint64_t> block(1 << 17);  // 1 MiB
    std::ofstream out(path, std::ios::binary);
    for (size_t done = 0; done < bytes; done += block.size() * 8) {
        for (auto& v : block) v = rng();
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(std::min(bytes - done, block.size() * 8)));
    }
}

// Runs through the shell and returns elapsed seconds even when the command fails; the failure only
// goes to stderr, so its time still enters the minimum.
double runCommand(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return seconds(start);
}

// Runs the download in a child process and returns its peak resident memory in KiB.
long downloadPeakKb(const std::string& url, const std::string& local, const std::string& md5) {
    // Forks so the figure is the peak of a process doing this download, read from the rusage that
    // wait4 fills in.
    const pid_t pid = fork();
    if (pid == 0) {
        DownloadOptions options;
        options.verifyDigest = true;
        options.expectedMd5 = md5;
        // _exit leaves the child without running exit handlers or flushing the stdio buffers it
        // copied from the parent.
        _exit(downloadFile(url, local, options) ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    // A failed download is reported, but its peak is still returned.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "download of %s failed\n", url.c_str());
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    // A directory given on the command line is kept at the end; otherwise a fresh mkdtemp
    // directory is made and removed when main finishes.
    if (argc > 1) {
        dir = argv[1];
    } else {
        std::string templ = (fs::temp_directory_path() / "updater-bench-XXXXXX").string();
        dir = mkdtemp(templ.data());
    }
    const fs::path work = dir;
    fs::create_directories(work / "release");
    fs::create_directories(work / "game");

    // 1. Verification: 200 MB in 20 files of 10 MB, hashed by computeFileMd5 and by md5sum.
    const size_t fileCount = 20, fileSize = 10u << 20;
    // Quoted paths shared by the cat warm-up and the md5sum runs.
    std::string md5sumArgs;
    for (size_t i = 0; i < fileCount; ++i) {
        const fs::path p = work / "release" / ("part" + std::to_string(i) + ".bin");
        writeRandomFile(p, fileSize, static_cast<unsigned>(i));
        md5sumArgs += " '" + p.string() + "'";
    }
    runCommand("cat" + md5sumArgs + " > /dev/null");  // both start from a warm page cache
    // Both start at 1e9 so the first round sets the minimum; each side keeps its best of three
    // rounds.
    double ours = 1e9, theirs = 1e9;
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < fileCount; ++i)
            computeFileMd5((work / "release" / ("part" + std::to_string(i) + ".bin")).string());
        ours = std::min(ours, seconds(start));
        theirs = std::min(theirs, runCommand("md5sum" + md5sumArgs + " > /dev/null"));
    }
    // 20 files of 10 MiB are 209.7 decimal MB; hashed in 0.5 s that prints 419 MB/s. A ratio above
    // 1 means computeFileMd5 took longer than md5sum.
    const double mb = fileCount * fileSize / 1e6;
    std::printf("verify %.0f MB: computeFileMd5 %.3f s (%.0f MB/s), md5sum %.3f s (%.0f MB/s), ratio %.2f\n", mb,
                ours, mb / ours, theirs, mb / theirs, ours / theirs);

    // 2. Download throughput from the local HTTPS server, against the curl command.
    const size_t bigSize = 200u << 20;
    writeRandomFile(work / "release" / "big.bin", bigSize, 99);
    // The expected digest comes from computeFileMd5 on the source, so the download check compares
    // against the updater's own hash.
    const std::string bigMd5 = computeFileMd5((work / "release" / "big.bin").string());
    TestServer server((work / "release").string());
    if (!server.ready()) {
        std::fprintf(stderr, "the test server did not start\n");
        return 1;
    }
    // Set before any download, so downloadFile runs with the test server's CA file in its
    // environment; curl is given the same file through --cacert.
    setenv("ASHENVIGIL_CA_FILE", server.caFile().c_str(), 1);
    const std::string url = server.baseUrl() + "big.bin";
    const std::string local = (work / "game" / "big.bin").string();
    ours = theirs = 1e9;
    double curlAndMd5sum = 1e9;
    // Every round downloads to the same local path again, and curl writes beside it with a .curl
    // suffix.
    for (int round = 0; round < 3; ++round) {
        DownloadOptions options;
        options.verifyDigest = true;
        options.expectedMd5 = bigMd5;
        auto start = std::chrono::steady_clock::now();
        if (!downloadFile(url, local, options)) std::fprintf(stderr, "download failed\n");
        ours = std::min(ours, seconds(start));
        const double curlTime =
            runCommand("curl -sS --cacert '" + server.caFile() + "' -o '" + local + ".curl' '" + url + "'");
        theirs = std::min(theirs, curlTime);
        // The same work as ours: fetch, then check the digest.
        curlAndMd5sum = std::min(curlAndMd5sum, curlTime + runCommand("md5sum '" + local + ".curl' > /dev/null"));
    }
    // 200 MiB is 209.7 decimal MB.
    const double bigMb = bigSize / 1e6;
    std::printf("download %.0f MB over HTTPS: downloadFile %.3f s (%.0f MB/s, with MD5 and fsync), curl %.3f s "
                "(%.0f MB/s), ratio %.2f\n",
                bigMb, ours, bigMb / ours, theirs, bigMb / theirs, ours / theirs);
    std::printf("download %.0f MB over HTTPS: curl then md5sum %.3f s (%.0f MB/s), ratio %.2f\n", bigMb,
                curlAndMd5sum, bigMb / curlAndMd5sum, ours / curlAndMd5sum);
    fs::remove(local + ".curl");

    // 3. Peak memory of one download, for 10 MB and for 1 GB.
    if (getenv("SKIPHUGE")) return 0;
    const fs::path huge = work / "release" / "huge.bin";
    // 1 << 30 bytes, one GiB, written in 1024 blocks.
    writeRandomFile(huge, 1u << 30, 7);
    const std::string hugeMd5 = computeFileMd5(huge.string());
    // The 10 MB case reuses part0.bin from the verification step and hashes the source for its
    // expected digest.
    const long smallPeak = downloadPeakKb(server.baseUrl() + "part0.bin", (work / "game" / "part0.bin").string(),
                                          computeFileMd5((work / "release" / "part0.bin").string()));
    const long hugePeak = downloadPeakKb(server.baseUrl() + "huge.bin", (work / "game" / "huge.bin").string(), hugeMd5);
    std::printf("peak memory of a download: 10 MB file %ld KiB, 1 GB file %ld KiB\n", smallPeak, hugePeak);

    // Only a directory this run created is removed; one passed as an argument is left in place.
    if (argc <= 1) fs::remove_all(work);
    return 0;
}
