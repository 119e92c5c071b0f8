#pragma once
// Joysticks, numbered from 0: positions, buttons and names, and a joystick reduced to
// a word of direction and button bits for the front end.
#include <cstdint>

// Direction bits of JOY_getstate.
enum : uint32_t { JOY_UP = 1, JOY_DOWN = 2, JOY_RIGHT = 4, JOY_LEFT = 8 };

struct JOY_BUTTONBIT {
    uint32_t mask;
    uint32_t bit;
};
extern const JOY_BUTTONBIT JOY_ButtonBits[10];

// x and y of joysticks 0 and 1 as JOY_pollpair last read them.
extern int32_t JOY_pairx[2];
extern int32_t JOY_pairy[2];

int32_t JOY_init();
int32_t JOY_start();
int32_t JOY_read(int32_t joy, uint32_t* buttons, uint32_t* x, uint32_t* y, uint32_t* z, uint32_t* r,
                 uint32_t* u, uint32_t* v, uint32_t* pov);
int32_t JOY_getname(int32_t joy, char* name, int32_t* buttons, int32_t* axes);
uint32_t JOY_getstate(int32_t joy);
uint32_t JOY_pollpair();
uint32_t JOY_buttonspair();
