/*
 * Starts and stops Glide 3 and opens or closes the window of each board. VEXHAL_init probes the
 * hardware, VEXHAL_setvideomode carries a mode request to the window's thread, GLIDE3_openmode
 * does the opening there, and VEXHAL_restore takes everything down. GLIDE3.running tells who
 * started Glide, and contexts holds one window per board, 0 meaning closed. Between two threads
 * the request is passed through pending, moderesult and event.
 */
#include <algorithm>
#include <cstdlib>

#include "modules/common/module/modewait.h"
#include "modules/glide3/module/glide3module.h"
#include "platform/window/window.h"

GLIDE3_Module GLIDE3;

namespace {

HAL_Event event;

// Gives GLIDE3 its defaults other than zero. It must stay below the definition of GLIDE3, as
// objects of one source are constructed in order.
struct Start {
    Start() {
        GLIDE3.tmus = 1;
        GLIDE3.palettetype = GR_TEXTABLE_PALETTE;
        GLIDE3.width = 640;
        GLIDE3.height = 480;
        GLIDE3.textured = -1;
        GLIDE3.usedirectdraw = true;
    }
} start;

void restoreatexit() { VEXHAL_restore(); }

void startglide(GlideRun how) {
    GLIDE3.gr.grGlideInit();
    GLIDE3.running = how;
}

void stopglide() {
    if (GLIDE3.running != GlideRun::stopped) GLIDE3.gr.grGlideShutdown();
    GLIDE3.running = GlideRun::stopped;
    // Shutting Glide down ends the windows of all boards, so no context may be kept for a later
    // close.
    for (GrContext& context : GLIDE3.contexts) context = 0;
}

// The display object only matters to the add-on boards, which share the screen with a
// 2D card; this platform has no such object, so only its use is remembered.
void makedirectdraw() {
    if (!GLIDE3.uma && GLIDE3.usedirectdraw) GLIDE3.directdraw = true;
}

int32_t decimal(const char* name, int32_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : fallback;
}

const WindowPageOps* windowops(intptr_t window) {
    const WindowPageOps* ops = window_page_ops(reinterpret_cast<WindowHandle>(window));
    // A table smaller than the one compiled in lacks members at its end, so it is treated as
    // absent.
    return ops != nullptr && ops->size >= sizeof(WindowPageOps) ? ops : nullptr;
}

}  // namespace

int32_t VEXHAL_init() {
    // A repeated call changes nothing. If binding fails, the count is still 0 and a later call
    // tries again.
    if (GLIDE3.initialised) return GLIDE3.boards;
    GLIDE3.eventmade = true;
    if (!GLIDE3_bind()) return GLIDE3.boards;
    if (!GLIDE3_hasbasics()) {
        GLIDE3_unbind();
        return GLIDE3.boards;
    }
    GLIDE3.gr.grGlideInit();
    GLIDE3.gr.grErrorSetCallback(GLIDE3_errorcallback);
    int32_t boards = 0;
    if (GLIDE3.gr.grGet(GR_NUM_BOARDS, sizeof boards, &boards) == 0) boards = 0;
    GLIDE3.boards = boards;
    // VOODOO2_DISPLAY wins over VEXHAL_DISPLAY, and board 0 is the default. The board is chosen
    // before the refresh so that the record describes the right one.
    VEXHAL_selectdisplay(decimal("VOODOO2_DISPLAY", decimal("VEXHAL_DISPLAY", 0)));
    GLIDE3_refreshabout();
    // Survives VEXHAL_restore, so starting again does not register the exit routine twice.
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(restoreatexit);
    }
    VEXHAL_setstate(STATE_GAMMA, HAL_floatbits(1.0f));
    HAL_clearstates();
    // Marks this start as a probe: the first VEXHAL_setvideomode stops it, and GLIDE3_openmode
    // starts Glide afresh.
    GLIDE3.running = GlideRun::byinit;
    GLIDE3.initialised = true;
    return GLIDE3.boards;
}

int32_t VEXHAL_selectdisplay(int32_t board) {
    // Glide is told only of a change, so board 0, the starting value, is not selected explicitly.
    if (board != GLIDE3.board) {
        if (GLIDE3.gr.grSstSelect != nullptr) GLIDE3.gr.grSstSelect(board);
        GLIDE3.board = board;
    }
    return 1;
}

