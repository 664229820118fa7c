#include "UpdateCheck.h"

// Filled by the updater work.
bool checkUpdate() { return false; }
