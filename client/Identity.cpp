#include "Identity.h"

#include "platform/Uuid.h"

#include <cstdio>
#include <fstream>

namespace {

const char* const IDENTITY_FILE = "identity.dat";
const char* const IDENTITY_TEMP = "identity.dat.tmp";

// Files from Windows end their lines in CR LF.
void readLine(std::istream& in, std::string& out) {
    if (std::getline(in, out) && !out.empty() && out.back() == '\r') out.pop_back();
}

// Written beside the file and renamed over it, so a cut write never loses the identifier,
// which is the player's account on every server.
bool writeIdentityFile(const PlayerProfile& profile) {
    {
        std::ofstream out(IDENTITY_TEMP, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << profile.name << '\n' << profile.id;
        out.flush();
        if (!out) {
            out.close();
            std::remove(IDENTITY_TEMP);
            return false;
        }
    }
    if (std::rename(IDENTITY_TEMP, IDENTITY_FILE) != 0) {
        std::remove(IDENTITY_TEMP);
        return false;
    }
    return true;
}

}  // namespace

PlayerProfile getOrCreateIdentity() {
    PlayerProfile profile;
    std::ifstream in(IDENTITY_FILE, std::ios::binary);
    if (in) {
        readLine(in, profile.name);
        readLine(in, profile.id);
        return profile;
    }
    profile.id = platform::newUuidText();
    profile.name = "Survivant";
    writeIdentityFile(profile);
    return profile;
}

void saveIdentity(PlayerProfile profile) { writeIdentityFile(profile); }
