/*
 * Records the rectangles drawn over in each frame and, after the page flip, paints the background
 * back over them. Two lists live in one allocated block: the current one is filled through
 * DIRTY_NewRect and DIRTY_GrowRect, and DIRTY_Flush restores both and then swaps them. A flag
 * marks a frame whose drawing is on no list, which makes the next restore cover the whole screen.
 * Recording needs both the software render class and a block from DIRTY_Alloc.
 */
#include "game/render/dirty.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "game/render/scene.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/screensize.h"
#include "tolm/pc/set3d.h"

namespace {

constexpr int32_t LISTS = 3;  // current, previous and one the lists never use
// Keeps the block's byte size within int32_t: three lists of 20-byte rectangles allow a capacity
// of at most 35791394.
constexpr int32_t MAXCAPACITY = INT32_MAX / (LISTS * static_cast<int32_t>(sizeof(DirtyRect)));

// write is the next free slot of the current list and open the rectangle being grown; capacity is
// the length of one list, not of the block.
struct DirtyState {
    DirtyRect* block = nullptr;
    int32_t capacity = 0;
    DirtyRect* current = nullptr;
    DirtyRect* previous = nullptr;
    int32_t count = 0;
    int32_t previousCount = 0;
    DirtyRect* write = nullptr;
    DirtyRect* open = nullptr;
    bool collapsed = false;  // the frame ran out of room: one whole-screen rectangle
    // The last frame drew on its page without keeping its rectangles (drawn whole).
    bool previousUnrecorded = true;
};
DirtyState dirty;

bool recording() { return RenderClass == RENDERCLASS_SOFTWARE && dirty.block != nullptr; }

void startlist(DirtyRect* list) {
    dirty.current = list;
    dirty.count = 0;
    dirty.write = list;
    // open points at slot 0 while count is still 0. A point added before any rectangle is opened
    // lands in an uncounted slot, which the next DIRTY_NewRect overwrites.
    dirty.open = list;
    dirty.collapsed = false;
}

// Past the list's room the frame is restored whole: one rectangle over the page.
void collapse() {
    const GRAPH_SCREENSIZE screen = GRAPH_screensize();
    // Slot 0 always exists here, because DIRTY_Alloc refuses a capacity below 1.
    dirty.current[0] = {0, 0, 0, screen.width - 1, screen.height - 1};
    dirty.count = 1;
    dirty.open = dirty.current;
    dirty.write = dirty.current + 1;
    dirty.collapsed = true;
}

// Edges can hold the extreme int32_t values, so sums are made in 64 bits and limited here instead
// of overflowing.
int32_t clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Stored edges are inclusive while the clip's right and bottom are passed one further. With line
// doubling rows 10 to 19 cover screen rows 20 to 39, so the clip runs from 20 to 40; columns are
// not doubled.
void restore(const DirtyRect& r, const SHAPE* background) {
    if (r.doubled != 0)
        GRAPH_setclip(r.left, clamped(2 * int64_t{r.top}), clamped(int64_t{r.right} + 1),
                      clamped(2 * int64_t{r.bottom} + 2));
    else
        GRAPH_setclip(r.left, r.top, clamped(int64_t{r.right} + 1), clamped(int64_t{r.bottom} + 1));
    SHAPE_draw(background, 0, 0);
}

void restorescreen(const SHAPE* background) {
    const GRAPH_SCREENSIZE screen = GRAPH_screensize();
    restore({0, 0, 0, screen.width - 1, screen.height - 1}, background);
}

// Draws into the page the module draws on next, with the background window's shape.
template <typename Restore>
void ondisplaypage(Restore restoring) {
    const WINDOW* scene = SoftwareModeWindows.scene;
    const WINDOW* display = SoftwareModeWindows.display;
    if (scene == nullptr || scene->shape == nullptr || display == nullptr) return;
    if (VEXHAL_procs.window == nullptr || VEXHAL_procs.lockwindow == nullptr) return;
    VEXHAL_procs.window(2);
    // The callback draws while the window is locked and display is the target; the target is
    // released before the lock.
    VEXHAL_LOCK* lock = VEXHAL_procs.lockwindow();
    WINDOW_set(display);
    restoring(scene->shape);
    WINDOW_unset();
    VEXHAL_procs.unlockwindow(lock);
    VEXHAL_procs.window(2);
}

// The page drawn next is the one just drawn (one page) or the one shown the frame before
// (two pages): this frame's rectangles and the last frame's are restored, and the whole
// screen when the last frame's drawing was never recorded.
void restoreall() {
    if (dirty.count == 0 && dirty.previousCount == 0 && !dirty.previousUnrecorded) return;
    ondisplaypage([](const SHAPE* background) {
        // The whole screen includes anything on the lists, so they need not be walked as well.
        if (dirty.previousUnrecorded) {
            restorescreen(background);
            return;
        }
        for (int32_t i = 0; i < dirty.count; ++i) restore(dirty.current[i], background);
        for (int32_t i = 0; i < dirty.previousCount; ++i) restore(dirty.previous[i], background);
    });
}

}  // namespace

