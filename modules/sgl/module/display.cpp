/*
 * Starts and stops the driver and sets video modes. Work on the display object is packed into a
 * message and carried out on the thread that owns the window, while the caller waits for its
 * result; when posting is not possible it runs in place. VEXHAL_init must succeed before
 * VEXHAL_setvideomode, which then creates the display, switches the mode and opens a device in the
 * library. VEXHAL_restore takes these down in dependency order and also runs at exit.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "modules/common/module/modewait.h"
#include "modules/sgl/module/powervr.h"
#include "platform/window/window.h"

POWERVR_Module POWERVR;

namespace {

HAL_Event event;
std::atomic<bool> waiting{false};

struct Start {
    // Runs after POWERVR is constructed, because it is defined later in the same source file;
    // version -1 means that no library has been asked yet.
    Start() {
        POWERVR.version = -1;
        POWERVR_contextdefaults();
    }
} start;

void restoreatexit() { VEXHAL_restore(); }

intptr_t hostwindow() {
    return POWERVR.host.windowhandle != nullptr ? POWERVR.host.windowhandle() : POWERVR.window;
}

const WindowPageOps* windowops(intptr_t window) {
    const WindowPageOps* ops = window_page_ops(reinterpret_cast<WindowHandle>(window));
    // A table smaller than the known layout counts as absent, so that no member beyond its end is
    // called.
    return ops != nullptr && ops->size >= sizeof(WindowPageOps) ? ops : nullptr;
}

int32_t run(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
    case POWERVR_MSG_CREATE: return POWERVR_createdisplay();
    case POWERVR_MSG_SETMODE:
        // 640x480 at 16 bits with 3 pages travels as wparam 0x01E00280 and lparam 0x310.
        return POWERVR_setmode(static_cast<int32_t>(wparam & 0xFFFF), static_cast<int32_t>(wparam >> 16),
                               static_cast<int32_t>(lparam & 0xFF), static_cast<int32_t>(lparam >> 8));
    case POWERVR_MSG_RELEASE: POWERVR_releasedisplay(); return 1;
    default: return 0;
    }
}

int32_t handler(void*, void*, uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t* result) {
    // A message that arrives after the caller has given up is swallowed without touching the
    // display.
    if (!waiting.load()) return 1;
    POWERVR.windowresult = run(message, wparam, lparam);
    if (result != nullptr) *result = 0;
    event.raise();
    return 1;
}

void installhandlers() {
    if (POWERVR.handlers) return;
    for (uint32_t message : {POWERVR_MSG_CREATE, POWERVR_MSG_SETMODE, POWERVR_MSG_RELEASE})
        POWERVR.host.setmsghandler(message, reinterpret_cast<void*>(&handler));
    POWERVR.handlers = true;
}

}  // namespace

int32_t POWERVR_onwindowthread(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    const intptr_t window = hostwindow();
    const WindowPageOps* ops = windowops(window);
    const WindowHandle handle = reinterpret_cast<WindowHandle>(window);
    // Posting from the window's own thread would mean waiting for a message that this very thread
    // has to fetch, so the call is direct there.
    if (POWERVR.host.setmsghandler == nullptr || ops == nullptr || ops->onthread(handle))
        return run(message, wparam, lparam);
    installhandlers();
    // Clear before posting, or a fast answer could be wiped and the wait would run out.
    event.clear();
    waiting = true;
    if (!ops->post(handle, message, wparam, lparam)) {
        waiting = false;
        return run(message, wparam, lparam);
    }
    // A window thread that never answers fails the change rather than hanging the caller.
    const bool came = event.wait(POWERVR_WAIT_MS);
    waiting = false;
    return came ? POWERVR.windowresult.load() : 0;
}

void POWERVR_removehandlers() {
    if (POWERVR.handlers && POWERVR.host.setmsghandler != nullptr)
        for (uint32_t message : {POWERVR_MSG_CREATE, POWERVR_MSG_SETMODE, POWERVR_MSG_RELEASE})
            POWERVR.host.setmsghandler(message, nullptr);
    POWERVR.handlers = false;
}

int32_t POWERVR_createdisplay() {
    if (POWERVR.ddraw == nullptr) POWERVR.ddraw = ddraw_create();
    if (POWERVR.ddraw == nullptr) return 0;
    ddraw_setcooperation(POWERVR.ddraw, hostwindow(), true);
    uint32_t free = 0;
    if (ddraw_freememory(POWERVR.ddraw, &free) == DDRAW_OK) POWERVR.freememory = free;
    return 1;
}

int32_t POWERVR_setmode(int32_t width, int32_t height, int32_t bits, int32_t pages) {
    DDRAW_Display* d = POWERVR.ddraw;
    // Surfaces of the former mode are forgotten first, so a failure leaves no stale pointer, and a
    // page must be selected again after each mode change.
    POWERVR.primary = POWERVR.back = POWERVR.selected = nullptr;
    if (d == nullptr || ddraw_setmode(d, width, height, bits) != DDRAW_OK) return 0;
    int32_t backbuffers = pages > 1 ? pages - 1 : 0;
    int32_t result = ddraw_createprimary(d, backbuffers, &POWERVR.primary);
    // With 3 pages this tries 2 back buffers, then 1. It stops there, and other errors are not
    // retried at all.
    while (result == DDRAW_OUTOFVIDEOMEMORY && backbuffers > 1) {
        POWERVR_debug(1, "POWERVR_setvideomode - %d back buffers do not fit, trying %d.\n", backbuffers,
                      backbuffers - 1);
        result = ddraw_createprimary(d, --backbuffers, &POWERVR.primary);
    }
    if (result != DDRAW_OK) {
        POWERVR.primary = nullptr;
        return 0;
    }
    POWERVR.back = ddraw_backbuffer(POWERVR.primary);
    POWERVR.width = width;
    POWERVR.height = height;
    return 1;
}

void POWERVR_releasedisplay() {
    if (POWERVR.ddraw != nullptr) ddraw_release(POWERVR.ddraw);
    POWERVR.ddraw = nullptr;
    POWERVR.primary = POWERVR.back = POWERVR.selected = POWERVR.lockedsurface = nullptr;
}

int32_t VEXHAL_init() {
    if (POWERVR.initialised) return 1;
    if (!POWERVR_bind()) return 0;
    SGL_VERSIONS versions{};
    unsigned version = 0;
    // Version text such as "0x0046" is read as hex, giving 70; unreadable text gives 0, which
    // stays distinct from the -1 of a library never asked.
    if (POWERVR.sgl.sgl_get_win_versions(&versions) == 0 && versions.library != nullptr &&
        std::sscanf(versions.library, "0x%04x", &version) == 1)
        POWERVR.version = static_cast<int32_t>(version);
    else
        POWERVR.version = 0;
    const char* debug = std::getenv("POWER_DEBUG");
    POWERVR.debuglevel = debug != nullptr ? static_cast<int32_t>(std::strtol(debug, nullptr, 10)) : 0;
    POWERVR_contextdefaults();
    POWERVR_buildmodes();
    POWERVR.initialised = true;
    // Init can run again after a restore, but the exit hook is registered once per process.
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(restoreatexit);
    }
    return 1;
}

int32_t VEXHAL_selectdisplay(int32_t board) { return board == 0 ? 1 : 0; }

int32_t VEXHAL_restore() {
    if (POWERVR.locked && POWERVR.lockedsurface != nullptr) {
        ddraw_unlock(POWERVR.lockedsurface, POWERVR.lock.pixels);
        POWERVR_displaylock(false);
    }
    POWERVR.locked = false;
    POWERVR.lockedsurface = nullptr;
    if (POWERVR.library != nullptr) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        // Asks the library directly instead of using POWERVR_waitidle, so a pending flip is
        // dropped and endofrender is not called; the wait is bounded at one second.
        while (POWERVR.renderpending && POWERVR.sgl.sgltri_isrendercomplete(&POWERVR.context, 0) != 0 &&
               std::chrono::steady_clock::now() < until)
            POWERVR_yield();
        if (POWERVR.device > 0) POWERVR.sgl.sgl_delete_device(POWERVR.device);
    }
    POWERVR.device = 0;
    POWERVR.renderpending = POWERVR.frameopen = POWERVR.fliprequested = false;
    POWERVR_freetextures();
    POWERVR_unbind();
    // The release must precede removal of the handlers, as it may be delivered through them.
    if (POWERVR.ddraw != nullptr) POWERVR_onwindowthread(POWERVR_MSG_RELEASE, 0, 0);
    POWERVR_removehandlers();
    POWERVR.initialised = false;
    return 1;
}

int32_t VEXHAL_setvideomode(int32_t mode, int32_t pages, int32_t depthrequest) {
    (void)depthrequest;  // the board keeps its depth on chip
    if (!POWERVR.initialised) return 0;
    if (POWERVR.ddraw == nullptr) {
        POWERVR_onwindowthread(POWERVR_MSG_CREATE, 0, 0);
    } else {
        // The old device goes only after its render has ended or the wait has timed out.
        POWERVR_waitidle();
        if (POWERVR.device > 0) POWERVR.sgl.sgl_delete_device(POWERVR.device);
        POWERVR.device = 0;
    }
    if (POWERVR.ddraw == nullptr) return 0;
    if (mode == 0) mode = 1;
    if (POWERVR.modes == nullptr || mode < 0 || mode > POWERVR.modecount) return 0;
    const VEXHAL_MODE& m = POWERVR.modes[mode];
    const intptr_t window = hostwindow();
    if (const WindowPageOps* ops = windowops(window)) ops->raise(reinterpret_cast<WindowHandle>(window));
    // 15-bit modes are stored in 16-bit pixels; the table's depth differs only to tell 555 from
    // 565.
    const int32_t bits = m.depth == 15 ? 16 : m.depth;
    if (!POWERVR_onwindowthread(POWERVR_MSG_SETMODE, static_cast<uintptr_t>(m.width | m.height << 16),
                                bits | (pages > 0 ? pages : 1) << 8))
        return 0;
    DDRAW_PixelFormat format{};
    ddraw_pixelformat(POWERVR.back, &format);
    POWERVR.bits = format.bits;
    int32_t colourmode = 0;
    if (format.bits == 16)
        colourmode = 0;
    else if (format.bits == 32)
        colourmode = 1;
    else
        POWERVR_fatal("POWERVR_setvideomode - %d bpp not supported by PowerVR hardware.\n", format.bits);
    POWERVR.frameopen = POWERVR.renderpending = POWERVR.fliprequested = false;
    // Registered before the device is created, so the library can already ask for the back
    // surface's address during creation.
    POWERVR.sgl.sgl_use_address_mode(POWERVR_addresscallback, nullptr);
    const int32_t device = POWERVR.sgl.sgl_create_screen_device(0, m.width, m.height, colourmode, 1);
    POWERVR.device = device > 0 ? device : 0;
    return POWERVR.device != 0 ? 1 : 0;
}
