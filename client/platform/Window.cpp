#include "platform/Window.h"

#include <SDL.h>

#include <deque>

namespace platform {

namespace {

SDL_Window* window = nullptr;
std::deque<WindowEvent> pending;  // our own events and the characters of multi-character text

void queueText(const char* text) {
    // One event per character: a character is a lead byte and its continuation bytes.
    std::string current;
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if ((byte & 0xC0) != 0x80 && !current.empty()) {
            pending.push_back({WindowEvent::Type::Char, current, 0});
            current.clear();
        }
        current += static_cast<char>(byte);
    }
    if (!current.empty()) pending.push_back({WindowEvent::Type::Char, current, 0});
}

}  // namespace

bool createWindow(const std::string& title, int width, int height, std::string& error) {
#if defined(__linux__)
    // Only a real window system can hold the player's keyboard focus: never fall back to SDL's
    // offscreen driver, which would leave a game nobody can reach. SDL_VIDEODRIVER still wins.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_DEFAULT);
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                              height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        error = SDL_GetError();
        SDL_Quit();
        return false;
    }
    SDL_StartTextInput();
    return true;
}

bool pollWindowEvent(WindowEvent& event) {
    if (pending.empty()) {
        SDL_Event e;
        if (SDL_PollEvent(&e) == 0) return false;
        switch (e.type) {
            case SDL_TEXTINPUT:
                queueText(e.text.text);
                if (pending.empty()) {
                    event = {WindowEvent::Type::Other, {}, 0};
                    return true;
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    event = {WindowEvent::Type::Close, {}, 0};
                } else {
                    event = {WindowEvent::Type::Other, {}, 0};
                }
                return true;
            case SDL_QUIT:
                // A termination request from the system: handled as closing the window.
                event = {WindowEvent::Type::Close, {}, 0};
                return true;
            default:
                event = {WindowEvent::Type::Other, {}, 0};
                return true;
        }
    }
    event = pending.front();
    pending.pop_front();
    return true;
}

void destroyWindow() {
    if (window == nullptr) return;
    SDL_StopTextInput();
    SDL_DestroyWindow(window);
    window = nullptr;
}

void postQuit(int exitCode) {
    pending.push_back({WindowEvent::Type::Quit, {}, exitCode});
}

bool windowHasFocus() {
    return window != nullptr && SDL_GetKeyboardFocus() == window;
}

}  // namespace platform
