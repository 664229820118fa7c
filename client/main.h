#pragma once
#include <string>

extern const std::string APP_VERSION;

// The whole client: start-up, the main loop, shutdown. Returns the process exit code.
int runGame();

namespace platform { struct WindowEvent; }
// The game window's procedure: what one taken event does.
void windowProc(const platform::WindowEvent& event);
