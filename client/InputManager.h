#pragma once

// One pass of the keyboard dispatcher for the current scene.
void updateInputs();
// One pass of the leave-confirmation dialog (called by updateInputs while it is open).
void handleConfirmExitInputs();
