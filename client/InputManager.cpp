#include "InputManager.h"

// Filled by the keyboard work.
void updateInputs() {}
