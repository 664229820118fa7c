#include "MapMaison.h"

// Filled by the keyboard work.
void initMaisonScene() {}
void cleanupMaisonScene() {}
