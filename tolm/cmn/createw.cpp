/*
 * Keeps the current drawing target as a by-value copy of a window record and manages the page lock
 * behind it. WINDOW_set releases the old lock, then copies a memory window or locks a display page
 * and copies the refreshed page record. The pixel routines work from that copy, so later changes
 * to the source record do not reach them. Page pixels are valid only until WINDOW_unlock, which
 * setting, flipping and restoring all go through.
 */
#include "tolm/cmn/createw.h"

#include <cstdio>
#include <cstring>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/textpc.h"

namespace {

WINDOW current;
WINDOW visible;
WINDOW hidden;
// Non-null only while a page is locked; at most one page is locked at a time.
VEXHAL_LOCK* lock;
// An 8 x 8 memory window made the first time a page cannot be locked, then reused, so that drawing
// still has pixels to write to.
WINDOW* fallback;

int32_t modedepth() { return GRAPH_MODESETTINGS.depth ? GRAPH_MODESETTINGS.depth : 16; }

// Leaves vexhalid, shape and pixels alone; the caller sets those.
void describe(WINDOW* w, int32_t width, int32_t height, int32_t type, int32_t pitch) {
    w->magic = WINDOW_MAGIC;
    w->width = width;
    w->height = height;
    w->type = static_cast<uint8_t>(type);
    w->bits = static_cast<uint8_t>(SHAPE_depth(type));
    w->storagebits = static_cast<uint8_t>(SHAPE_storagebits(type));
    w->shift = WINDOW_shift(w->storagebits);
    w->clipx0 = w->clipy0 = 0;
    w->clipx1 = width;
    w->clipy1 = height;
    w->pitch = pitch;
}

void clearcurrent() {
    uint8_t type = visible.type;
    uint8_t bits = visible.bits;
    current = {};
    current.type = type;
    current.bits = bits;
}

}  // namespace

int8_t WINDOW_shift(int32_t storagebits) {
    // Each halving adds one: 16 takes four, giving 1; 8 gives 0; 4 gives -1; 24 halves to 12, 6,
    // 3, 1 and also gives 1.
    int8_t shift = -3;
    for (int32_t b = storagebits; b > 1; b >>= 1) ++shift;
    return shift;
}

int32_t SHAPE_typeforformat(int32_t format) {
    // The top bit is masked off because SHAPE_textureformat uses it as a flag beside the format.
    switch (format & 0x7FFFFFFF) {
    case TEXTURE_INDEX_4: return 0x7A;
    case TEXTURE_INDEX_8: return 0x7B;
    case TEXTURE_ARGB_1555: return 0x7E;
    case TEXTURE_RGB_565: return 0x78;
    case TEXTURE_RGB_888: return 0x7F;
    case TEXTURE_ARGB_8888: return 0x7D;
    case TEXTURE_ARGB_4444: return 0x6D;
    case TEXTURE_RGB_555: return 0x7E;
    default: return 0;
    }
}

