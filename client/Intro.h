#pragma once
#include <cstdint>

extern uint32_t introStartTime;
extern bool introPhase1Done;
extern bool introPhase2Done;  // the keyboard dispatcher runs from then on
extern bool introFading;
extern uint32_t hIntro;
// The intro has handed over to the main menu (by Enter or when its music ended); that happens
// once, and the main loop keeps advancing the intro until then and until the fade is over.
extern bool introHandedOver;

void startIntro();
void updateIntro();
// Hands over to the menu and fades the intro music out; acts once.
void skipIntro();
