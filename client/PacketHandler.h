#pragma once
#include <string>

// Acts on one line from the server.
void handleIncomingPacket(const std::string& line);
