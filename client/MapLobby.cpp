#include "MapLobby.h"

// Filled by the keyboard work.
void initLobbyScene() {}
void cleanupLobbyScene() {}
void handleLobbyChar(const std::string&) {}
