/*
 * Answers "is this key held?" for Windows virtual-key codes by mapping each code to an SDL
 * scancode and reading SDL's keyboard snapshot. SDL refreshes that snapshot as events are pumped,
 * for example by SDL_PollEvent in the window loop. The codes for Shift, Ctrl, Alt and Enter match
 * either of their two physical keys.
 */
#include "platform/Keyboard.h"

#include <SDL.h>

namespace platform {

namespace {

// Letters follow the player's layout (the key labelled Q is VK 'Q' on AZERTY too); every other
// key goes by its position.
SDL_Scancode scancodeFor(int vk) {
    // The keycode is turned into whatever scancode produces it in the current layout; for example,
    // 'C' gives SDLK_a + 2, which is SDLK_c.
    if (vk >= 'A' && vk <= 'Z') return SDL_GetScancodeFromKey(SDLK_a + (vk - 'A'));
    // SDL puts scancode 0 after 9, while ASCII puts '0' before '1', so '0' needs its own case on
    // the next line.
    if (vk >= '1' && vk <= '9') return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - '1'));
    if (vk == '0') return SDL_SCANCODE_0;
    // F1 to F10 are contiguous on both sides; for example, VK_F5 (0x74) gives SDL_SCANCODE_F1 + 4.
    if (vk >= VK_F1 && vk <= VK_F10) return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - VK_F1));
    switch (vk) {
        case VK_BACK: return SDL_SCANCODE_BACKSPACE;
        case VK_TAB: return SDL_SCANCODE_TAB;
        case VK_RETURN: return SDL_SCANCODE_RETURN;
        case VK_ESCAPE: return SDL_SCANCODE_ESCAPE;
        case VK_SPACE: return SDL_SCANCODE_SPACE;
        case VK_PRIOR: return SDL_SCANCODE_PAGEUP;
        case VK_NEXT: return SDL_SCANCODE_PAGEDOWN;
        case VK_END: return SDL_SCANCODE_END;
        case VK_HOME: return SDL_SCANCODE_HOME;
        case VK_LEFT: return SDL_SCANCODE_LEFT;
        case VK_UP: return SDL_SCANCODE_UP;
        case VK_RIGHT: return SDL_SCANCODE_RIGHT;
        case VK_DOWN: return SDL_SCANCODE_DOWN;
        case VK_DELETE: return SDL_SCANCODE_DELETE;
        // Unmapped codes give SDL_SCANCODE_UNKNOWN, which down() always reports as not held.
        default: return SDL_SCANCODE_UNKNOWN;
    }
}

}  // namespace

bool isKeyDown(int vk) {
    // Before the window has started SDL's event subsystem, every key reads as up.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // Rejects scancodes outside the array length SDL reports, so an unknown or out-of-range code
    // is never used as an index.
    auto down = [&](SDL_Scancode sc) { return sc > SDL_SCANCODE_UNKNOWN && sc < count && state[sc] != 0; };
    switch (vk) {
        case VK_SHIFT: return down(SDL_SCANCODE_LSHIFT) || down(SDL_SCANCODE_RSHIFT);
        case VK_CONTROL: return down(SDL_SCANCODE_LCTRL) || down(SDL_SCANCODE_RCTRL);
        case VK_MENU: return down(SDL_SCANCODE_LALT) || down(SDL_SCANCODE_RALT);
        case VK_RETURN: return down(SDL_SCANCODE_RETURN) || down(SDL_SCANCODE_KP_ENTER);
        default: return down(scancodeFor(vk));
    }
}

}  // namespace platform
