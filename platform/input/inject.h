#pragma once
// Input injected as if it came from the devices: events enter SDL's queue in the
// order a keyboard or mouse would put them there, and reach the window through the
// same conversion as real input. Tests and tools drive the program with these.
#include "platform/window/keyboard.h"
#include "platform/window/window.h"

#include <cstdint>

// A key press or release by SDL scancode; repeat marks an auto-repeated press.
bool input_key(WindowHandle window, int sdl_scancode, bool down, bool repeat = false);
// A key press followed at once by the text it typed (UTF-8), as SDL reports typing.
bool input_key_text(WindowHandle window, int sdl_scancode, const char* text);
// Text with no key press (an input method).
bool input_text(WindowHandle window, const char* text);
bool input_mouse_move(WindowHandle window, int32_t x, int32_t y);
// button: 1 left, 2 middle, 3 right; clicks 2 makes a double click.
bool input_mouse_button(WindowHandle window, int button, bool down, int32_t x, int32_t y, int clicks = 1);
// Focus gained or lost, close asked (SDL window event ids).
bool input_window_event(WindowHandle window, int sdl_window_event);

// Press and release of a lock key, as a program may synthesise to switch a lock.
// The toggle flips at once; the two key messages follow through the main window.
void input_press_lock_key(KeyboardLock lock);
