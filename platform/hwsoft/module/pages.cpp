/*
 * Keeps the display pages in plain memory and brings the visible one to the window. Setting a mode
 * allocates the pages and, when asked, one depth buffer; drawing then gets the selected page from
 * hw_target and reports changes through hw_touched. A flip rotates the indices in HW.order, so no
 * pixels move between pages. VEXHAL_init has to come before a mode can be set, and a held page
 * lock refuses mode changes and holds back hw_showfront.
 */
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/hwsoft/module/hwsoft.h"

namespace {

// A flip or a finish waits this long at most for the window to catch up.
constexpr auto PRESENTWAIT = std::chrono::milliseconds(100);

// Null while no mode is set, which is how the functions here find out that there are no pages.
const VEXHAL_MODE* currentmode() { return hw_mode(HW.mode); }

int32_t bytesperpixel(const VEXHAL_MODE* m) { return m->depth / 8; }

// Index into pages of the visible page (0) or the back page (1).
int32_t pageindex(int32_t buffer) { return HW.order[buffer != 0 && HW.pagecount > 1 ? 1 : 0]; }

// 0 the visible page, 1 the back page, by the page VEXHAL_window chose.
int32_t selectedbuffer() { return hw_state(STATE_PAGE) == 2 && HW.pagecount > 1 ? 1 : 0; }

// Needs a mode in force, as the mode is used without a null check. The pointers lead straight into
// the page and depth vectors, so a target is good only until freepages runs.
void maketarget(int32_t buffer, RasterTarget* t) {
    const VEXHAL_MODE* m = currentmode();
    t->pixels = HW.pages[pageindex(buffer)].data();
    t->pitch = m->width * bytesperpixel(m);
    t->width = m->width;
    t->height = m->height;
    t->format = static_cast<RasterFormat>(m->format);
    // A null depth pointer means that the mode was set without a depth buffer. Depth entries are
    // 32 bits wide whatever the pixel format, so 640 pixels give a pitch of 2560 bytes.
    t->depth = HW.depth.empty() ? nullptr : HW.depth.data();
    t->depth_pitch = m->width * 4;
}

// Swapping with an empty vector gives the memory back; clear() would keep the capacity.
void freepages() {
    for (auto& page : HW.pages) std::vector<uint8_t>().swap(page);
    std::vector<uint32_t>().swap(HW.depth);
    HW.mode = 0;
    HW.pagecount = 0;
    HW.frontdirty = false;
}

// Without page routines the count handed over stands in for the count shown, so nothing ever seems
// to be on its way.
uint32_t presented() { return HW.pageops != nullptr ? HW.pageops->presented(HW.window) : HW.submitted; }

// Waits, yielding to the host, while more than `most` images are on their way.
void waitpresented(uint32_t most) {
    if (HW.pageops == nullptr) return;
    auto until = std::chrono::steady_clock::now() + PRESENTWAIT;
    // Both counts are unsigned, so the difference stays right when they wrap: 2 submitted and
    // 0xFFFFFFFF presented still gives 3.
    while (HW.submitted - presented() > most && std::chrono::steady_clock::now() < until) {
        hw_yield();
        std::this_thread::yield();
    }
}

// Needs a mode when there are page routines. The flag is cleared even without them, so a module
// with no window does not keep trying.
void show(int32_t index) {
    HW.frontdirty = false;
    if (HW.pageops == nullptr) return;
    const VEXHAL_MODE* m = currentmode();
    WindowImage image{HW.pages[index].data(), m->width * bytesperpixel(m), m->width, m->height,
                      m->depth == 16 ? WINDOW_PIXELS_565 : WINDOW_PIXELS_8888};
    // Only an image the window took is counted; counting a refused one would make waitpresented
    // wait for something that never arrives.
    if (HW.pageops->present(HW.window, &image)) ++HW.submitted;
}

void report(const char* text) {
    if (HW.host.message != nullptr) HW.host.message(1, text);
}

// Compares x with width - w instead of x + w with width, so a huge x cannot overflow the sum. In a
// 640 pixel mode a rectangle 100 wide may start at 540 at most.
bool inside(int32_t x, int32_t y, int32_t w, int32_t h) {
    const VEXHAL_MODE* m = currentmode();
    return m != nullptr && x >= 0 && y >= 0 && w > 0 && h > 0 && x <= m->width - w && y <= m->height - h;
}

}  // namespace

