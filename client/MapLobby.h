#pragma once
#include <string>

// Lobby scene: the waiting map and its team menus (state in LobbyState.h).
void initLobbyScene();
void cleanupLobbyScene();
// Enter on (0, 0): the team menu for a player with a team, else the group menu.
void openLobbyMenu();
// Moves the open menu's selection (-1, 0 or +1, wrapping) and speaks the entry.
void lobbyNavigate(int direction);
void lobbyConfirm();
// A typed character (its UTF-8 bytes) while the text field is closed, in the lobby.
void handleLobbyChar(const std::string& utf8Char);
