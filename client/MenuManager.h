#pragma once

void initMenuScene();
void cleanupMenuScene();
