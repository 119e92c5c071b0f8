/*
 * Opens and closes the display and keeps the rendering context in step with it. A mode request is
 * packed into a window message, handed to the window's own thread when the caller is on another,
 * and ends in RAGE_openmode, which builds the surfaces, binds the library, creates the context and
 * replays the saved states. Teardown goes in the order render, context, textures, display, then
 * library.
 */
#include <cstdarg>
#include <cstdio>

#include "modules/cif/module/rage.h"
#include "modules/common/module/modewait.h"
#include "platform/window/window.h"

RAGE_Module RAGE;

namespace {

HAL_Event event;
// Set only while RAGE_onwindowthread waits, so a message that arrives after the time limit opens
// nothing.
std::atomic<bool> waiting{false};

intptr_t hostwindow() { return RAGE.host.windowhandle != nullptr ? RAGE.host.windowhandle() : RAGE.window; }

const WindowPageOps* windowops(intptr_t window) {
    const WindowPageOps* ops = window_page_ops(reinterpret_cast<WindowHandle>(window));
    return ops != nullptr && ops->size >= sizeof(WindowPageOps) ? ops : nullptr;
}

int32_t handler(void*, void*, uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t* result) {
    if (!waiting.load() || message != RAGE_MSG_SETMODE) return 1;
    // The result is stored before the event is raised, since the waiting thread reads it as soon
    // as it wakes.
    RAGE.windowresult = RAGE_openmode(static_cast<int32_t>(wparam), static_cast<int32_t>(lparam & 0xFF),
                                      static_cast<int32_t>(lparam >> 8));
    if (result != nullptr) *result = 0;
    event.raise();
    return 1;
}

DDRAW_PixelFormat pixelsof(int32_t format) {
    switch (format) {
    case TEXTURE_ARGB_1555: return {16, 0x7C00, 0x3E0, 0x1F};
    case TEXTURE_RGB_565: return {16, 0xF800, 0x7E0, 0x1F};
    case TEXTURE_INDEX_8: return {8, 0, 0, 0};
    case TEXTURE_RGB_888: return {24, 0xFF0000, 0xFF00, 0xFF};
    default: return {32, 0xFF0000, 0xFF00, 0xFF};
    }
}

// States tied to the old surfaces are passed over; RAGE_pointat and makedepth supply the new
// addresses and pitches. RAGE_openmode calls this before makedepth, while RAGE.depth is still
// null, so saved depth compare and mode are skipped as well.
void applysaved() {
    for (const auto& [state, value] : RAGE.saved) {
        if (state == CIF_DRAWSURFACE || state == CIF_DRAWPITCH || state == CIF_DEPTHSURFACE ||
            state == CIF_DEPTHPITCH || state == CIF_SCISSOR)
            continue;
        if ((state == CIF_DEPTHCOMPARE || state == CIF_DEPTHMODE) && RAGE.depth == nullptr) continue;
        RAGE.cif.ContextSetState(RAGE.context, state, value);
    }
}

bool makedepth() {
    // A board without depth support still opens the mode, with no depth surface.
    if (!(RAGE.info.caps1 & CIF_CAPS1_DEPTH)) return true;
    if (ddraw_createsurface(RAGE.ddraw, RAGE.width, RAGE.height, {16, 0, 0, 0}, DDRAW_LOCALMEMORY,
                            &RAGE.depth) != DDRAW_OK)
        return false;
    ddraw_fill(RAGE.depth, 0xFFFF);
    DDRAW_LockDesc desc{};
    if (ddraw_lock(RAGE.depth, &desc) != DDRAW_OK) return false;
    // The lock was needed just to learn the address and pitch for the context.
    ddraw_unlock(RAGE.depth, desc.pixels);
    RAGE.cif.ContextSetState(RAGE.context, CIF_DEPTHSURFACE, reinterpret_cast<intptr_t>(desc.pixels));
    RAGE.cif.ContextSetState(RAGE.context, CIF_DEPTHPITCH, desc.pitch);
    return VEXHAL_setstate(STATE_DEPTHBUFFER, 1) == 1;
}

}  // namespace

