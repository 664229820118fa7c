#pragma once
#include <string>

void initLobbyScene();
void cleanupLobbyScene();
// A typed character (its UTF-8 bytes) while the text field is closed, in the lobby.
void handleLobbyChar(const std::string& utf8Char);
