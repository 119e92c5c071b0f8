/*
 * Carries a frame from its opening to the screen and lends pages to the host for direct access. A
 * flush starts the render and marks it pending; POWERVR_idlestep later notices its end, calls
 * endofrender and performs a requested flip. That step has to be called for anything to progress,
 * which the waits, flip requests and frame openings do. Waits give up at a deadline. A flip is
 * held back while a render is pending or a page is locked.
 */
#include <chrono>
#include <cmath>
#include <cstring>

#include "modules/sgl/module/powervr.h"
#include "tolm/pc/set3d.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadline() { return Clock::now() + std::chrono::milliseconds(POWERVR_WAIT_MS); }

// The library answers 0 once the render is done.
bool complete() { return POWERVR.sgl.sgltri_isrendercomplete(&POWERVR.context, 0) == 0; }

// Polls the render to its end, yielding between polls; false when it gave up.
bool waitrender() {
    const auto until = deadline();
    for (;;) {
        POWERVR_idlestep();
        if (!POWERVR.renderpending) return true;
        if (Clock::now() >= until) return false;
        POWERVR_yield();
    }
}

int32_t tilesize(float scale) {
    // The scale is the reciprocal of the tile size: 0.03125 gives 32. Zero, negative or very large
    // scales fall back to SGL_TILE.
    const long size = scale > 0 ? std::lround(1.0 / static_cast<double>(scale)) : 0;
    return size > 0 ? static_cast<int32_t>(size) : SGL_TILE;
}

int32_t busy() { return (POWERVR.fliprequested ? 1 : 0) + (POWERVR.renderpending ? 1 : 0); }

// A rectangle of the selected page, locked for the copy; false when it does not lie
// inside the page.
template <typename Copy>
int32_t copyrect(int32_t x, int32_t y, int32_t width, int32_t height, Copy copy) {
    // A lock the caller already holds is borrowed and left in place; only one taken here is
    // released.
    const bool waslocked = POWERVR.locked;
    VEXHAL_LOCK* lock = VEXHAL_lockwindow();
    if (lock == nullptr) return 0;
    int32_t result = 0;
    // Subtracting on the page side avoids the overflow that x + width could cause.
    if (x >= 0 && y >= 0 && width > 0 && height > 0 && x <= lock->width - width &&
        y <= lock->height - height) {
        const int32_t bytes = lock->format == TEXTURE_RGB_888 ? 4 : 2;
        // The page advances by its pitch, while the caller's buffer is packed. At 16 bits with
        // pitch 1280, a rectangle 10 wide at (4, 2) has row 1 at page offset 3848 and buffer
        // offset 20.
        for (int32_t row = 0; row < height; ++row)
            copy(static_cast<uint8_t*>(lock->pixels) + static_cast<size_t>(y + row) * lock->pitch +
                     static_cast<size_t>(x) * bytes,
                 static_cast<size_t>(row) * width * bytes, static_cast<size_t>(width) * bytes);
        result = 1;
    }
    if (!waslocked) VEXHAL_unlockwindow(lock);
    return result;
}

}  // namespace

void POWERVR_yield() {
    if (POWERVR.host.yield != nullptr) POWERVR.host.yield();
}

void POWERVR_displaylock(bool enter) {
    if (POWERVR.host.displaylock != nullptr) POWERVR.host.displaylock(enter ? 1 : 0);
}

void POWERVR_event(int32_t event, intptr_t value) {
    if (POWERVR.host.event != nullptr) POWERVR.host.event(event, value);
}

// Only asks; unlike POWERVR_idlestep it clears no flag and calls no endofrender.
bool POWERVR_rendering() { return POWERVR.renderpending && POWERVR.library != nullptr && !complete(); }

void POWERVR_idlestep() {
    if (POWERVR.library == nullptr) return;
    if (POWERVR.renderpending && complete()) {
        // Cleared before the callback, so that code called from it sees the render as finished.
        POWERVR.renderpending = false;
        if (POWERVR.endofrender != nullptr) POWERVR.endofrender();
    }
    if (POWERVR.fliprequested && !POWERVR.renderpending && !POWERVR.locked) {
        if (POWERVR.primary != nullptr) ddraw_flip(POWERVR.primary);
        // Dropped even without a primary surface, otherwise waits would run to their deadline.
        POWERVR.fliprequested = false;
    }
}

