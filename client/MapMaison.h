#pragma once

void initMaisonScene();
void cleanupMaisonScene();
