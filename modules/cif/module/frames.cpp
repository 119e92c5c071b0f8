/*
 * Handles the pages drawn into: choosing one, clearing, showing, clipping and giving direct access
 * to its memory. Entries that touch surfaces end the render first and begin it again, on failure
 * too. RAGE.page names the current page for clear, lock and flip, and VEXHAL_window changes it. A
 * lock spans two calls: the render stays ended and the display lock held until
 * VEXHAL_unlockwindow.
 */
#include <algorithm>
#include <cstring>

#include "modules/cif/module/rage.h"

namespace {

// A lock of the current page and the host's display lock around it.
struct PageLock {
    // Must stay first: VEXHAL_unlockwindow casts the host's record pointer back to the whole lock.
    VEXHAL_LOCK record;
    DDRAW_Surface* surface;
};

int32_t bytesof(int32_t format) {
    return format == TEXTURE_ARGB_8888 ? 4
           : format == TEXTURE_RGB_888 ? 3
           : format == TEXTURE_INDEX_8 ? 1
                                       : 2;
}

void displaylock(bool enter) {
    // The module's own callback wins over the host's; with neither, no display lock is taken.
    if (RAGE.displaylock != nullptr)
        RAGE.displaylock(enter ? 1 : 0);
    else if (RAGE.host.displaylock != nullptr)
        RAGE.host.displaylock(enter ? 1 : 0);
}

// The clear colour, kept as 1555, in the page's own format.
uint32_t clearvalue() {
    const uint32_t c = RAGE.background;
    const uint32_t r = c >> 10 & 31, g = c >> 5 & 31, b = c & 31;
    switch (RAGE.pageformat) {
    // Green's top bit is repeated at the bottom, so full stays full: 31 becomes 63, 16 becomes 33.
    // A background of 0x4210 thus gives 0x8430 here and 0xFF848484 below.
    case TEXTURE_RGB_565: return r << 11 | (g << 1 | g >> 4) << 5 | b;
    case TEXTURE_ARGB_8888:
        return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
    default: return c;
    }
}

}  // namespace

DDRAW_Surface* RAGE_pagesurface(int32_t page) {
    switch (page) {
    // A windowed mode shows its picture by blitting from offscreen, so page 1 means that surface
    // rather than the primary.
    case 1: return RAGE.windowed ? RAGE.offscreen : RAGE.primary;
    case 2: return RAGE.back;
    case 3: return RAGE.third;
    default: return nullptr;
    }
}

bool RAGE_pointat(DDRAW_Surface* surface) {
    DDRAW_LockDesc desc{};
    if (surface == nullptr || ddraw_lock(surface, &desc) != DDRAW_OK) return false;
    ddraw_unlock(surface, desc.pixels);
    return RAGE_setcontext(CIF_DRAWSURFACE, reinterpret_cast<intptr_t>(desc.pixels)) &&
           RAGE_setcontext(CIF_DRAWPITCH, desc.pitch);
}

int32_t VEXHAL_window(int32_t page) {
    DDRAW_Surface* surface = RAGE_pagesurface(page);
    if (surface == nullptr) return 0;
    RAGE_endrender();
    const bool pointed = RAGE_pointat(surface);
    // A surface that cannot be pointed at leaves the page number as it was.
    if (pointed) RAGE.page = page;
    RAGE_beginrender();
    return pointed ? 1 : 0;
}

int32_t VEXHAL_clearwindow() {
    DDRAW_Surface* surface = RAGE_pagesurface(RAGE.page);
    if (surface == nullptr) return 0;
    RAGE_endrender();
    // The depth surface is reset along with the page, but only the colour fill decides the result.
    if (RAGE.depth != nullptr) ddraw_fill(RAGE.depth, 0xFFFF);
    const bool filled = ddraw_fill(surface, clearvalue()) == DDRAW_OK;
    RAGE_beginrender();
    return filled ? 1 : 0;
}

int32_t VEXHAL_flushwindow() { return 1; }

int32_t VEXHAL_pageflip() {
    if (RAGE.primary == nullptr) return 0;
    RAGE_endrender();
    bool shown = false;
    if (RAGE.windowed) {
        // A blit the display keeps refusing (a lost surface) drops the frame rather than
        // stalling the program.
        for (int32_t tries = 0; tries < RAGE_BLITTRIES && !shown; ++tries)
            shown = ddraw_blittowindow(RAGE.offscreen) == DDRAW_OK;
        if (!shown)
            RAGE_message("RAGE_pageflip - window blit refused %d times, frame dropped.\n", RAGE_BLITTRIES);
    } else {
        shown = ddraw_flip(RAGE.primary) == DDRAW_OK;
        // The flip moved the pages' memory: the context follows the page it draws into.
        if (shown && RAGE.page != 0) RAGE_pointat(RAGE_pagesurface(RAGE.page));
    }
    RAGE_beginrender();
    return shown ? 1 : 0;
}