// Harmless a second time: it also runs when the module is unloaded.
int32_t VEXHAL_restore() {
    if (GLIDE3.library != nullptr) {
        // Asking for mode 0 with 0 pages closes a window without opening another. This goes first,
        // while the library, the message handler and the event are still there to carry it to the
        // window's thread.
        for (int32_t board = 0; board < GLIDE3_BOARDS; ++board) {
            if (GLIDE3.contexts[board] == 0) continue;
            VEXHAL_selectdisplay(board);
            VEXHAL_setvideomode(0, 0, 0);
        }
    }
    GLIDE3.directdraw = false;
    // The host's table must not keep a routine of a module about to be unloaded; the
    // host dispatches under the table's lock, so once this returns none of it runs.
    if (GLIDE3.handlerinstalled && HAL.setmsghandler != nullptr)
        HAL.setmsghandler(GLIDE3_MODEMESSAGE, nullptr);
    GLIDE3.handlerinstalled = false;
    HAL.setmsghandler = nullptr;
    GLIDE3.eventmade = false;
    // Must come before GLIDE3_unbind, as the shutdown is called through the entries that unbinding
    // clears.
    if (GLIDE3.library != nullptr) stopglide();
    GLIDE3_freetextures();
    GLIDE3_unbind();
    HAL.message = nullptr;
    GLIDE3.running = GlideRun::stopped;
    GLIDE3.initialised = false;
    GLIDE3.boards = 0;
    return 1;
}

// Runs on the window's thread. A message that arrives after the waiting side gave up finds pending
// false and opens nothing.
int32_t GLIDE3_modecallback(void*, void*, uint32_t, uintptr_t wparam, intptr_t lparam, intptr_t* result) {
    if (GLIDE3.pending.load()) {
        // Unpacks what VEXHAL_setvideomode packed: 2 pages with depth 1 travel as 258, whose low
        // byte is 2 and whose rest is 1. Pages must therefore stay below 256.
        int32_t opened = GLIDE3_openmode(static_cast<int32_t>(wparam), static_cast<int32_t>(lparam & 0xFF),
                                         static_cast<int32_t>(lparam >> 8));
        // Stored before the event is raised, because the waiting thread reads it as soon as it
        // wakes.
        GLIDE3.moderesult = opened;
        if (result != nullptr) *result = opened ? 0 : 1;
        event.raise();
    }
    return 1;
}

int32_t VEXHAL_setvideomode(int32_t mode, int32_t pages, int32_t depthrequest) {
    if (GLIDE3.library == nullptr) return 0;
    // Ends the probe of VEXHAL_init, so that Glide is started anew by the thread that opens the
    // window.
    if (GLIDE3.running == GlideRun::byinit) stopglide();
    intptr_t window = HAL.windowhandle != nullptr ? HAL.windowhandle() : HAL.window;
    const WindowPageOps* ops = windowops(window);
    if (ops != nullptr) ops->raise(reinterpret_cast<WindowHandle>(window));

    int32_t result = 0;
    // Without page operations the thread cannot be determined, and the mode is opened directly.
    // The same happens when there is no handler hook or event.
    bool onthread = ops == nullptr || ops->onthread(reinterpret_cast<WindowHandle>(window));
    if (!onthread && HAL.setmsghandler != nullptr && GLIDE3.eventmade) {
        HAL.setmsghandler(GLIDE3_MODEMESSAGE, reinterpret_cast<void*>(&GLIDE3_modecallback));
        GLIDE3.handlerinstalled = true;
        // The flag is set and the old event cleared before posting; done later, a quick answer
        // could be ignored or its signal wiped out.
        GLIDE3.pending = true;
        event.clear();
        ops->post(reinterpret_cast<WindowHandle>(window), GLIDE3_MODEMESSAGE, static_cast<uintptr_t>(mode),
                  pages + 256 * depthrequest);
        bool came = event.wait(GLIDE3_MODEWAIT_MS);
        GLIDE3.pending = false;
        // A timeout counts as failure, whatever moderesult still holds from an earlier request.
        result = came ? GLIDE3.moderesult.load() : 0;
    } else {
        result = GLIDE3_openmode(mode, pages, depthrequest);
    }
    // Counted even for a failed or closing request, since the previous window is gone in any case.
    HAL_sethook(STATE_MODECHANGES, HAL.modechanges + 1);
    HAL_describepage(result != 0 ? mode : 0, GLIDE3.displaydesc);
    return result;
}

void GLIDE3_closemode() {
    // A board number outside the table uses slot 0, here and in GLIDE3_openmode alike, so both
    // meet the same context.
    int32_t board = GLIDE3.board >= 0 && GLIDE3.board < GLIDE3_BOARDS ? GLIDE3.board : 0;
    if (GLIDE3.running != GlideRun::stopped && GLIDE3.contexts[board] != 0) {
        GLIDE3.gr.grSstWinClose(GLIDE3.contexts[board]);
        if (GLIDE3.oldglide) stopglide();
    }
    GLIDE3.contexts[board] = 0;
}