void hw_hostlock(int32_t enter) {
    if (HW.host.displaylock != nullptr) HW.host.displaylock(enter);
}

void hw_yield() {
    if (HW.host.yield != nullptr) HW.host.yield();
}

bool hw_target(RasterTarget* target) {
    if (currentmode() == nullptr) return false;
    maketarget(selectedbuffer(), target);
    return true;
}

// The back page needs no mark, because the flip that makes it visible shows it anyway.
void hw_touched() {
    if (selectedbuffer() == 0) HW.frontdirty = true;
}

void hw_showfront() {
    // With a lock held the mark stays set, so the page is shown by a later call once the locks are
    // gone.
    if (HW.frontdirty && currentmode() != nullptr && HW.locks == 0) show(pageindex(0));
}

void hw_linedouble(int32_t mode) {
    RasterTarget t;
    if (!hw_target(&t)) return;
    const int32_t bytes = currentmode()->depth / 8;
    const size_t row = static_cast<size_t>(t.width) * static_cast<size_t>(bytes);
    auto* base = static_cast<uint8_t*>(t.pixels);
    auto line = [&](int32_t y) { return base + static_cast<size_t>(y) * static_cast<size_t>(t.pitch); };
    // From the bottom up, so no source row is overwritten before it is read.
    for (int32_t y = t.height / 2 - 1; y >= 0; --y) {
        // In a page of 480 rows, y runs from 239 down to 0: row 239 fills rows 478 and 479, and
        // row 0 fills rows 0 and 1.
        const int32_t even = 2 * y, odd = 2 * y + 1;
        // Row 0 is its own target, and memcpy must not be given overlapping memory.
        if (even != y) std::memcpy(line(even), line(y), row);
        if (odd >= t.height) continue;
        if (mode == 1) {
            std::memset(line(odd), 0, row);
        } else if (mode == 3 && odd + 1 < t.height) {
            // In a page of even height, row 2y + 2 already has its final pixels from the pass
            // before. The last row has nothing below it to average with and gets the plain copy
            // instead.
            const uint8_t* a = line(even);
            const uint8_t* b = line(odd + 1);
            uint8_t* out = line(odd);
            if (bytes == 2) {
                for (int32_t x = 0; x < t.width; ++x) {
                    uint16_t p, q;
                    std::memcpy(&p, a + 2 * x, 2);
                    std::memcpy(&q, b + 2 * x, 2);
                    // Averages the three 5-6-5 fields at once. The mask 0xF7DE drops the lowest
                    // bit of each field so that the shift cannot spill into its neighbour, and
                    // 0x0821 adds one back where both low bits were set. Blue values 5 and 3 give
                    // 2 + 1 + 1 = 4.
                    const auto avg =
                        static_cast<uint16_t>(((p & 0xF7DE) >> 1) + ((q & 0xF7DE) >> 1) + (p & q & 0x0821));
                    std::memcpy(out + 2 * x, &avg, 2);
                }
            } else {
                // Here a channel is a whole byte, so bytes can be averaged alone. The sum is an
                // int and cannot overflow: 255 and 254 give 254.
                for (size_t i = 0; i < row; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i]) / 2);
            }
        } else {
            std::memcpy(line(odd), line(even), row);
        }
    }
    hw_touched();
}

