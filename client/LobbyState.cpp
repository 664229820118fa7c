/*
 * Holds the lobby state shared by input and lobby menus; it starts with no menu open, selection 0
 * and no team.
 */
#include "LobbyState.h"

int currentLobbyState = static_cast<int>(LobbyState::Closed);
int lobbySelection = 0;
std::string teamNameBuffer;
const std::vector<std::string> mainLobbyOptions = {"Créer une équipe", "Rejoindre une équipe",
                                                   "Consulter le classement", "Retour"};
bool hasTeam = false;
bool isLeader = false;
std::string myTeamName;
std::vector<std::string> teamMembers;
std::vector<std::string> availableTeams;
