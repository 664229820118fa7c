#pragma once
#include <cstdint>

extern uint32_t introStartTime;
extern bool introPhase1Done;
extern bool introPhase2Done;
extern bool introFading;
extern uint32_t hIntro;

void startIntro();
void updateIntro();
void skipIntro();
