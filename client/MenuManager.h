#pragma once
#include <string>
#include <vector>

// Main menu and its server list.
extern int menuSelection;
extern int serverSelection;
extern bool isSelectingServer;  // the server list is open (inside the menu scene)
extern int subMenuSelection;    // options entry; kept between visits
extern std::string inputBuffer; // the name typed for a change of name

extern const std::vector<std::string> menuOptions;
extern const std::vector<std::string> serverListOptions;
extern const std::vector<std::string> optionEntries;

// The leave-confirmation dialog of the lobby and the house (keys in InputManager).
extern bool isConfirmingExit;
extern int confirmSelection;  // 1 ("Non") whenever it opens
extern const std::vector<std::string> confirmOptions;

void menuNavigate(int direction);
void menuConfirm();
// Checks `inputBuffer` as the new name; stores and saves it when valid.
void menuChangeNameConfirm();
void initMenuScene();
void cleanupMenuScene();