WINDOW* WINDOW_create(int32_t width, int32_t height, int32_t depth, uint32_t flags, int report) {
    // The limits also keep the size below in range: 16384 * 4 * 8192 is 536870912 bytes, which
    // fits int32_t with the header added.
    if (width < 0 || width > WINDOW_MAXWIDTH || height < 0 || height > WINDOW_MAXHEIGHT) {
        if (report)
            SYS_ABORT("WINDOW_create - INVALID WINDOW DIMENSIONS\nrequested: %dx%dx%d maximum: %dx%d\n",
                      width, height, depth, WINDOW_MAXWIDTH, WINDOW_MAXHEIGHT);
        return nullptr;
    }
    if (depth == 0) depth = modedepth();
    int32_t type = SHAPE_typefordepth(depth);
    if (type == 0) {
        if (report)
            SYS_ABORT("WINDOW_create - INVALID DEPTH\nrequested: %dx%dx%d BPP MUST BE 1,4,8,15,16,24,OR 32\n",
                      width, height, depth);
        return nullptr;
    }
    int32_t pitch = SHAPE_pitch(type, width);
    int32_t size = pitch * height + WINDOW_HEADERSIZE;
    char name[48];
    std::snprintf(name, sizeof name, "%dx%dx%d", width, height, depth);
    auto* block = static_cast<uint8_t*>(MEM_reserve(name, size, flags));
    if (block == nullptr) {
        // Raised before the report because SYS_abort runs the dump hook only when this is nonzero.
        ++SYS_abortdumps;
        if (report)
            SYS_ABORT("WINDOW_create - OUT OF MEMORY\nrequested: %dx%dx%d bytes: %d available: %d\n", width,
                      height, depth, size, MEM_largestfree());
        return nullptr;
    }
    // Only the header is zeroed; the pixels keep whatever the allocation holds.
    std::memset(block, 0, WINDOW_HEADERSIZE);
    auto* w = reinterpret_cast<WINDOW*>(block);
    // The shape header ends exactly where the pixels begin, so shape + 1 is the pixel address;
    // rounding padding falls between the record and this header.
    auto* shape = reinterpret_cast<SHAPE*>(block + WINDOW_HEADERSIZE - sizeof(SHAPE));
    shape->type = static_cast<uint8_t>(type);
    shape->width = static_cast<uint16_t>(width);
    shape->height = static_cast<uint16_t>(height);
    describe(w, width, height, type, pitch);
    w->shape = shape;
    w->pixels = block + WINDOW_HEADERSIZE;
    return w;
}

WINDOW* WINDOW_createdefault(int32_t width, int32_t height, int32_t depth, uint32_t flags) {
    return WINDOW_create(width, height, depth, flags, SYS_reporterrors);
}

WINDOW* WINDOW_createquiet(int32_t width, int32_t height, int32_t depth, uint32_t flags) {
    return WINDOW_create(width, height, depth, flags, 0);
}

WINDOW* WINDOW_fromshape(SHAPE* shape, uint32_t flags) {
    WINDOW* w = WINDOW_createdefault(shape->width, shape->height, SHAPE_depth(shape->type), flags);
    if (w == nullptr) return nullptr;
    w->shape = shape;
    w->pixels = shape + 1;
    // Creation derived a type from the depth alone; the shape's own code replaces it.
    w->type = shape->type;
    // Cuts off the embedded header and pixels, which is possible only now that w points into the
    // given shape. w is used afterwards, so the block has to stay in place.
    MEM_resize(w, static_cast<int32_t>(sizeof(WINDOW)));
    return w;
}

void WINDOW_destroy(WINDOW* window) {
    if (window == nullptr) return;
    // The current window is a copy, so the match is made on the shape pointer rather than the
    // record's address.
    if (window->shape != nullptr && window->shape == current.shape) WINDOW_unset();
    if (window == fallback) fallback = nullptr;
    window->type = 0;
    window->bits = 0;
    window->magic = WINDOW_DEADMAGIC;
    MEM_free(window);
}

void WINDOW_initpages() {
    visible = {};
    hidden = {};
    visible.magic = hidden.magic = WINDOW_MAGIC;
    visible.vexhalid = 1;
    hidden.vexhalid = 2;
}

void WINDOW_clearcurrent() { clearcurrent(); }

void WINDOW_selectpage(int32_t page) {
    current = visible;
    current.vexhalid = static_cast<uint8_t>(page);
    current.pixels = nullptr;
    current.pitch = 0;
}

void WINDOW_unlock() {
    // Does nothing without a lock, so callers need not check first.
    if (lock == nullptr) return;
    VEXHAL_procs.unlockwindow(lock);
    current.pixels = nullptr;
    if (current.vexhalid == 1) visible.pixels = nullptr;
    if (current.vexhalid == 2) hidden.pixels = nullptr;
    lock = nullptr;
    VEXHAL_procs.window(0);
}

