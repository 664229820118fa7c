#pragma once
#include <string>

struct PlayerProfile {
    std::string name;
    std::string id;
};

// Reads "identity.dat", or makes a new identity ("Survivant", a fresh UUID) and writes it.
PlayerProfile getOrCreateIdentity();
// Rewrites "identity.dat" with the profile; failures are silent.
void saveIdentity(PlayerProfile profile);