void RAGE_message(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (RAGE.message != nullptr)
        RAGE.message(1, text);
    else if (RAGE.host.message != nullptr)
        RAGE.host.message(1, text);
    else
        std::fputs(text, stderr);
}

void RAGE_endrender() {
    if (RAGE.renderbegun) RAGE.cif.RenderEnd();
    RAGE.renderbegun = false;
}

void RAGE_beginrender() {
    // If the library refuses, renderbegun stays false and the draw entries return 0.
    if (!RAGE.renderbegun && RAGE.context != 0)
        RAGE.renderbegun = RAGE.cif.RenderBegin(RAGE.context) == CIF_OK;
}

bool RAGE_setcontext(int32_t state, intptr_t value) {
    bool kept = false;
    // A state set again keeps its first place in the list, so the replay order does not change.
    // With no context the value waits here for the next one and the call succeeds.
    for (auto& pair : RAGE.saved)
        if (pair.first == state) {
            pair.second = value;
            kept = true;
        }
    if (!kept) RAGE.saved.emplace_back(state, value);
    return RAGE.context == 0 || RAGE.cif.ContextSetState(RAGE.context, state, value) == CIF_OK;
}

int32_t RAGE_onwindowthread(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    auto direct = [&] {
        return RAGE_openmode(static_cast<int32_t>(wparam), static_cast<int32_t>(lparam & 0xFF),
                             static_cast<int32_t>(lparam >> 8));
    };
    const intptr_t window = hostwindow();
    const WindowPageOps* ops = windowops(window);
    const WindowHandle handle = reinterpret_cast<WindowHandle>(window);
    auto install = RAGE.setmsghandler != nullptr ? RAGE.setmsghandler : RAGE.host.setmsghandler;
    // With no means to install a handler or post, or when already on the window's thread, the mode
    // is opened here; a thread waiting for itself would only run out the time limit.
    if (install == nullptr || ops == nullptr || ops->onthread(handle)) return direct();
    if (!RAGE.handler) install(message, reinterpret_cast<void*>(&handler));
    RAGE.handler = true;
    // Cleared and armed before posting, or a quick answer could be missed.
    event.clear();
    waiting = true;
    if (!ops->post(handle, message, wparam, lparam)) {
        waiting = false;
        return direct();
    }
    const bool came = event.wait(RAGE_WAIT_MS);
    waiting = false;
    return came ? RAGE.windowresult.load() : 0;
}

