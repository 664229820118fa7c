#include "platform/Launch.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

bool launchProgram(const std::string& name) {
#ifdef _WIN32
    const std::string path = ".\\" + name + ".exe";
#else
    const std::string path = "./" + name;
#endif
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session, so the new program outlives us and ignores our terminal's signals.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0;
}

}  // namespace platform
