/*
 * Puts made-up keyboard, text, mouse and window events into SDL's queue, where the program reads
 * them like real ones. The input functions look up the window's SDL id, fill in an event and pass
 * it to add; those with a result return false when there is no id or SDL did not take everything.
 * The lock keys differ, as their state is switched directly and the events only follow.
 */
#include "platform/input/inject.h"

#include "platform/window/keymap.h"

#include <SDL.h>

#include <cstring>

namespace {

// SDL_PeepEvents returns how many events it added, or a negative number on an error, so both a
// full queue and a failure give false. Events added this way do not pass through SDL's event
// filter or watchers.
bool add(SDL_Event* events, int count) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
    return SDL_PeepEvents(events, count, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == count;
}

SDL_Event key_event(uint32_t id, int sdl_scancode, bool down, bool repeat) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.timestamp = SDL_GetTicks();
    ev.key.windowID = id;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat ? 1 : 0;
    ev.key.keysym.scancode = static_cast<SDL_Scancode>(sdl_scancode);
    // The key code follows the current keyboard layout, while the scancode names the physical key.
    ev.key.keysym.sym = SDL_GetKeyFromScancode(ev.key.keysym.scancode);
    return ev;
}

SDL_Event text_event(uint32_t id, const char* text) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    ev.text.timestamp = SDL_GetTicks();
    ev.text.windowID = id;
    // SDL's text field has 32 bytes, so at most 31 bytes of text go into one event.
    std::strncpy(ev.text.text, text, sizeof(ev.text.text) - 1);
    return ev;
}

}  // namespace

bool input_key(WindowHandle window, int sdl_scancode, bool down, bool repeat) {
    uint32_t id = window_sdl_id(window);
    if (id == 0) return false;
    SDL_Event ev = key_event(id, sdl_scancode, down, repeat);
    return add(&ev, 1);
}

// Sends the press only; the release has to follow through input_key.
bool input_key_text(WindowHandle window, int sdl_scancode, const char* text) {
    uint32_t id = window_sdl_id(window);
    if (id == 0) return false;
    // Both in one step, so the window's thread never sees the key without its text.
    SDL_Event events[2] = {key_event(id, sdl_scancode, true, false), text_event(id, text)};
    return add(events, 2);
}

bool input_text(WindowHandle window, const char* text) {
    uint32_t id = window_sdl_id(window);
    if (id == 0) return false;
    SDL_Event ev = text_event(id, text);
    return add(&ev, 1);
}

bool input_mouse_move(WindowHandle window, int32_t x, int32_t y) {
    uint32_t id = window_sdl_id(window);
    if (id == 0) return false;
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.timestamp = SDL_GetTicks();
    ev.motion.windowID = id;
    // Just the absolute position is given, with no relative motion.
    ev.motion.x = x;
    ev.motion.y = y;
    return add(&ev, 1);
}

bool input_mouse_button(WindowHandle window, int button, bool down, int32_t x, int32_t y, int clicks) {
    uint32_t id = window_sdl_id(window);
    if (id == 0) return false;
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.timestamp = SDL_GetTicks();
    ev.button.windowID = id;
    ev.button.button = static_cast<uint8_t>(button);
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // SDL counts clicks here, so 2 marks a double click.
    ev.button.clicks = static_cast<uint8_t>(clicks);
    ev.button.x = x;
    ev.button.y = y;
    return add(&ev, 1);
}

bool input_window_event(WindowHandle window, int sdl_window_event) {
    uint32_t id = window_sdl_id(window);
    if (id == 0) return false;
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.timestamp = SDL_GetTicks();
    ev.window.windowID = id;
    ev.window.event = static_cast<uint8_t>(sdl_window_event);
    return add(&ev, 1);
}

void input_press_lock_key(KeyboardLock lock) {
    // Happens even when no window is there to receive the events.
    keyboard_toggle_lock(lock);
    // Indexed by the lock's number, so the order must match KeyboardLock.
    static constexpr int kKeys[] = {SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_NUMLOCKCLEAR,
                                    SDL_SCANCODE_SCROLLLOCK};
    uint32_t id = window_sdl_id(window_first());
    if (id == 0) return;
    SDL_Event events[2] = {key_event(id, kKeys[static_cast<int>(lock)], true, false),
                           key_event(id, kKeys[static_cast<int>(lock)], false, false)};
    // Only the press carries this mark; without it, a reader that toggles on the key press would
    // switch the lock back.
    events[0].key.padding2 = 1;  // the toggle is already applied
    add(events, 2);
}
