#pragma once

// One pass of the keyboard dispatcher for the current scene.
void updateInputs();
