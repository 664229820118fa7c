#pragma once
#include <string>

namespace platform {

// Starts the named program of the game ("Updater", "AshenVigil") from the current directory,
// detached, without arguments. The platform adds ".exe" where programs carry it.
bool launchProgram(const std::string& name);

}  // namespace platform
