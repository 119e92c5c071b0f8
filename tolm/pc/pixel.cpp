/*
 * Writes and reads one pixel of the current window by one of two routes. Where the window has
 * pixel memory, the point is tested against the clip rectangle and GRAPH_pixeladdress gives the
 * address. A page without pixel memory is locked for that one access: lockedaddress fills in the
 * lock and the depth, write or read moves the value, and the same call unlocks the page. Both
 * routes share write and read, which choose the byte layout from the depth.
 */
#include "tolm/pc/pixel.h"

#include <cstring>

#include "tolm/cmn/createw.h"
#include "tolm/pc/set3d.h"

namespace {

// Half-open: with clipx0 0 and clipx1 320, x 319 is in and 320 is out.
bool inclip(const WINDOW* w, int32_t x, int32_t y) {
    return x >= w->clipx0 && x < w->clipx1 && y >= w->clipy0 && y < w->clipy1;
}

// A page selected for drawing through the module but not locked for pixel access.
bool unlockedpage(const WINDOW* w) { return w->vexhalid >= 1 && w->vexhalid <= 254 && w->pixels == nullptr; }

void write(uint8_t* p, int32_t bits, int32_t x, uint32_t value) {
    switch (bits) {
    // Two pixels share a byte, even x in the low half. Writing 0xA at x 5 over 0x37 keeps the 7
    // and stores 0xA7.
    case 4:
        *p = x & 1 ? static_cast<uint8_t>((*p & 0x0F) | (value & 0xF) << 4)
                   : static_cast<uint8_t>((*p & 0xF0) | (value & 0xF));
        break;
    case 8: *p = static_cast<uint8_t>(value); break;
    case 15:
    case 16: {
        auto v = static_cast<uint16_t>(value);
        std::memcpy(p, &v, 2);
        break;
    }
    // Byte by byte, as a four-byte store would spill into the next pixel.
    case 24:
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
        break;
    case 32: std::memcpy(p, &value, 4); break;
    default: break;
    }
}

uint32_t read(const uint8_t* p, int32_t bits, int32_t x) {
    switch (bits) {
    case 4: return x & 1 ? *p >> 4 : *p & 0xFu;
    case 8: return *p;
    case 15:
    case 16: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 24: return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    case 32: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: return 0;
    }
}

// The page locked for one access: address of (x, y) and its depth, or null outside it.
uint8_t* lockedaddress(VEXHAL_LOCK** lock, int32_t x, int32_t y, int32_t* bits) {
    *lock = VEXHAL_procs.lockwindow != nullptr ? VEXHAL_procs.lockwindow() : nullptr;
    if (*lock == nullptr) return nullptr;
    VEXHAL_LOCK* l = *lock;
    *bits = SHAPE_depth(SHAPE_typeforformat(l->format));
    // The lock stays held on this null return, so callers test the lock, not the address, before
    // unlocking.
    if (x < 0 || y < 0 || x >= l->width || y >= l->height) return nullptr;
    return static_cast<uint8_t*>(l->pixels) + static_cast<intptr_t>(l->pitch) * y +
           static_cast<intptr_t>(x) * (*bits / 8);
}

}  // namespace

void GRAPH_putpixel(int32_t x, int32_t y, uint32_t value) {
    const WINDOW* w = WINDOW_current();
    if (unlockedpage(w)) {
        VEXHAL_LOCK* lock;
        int32_t bits = 0;
        if (uint8_t* p = lockedaddress(&lock, x, y, &bits)) write(p, bits, x, value);
        if (lock != nullptr) VEXHAL_procs.unlockwindow(lock);
        return;
    }
    if (w->pixels == nullptr || !inclip(w, x, y)) return;
    write(GRAPH_pixeladdress(x, y), w->bits, x, value);
}

uint32_t GRAPH_getpixel(int32_t x, int32_t y) {
    const WINDOW* w = WINDOW_current();
    // Tested before locking, so a point outside costs no lock.
    if (!inclip(w, x, y)) return 0;
    if (unlockedpage(w)) {
        VEXHAL_LOCK* lock;
        int32_t bits = 0;
        uint32_t value = 0;
        if (const uint8_t* p = lockedaddress(&lock, x, y, &bits)) value = read(p, bits, x);
        if (lock != nullptr) VEXHAL_procs.unlockwindow(lock);
        return value;
    }
    if (w->pixels == nullptr) return 0;
    return read(GRAPH_pixeladdress(x, y), w->bits, x);
}
