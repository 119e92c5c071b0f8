/*
 * Reads joysticks through the platform layer and reduces them to compact words. JOY_init must run
 * first, because its count decides which numbers are valid; the name, state and pair functions
 * then go through JOY_read, which answers 0 for an unknown or unreadable joystick.
 */
#include "tolm/pc/joystick.h"

#include "platform/input/joystick.h"

#include <cstring>

// The output bits start at 0x10 because the low four hold the directions.
const JOY_BUTTONBIT JOY_ButtonBits[10] = {
    {0x001, 0x10},  {0x002, 0x40},  {0x004, 0x20},  {0x008, 0x80},   {0x010, 0x100},
    {0x020, 0x200}, {0x040, 0x400}, {0x080, 0x100}, {0x100, 0x8000}, {0x200, 0x10000},
};

int32_t JOY_pairx[2] = {};
int32_t JOY_pairy[2] = {};

namespace {

int32_t g_count = 0;

bool valid(int32_t joy) { return joy >= 0 && joy < g_count; }

// Buttons of joystick 0 go to bits 0-1 and of joystick 1 to bits 2-3; bits 8-9 and 10-11 mark each
// as readable. With button mask 1 on the first and 2 on the second the word is 0xF09. An
// unreadable joystick adds nothing and keeps its old stored axes.
uint32_t pair_word(bool store_axes) {
    uint32_t word = 0;
    for (int32_t joy = 0; joy < 2; ++joy) {
        uint32_t buttons = 0, x = 0, y = 0;
        if (!JOY_read(joy, &buttons, &x, &y, nullptr, nullptr, nullptr, nullptr, nullptr)) continue;
        word |= (buttons & 3u) << (joy * 2);
        word |= 3u << (8 + joy * 2);
        if (store_axes) {
            JOY_pairx[joy] = static_cast<int32_t>(x);
            JOY_pairy[joy] = static_cast<int32_t>(y);
        }
    }
    return word;
}

}  // namespace

int32_t JOY_init() {
    g_count = joystick_scan();
    for (int32_t joy = 0; joy < g_count; ++joy) {
        JoystickCaps caps;
        joystick_caps(joy, &caps);
    }
    return g_count;
}

int32_t JOY_start() { return JOY_init(); }

int32_t JOY_read(int32_t joy, uint32_t* buttons, uint32_t* x, uint32_t* y, uint32_t* z, uint32_t* r,
                 uint32_t* u, uint32_t* v, uint32_t* pov) {
    if (!valid(joy)) return 0;
    JoystickState state;
    if (!joystick_read(joy, &state)) return 0;
    uint32_t* axes[JOYSTICK_AXES] = {x, y, z, r, u, v};
    for (int a = 0; a < JOYSTICK_AXES; ++a) {
        if (axes[a]) *axes[a] = state.axes[a];
    }
    if (buttons) *buttons = state.buttons;
    if (pov) *pov = state.pov;
    return 1;
}

int32_t JOY_getname(int32_t joy, char* name, int32_t* buttons, int32_t* axes) {
    if (!valid(joy)) return 0;
    JoystickCaps caps;
    if (!joystick_caps(joy, &caps)) return 0;
    if (!JOY_read(joy, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) return 0;
    // No joystick registry on Linux: the name is always the device's product name.
    if (name) {
        // name needs room for 256 bytes; strncpy does not terminate a name that fills all 255.
        std::strncpy(name, caps.name, 255);
        name[255] = 0;
    }
    if (buttons) *buttons = caps.buttons;
    if (axes) {
        int32_t word = 0;
        // Two axes and a hat give 0x03 | 0x40 = 0x43.
        for (int32_t a = 0; a < JOYSTICK_AXES && a < caps.axes; ++a) word |= 1 << a;
        if (caps.hats > 0) word |= 1 << 6;
        *axes = word;
    }
    return 1;
}

uint32_t JOY_getstate(int32_t joy) {
    uint32_t buttons = 0, x = 0, y = 0;
    if (!JOY_read(joy, &buttons, &x, &y, nullptr, nullptr, nullptr, nullptr, nullptr)) return 0;
    uint32_t state = 0;
    for (const JOY_BUTTONBIT& b : JOY_ButtonBits) {
        if (buttons & b.mask) state |= b.bit;
    }
    // Values from 24576 to 40960, 8192 either side of 32768, count as centred.
    if (x > 40960) state |= JOY_RIGHT;
    if (x < 24576) state |= JOY_LEFT;
    if (y > 40960) state |= JOY_DOWN;
    if (y < 24576) state |= JOY_UP;
    return state;
}

uint32_t JOY_pollpair() { return pair_word(true); }

uint32_t JOY_buttonspair() { return pair_word(false); }
