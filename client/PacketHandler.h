#pragma once
#include <string>

// Acts on one line from the server.
void handleIncomingPacket(const std::string& line);

// Frees the one-shot bonus sounds that have finished; called once per network service.
void releaseFinishedBonusStreams();
