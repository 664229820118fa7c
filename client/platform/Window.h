#pragma once
// The game window: it only holds keyboard focus and receives typed text.
#include <string>

namespace platform {

struct WindowEvent {
    enum class Type {
        None,
        Char,      // one typed character, as its UTF-8 bytes in `text`
        Close,     // close box, Alt+F4: the window is destroyed, then the loop ends
        Quit,      // the quit message (posted by postQuit or by the system)
        Other      // anything else (focus, expose...): handled by default processing
    };
    Type type = Type::None;
    std::string text;
    int exitCode = 0;  // for Quit
};

// Creates the window (outer size, titled as given) and shows it. On failure returns false and
// puts the reason in `error`.
bool createWindow(const std::string& title, int width, int height, std::string& error);
// Removes one pending event without waiting. Returns false when the queue is empty.
bool pollWindowEvent(WindowEvent& event);
// Destroys the window (no-op when there is none).
void destroyWindow();
// Queues the quit message; the main loop ends once it takes it.
void postQuit(int exitCode);
// True while the game window has keyboard focus (the Windows "foreground window" test).
bool windowHasFocus();

}  // namespace platform
