#include "MapMaison.h"

bool isInMaison = false;

// Filled by the keyboard work.
void initMaisonScene() {}
void cleanupMaisonScene() {}
