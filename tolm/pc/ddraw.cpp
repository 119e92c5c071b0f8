/*
 * Keeps the display record in step with the display objects it holds: it sends palette changes,
 * swaps the display interface, ends surface locks and releases everything at the end. A null
 * display stands for the global record throughout. GRAPH_unlocksurface leaves the application
 * lock, so that lock must be held for as long as the record names a locked surface. Teardown
 * returns to the desktop first, then lets go of the surfaces, and of the interface last.
 */
#include "tolm/pc/ddraw.h"

#include "tolm/cmn/abort.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/thread.h"

GRAPH_DISPLAY GRAPH_display = {};
THREAD_Record GRAPH_windowthreadrecord = {};

namespace {

GRAPH_DISPLAY* record(GRAPH_DISPLAY* display) { return display ? display : &GRAPH_display; }

LOCK_Record* display_lock() {
    if (!SYS_applock) THREAD_init(0);
    return SYS_applock;
}

}  // namespace

void setwinpalette(GRAPH_DISPLAY* display) {
    display = record(display);
    if (display->lockedsurface) {
        SYS_ABORT("setwinpalette - SURFACE MAY NOT BE LOCKED DURING SETPALETTE.\n");
        return;
    }
    // Returning here leaves the dirty range as it is, so the changes still go out once a palette
    // is present.
    if (!display->palette || display->depth > 8) return;
    // A range of 10 to 19 sends 10 entries starting at mirror + 10; the clean state 256, -1 sends
    // none.
    int first = display->dirtyfirst, last = display->dirtylast;
    if (first < 256 && last >= first)
        palette_set_entries(display->palette, first, last - first + 1, display->mirror + first);
    // A windowed palette shares the screen; the desktop may keep some entries.
    if (!display->fullscreen) palette_get_entries(display->palette, 0, 256, display->mirror);
    display->dirtyfirst = 256;
    display->dirtylast = -1;
}

void GRAPH_setdirectdraw(GRAPH_DISPLAY* display, DisplayObject* directdraw) {
    display = record(display);
    if (directdraw) {
        // The new reference is taken before the old one is dropped, so passing the interface
        // already held cannot free it in between.
        display_addref(directdraw);
        if (display->directdraw) display_release(display->directdraw);
        display->directdraw = directdraw;
    } else {
        if (display->directdraw) display_release(display->directdraw);
        display->directdraw = nullptr;
    }
    ++display->ddcount;
}

void GRAPH_unlocksurface(GRAPH_DISPLAY* display) {
    display = record(display);
    if (!display->lockedsurface) return;
    display_unlock(display->lockedsurface, display->lockedat);
    // The fields are cleared before the lock is left, so the next thread to enter it finds no
    // stale surface.
    display->lockedsurface = nullptr;
    display->lockedat = nullptr;
    display->locked = 0;
    LOCK_leave(display_lock());
}

void GRAPH_releasesurface(GRAPH_DISPLAY* display, DisplayObject* surface) {
    display = record(display);
    if (!surface) return;
    // Unlocking has to come first: otherwise the record would go on naming a released surface and
    // the application lock would stay held.
    if (surface == display->lockedsurface) GRAPH_unlocksurface(display);
    display_release(surface);
}

int32_t GRAPH_releasesurfaces(GRAPH_DISPLAY* display) {
    display = record(display);
    // Runs while the primary surface and the interface are both still held.
    if (display->primary && display->directdraw) display_flip_to_desktop(display->directdraw);
    display->pagestate[0] = 0;
    display->pagestate[1] = 0;
    GRAPH_releasesurface(display, display->back);
    GRAPH_releasesurface(display, display->primary);
    display->back = nullptr;
    display->primary = nullptr;
    return 1;
}

void GRAPH_releasedisplay(GRAPH_DISPLAY* display) {
    display = record(display);
    if (!display->directdraw) return;
    LOCK_Record* lock = display_lock();
    LOCK_enter(lock);
    GRAPH_releasesurfaces(display);
    display_release(display->directdraw);
    if (display->modelist) MEM_free(display->modelist);
    display->modelist = nullptr;
    // The clipper and the palette belong to whoever made them; the record only lets go.
    display->clipper = nullptr;
    display->palette = nullptr;
    display->directdraw = nullptr;
    LOCK_leave(lock);
}