int32_t RAGE_openmode(int32_t mode, int32_t pages, int32_t depth) {
    if (mode < 1 || mode >= RAGE_MODECOUNT) return 0;
    RAGE.five6five = RAGE_five6five() != 0;
    RAGE_buildmodes();
    const VEXHAL_MODE& m = RAGE.modes[static_cast<size_t>(mode)];
    // The old display goes before the new one is tried, so a failure below leaves no earlier mode
    // to return to.
    RAGE_releasedisplay();
    RAGE.ddraw = ddraw_create();
    if (RAGE.ddraw == nullptr) return 0;
    const intptr_t window = hostwindow();
    RAGE.windowed = RAGE.windowed != 0;
    const DDRAW_PixelFormat format = pixelsof(m.format);
    if (ddraw_setcooperation(RAGE.ddraw, window, RAGE.windowed == 0) != DDRAW_OK) return 0;
    if (RAGE.windowed) {
        int32_t w = m.width, h = m.height;
        if (const WindowPageOps* ops = windowops(window))
            ops->clientsize(reinterpret_cast<WindowHandle>(window), &w, &h);
        if (ddraw_setmodeformat(RAGE.ddraw, m.width, m.height, format) != DDRAW_OK ||
            ddraw_createprimary(RAGE.ddraw, 0, &RAGE.primary) != DDRAW_OK ||
            ddraw_createsurface(RAGE.ddraw, m.width, m.height, format, DDRAW_LOCALMEMORY, &RAGE.offscreen) !=
                DDRAW_OK)
            return 0;
        RAGE.back = RAGE.offscreen;
    } else {
        // Fewer than three pages means one back buffer, three or more means two.
        if (ddraw_setmodeformat(RAGE.ddraw, m.width, m.height, format) != DDRAW_OK ||
            ddraw_createprimary(RAGE.ddraw, pages < 3 ? 1 : 2, &RAGE.primary) != DDRAW_OK)
            return 0;
        RAGE.back = ddraw_backbuffer(RAGE.primary);
    }
    RAGE.nonlocal = ddraw_nonlocal(RAGE.ddraw);
    RAGE.width = m.width;
    RAGE.height = m.height;
    RAGE.pageformat = m.format;
    if (!RAGE_bind() || !RAGE_readinfo()) return 0;
    if (RAGE.context == 0 && RAGE.cif.ContextCreate(&RAGE.context) != CIF_OK) {
        RAGE.context = 0;
        return 0;
    }
    applysaved();
    if (RAGE.cif.ContextSetState(RAGE.context, CIF_SURFACEFORMAT, m.format) != CIF_OK) return 0;
    RAGE.cif.ContextSetState(RAGE.context, CIF_DRAWSIZE, m.width | m.height << 16);
    if (depth != 0 && !makedepth()) return 0;
    // Marks no primitive type as set, so the first draw sends its type to the new context.
    RAGE.lastprimitive = -1;
    return VEXHAL_window(2);
}

void RAGE_releasedisplay() {
    RAGE_endrender();
    // A nonzero context implies bound entries, because RAGE_unbind clears both.
    if (RAGE.context != 0) RAGE.cif.ContextDestroy(RAGE.context);
    RAGE.context = 0;
    RAGE_freetextures();
    if (RAGE.ddraw != nullptr) ddraw_release(RAGE.ddraw);
    RAGE.ddraw = nullptr;
    RAGE.primary = RAGE.back = RAGE.third = RAGE.offscreen = RAGE.depth = nullptr;
    RAGE.page = 0;
}

int32_t VEXHAL_init() {
    RAGE.textures.clear();
    // Reserving all 2048 places keeps the vector from moving its textures as it grows to that
    // limit, so pointers to them stay valid.
    RAGE.textures.reserve(RAGE_TEXTURES);
    event.clear();
    RAGE.cull = 0;
    RAGE.alpha[0] = 0;
    RAGE.alpha[1] = 1;
    RAGE.alpha[2] = 0;
    // 1 << 20 is 1048576, far beyond the largest mode, 1600x1200, so this rectangle cuts nothing
    // off.
    RAGE.scissor = {0, 0, 1 << 20, 1 << 20};
    return 1;
}

int32_t VEXHAL_selectdisplay(int32_t board) { return board == 0 ? 1 : 0; }

int32_t VEXHAL_restore() {
    // The display goes first: destroying the context still needs the library's entries.
    RAGE_releasedisplay();
    RAGE_unbind();
    auto install = RAGE.setmsghandler != nullptr ? RAGE.setmsghandler : RAGE.host.setmsghandler;
    if (RAGE.handler && install != nullptr) install(RAGE_MSG_SETMODE, nullptr);
    RAGE.handler = false;
    RAGE.saved.clear();
    RAGE.selected = 0;
    return 1;
}

int32_t VEXHAL_setvideomode(int32_t mode, int32_t pages, int32_t depthrequest) {
    // Pages take the low byte and the depth flag bit 8: two pages with depth travel as 0x102.
    return RAGE_onwindowthread(RAGE_MSG_SETMODE, static_cast<uintptr_t>(mode),
                               (pages & 0xFF) | (depthrequest != 0 ? 1 : 0) << 8);
}
