#pragma once
// Dirty-rectangle zones: drawing into the back buffer records rectangles; a flip copies
// this and the previous frame's rectangles to the visible page, each screen pixel once,
// and clears this frame's rectangles in the back buffer.
#include <cstdint>

// Inclusive corners; the empty zone is (0x7FFFFFFF, 0x7FFFFFFF, -2^31, -2^31).
struct ZONE {
    int32_t x0, y0, x1, y1;
};

using ZONE_CLEAR = void (*)();

// The manager's state, which the front end's flip reads and swaps as well.
struct ZONE_MANAGER {
    int32_t capacity;  // zones per list
    ZONE* block;       // three lists of capacity zones; null until ZONE_init
    ZONE* current;     // this frame's list
    ZONE* previous;    // the previous frame's list
    ZONE* merged;
    int32_t currentcount, previouscount, mergedcount;
    int32_t write;  // next free slot of the current list
    ZONE* zone;     // the zone ZONE_add grows; null = not initialised
    ZONE_CLEAR clear;
    int32_t fullclears;  // coming flips that clear the whole back buffer
};
extern ZONE_MANAGER ZONE_manager;

void ZONE_init(ZONE_CLEAR clear, int32_t count);
void ZONE_shutdown();
void ZONE_setclear(ZONE_CLEAR clear);
void ZONE_reset();
void ZONE_new();
void ZONE_add(int32_t x, int32_t y);
void ZONE_addrect(int32_t x, int32_t y, int32_t width, int32_t height);
void ZONE_flip();
// Fills the clip rectangle with colour 0.
void ZONE_defaultclear();
