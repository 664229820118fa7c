/*
 * Launches the server binary with posix_spawn, with its database and combined stdout/stderr log as
 * files in the given directory. The child's environment is the parent's, minus any inherited
 * ASHENVIGIL_TEST_PASSWORD, which is put back only when a non-empty password is given. start polls
 * the log until it mentions "listening". stop sends SIGTERM and returns the exit code, and the
 * destructor stops a child still running.
 */
#pragma once
// Runs the real AshenVigilServer as a child process with its own database and log file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace avs_test {

class ServerProcess {
 public:
  // Starts the server; extra arguments follow the database option.
  bool start(const std::string& dir, const std::vector<std::string>& extraArgs, const std::string& testPassword) {
    logPath = dir + "/server.log";
    dbPath = dir + "/players.db";
    std::vector<std::string> args = {AVS_SERVER_BINARY, "--db", dbPath};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    // argv points into args' strings, so args must stay alive until posix_spawn returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("ASHENVIGIL_TEST_PASSWORD=", 0) != 0) env.emplace_back(*e);
    if (!testPassword.empty()) env.push_back("ASHENVIGIL_TEST_PASSWORD=" + testPassword);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Duplicating fd 1 onto 2 sends stderr to the same log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid = -1;
      return false;
    }
    // 200 polls of 20 ms give the server about 4 s to report that it listens.
    for (int i = 0; i < 200; ++i) {
      if (log().find("listening") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // SIGTERM, then the exit status (or -1 when it did not end by itself).
  int stop() {
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    int status = 0;
    // After about 5 s (250 × 20 ms) without an exit, SIGKILL is sent and -1 is returned.
    for (int i = 0; i < 250; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
    return -1;
  }

  std::string log() const {
    std::ifstream in(logPath);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  ~ServerProcess() {
    if (pid > 0) stop();
  }

  pid_t pid = -1;
  std::string logPath;
  std::string dbPath;
};

}  // namespace avs_test