// A flip blocked by a locked page cannot finish here, so the result is then false after
// POWERVR_WAIT_MS.
bool POWERVR_waitidle() {
    const auto until = deadline();
    for (;;) {
        POWERVR_idlestep();
        if (busy() == 0) return true;
        if (Clock::now() >= until) return false;
        POWERVR_yield();
    }
}

void POWERVR_openframe() {
    if (POWERVR.library == nullptr) return;
    if (!POWERVR.frameopen || (POWERVR.renderpending && complete())) POWERVR_idlestep();
    if (POWERVR.frameopen) return;
    POWERVR.sgl.sgltri_startofframe(&POWERVR.context);
    // Remembers the tiles the frame began with; VEXHAL_clip compares against them and the flush
    // puts them back.
    std::memcpy(POWERVR.frameclip, POWERVR.context.cliptiles, sizeof POWERVR.frameclip);
    POWERVR.clipchanged = false;
    POWERVR.frameopen = true;
}

int32_t POWERVR_addresscallback(void*, SGL_SURFACE* surface) {
    // A flip can change which memory is the back surface, so it is let through before the address
    // is read.
    POWERVR_waitidle();
    POWERVR_displaylock(true);
    DDRAW_LockDesc desc{};
    if (surface == nullptr || POWERVR.back == nullptr || ddraw_lock(POWERVR.back, &desc) != DDRAW_OK) {
        POWERVR_displaylock(false);
        POWERVR_debug(1, "POWERVR_surfaceaddress - back surface could not be locked.\n");
        return SGL_ERRLOCK;
    }
    const int32_t format = POWERVR_texelformat(desc.format);
    surface->pixels = desc.pixels;
    surface->pitch = desc.pitch;
    surface->bits = format == TEXTURE_RGB_555 ? 15 : format == TEXTURE_RGB_565 ? 16 : 32;
    // The lock serves just to learn address and pitch; the library uses them after it is released.
    ddraw_unlock(POWERVR.back, desc.pixels);
    POWERVR_displaylock(false);
    POWERVR_applydeferred();
    return 0;
}

int32_t VEXHAL_clearwindow() {
    POWERVR_openframe();
    return 1;
}

int32_t VEXHAL_flushwindow() {
    if (POWERVR.selected == nullptr) POWERVR_fatal("POWERVR_flushwindow - VALID HARDWARE WINDOW NOT SET.\n");
    if (POWERVR.locked)
        POWERVR_fatal("POWERVR_flushwindow - SURFACE MUST BE UNLOCKED TO START HARDWARE RENDER.\n");
    if (POWERVR.frameopen && POWERVR.library != nullptr) {
        // A rectangle set inside the frame lasts only as long as the frame.
        std::memcpy(POWERVR.context.cliptiles, POWERVR.frameclip, sizeof POWERVR.frameclip);
        POWERVR.clipchanged = false;
        POWERVR.sgl.sgltri_render(&POWERVR.context);
        POWERVR.renderpending = true;
        POWERVR.frameopen = false;
    }
    return 1;
}

int32_t VEXHAL_pageflip() {
    // Repeated requests before the flip happens merge into one.
    POWERVR.fliprequested = true;
    POWERVR_idlestep();
    return 1;
}

int32_t VEXHAL_sync(int32_t kind) {
    if (POWERVR.locked) POWERVR_fatal("POWERVR_sync - CALLED WHILE USER HAS SURFACE LOCKED.\n");
    if (kind == 2) return ddraw_waitvblank(POWERVR.ddraw) == DDRAW_OK ? 1 : 0;
    if (kind == 0) {
        POWERVR_waitidle();
        // 0 when idle; after a timeout 1 or 2, by how many of render and flip are still
        // outstanding.
        return busy();
    }
    POWERVR_idlestep();
    return busy();
}

