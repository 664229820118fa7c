#pragma once

// True while the house scene is current; the footstep cues use their house variants then.
extern bool isInMaison;

void initMaisonScene();
void cleanupMaisonScene();