// Returns 1 when it set things up and 0 when that was already done. A window in the state table
// goes before the one from the host's callback.
int32_t VEXHAL_init() {
    if (HW.initialised) return 0;
    intptr_t handle = hw_state(STATE_HOSTWINDOW);
    if (handle == 0 && HW.host.windowhandle != nullptr) handle = HW.host.windowhandle();
    HW.window = reinterpret_cast<WindowHandle>(handle);
    HW.pageops = window_page_ops(HW.window);
    // The table states its own size. A shorter one lacks entries this code would call, so the
    // module then runs without a window.
    if (HW.pageops != nullptr && HW.pageops->size < sizeof(WindowPageOps)) HW.pageops = nullptr;
    // Starts from the window's own count, so the difference between the two begins at zero.
    HW.submitted = HW.pageops != nullptr ? HW.pageops->presented(HW.window) : 0;
    HW.initialised = true;
    return 1;
}

int32_t VEXHAL_restore() {
    hw_treset();
    freepages();
    hw_renderdefaults();
    HW.window = nullptr;
    HW.pageops = nullptr;
    HW.initialised = false;
    return 1;
}

int32_t VEXHAL_setvideomode(int32_t mode, int32_t pages, int32_t depthrequest) {
    const VEXHAL_MODE* m = hw_mode(mode);
    // The checks come before anything is freed, so a refused call leaves the old mode, pages and
    // textures as they were.
    if (!HW.initialised || m == nullptr || HW.locks != 0) return 0;
    int32_t limit = depthrequest ? m->depthpages : m->pages;
    if (pages < 1 || pages > limit || depthrequest < 0 || depthrequest > 2) return 0;
    freepages();
    hw_treset();
    size_t bytes = static_cast<size_t>(m->width) * m->height * bytesperpixel(m);
    for (int32_t i = 0; i < pages; ++i) {
        HW.pages[i].assign(bytes, 0);
        HW.order[i] = i;
    }
    if (depthrequest) HW.depth.assign(static_cast<size_t>(m->width) * m->height, RASTER_DEPTH_FAR);
    // Must be set before show(), which looks up the mode for the image size.
    HW.mode = mode;
    HW.pagecount = pages;
    HW.flips = 0;
    hw_setclip(0, 0, m->width, m->height);
    hw_accept(STATE_DEPTHBUFFER, depthrequest ? 2 : 0);
    // Three pages allow one image on its way during a flip; one or two pages allow none.
    hw_accept(STATE_MAXPENDING, pages > 2 ? pages - 2 : 0);
    hw_accept(STATE_PAGE, 0);
    // hw_treset dropped the selection without recording it, so the state is brought in line here.
    hw_accept(STATE_TEXTURE, 0);
    hw_accept(STATE_DISPLAYMODE, mode);
    show(pageindex(0));
    return 1;
}

// Page 0 counts as 1, the visible page. Page 2 is accepted even with a single page, and drawing
// then still goes to the visible one.
int32_t VEXHAL_window(int32_t page) {
    if (page == 0) page = 1;
    if (page < 1 || page > 2 || currentmode() == nullptr) return 0;
    hw_accept(STATE_PAGE, page);
    return 1;
}

// The rectangle is stored as given, without a check against the page, and lasts until the next
// mode sets it to the full size.
int32_t VEXHAL_clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    hw_setclip(x0, y0, x1, y1);
    return 1;
}

// Like the boards, the clear keeps to the clip rectangle (the split views rely on it).
int32_t VEXHAL_clearwindow() {
    RasterTarget target;
    if (!hw_target(&target)) return 0;
    const RasterState& r = hw_rasterstate();
    raster_clear(&target, r.clip_x0, r.clip_y0, r.clip_x1, r.clip_y1,
                 static_cast<uint32_t>(hw_state(STATE_BACKGROUNDCOLOUR)));
    if (target.depth != nullptr)
        raster_clear_depth(&target, r.clip_x0, r.clip_y0, r.clip_x1, r.clip_y1, RASTER_DEPTH_FAR);
    hw_touched();
    return 1;
}