int32_t VEXHAL_clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t tw = tilesize(POWERVR.context.tilescale[0]), th = tilesize(POWERVR.context.tilescale[1]);
    int32_t* tiles = POWERVR.context.cliptiles;
    tiles[0] = x0 / tw;
    tiles[1] = y0 / th;
    // End tiles are inclusive. With 32-pixel tiles, 640 by 480 gives 19 and 14; a right edge at
    // 650 also gives 19, as a partly covered last tile is left out.
    tiles[2] = x1 / tw - 1;
    tiles[3] = y1 / th - 1;
    POWERVR.clipchanged =
        POWERVR.frameopen && std::memcmp(tiles, POWERVR.frameclip, sizeof POWERVR.frameclip) != 0;
    return 1;
}

int32_t VEXHAL_window(int32_t page) {
    if (POWERVR.locked) POWERVR_fatal("POWERVR_window - CALLED WHILE WINDOW LOCKED.\n");
    POWERVR.selected = page == 1 ? POWERVR.primary : page == 2 ? POWERVR.back : nullptr;
    // Page 0 deselects and succeeds; other unknown numbers deselect as well but return 0.
    return page == 0 || POWERVR.selected != nullptr ? 1 : 0;
}

VEXHAL_LOCK* VEXHAL_lockwindow() {
    if (POWERVR.selected == nullptr) POWERVR_fatal("POWERVR_lockwindow - NOT HARDWARE WINDOW SELECTED.\n");
    if (POWERVR.locked) return &POWERVR.lock;
    waitrender();
    POWERVR_displaylock(true);
    DDRAW_LockDesc desc{};
    int32_t result = ddraw_lock(POWERVR.selected, &desc);
    // A lost surface does not get its picture back by being restored, so the host is told before
    // the single retry.
    if (result == DDRAW_SURFACELOST) {
        ddraw_restore(POWERVR.selected);
        POWERVR_event(VEXHAL_EVENTLOST, 0);
        result = ddraw_lock(POWERVR.selected, &desc);
    }
    if (result != DDRAW_OK) {
        POWERVR_displaylock(false);
        return nullptr;
    }
    POWERVR.lock = {desc.pixels,
                    desc.pitch,
                    POWERVR_texelformat(desc.format),
                    desc.width,
                    desc.height,
                    POWERVR.selected == POWERVR.primary ? 0 : 1,
                    3};
    POWERVR.locked = true;
    // Kept apart from selected, which a mode change clears, so the unlock reaches the surface that
    // was locked.
    POWERVR.lockedsurface = POWERVR.selected;
    return &POWERVR.lock;
}

int32_t VEXHAL_unlockwindow(VEXHAL_LOCK* lock) {
    if (!POWERVR.locked) return 0;
    if (POWERVR.lockedsurface == nullptr) POWERVR_fatal("POWERVR_unlockwindow - SURFACE POINTER IS NULL!\n");
    if (POWERVR.renderpending) POWERVR_fatal("POWERVR_unlockwindow - HARDWARE IS RENDERING?!\n");
    ddraw_unlock(POWERVR.lockedsurface, lock != nullptr ? lock->pixels : POWERVR.lock.pixels);
    POWERVR_displaylock(false);
    POWERVR.locked = false;
    POWERVR.lockedsurface = nullptr;
    return 1;
}

int32_t VEXHAL_readrect(int32_t x, int32_t y, int32_t width, int32_t height, void* dest) {
    if (dest == nullptr) return 0;
    return copyrect(x, y, width, height, [dest](uint8_t* page, size_t at, size_t bytes) {
        std::memcpy(static_cast<uint8_t*>(dest) + at, page, bytes);
    });
}

int32_t VEXHAL_writerect(int32_t x, int32_t y, int32_t width, int32_t height, const void* src) {
    if (src == nullptr) return 0;
    return copyrect(x, y, width, height, [src](uint8_t* page, size_t at, size_t bytes) {
        std::memcpy(page, static_cast<const uint8_t*>(src) + at, bytes);
    });
}
