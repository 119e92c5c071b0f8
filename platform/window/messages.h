#pragma once
// Message numbers of the main window. The numbers are the ones the system's handler
// table is keyed by (the shell installs handlers by number), so they keep the
// values the game was written against.
#include <cstdint>

enum WindowMessageId : uint32_t {
    WINMSG_DESTROY = 0x02,
    WINMSG_MOVE = 0x03,
    WINMSG_SIZE = 0x05,
    WINMSG_ACTIVATE = 0x06,
    WINMSG_PAINT = 0x0F,
    WINMSG_CLOSE = 0x10,
    WINMSG_QUIT = 0x12,
    WINMSG_ERASEBKGND = 0x14,
    WINMSG_SETTINGCHANGE = 0x1A,
    WINMSG_ACTIVATEAPP = 0x1C,
    WINMSG_SETCURSOR = 0x20,
    WINMSG_KEYDOWN = 0x100,
    WINMSG_KEYUP = 0x101,
    WINMSG_CHAR = 0x102,
    WINMSG_SYSKEYDOWN = 0x104,
    WINMSG_SYSKEYUP = 0x105,
    WINMSG_SYSCHAR = 0x106,
    WINMSG_SYSCOMMAND = 0x112,
    WINMSG_MOUSEMOVE = 0x200,
    WINMSG_LBUTTONDOWN = 0x201,
    WINMSG_LBUTTONUP = 0x202,
    WINMSG_LBUTTONDBLCLK = 0x203,
    WINMSG_RBUTTONDOWN = 0x204,
    WINMSG_RBUTTONUP = 0x205,
    WINMSG_RBUTTONDBLCLK = 0x206,
    WINMSG_MBUTTONDOWN = 0x207,
    WINMSG_MBUTTONUP = 0x208,
    WINMSG_MBUTTONDBLCLK = 0x209,
    WINMSG_POWERBROADCAST = 0x218,
    WINMSG_USER = 0x400,
};

// wParam of the system-command message.
enum SysCommandId : uint32_t {
    SYSCMD_MINIMIZE = 0xF020,
    SYSCMD_MAXIMIZE = 0xF030,
    SYSCMD_CLOSE = 0xF060,
    SYSCMD_RESTORE = 0xF120,
    SYSCMD_SCREENSAVE = 0xF140,
};

// Button and modifier bits in wParam of the mouse messages.
enum MouseKeyBits : uint32_t {
    MOUSEKEY_LEFT = 0x01,
    MOUSEKEY_RIGHT = 0x02,
    MOUSEKEY_SHIFT = 0x04,
    MOUSEKEY_CONTROL = 0x08,
    MOUSEKEY_MIDDLE = 0x10,
};

// Fields of lParam of the key messages.
constexpr uint32_t KEYPARAM_REPEAT_MASK = 0xFFFF;
constexpr uint32_t KEYPARAM_SCAN_SHIFT = 16;
constexpr uint32_t KEYPARAM_EXTENDED = 1u << 24;
constexpr uint32_t KEYPARAM_ALT = 1u << 29;
constexpr uint32_t KEYPARAM_WASDOWN = 1u << 30;
constexpr uint32_t KEYPARAM_RELEASED = 1u << 31;

constexpr uint32_t key_param(uint32_t repeat, uint32_t scan, bool extended) {
    return (repeat & KEYPARAM_REPEAT_MASK) | ((scan & 0xFF) << KEYPARAM_SCAN_SHIFT) |
           (extended ? KEYPARAM_EXTENDED : 0);
}

// Activation states in the low word of wParam of the activation message.
constexpr uint32_t ACTIVATE_INACTIVE = 0;
constexpr uint32_t ACTIVATE_ACTIVE = 1;