int32_t GLIDE3_openmode(int32_t mode, int32_t pages, int32_t depthrequest) {
    // Closing comes before any check, so a refused request also leaves the board without a window;
    // 0 pages is the plain way to close.
    GLIDE3_closemode();
    const VEXHAL_MODE* m = GLIDE3_mode(mode);
    if (pages == 0 || m == nullptr) return 0;
    if (GLIDE3.running == GlideRun::stopped) startglide(GlideRun::bymode);
    // Depth is dropped rather than the mode refused: with depthpages 2, a request for 3 pages
    // opens without a depth buffer.
    if (depthrequest != 0 && m->depthpages < pages) depthrequest = 0;
    intptr_t window = HAL.windowhandle != nullptr ? HAL.windowhandle() : HAL.window;
    int32_t board = GLIDE3.board >= 0 && GLIDE3.board < GLIDE3_BOARDS ? GLIDE3.board : 0;
    GrContext context =
        GLIDE3.gr.grSstWinOpen(static_cast<uintptr_t>(window), GLIDE3_resolution(mode), GR_REFRESH_60Hz,
                               GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, pages, depthrequest != 0 ? 1 : 0);
    GLIDE3.contexts[board] = context;
    if (context == 0) return 0;

    GLIDE3.gr.grErrorSetCallback(GLIDE3_errorcallback);
    VEXHAL_setstate(STATE_GAMMA, HAL_floatbits(1.0f));
    makedirectdraw();
    // The size Glide reports is preferred; the mode's nominal size serves only when the query
    // fails.
    int32_t viewport[4] = {};
    if (GLIDE3.gr.grGet(GR_VIEWPORT, sizeof viewport, viewport) != 0) {
        GLIDE3.width = viewport[2];
        GLIDE3.height = viewport[3];
    } else {
        GLIDE3.width = m->width;
        GLIDE3.height = m->height;
    }
    // Refreshed before the combine loop below, which needs the unit count. The texture reset then
    // discards records left from the earlier window.
    GLIDE3_refreshabout();
    VEXHAL_treset();

    for (int32_t tmu = 0; tmu < std::min(GLIDE3.tmus, 2); ++tmu)
        GLIDE3.gr.grTexCombine(tmu, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO,
                               GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, 0, 0);
    GLIDE3.gr.grEnable(GR_ALLOW_MIPMAP_DITHER);
    GLIDE3.gr.grCoordinateSpace(GR_WINDOW_COORDS);

    // Everything the vertices do not carry is switched off, then the layout is given in byte
    // offsets: x and y at 0, z at 8, q at 12, packed colour at 16, and s and t at 24. The vertices
    // passed to Glide must match these.
    for (int32_t param : {GR_PARAM_W, GR_PARAM_FOG_EXT, GR_PARAM_A, GR_PARAM_RGB, GR_PARAM_ST1, GR_PARAM_ST2,
                          GR_PARAM_Q0, GR_PARAM_Q1, GR_PARAM_Q2})
        GLIDE3.gr.grVertexLayout(param, 0, GR_PARAM_DISABLE);
    GLIDE3.gr.grVertexLayout(GR_PARAM_XY, 0, GR_PARAM_ENABLE);
    GLIDE3.gr.grVertexLayout(GR_PARAM_Z, 8, GR_PARAM_ENABLE);
    GLIDE3.gr.grVertexLayout(GR_PARAM_Q, 12, GR_PARAM_ENABLE);
    GLIDE3.gr.grVertexLayout(GR_PARAM_PARGB, 16, GR_PARAM_ENABLE);
    GLIDE3.gr.grVertexLayout(GR_PARAM_ST0, 24, GR_PARAM_ENABLE);

    GLIDE3.gr.grCullMode(GR_CULL_DISABLE);
    int32_t entries = 0;
    GLIDE3.fogentries = GLIDE3.gr.grGet(GR_FOG_TABLE_ENTRIES, sizeof entries, &entries) != 0 ? entries : 0;

    // Comes after the window, units and fog size are set up, as the defaults act on them. It
    // receives the depth request as reduced above, not as the host made it.
    HAL_setdefaultstates(mode, pages, depthrequest, GLIDE3_PREFIX);
    GLIDE3.frames = 0;
    return 1;
}
