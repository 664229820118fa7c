#pragma once
// The Updater's course from start to hand-off, over a window that the caller provides.
#include <string>

#include "UpdaterCore.h"

class UpdaterUi {
public:
    virtual ~UpdaterUi() = default;
    // Creates and shows the progress window (status "Verification des fichiers...", bar 0).
    virtual bool createWindow() = 0;
    virtual void setStatus(const std::string& text) = 0;
    virtual void setProgress(int percent) = 0;
    // Waits, still answering the window's events.
    virtual void sleepMs(unsigned ms) = 0;
    // A modal error box; returns once the player has closed it.
    virtual void showError(const std::string& text) = 0;
    // Starts ./AshenVigil detached; its result is not looked at.
    virtual void launchGame() = 0;
    virtual void destroyWindow() = 0;
};

extern const char* const TEXT_CHECKING_FILES;
extern const char* const TEXT_PREPARING;
extern const char* const TEXT_CHECKING_UPDATES;
extern const char* const TEXT_UP_TO_DATE;
extern const char* const TEXT_DONE;
extern const char* const ERROR_WINDOW;
extern const char* const ERROR_MANIFEST_DOWNLOAD;
extern const char* const ERROR_MANIFEST_OPEN;
extern const char* const ERROR_MANIFEST_PARSE;
extern const char* const ERROR_MANIFEST_STRUCTURE;
extern const char* const ERROR_FILE_DOWNLOAD;

// "Mise a jour en cours... (i/n)".
std::string downloadingText(size_t i, size_t n);

// Runs the whole update and returns the exit code: 0 after the hand-off, 1 after a failure.
int runUpdater(UpdaterUi& ui, const std::string& commandLine, const std::string& baseUrl,
               const DownloadOptions& options = DownloadOptions());