int32_t WINDOW_lockdisplay(WINDOW* window) {
    // On failure the record is left as it was and no lock is held.
    if (VEXHAL_procs.window == nullptr || !VEXHAL_procs.window(window->vexhalid)) return 0;
    VEXHAL_LOCK* l = VEXHAL_procs.lockwindow();
    if (l == nullptr) return 0;
    uint8_t id = window->vexhalid;
    int32_t type = SHAPE_typeforformat(l->format);
    describe(window, l->width, l->height, type, l->pitch);
    window->vexhalid = id;
    window->shape = nullptr;
    window->pixels = l->pixels;
    lock = l;
    return 1;
}

int32_t WINDOW_set(const WINDOW* window) {
    WINDOW_unlock();
    if (window == nullptr) {
        clearcurrent();
        return 1;
    }
    // Numbers 0 and 255 skip this branch and are copied as memory windows.
    if (window->vexhalid >= 1 && window->vexhalid <= 254) {
        // The page records are the ones a lock refreshes; others lock a copy.
        WINDOW* target = window == &visible ? &visible : window == &hidden ? &hidden : nullptr;
        WINDOW copy = *window;
        if (target == nullptr) target = &copy;
        if (!WINDOW_lockdisplay(target)) {
            // The call still returns 0, but leaves the fallback, or an empty window, as current.
            if (fallback == nullptr) fallback = WINDOW_createquiet(8, 8, modedepth(), 0);
            if (fallback != nullptr)
                current = *fallback;
            else
                clearcurrent();
            return 0;
        }
        current = *target;
        return 1;
    }
    current = *window;
    return 1;
}

int32_t WINDOW_unset() { return WINDOW_set(nullptr); }
int32_t WINDOW_display() { return WINDOW_set(&visible); }
int32_t WINDOW_hidden() { return WINDOW_set(&hidden); }
WINDOW* WINDOW_displayrecord() { return &visible; }
WINDOW* WINDOW_hiddenrecord() { return &hidden; }
const WINDOW* WINDOW_current() { return &current; }
int32_t WINDOW_vexhalid() { return current.vexhalid; }

void WINDOW_savestate(WINDOW_SAVE* save) {
    save->current = current;
    save->visible = visible;
}

void WINDOW_restorestate(const WINDOW_SAVE* save) {
    WINDOW_unlock();
    current = save->current;
    visible = save->visible;
    // A page without pixels was selected but not locked, so it is only selected again. Any other
    // state goes through WINDOW_set, which takes a new lock, because a saved page pointer ended
    // with the unlock.
    if (current.vexhalid >= 1 && current.vexhalid <= 254 && current.pixels == nullptr) {
        if (VEXHAL_procs.window != nullptr) VEXHAL_procs.window(current.vexhalid);
    } else {
        // WINDOW_set overwrites current, so it is given a copy to read from.
        WINDOW copy = current;
        WINDOW_set(&copy);
    }
}

int32_t WINDOW_refresh() {
    WINDOW_SAVE save;
    WINDOW_savestate(&save);
    // Dropping and retaking the lock gives a locked page a fresh pixel address.
    WINDOW_unset();
    WINDOW_restorestate(&save);
    return 1;
}

void WINDOW_flip() {
    WINDOW_unlock();
    if (VEXHAL_procs.pageflip != nullptr) VEXHAL_procs.pageflip();
}

void WINDOW_flush() {
    if (VEXHAL_procs.flushwindow != nullptr) VEXHAL_procs.flushwindow();
}

intptr_t GRAPH_pixeloffset(int32_t x, int32_t y) {
    // With pitch 128 and 16-bit pixels, (3, 2) gives 256 + 6 = 262. For 4-bit pixels the result is
    // the byte that holds the pixel, so x = 4 and x = 5 both give 2.
    return static_cast<intptr_t>(current.pitch) * y + ((static_cast<intptr_t>(current.storagebits) * x) >> 3);
}

uint8_t* GRAPH_pixeladdress(int32_t x, int32_t y) {
    return static_cast<uint8_t*>(current.pixels) + GRAPH_pixeloffset(x, y);
}

void GRAPH_clearclip(uint32_t colour) {
    GRAPH_fillrect(current.clipx0, current.clipy0, current.clipx1 - current.clipx0,
                   current.clipy1 - current.clipy0, colour);
}
