#pragma once

// True from the start of the house scene to its end; the footstep and wall cues read it.
extern bool isInMaison;

void initMaisonScene();
void cleanupMaisonScene();
