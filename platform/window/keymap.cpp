/*
 * Translates between SDL's position-based scancodes and the scan code, extended flag and virtual
 * key that the window layer works with. One constant table serves both directions: keymap_from_sdl
 * searches it by SDL scancode, keymap_to_sdl by scan code and flag. Both walk it from the top and
 * take the first match, so the order of rows matters wherever two rows share a key. Nothing here
 * changes at run time, so any thread may call in.
 */
#include "platform/window/keymap.h"

#include <SDL.h>

#include <array>

namespace {

// One physical key. The scan code alone does not identify it: 0x1C is the main Enter key without
// the extended flag and the keypad's Enter with it, so scan and extended have to be read together.
struct KeyRow {
    int sdl;
    uint8_t scan;
    bool extended;
    uint32_t vkey;
    // Zero means that Num Lock does not change the key, which is why a row with a real second
    // meaning needs a nonzero value here.
    uint32_t numlock_vkey;  // keypad keys: the digit meaning while Num Lock is on
};

// Backslash and the non-US hash key share scan code 0x2B, so the reverse lookup gives
// SDL_SCANCODE_BACKSLASH, the earlier row. Pause and Num Lock share 0x45 and differ only in the
// extended flag; with equal flags they would also share one held-key byte. Letter rows use the
// character itself as the virtual key, since 'A' is 0x41, the same as VKEY_A.
constexpr KeyRow kRows[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false, VKEY_ESCAPE, 0},
    {SDL_SCANCODE_1, 0x02, false, VKEY_0 + 1, 0},
    {SDL_SCANCODE_2, 0x03, false, VKEY_0 + 2, 0},
    {SDL_SCANCODE_3, 0x04, false, VKEY_0 + 3, 0},
    {SDL_SCANCODE_4, 0x05, false, VKEY_0 + 4, 0},
    {SDL_SCANCODE_5, 0x06, false, VKEY_0 + 5, 0},
    {SDL_SCANCODE_6, 0x07, false, VKEY_0 + 6, 0},
    {SDL_SCANCODE_7, 0x08, false, VKEY_0 + 7, 0},
    {SDL_SCANCODE_8, 0x09, false, VKEY_0 + 8, 0},
    {SDL_SCANCODE_9, 0x0A, false, VKEY_0 + 9, 0},
    {SDL_SCANCODE_0, 0x0B, false, VKEY_0, 0},
    {SDL_SCANCODE_MINUS, 0x0C, false, VKEY_MINUS, 0},
    {SDL_SCANCODE_EQUALS, 0x0D, false, VKEY_EQUALS, 0},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false, VKEY_BACK, 0},
    {SDL_SCANCODE_TAB, 0x0F, false, VKEY_TAB, 0},
    {SDL_SCANCODE_Q, 0x10, false, 'Q', 0},
    {SDL_SCANCODE_W, 0x11, false, 'W', 0},
    {SDL_SCANCODE_E, 0x12, false, 'E', 0},
    {SDL_SCANCODE_R, 0x13, false, 'R', 0},
    {SDL_SCANCODE_T, 0x14, false, 'T', 0},
    {SDL_SCANCODE_Y, 0x15, false, 'Y', 0},
    {SDL_SCANCODE_U, 0x16, false, 'U', 0},
    {SDL_SCANCODE_I, 0x17, false, 'I', 0},
    {SDL_SCANCODE_O, 0x18, false, 'O', 0},
    {SDL_SCANCODE_P, 0x19, false, 'P', 0},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false, VKEY_LBRACKET, 0},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false, VKEY_RBRACKET, 0},
    {SDL_SCANCODE_RETURN, 0x1C, false, VKEY_RETURN, 0},
    {SDL_SCANCODE_LCTRL, 0x1D, false, VKEY_CONTROL, 0},
    {SDL_SCANCODE_A, 0x1E, false, 'A', 0},
    {SDL_SCANCODE_S, 0x1F, false, 'S', 0},
    {SDL_SCANCODE_D, 0x20, false, 'D', 0},
    {SDL_SCANCODE_F, 0x21, false, 'F', 0},
    {SDL_SCANCODE_G, 0x22, false, 'G', 0},
    {SDL_SCANCODE_H, 0x23, false, 'H', 0},
    {SDL_SCANCODE_J, 0x24, false, 'J', 0},
    {SDL_SCANCODE_K, 0x25, false, 'K', 0},
    {SDL_SCANCODE_L, 0x26, false, 'L', 0},
    {SDL_SCANCODE_SEMICOLON, 0x27, false, VKEY_SEMICOLON, 0},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false, VKEY_APOSTROPHE, 0},
    {SDL_SCANCODE_GRAVE, 0x29, false, VKEY_GRAVE, 0},
    {SDL_SCANCODE_LSHIFT, 0x2A, false, VKEY_SHIFT, 0},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false, VKEY_BACKSLASH, 0},
    {SDL_SCANCODE_NONUSHASH, 0x2B, false, VKEY_BACKSLASH, 0},
    {SDL_SCANCODE_Z, 0x2C, false, 'Z', 0},
    {SDL_SCANCODE_X, 0x2D, false, 'X', 0},
    {SDL_SCANCODE_C, 0x2E, false, 'C', 0},
    {SDL_SCANCODE_V, 0x2F, false, 'V', 0},
    {SDL_SCANCODE_B, 0x30, false, 'B', 0},
    {SDL_SCANCODE_N, 0x31, false, 'N', 0},
    {SDL_SCANCODE_M, 0x32, false, 'M', 0},
    {SDL_SCANCODE_COMMA, 0x33, false, VKEY_COMMA, 0},
    {SDL_SCANCODE_PERIOD, 0x34, false, VKEY_PERIOD, 0},
    {SDL_SCANCODE_SLASH, 0x35, false, VKEY_SLASH, 0},
    {SDL_SCANCODE_RSHIFT, 0x36, false, VKEY_SHIFT, 0},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false, VKEY_MULTIPLY, 0},
    {SDL_SCANCODE_LALT, 0x38, false, VKEY_ALT, 0},
    {SDL_SCANCODE_SPACE, 0x39, false, VKEY_SPACE, 0},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, false, VKEY_CAPSLOCK, 0},
    {SDL_SCANCODE_F1, 0x3B, false, VKEY_F1, 0},
    {SDL_SCANCODE_F2, 0x3C, false, VKEY_F1 + 1, 0},
    {SDL_SCANCODE_F3, 0x3D, false, VKEY_F1 + 2, 0},
    {SDL_SCANCODE_F4, 0x3E, false, VKEY_F1 + 3, 0},
    {SDL_SCANCODE_F5, 0x3F, false, VKEY_F1 + 4, 0},
    {SDL_SCANCODE_F6, 0x40, false, VKEY_F1 + 5, 0},
    {SDL_SCANCODE_F7, 0x41, false, VKEY_F1 + 6, 0},
    {SDL_SCANCODE_F8, 0x42, false, VKEY_F1 + 7, 0},
    {SDL_SCANCODE_F9, 0x43, false, VKEY_F1 + 8, 0},
    {SDL_SCANCODE_F10, 0x44, false, VKEY_F10, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, true, VKEY_NUMLOCK, 0},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, false, VKEY_SCROLLLOCK, 0},
    {SDL_SCANCODE_KP_7, 0x47, false, VKEY_HOME, VKEY_NUMPAD0 + 7},
    {SDL_SCANCODE_KP_8, 0x48, false, VKEY_UP, VKEY_NUMPAD0 + 8},
    {SDL_SCANCODE_KP_9, 0x49, false, VKEY_PAGEUP, VKEY_NUMPAD0 + 9},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false, VKEY_SUBTRACT, 0},
    {SDL_SCANCODE_KP_4, 0x4B, false, VKEY_LEFT, VKEY_NUMPAD0 + 4},
    {SDL_SCANCODE_KP_5, 0x4C, false, VKEY_CLEAR, VKEY_NUMPAD0 + 5},
    {SDL_SCANCODE_KP_6, 0x4D, false, VKEY_RIGHT, VKEY_NUMPAD0 + 6},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false, VKEY_ADD, 0},
    {SDL_SCANCODE_KP_1, 0x4F, false, VKEY_END, VKEY_NUMPAD0 + 1},
    {SDL_SCANCODE_KP_2, 0x50, false, VKEY_DOWN, VKEY_NUMPAD0 + 2},
    {SDL_SCANCODE_KP_3, 0x51, false, VKEY_PAGEDOWN, VKEY_NUMPAD0 + 3},
    {SDL_SCANCODE_KP_0, 0x52, false, VKEY_INSERT, VKEY_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false, VKEY_DELETE, VKEY_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false, VKEY_OEM102, 0},
    {SDL_SCANCODE_F11, 0x57, false, VKEY_F11, 0},
    {SDL_SCANCODE_F12, 0x58, false, VKEY_F12, 0},
    {SDL_SCANCODE_PAUSE, 0x45, false, VKEY_PAUSE, 0},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73, false, VKEY_OEM102, 0},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D, false, VKEY_BACKSLASH, 0},
    // The E0 keys.
    {SDL_SCANCODE_KP_ENTER, 0x1C, true, VKEY_RETURN, 0},
    {SDL_SCANCODE_RCTRL, 0x1D, true, VKEY_CONTROL, 0},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true, VKEY_DIVIDE, 0},
    {SDL_SCANCODE_PRINTSCREEN, 0x37, true, VKEY_PRINTSCREEN, 0},
    {SDL_SCANCODE_RALT, 0x38, true, VKEY_ALT, 0},
    {SDL_SCANCODE_HOME, 0x47, true, VKEY_HOME, 0},
    {SDL_SCANCODE_UP, 0x48, true, VKEY_UP, 0},
    {SDL_SCANCODE_PAGEUP, 0x49, true, VKEY_PAGEUP, 0},
    {SDL_SCANCODE_LEFT, 0x4B, true, VKEY_LEFT, 0},
    {SDL_SCANCODE_RIGHT, 0x4D, true, VKEY_RIGHT, 0},
    {SDL_SCANCODE_END, 0x4F, true, VKEY_END, 0},
    {SDL_SCANCODE_DOWN, 0x50, true, VKEY_DOWN, 0},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true, VKEY_PAGEDOWN, 0},
    {SDL_SCANCODE_INSERT, 0x52, true, VKEY_INSERT, 0},
    {SDL_SCANCODE_DELETE, 0x53, true, VKEY_DELETE, 0},
    {SDL_SCANCODE_LGUI, 0x5B, true, VKEY_LSUPER, 0},
    {SDL_SCANCODE_RGUI, 0x5C, true, VKEY_RSUPER, 0},
    {SDL_SCANCODE_APPLICATION, 0x5D, true, VKEY_MENU, 0},
};

}  // namespace

KeyCodes keymap_from_sdl(int sdl_scancode, bool numlock) {
    for (const KeyRow& row : kRows) {
        if (row.sdl == sdl_scancode) {
            // The keypad's 7 gives VKEY_NUMPAD0 + 7 = 0x67 with Num Lock on and VKEY_HOME = 0x24
            // with it off. The separate Home key has a zero in the last column and gives 0x24
            // either way.
            uint32_t vkey = (numlock && row.numlock_vkey) ? row.numlock_vkey : row.vkey;
            return {row.scan, row.extended, vkey};
        }
    }
    // A key outside the table yields scan 0 together with VKEY_NONE; convert_key in the window
    // code tests for that pair and drops the event.
    return {0, false, VKEY_NONE};
}

int keymap_to_sdl(uint8_t scan, bool extended) {
    for (const KeyRow& row : kRows) {
        // The flag has to match as well: 0x48 without it is the keypad's 8, and with it the
        // separate Up key.
        if (row.scan == scan && row.extended == extended) return row.sdl;
    }
    // Zero is SDL_SCANCODE_UNKNOWN, so it cannot be confused with a real key.
    return 0;
}