void DIRTY_Alloc(int32_t capacity) {
    if (RenderClass != RENDERCLASS_SOFTWARE) return;
    // Freeing first means that a refused capacity or a failed allocation leaves no block, which
    // turns recording off.
    DIRTY_Free();
    if (capacity < 1 || capacity > MAXCAPACITY) return;
    char name[32];
    std::snprintf(name, sizeof name, "cvZONE%d", capacity);
    const int32_t bytes = capacity * LISTS * static_cast<int32_t>(sizeof(DirtyRect));
    void* block = MEM_alloc(name, bytes, MEM_defaultflags);
    if (block == nullptr) return;
    std::memset(block, 0, static_cast<size_t>(bytes));
    dirty.block = static_cast<DirtyRect*>(block);
    dirty.capacity = capacity;
    DIRTY_Reset();
    // Must follow DIRTY_Reset, which sets this flag.
    dirty.previousUnrecorded = false;  // fresh lists: no frame drawn yet
}

void DIRTY_Free() {
    if (dirty.block != nullptr) MEM_free(dirty.block);
    dirty = DirtyState{};
}

// Emptying the lists loses track of what is on the page, so the flag asks for a whole-screen
// restore next time. The previous list starts one capacity into the block.
void DIRTY_Reset() {
    startlist(dirty.block);
    dirty.previous = dirty.block != nullptr ? dirty.block + dirty.capacity : nullptr;
    dirty.previousCount = 0;
    dirty.previousUnrecorded = true;
}

// Leaves the flag set; DIRTY_Flush or a new DIRTY_Alloc clears it.
void DIRTY_CleanPage() {
    if (dirty.block != nullptr && dirty.previousUnrecorded) ondisplaypage(restorescreen);
}

// A new rectangle starts inside out, with its minimums at INT32_MAX and its maximums at INT32_MIN,
// so the first point sets all four edges: growing by (5, 7) gives 5, 7, 5, 7.
void DIRTY_NewRect() {
    if (!recording() || dirty.collapsed) return;
    if (dirty.count == dirty.capacity) {
        collapse();
        return;
    }
    *dirty.write = {SCENE_HalfHeight != 0 ? 1 : 0, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    dirty.open = dirty.write;
    ++dirty.write;
    ++dirty.count;
}

void DIRTY_GrowRect(int32_t x, int32_t y) {
    if (!recording()) return;
    DirtyRect& r = *dirty.open;
    r.left = std::min(r.left, x);
    r.top = std::min(r.top, y);
    r.right = std::max(r.right, x);
    r.bottom = std::max(r.bottom, y);
}

void DIRTY_AddRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!recording()) return;
    DIRTY_NewRect();
    DIRTY_GrowRect(x, y);
    // The far corner is inclusive: x = 10 with width 5 covers columns 10 to 14.
    DIRTY_GrowRect(clamped(int64_t{x} + width - 1), clamped(int64_t{y} + height - 1));
}

void DIRTY_Flush() {
    // The flip comes first because the restore must go to the page drawn on next; it happens even
    // when there are no lists.
    if (VEXHAL_procs.pageflip != nullptr) VEXHAL_procs.pageflip();
    if (dirty.block == nullptr) return;
    restoreall();
    // The finished list becomes the previous one, and the older list, just restored, is emptied
    // for the new frame.
    DirtyRect* finished = dirty.current;
    dirty.previousCount = dirty.count;
    dirty.previousUnrecorded = false;
    startlist(dirty.previous);
    dirty.previous = finished;
}

int32_t DIRTY_Capacity() { return dirty.capacity; }
int32_t DIRTY_CurrentCount() { return dirty.count; }
int32_t DIRTY_PreviousCount() { return dirty.previousCount; }

const DirtyRect* DIRTY_Current(int32_t index) {
    return index >= 0 && index < dirty.count ? &dirty.current[index] : nullptr;
}

const DirtyRect* DIRTY_Previous(int32_t index) {
    return index >= 0 && index < dirty.previousCount ? &dirty.previous[index] : nullptr;
}
