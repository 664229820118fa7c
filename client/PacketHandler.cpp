#include "PacketHandler.h"

// Filled by the network work.
void handleIncomingPacket(const std::string&) {}
