#include "game/frontend/fedirty.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "game/frontend/fescreen.h"
#include "game/league/settings.h"
#include "game/render/dirty.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/set3d.h"

namespace {

constexpr int32_t kNoModule = 0;
constexpr int32_t kSoftwareModule = 4;
// The area ZONE_init starts a manager with: every pixel of any window.
constexpr ZONE kWholeScreen = {0, 0, INT32_MAX - 1, INT32_MAX - 1};

ZONE_MANAGER& z = ZONE_manager;

bool match_running() { return SETTINGS_Get()->matchRunning != 0; }

void clip_to(const ZONE& r) { GRAPH_setclip(r.x0, r.y0, r.x1 + 1, r.y1 + 1); }

}  // namespace

void FE_StartDirtyRects(ZONE_CLEAR redraw, int32_t count) {
    if (match_running()) {
        DIRTY_Alloc(count);
    } else {
        ZONE_init(redraw, count);
    }
}

void FE_AddDirtyRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!match_running()) {
        ZONE_addrect(x, y, width + 1, height + 1);
    } else if (DIRTY_Capacity() > 0) {
        DIRTY_AddRect(x, y, width, height);
    }
}

void FE_EndDirtyRects() {
    if (!match_running()) ZONE_shutdown();
}

void FE_SelectDrawWindow() {
    SCREEN_CheckSurfaceLost();
    if (VMODE_GetDriverClass() == kNoModule) {
        WINDOW_hidden();
    } else if (WINDOW* w = SCREEN_Offscreen()) {
        WINDOW_set(w);
    }
}

void FE_PresentFrame() {
    if (match_running()) {
        DIRTY_Flush();
        return;
    }
    const int32_t driverClass = VMODE_GetDriverClass();
    if (driverClass == kNoModule) {
        ZONE_flip();
        WINDOW_unset();
        return;
    }
    zoneflip();
    if (driverClass == kSoftwareModule && VEXHAL_procs.pageflip != nullptr) VEXHAL_procs.pageflip();
}

int FE_IntersectRects(ZONE* out, const ZONE* a, const ZONE* b) {
    const ZONE r = {std::max(a->x0, b->x0), std::max(a->y0, b->y0), std::min(a->x1, b->x1),
                    std::min(a->y1, b->y1)};
    if (out != nullptr) *out = r;
    return r.x0 <= r.x1 && r.y0 <= r.y1;
}

// Single pass: the first merged rectangle it meets takes it in, and merged rectangles
// are not merged again with each other.
void FE_MergeRect(const ZONE* rect) {
    for (int32_t i = 0; i < z.mergedcount; ++i) {
        ZONE& m = z.merged[i];
        if (!FE_IntersectRects(nullptr, &m, rect)) continue;
        m = {std::min(m.x0, rect->x0), std::min(m.y0, rect->y0), std::max(m.x1, rect->x1),
             std::max(m.y1, rect->y1)};
        return;
    }
    if (z.mergedcount < z.capacity) {
        z.merged[z.mergedcount++] = *rect;
        return;
    }
    // A full list grows its last rectangle: pixels may be copied twice, none is missed.
    ZONE& last = z.merged[z.capacity - 1];
    last = {std::min(last.x0, rect->x0), std::min(last.y0, rect->y0), std::max(last.x1, rect->x1),
            std::max(last.y1, rect->y1)};
}

void FE_MergeDirtyRects() {
    z.mergedcount = 0;
    for (int32_t i = 0; i < z.previouscount; ++i) FE_MergeRect(&z.previous[i]);
    for (int32_t i = 0; i < z.currentcount; ++i) FE_MergeRect(&z.current[i]);
}

void zoneflip() {
    if (z.zone == nullptr) {
        SYS_ABORT("zoneflip - ZONE MANAGER NOT INITIALIZED.  MUST CALL zoneinit().\n");
        return;
    }
    WINDOW_SAVE save;
    WINDOW_savestate(&save);
    const SHAPE* source = save.current.shape;

    FE_MergeDirtyRects();
    // The back page may be gone while the window is switched away.
    SCREEN_CheckSurfaceLost();
    if (VMODE_GetDriverClass() == kSoftwareModule) {
        WINDOW_hidden();
    } else {
        WINDOW_display();
    }
    for (int32_t i = 0; i < z.mergedcount && source != nullptr; ++i) {
        clip_to(z.merged[i]);
        SHAPE_drawat(source);
    }
    WINDOW_restorestate(&save);
    WINDOW_savestate(&save);

    if (z.fullclears > 0) {
        GRAPH_resetclip();
        z.clear();
        --z.fullclears;
        // The whole picture is new, and the page the next flip shows has none of it: it is
        // this frame's area, so the next two copies take it to both pages.
        z.current[0] = kWholeScreen;
        z.currentcount = 1;
    } else {
        for (int32_t i = 0; i < z.currentcount; ++i) {
            clip_to(z.current[i]);
            z.clear();
        }
    }

    std::swap(z.current, z.previous);
    z.previouscount = z.currentcount;
    z.currentcount = 0;
    z.write = 0;
    z.zone = z.current;
    WINDOW_restorestate(&save);
}
