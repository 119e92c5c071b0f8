/*
 * Starts and stops Glide and opens and closes its video modes, keeping the state in the global
 * GLIDE2. VEXHAL_init binds the library, starts Glide and selects the first board.
 * VEXHAL_setvideomode then has GLIDE2_openmode run on the window's thread where it can, by posting
 * a message and waiting for the event that modecallback raises, and otherwise calls it directly.
 * VEXHAL_restore undoes all of this and is also run at exit.
 */
#include <cstdlib>

#include "modules/common/module/modewait.h"
#include "modules/glide2/module/glide2module.h"
#include "platform/window/window.h"

GLIDE2_Module GLIDE2;

namespace {

HAL_Event event;

// Sets the starting values during static initialisation; GLIDE2 is defined earlier in the same
// file, so it is already constructed.
struct Start {
    Start() {
        GLIDE2.width = 640;
        GLIDE2.height = 480;
        GLIDE2.textured = -1;
        GLIDE2.usedirectdraw = true;
        GLIDE2.blend[0] = GR_BLEND_ONE;
        GLIDE2.blend[1] = GR_BLEND_ZERO;
    }
} start;

void restoreatexit() { VEXHAL_restore(); }

// Calls through GLIDE2.gr, so it must run before GLIDE2_unbind.
void stopglide() {
    if (GLIDE2.running) GLIDE2.gr.grGlideShutdown();
    GLIDE2.running = false;
    GLIDE2.open = false;
}

const WindowPageOps* windowops(intptr_t window) {
    const WindowPageOps* ops = window_page_ops(reinterpret_cast<WindowHandle>(window));
    // A table smaller than the one known here counts as none, because its last members could not
    // be read.
    return ops != nullptr && ops->size >= sizeof(WindowPageOps) ? ops : nullptr;
}

intptr_t hostwindow() { return HAL.windowhandle != nullptr ? HAL.windowhandle() : HAL.window; }

int32_t modecallback(void*, void*, uint32_t, uintptr_t wparam, intptr_t lparam, intptr_t* result) {
    // A message that arrives after the wait was given up finds pending false and opens nothing.
    if (GLIDE2.pending.load()) {
        // Undoes the packing of the post: 2 pages with depth request 1 travel as 258. Pages must
        // therefore stay within 0 to 255.
        int32_t opened = GLIDE2_openmode(static_cast<int32_t>(wparam), static_cast<int32_t>(lparam & 0xFF),
                                         static_cast<int32_t>(lparam >> 8));
        // Stored before the event is raised, since the waiting thread reads it as soon as it
        // wakes.
        GLIDE2.moderesult = opened;
        if (result != nullptr) *result = opened ? 0 : 1;
        event.raise();
    }
    return 1;
}

// Asks the window's thread to open the mode and waits for its answer.
int32_t openonwindowthread(const WindowPageOps* ops, intptr_t window, int32_t mode, int32_t pages,
                           int32_t depthrequest) {
    HAL.setmsghandler(GLIDE2_MODEMESSAGE, reinterpret_cast<void*>(&modecallback));
    GLIDE2.handlerinstalled = true;
    // Set before the post, or a quick window thread would ignore the request. Clearing the event
    // drops a signal left over from an earlier request.
    GLIDE2.pending = true;
    event.clear();
    ops->post(reinterpret_cast<WindowHandle>(window), GLIDE2_MODEMESSAGE, static_cast<uintptr_t>(mode),
              pages + 256 * depthrequest);
    const bool came = event.wait(GLIDE2_MODEWAIT_MS);
    GLIDE2.pending = false;
    // A timeout reads as a failed open.
    return came ? GLIDE2.moderesult.load() : 0;
}

}  // namespace

int32_t VEXHAL_init() {
    if (GLIDE2.initialised) return 1;
    if (HAL.message == nullptr) HAL.message = HAL_fatal;
    GLIDE2.eventmade = true;
    if (!GLIDE2_bind()) return 0;
    if (!GLIDE2_hasbasics()) {
        GLIDE2_unbind();
        return 0;
    }
    GLIDE2.gr.grGlideInit();
    GLIDE2.running = true;
    if (!GLIDE2.gr.grSstQueryHardware(&GLIDE2.hardware)) return 0;
    GLIDE2.boards = GLIDE2.hardware.num_sst;
    VEXHAL_selectdisplay(0);
    GLIDE2_refreshabout();
    if (GLIDE2.boards >= 1) {
        GLIDE2.initialised = true;
        // Outlives VEXHAL_restore, so repeated starts register the exit handler once.
        static bool registered = false;
        if (!registered) {
            registered = true;
            std::atexit(restoreatexit);
        }
    }
    return GLIDE2.boards;
}

