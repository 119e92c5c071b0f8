/*
 * Records the rectangles drawn into the back buffer, and on a flip copies them to the visible page
 * and clears them for the next frame. ZONE_init must come first; ZONE_new or ZONE_addrect then
 * opens a zone, ZONE_add grows it, and ZONE_flip merges the previous and current lists before
 * swapping them. All of this works on one global manager, whose three lists share a single memory
 * block.
 */
#include "tolm/pc/zone.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/video.h"

ZONE_MANAGER ZONE_manager;

namespace {

ZONE_MANAGER& z = ZONE_manager;

// Inverted corners make the first ZONE_add set both ends, since min and max against these extremes
// yield the added point itself.
constexpr ZONE EMPTY = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

bool ready(const char* routine) {
    if (z.zone != nullptr) return true;
    SYS_ABORT("%s - ZONE MANAGER NOT INITIALIZED.  MUST CALL ZONE_init().\n", routine);
    return false;
}

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Exclusive far edge of an inclusive coordinate.
int32_t after(int32_t v) { return clamp32(int64_t{v} + 1); }

// Zones meet only when they share more than a line; a piece left beside a zone is kept
// down to one pixel, so thin strips are not lost.
bool meets(const ZONE& a) { return a.x0 < a.x1 && a.y0 < a.y1; }
bool holds(const ZONE& a) { return a.x0 <= a.x1 && a.y0 <= a.y1; }

// Disjoint zones give inverted corners, which both meets and holds reject.
ZONE intersect(const ZONE& a, const ZONE& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Past capacity the last merged zone grows to cover the piece: pixels may then be
// copied twice, but none is missed.
void append(const ZONE& r) {
    if (z.mergedcount < z.capacity) {
        z.merged[z.mergedcount++] = r;
        return;
    }
    ZONE& last = z.merged[z.capacity - 1];
    last = {std::min(last.x0, r.x0), std::min(last.y0, r.y0), std::max(last.x1, r.x1),
            std::max(last.y1, r.y1)};
}

// Adds only what the merged list lacks, by cutting r around the first zone it meets and recursing
// on the pieces. With {10,10,19,19} merged, r {15,15,29,29} leaves {15,20,29,29} below; the right
// piece {20,15,29,29} meets that one and shrinks to {20,15,29,19}.
void splitadd(const ZONE& r) {
    for (int32_t i = 0; i < z.mergedcount; ++i) {
        // Held by value because append, reached through the recursion, may grow a merged zone in
        // place.
        const ZONE m = z.merged[i];
        if (!meets(intersect(r, m))) continue;
        const ZONE parts[4] = {
            {0, 0, INT32_MAX, clamp32(int64_t{m.y0} - 1)},  // above
            {0, after(m.y1), INT32_MAX, INT32_MAX},         // below
            {0, 0, clamp32(int64_t{m.x0} - 1), INT32_MAX},  // left
            {after(m.x1), 0, INT32_MAX, INT32_MAX},         // right
        };
        for (const ZONE& box : parts) {
            ZONE piece = intersect(r, box);
            if (holds(piece)) splitadd(piece);
        }
        return;
    }
    append(r);
}

void setclipto(const ZONE& r) { GRAPH_setclip(r.x0, r.y0, after(r.x1), after(r.y1)); }

}  // namespace

void ZONE_defaultclear() { GRAPH_clearclip(0); }

void ZONE_shutdown() {
    if (z.block != nullptr) MEM_free(z.block);
    z = ZONE_MANAGER{};
}

void ZONE_init(ZONE_CLEAR clear, int32_t count) {
    // Registered once: a manager started again after ZONE_shutdown needs no second entry.
    static bool registered = false;
    if (z.block == nullptr && !registered) {
        SYS_atexit(ZONE_shutdown);
        registered = true;
    }
    // Frees the block of an earlier init and leaves the zone pointer null, so if the allocation
    // fails, later calls stop in ready.
    ZONE_shutdown();
    count = std::max(count, 1);
    char name[32];
    std::snprintf(name, sizeof name, "QZZone %d", count);
    auto* block =
        static_cast<ZONE*>(MEM_alloc(name, count * 3 * static_cast<int32_t>(sizeof(ZONE)), MEM_defaultflags));
    if (block == nullptr) return;
    z.block = block;
    z.capacity = count;
    z.current = block;
    z.previous = block + count;
    z.merged = block + 2 * count;
    ZONE_setclear(clear);
    ZONE_reset();
    // Must follow ZONE_reset, which zeroes this count.
    z.fullclears = 2;
    ZONE_new();
    ZONE_addrect(0, 0, INT32_MAX, INT32_MAX);
}

void ZONE_setclear(ZONE_CLEAR clear) { z.clear = clear != nullptr ? clear : ZONE_defaultclear; }

void ZONE_reset() {
    if (z.block == nullptr) return;
    z.currentcount = z.previouscount = z.mergedcount = 0;
    z.write = 0;
    z.zone = z.current;
    z.fullclears = 0;
}

void ZONE_new() {
    if (!ready("ZONE_new")) return;
    // A full list keeps growing its last zone.
    if (z.write >= z.capacity) {
        z.zone = &z.current[z.capacity - 1];
        return;
    }
    z.zone = &z.current[z.write++];
    *z.zone = EMPTY;
    z.currentcount = z.write;
}

// Needs a ZONE_new since the last flip: without one the point lands in a slot that is not counted
// and that the next ZONE_new empties.
void ZONE_add(int32_t x, int32_t y) {
    if (!ready("ZONE_add")) return;
    ZONE& c = *z.zone;
    c = {std::min(c.x0, x), std::min(c.y0, y), std::max(c.x1, x), std::max(c.y1, y)};
}

void ZONE_addrect(int32_t x, int32_t y, int32_t width, int32_t height) {
    ZONE_new();
    ZONE_add(x, y);
    // The far corner is inclusive, so x 5 with width 10 ends at 14; the 64-bit sum keeps huge
    // sizes from overflowing.
    ZONE_add(clamp32(int64_t{x} + width - 1), clamp32(int64_t{y} + height - 1));
}

void ZONE_flip() {
    if (!ready("ZONE_flip")) return;
    WINDOW_SAVE save;
    WINDOW_savestate(&save);
    const SHAPE* back = save.current.shape;
    const bool intoshape = save.current.vexhalid == 255;

    z.mergedcount = 0;
    // The previous frame's zones are copied too, so that what was drawn there and since cleared
    // also leaves the visible page.
    for (int32_t i = 0; i < z.previouscount; ++i) splitadd(z.previous[i]);
    for (int32_t i = 0; i < z.currentcount; ++i) splitadd(z.current[i]);

    if (intoshape) {
        for (int32_t i = 0; i < z.mergedcount; ++i) {
            const ZONE& r = z.merged[i];
            WINDOW_setclip(WINDOW_displayrecord(), r.x0, r.y0, after(r.x1), after(r.y1));
            movevideowindow();
        }
    } else {
        WINDOW_display();
        for (int32_t i = 0; i < z.mergedcount && back != nullptr; ++i) {
            setclipto(z.merged[i]);
            SHAPE_drawat(back);
        }
    }
    // The caller's window state returns before the clears, so they act on it and not on the
    // display; the last restore undoes the clip changes they make.
    WINDOW_restorestate(&save);
    WINDOW_savestate(&save);

    if (z.fullclears == 0) {
        for (int32_t i = 0; i < z.currentcount; ++i) {
            setclipto(z.current[i]);
            z.clear();
        }
    } else {
        z.clear();
        --z.fullclears;
    }

    // This frame's list becomes the previous one, and the old list's storage is reused for the
    // next frame.
    std::swap(z.current, z.previous);
    z.previouscount = z.currentcount;
    z.currentcount = 0;
    z.write = 0;
    z.zone = z.current;
    WINDOW_restorestate(&save);
}
