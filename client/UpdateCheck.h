#pragma once

// Asks the update server for the current version; when a newer one is announced it says so,
// starts the Updater and ends the process. Otherwise returns false.
bool checkUpdate();
