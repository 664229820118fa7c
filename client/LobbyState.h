#pragma once
#include <string>
#include <vector>

// Which lobby menu is open, and what the client knows of teams. Survives scenes and games.
enum class LobbyState : int { Closed = 0, GroupMenu = 1, TeamNameEntry = 2, TeamMenu = 3, TeamList = 4 };

extern int currentLobbyState;  // a LobbyState value
extern int lobbySelection;
extern std::string teamNameBuffer;
extern const std::vector<std::string> mainLobbyOptions;
extern bool hasTeam;
extern bool isLeader;
extern std::string myTeamName;
extern std::vector<std::string> teamMembers;     // leader first
extern std::vector<std::string> availableTeams;  // as the server sent them, "Alpha (2/4)"
