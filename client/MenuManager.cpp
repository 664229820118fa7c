#include "MenuManager.h"

#include "Core.h"

// Filled by the keyboard work.
void initMenuScene() { say("Menu principal."); }
void cleanupMenuScene() {}
