/*
 * The constructor builds a command line from the root, the shared state directory, any faults and
 * the untrusted switch. It reads the first line the server prints and takes the port and CA file
 * path from it. The destructor kills and reaps the process. ready() is false until that line has
 * been parsed, so tests check it before use. Copying is deleted so one object alone owns and kills
 * a given child.
 */
#pragma once
// Starts server.py (the local HTTPS update server) for one test and stops it afterwards.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class TestServer {
public:
    // root: the release directory served under /updates/; faults: "path=mode" (see server.py).
    TestServer(const std::string& root, const std::vector<std::string>& faults = {}, bool untrusted = false) {
        std::vector<std::string> args = {"python3", TEST_SERVER_SCRIPT, "--root", root, "--state", stateDir()};
        for (const auto& f : faults) {
            args.push_back("--fault");
            args.push_back(f);
        }
        if (untrusted) args.push_back("--untrusted");
        std::vector<char*> argv;
        // argv points into the strings in args, which stay alive until posix_spawnp has used them.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int fds[2];
        // Without a pipe, port_ stays 0 and ready() reports false.
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end so that fgets sees end of file if the child exits
        // without printing, instead of waiting forever.
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[512] = {0};
        if (out && std::fgets(line, sizeof line, out)) {
            // %399s leaves room for the terminator in this 400-byte buffer.
            char ca[400] = {0};
            int port = 0;
            if (std::sscanf(line, "READY %d %399s", &port, ca) == 2) {
                port_ = port;
                ca_ = ca;
            }
        }
        if (out) std::fclose(out);
    }
    ~TestServer() {
        if (pid_ > 0) {
            // SIGKILL cannot be caught; waitpid then reaps the child so no zombie is left.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool ready() const { return port_ > 0; }
    int port() const { return port_; }
    const std::string& caFile() const { return ca_; }
    std::string baseUrl() const { return "https://localhost:" + std::to_string(port_) + "/updates/"; }

    // The same path for every server in a run, so whatever the script keeps there carries over
    // between tests.
    static std::string stateDir() {
        return (std::filesystem::temp_directory_path() / "ashenvigil-updater-test-certs").string();
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string ca_;
};
