#pragma once
#include <string>

// Asks the update server for the current version; when a newer one is announced it says so,
// starts the Updater and ends the process. Otherwise returns false.
bool checkUpdate();

// The update base URL, ending in "/": the built-in one, or ASHENVIGIL_UPDATE_URL when it is HTTPS.
std::string updateBaseUrl();
