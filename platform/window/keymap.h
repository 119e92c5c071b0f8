#pragma once
// Keyboard codes of the window layer: set-1 scan codes (with the extended-key flag)
// and the virtual-key numbers the key messages carry, both derived from SDL's
// position-based scancodes on a US layout.
#include <cstdint>

enum VirtualKey : uint32_t {
    VKEY_NONE = 0x00,
    VKEY_BACK = 0x08,
    VKEY_TAB = 0x09,
    VKEY_CLEAR = 0x0C,
    VKEY_RETURN = 0x0D,
    VKEY_SHIFT = 0x10,
    VKEY_CONTROL = 0x11,
    VKEY_ALT = 0x12,
    VKEY_PAUSE = 0x13,
    VKEY_CAPSLOCK = 0x14,
    VKEY_ESCAPE = 0x1B,
    VKEY_SPACE = 0x20,
    VKEY_PAGEUP = 0x21,
    VKEY_PAGEDOWN = 0x22,
    VKEY_END = 0x23,
    VKEY_HOME = 0x24,
    VKEY_LEFT = 0x25,
    VKEY_UP = 0x26,
    VKEY_RIGHT = 0x27,
    VKEY_DOWN = 0x28,
    VKEY_PRINTSCREEN = 0x2C,
    VKEY_INSERT = 0x2D,
    VKEY_DELETE = 0x2E,
    VKEY_0 = 0x30,
    VKEY_A = 0x41,
    VKEY_LSUPER = 0x5B,
    VKEY_RSUPER = 0x5C,
    VKEY_MENU = 0x5D,
    VKEY_NUMPAD0 = 0x60,
    VKEY_MULTIPLY = 0x6A,
    VKEY_ADD = 0x6B,
    VKEY_SUBTRACT = 0x6D,
    VKEY_DECIMAL = 0x6E,
    VKEY_DIVIDE = 0x6F,
    VKEY_F1 = 0x70,
    VKEY_F10 = 0x79,
    VKEY_F11 = 0x7A,
    VKEY_F12 = 0x7B,
    VKEY_NUMLOCK = 0x90,
    VKEY_SCROLLLOCK = 0x91,
    VKEY_SEMICOLON = 0xBA,
    VKEY_EQUALS = 0xBB,
    VKEY_COMMA = 0xBC,
    VKEY_MINUS = 0xBD,
    VKEY_PERIOD = 0xBE,
    VKEY_SLASH = 0xBF,
    VKEY_GRAVE = 0xC0,
    VKEY_LBRACKET = 0xDB,
    VKEY_BACKSLASH = 0xDC,
    VKEY_RBRACKET = 0xDD,
    VKEY_APOSTROPHE = 0xDE,
    VKEY_OEM102 = 0xE2,
};

// Set-1 scan codes of the keys the layer itself refers to.
enum ScanCode : uint8_t {
    SCAN_ESCAPE = 0x01,
    SCAN_TAB = 0x0F,
    SCAN_CONTROL = 0x1D,
    SCAN_LSHIFT = 0x2A,
    SCAN_RSHIFT = 0x36,
    SCAN_ALT = 0x38,
    SCAN_SPACE = 0x39,
    SCAN_CAPSLOCK = 0x3A,
    SCAN_NUMLOCK = 0x45,
    SCAN_SCROLLLOCK = 0x46,
};

struct KeyCodes {
    uint8_t scan;   // set-1 scan code, 0 when the key has none
    bool extended;  // the E0 prefix
    uint32_t vkey;  // virtual key
};

// Codes of one SDL scancode (an SDL_Scancode value). numlock chooses between the
// digit and the cursor meaning of the keypad, as the lock key does on a PC.
KeyCodes keymap_from_sdl(int sdl_scancode, bool numlock);

// The SDL scancode of a set-1 scan code (with its extended flag), 0 when none.
int keymap_to_sdl(uint8_t scan, bool extended);

// The 8-bit key-state index of a key: the scan code, with bit 7 for extended keys.
constexpr uint8_t keymap_state_index(uint8_t scan, bool extended) {
    return static_cast<uint8_t>((scan & 0x7F) | (extended ? 0x80 : 0));
}