int32_t VEXHAL_flushwindow() {
    hw_showfront();
    return 1;
}

int32_t VEXHAL_pageflip() {
    if (currentmode() == nullptr) return HW.flips;
    waitpresented(static_cast<uint32_t>(hw_state(STATE_MAXPENDING)));
    if (HW.pagecount > 1) {
        int32_t first = HW.order[0];
        // Three pages in the order 0, 1, 2 become 1, 2, 0: the back page turns visible and the old
        // visible page goes to the end.
        for (int32_t i = 0; i + 1 < HW.pagecount; ++i) HW.order[i] = HW.order[i + 1];
        HW.order[HW.pagecount - 1] = first;
    }
    // Shown whether or not it is marked as changed, since a different page is now in front.
    show(pageindex(0));
    return ++HW.flips;
}

// 0 shows a changed page and waits for the window to catch up; 1 only tells how many images are
// still on their way.
int32_t VEXHAL_sync(int32_t what) {
    switch (what) {
    case 0:
        hw_showfront();
        waitpresented(0);
        return 0;
    case 1: return static_cast<int32_t>(HW.submitted - presented());
    default: return 0;
    }
}

VEXHAL_LOCK* VEXHAL_lockwindow() {
    RasterTarget target;
    if (!hw_target(&target)) return nullptr;
    auto allochook = reinterpret_cast<VEXHAL_ALLOCHOOK>(hw_state(STATE_ALLOCHOOK));
    void* block = allochook ? allochook(sizeof(VEXHAL_LOCK)) : std::malloc(sizeof(VEXHAL_LOCK));
    if (block == nullptr) {
        report("hwsoft: no memory for a page lock\n");
        return nullptr;
    }
    // Taken after the allocation, so the failure path above has no host lock to give back.
    hw_hostlock(1);
    ++HW.locks;
    auto* lock = static_cast<VEXHAL_LOCK*>(block);
    *lock = {
        target.pixels, target.pitch, currentmode()->format, target.width, target.height, selectedbuffer(), 3};
    return lock;
}

int32_t VEXHAL_unlockwindow(VEXHAL_LOCK* lock) {
    if (lock == nullptr) return 1;
    // Read now, because the record is gone once it has been freed.
    bool front = lock->buffer == 0;
    auto freehook = reinterpret_cast<VEXHAL_FREEHOOK>(hw_state(STATE_FREEHOOK));
    if (freehook)
        freehook(lock);
    else
        std::free(lock);
    // Has to drop before hw_showfront, which shows nothing while a lock is held. With two locks
    // out, the page waits for the second unlock.
    if (HW.locks > 0) --HW.locks;
    hw_hostlock(0);
    // What the host wrote into the visible page shows at once.
    if (front) {
        HW.frontdirty = true;
        hw_showfront();
    }
    return 1;
}

// The caller's pixels are 565 with rows packed tightly, whatever the mode's depth: a 64 x 32
// rectangle needs 4096 bytes at dest.
int32_t VEXHAL_readrect(int32_t x, int32_t y, int32_t width, int32_t height, void* dest) {
    RasterTarget target;
    if (dest == nullptr || !inside(x, y, width, height) || !hw_target(&target)) return 0;
    hw_hostlock(1);
    bool done = raster_read_rect(&target, x, y, width, height, dest, width * 2, RasterFormat::rgb565);
    hw_hostlock(0);
    return done ? 1 : 0;
}

int32_t VEXHAL_writerect(int32_t x, int32_t y, int32_t width, int32_t height, const void* src) {
    RasterTarget target;
    if (src == nullptr || !inside(x, y, width, height) || !hw_target(&target)) return 0;
    hw_hostlock(1);
    bool done = raster_write_rect(&target, x, y, width, height, src, width * 2, RasterFormat::rgb565);
    hw_hostlock(0);
    hw_touched();
    hw_showfront();
    return done ? 1 : 0;
}
