#pragma once

// Opens the audio device, places the listener and registers every sound.
void initAudio();
// Frees every sound and closes the device.
void cleanupAudio();
void updateListenerPosition(int x, int y);