int32_t VEXHAL_sync(int32_t kind) {
    RAGE_endrender();
    if (kind == 2)
        ddraw_waitvblank(RAGE.ddraw);
    else
        ddraw_flipstatus(RAGE.primary);
    RAGE_beginrender();
    return 0;
}

int32_t VEXHAL_clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Kept in RAGE because the context is given its address; with no context the rectangle is only
    // stored.
    RAGE.scissor = {x0, y0, x1, y1};
    if (RAGE.context == 0) return 1;
    return RAGE.cif.ContextSetState(RAGE.context, CIF_SCISSOR, reinterpret_cast<intptr_t>(&RAGE.scissor)) ==
                   CIF_OK
               ? 1
               : 0;
}

VEXHAL_LOCK* VEXHAL_lockwindow() {
    DDRAW_Surface* surface = RAGE_pagesurface(RAGE.page);
    if (surface == nullptr) return nullptr;
    RAGE_endrender();
    displaylock(true);
    DDRAW_LockDesc desc{};
    if (ddraw_lock(surface, &desc) != DDRAW_OK) {
        // Both steps are undone, so a failed lock leaves neither the display lock held nor the
        // render ended.
        displaylock(false);
        RAGE_beginrender();
        return nullptr;
    }
    PageLock* lock = new PageLock{};
    lock->surface = surface;
    lock->record = {
        desc.pixels, desc.pitch, RAGE.pageformat, desc.width, desc.height, RAGE.page == 1 ? 0 : 1, 3};
    // The host holds the record until it passes it to VEXHAL_unlockwindow, which frees it.
    return &lock->record;
}

int32_t VEXHAL_unlockwindow(VEXHAL_LOCK* record) {
    if (record == nullptr) return 0;
    PageLock* lock = reinterpret_cast<PageLock*>(record);  // the record is the lock's first member
    // The address goes back to ddraw_unlock from the record, so the host must leave that field
    // unchanged.
    const bool unlocked = ddraw_unlock(lock->surface, record->pixels) == DDRAW_OK;
    delete lock;
    displaylock(false);
    RAGE_beginrender();
    return unlocked ? 1 : 0;
}

namespace {

// Copies rows between the page and memory of the page's format, clipped to the page.
int32_t copyrect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out, const uint8_t* in) {
    VEXHAL_LOCK* lock = VEXHAL_lockwindow();
    if (lock == nullptr) return 0;
    const int32_t bytes = bytesof(lock->format);
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + width, lock->width), y1 = std::min(y + height, lock->height);
    // Testing x0 < x1 stops a rectangle wholly to one side from giving a negative width that the
    // casts would make huge; nothing is copied and the result is still 1.
    for (int32_t row = y0; row < y1 && x0 < x1; ++row) {
        uint8_t* page =
            static_cast<uint8_t*>(lock->pixels) + static_cast<ptrdiff_t>(row) * lock->pitch + x0 * bytes;
        // The host's memory is packed at the full width asked for, so clipped pixels still take up
        // space: x = -2 and width 4 at two bytes start 4 bytes in and copy 4 bytes per row.
        const size_t at =
            (static_cast<size_t>(row - y) * static_cast<size_t>(width) + static_cast<size_t>(x0 - x)) *
            static_cast<size_t>(bytes);
        const size_t n = static_cast<size_t>(x1 - x0) * static_cast<size_t>(bytes);
        if (out != nullptr) std::memcpy(out + at, page, n);
        if (in != nullptr) std::memcpy(page, in + at, n);
    }
    VEXHAL_unlockwindow(lock);
    return 1;
}

}  // namespace

int32_t VEXHAL_readrect(int32_t x, int32_t y, int32_t width, int32_t height, void* dest) {
    // Refused before the render is ended or the page locked, so a bad request disturbs nothing.
    if (dest == nullptr || width <= 0 || height <= 0) return 0;
    return copyrect(x, y, width, height, static_cast<uint8_t*>(dest), nullptr);
}

int32_t VEXHAL_writerect(int32_t x, int32_t y, int32_t width, int32_t height, const void* src) {
    if (src == nullptr || width <= 0 || height <= 0) return 0;
    return copyrect(x, y, width, height, nullptr, static_cast<const uint8_t*>(src));
}