int32_t VEXHAL_selectdisplay(int32_t board) {
    if (board < 0 || board >= GLIDE2.boards || GLIDE2.gr.grSstSelect == nullptr) return 0;
    GLIDE2.gr.grSstSelect(board);
    GLIDE2.board = board;
    return 1;
}

int32_t VEXHAL_restore() {
    // The mode is closed first, while the library is still bound and the message handler still in
    // place.
    if (GLIDE2.library != nullptr && GLIDE2.open) VEXHAL_setvideomode(0, 0, 0);
    GLIDE2.directdraw = false;
    if (GLIDE2.handlerinstalled && HAL.setmsghandler != nullptr)
        HAL.setmsghandler(GLIDE2_MODEMESSAGE, nullptr);
    GLIDE2.handlerinstalled = false;
    HAL.setmsghandler = nullptr;
    GLIDE2.eventmade = false;
    if (GLIDE2.library != nullptr) stopglide();
    GLIDE2_freetextures();
    GLIDE2_unbind();
    HAL.message = nullptr;
    GLIDE2.initialised = false;
    GLIDE2.boards = 0;
    return 1;
}

int32_t VEXHAL_setvideomode(int32_t mode, int32_t pages, int32_t depthrequest) {
    if (GLIDE2.library == nullptr) return 0;
    intptr_t window = hostwindow();
    const WindowPageOps* ops = windowops(window);
    if (ops != nullptr) ops->raise(reinterpret_cast<WindowHandle>(window));
    int32_t result = 0;
    // Without window operations the thread cannot be asked, so the mode is opened on the calling
    // one.
    bool onthread = ops == nullptr || ops->onthread(reinterpret_cast<WindowHandle>(window));
    if (!onthread && HAL.setmsghandler != nullptr && GLIDE2.eventmade)
        result = openonwindowthread(ops, window, mode, pages, depthrequest);
    else
        result = GLIDE2_openmode(mode, pages, depthrequest);
    // Counts failed and closing calls too.
    HAL_sethook(STATE_MODECHANGES, HAL.modechanges + 1);
    HAL_describepage(result != 0 ? mode : 0, GLIDE2.displaydesc);
    return result;
}

void GLIDE2_closemode() {
    if (GLIDE2.running && GLIDE2.open) GLIDE2.gr.grSstWinClose();
    GLIDE2.open = false;
}

int32_t GLIDE2_openmode(int32_t mode, int32_t pages, int32_t depthrequest) {
    // The old mode goes first, so a call that fails leaves none open. Mode 0 or zero pages is thus
    // the way to close.
    GLIDE2_closemode();
    const VEXHAL_MODE* m = GLIDE2_mode(mode);
    if (pages == 0 || m == nullptr) return 0;
    if (!GLIDE2.running) {
        GLIDE2.gr.grGlideInit();
        GLIDE2.running = true;
    }
    // Depth is dropped rather than the open refused: 3 pages in a mode with 2 depth pages open
    // without a depth buffer.
    if (depthrequest != 0 && m->depthpages < pages) depthrequest = 0;
    const uintptr_t window = static_cast<uintptr_t>(hostwindow());
    const int32_t aux = depthrequest != 0 ? 1 : 0;
    const bool desktop = GLIDE2.rush && HAL.windowed != 0;
    int32_t resolution = desktop ? GR_RESOLUTION_NONE : GLIDE2_resolution(mode);
    int32_t opened = GLIDE2.gr.grSstWinOpen(window, resolution, 0, 0, 0, pages, aux);
    // If opening at the desktop's resolution fails, the mode's own is tried.
    if (!opened && desktop)
        opened = GLIDE2.gr.grSstWinOpen(window, GLIDE2_resolution(mode), 0, 0, 0, pages, aux);
    if (!opened) return 0;
    GLIDE2.open = true;
    if (GLIDE2.rush) {
        GLIDE2.width = m->width;
        GLIDE2.height = m->height;
    } else {
        GLIDE2.width = static_cast<int32_t>(GLIDE2.gr.grSstScreenWidth());
        GLIDE2.height = static_cast<int32_t>(GLIDE2.gr.grSstScreenHeight());
    }
    VEXHAL_treset();
    GLIDE2_localcombine();
    GLIDE2.gr.grHints(GR_HINT_ALLOW_MIPMAP_DITHER, 1);
    // The display object only matters to add-on boards; this platform has none to make.
    if (GLIDE2.addon && GLIDE2.usedirectdraw) GLIDE2.directdraw = true;
    HAL_setdefaultstates(mode, pages, depthrequest, GLIDE2_PREFIX);
    return 1;
}
