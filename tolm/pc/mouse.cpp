/*
 * Keeps the pointer position and button bits in atomics, with the position held inside a limit
 * rectangle. MOUSE_event and MOUSE_setpos clamp and store a position; MOUSE_poll copies the stored
 * values into the public MOUSE_State, while MOUSE_get reads them directly. MOUSE_init has to run
 * first, since until then MOUSE_event drops its input and the read, show and hide hooks do
 * nothing.
 */
#include "tolm/pc/mouse.h"

#include "tolm/cmn/createw.h"
#include "tolm/pc/ddraw.h"
#include "tolm/pc/startup.h"
#include "tolm/pc/thread.h"

#include <algorithm>

MOUSE_STATE MOUSE_State = {};

namespace {

int32_t null_buttonhook(int32_t) { return 0; }

struct Limits {
    std::atomic<int32_t> left{0}, top{0}, right{0}, bottom{0};
};

Limits g_limits;
// The driver state, as the window procedure last reported it after clamping.
std::atomic<int32_t> g_x{0}, g_y{0}, g_buttons{0};
std::atomic<int32_t> g_showcount{0};
std::atomic<int32_t> g_enabled{0};

}  // namespace

int32_t SYS_nullhook() { return 0; }

MOUSE_Hook MOUSE_readhook = SYS_nullhook;
MOUSE_Hook MOUSE_showhook = SYS_nullhook;
MOUSE_Hook MOUSE_hidehook = SYS_nullhook;
MOUSE_ButtonHook MOUSE_buttonhook = null_buttonhook;

int32_t MOUSE_init() {
    g_limits.left = 0;
    g_limits.top = 0;
    g_limits.right = GRAPH_display.width.load();
    g_limits.bottom = GRAPH_display.height.load();
    g_x = 0;
    g_y = 0;
    g_showcount = 0;
    g_enabled = 1;
    MOUSE_readhook = MOUSE_poll;
    MOUSE_showhook = MOUSE_show;
    MOUSE_hidehook = MOUSE_hide;
    return 1;
}

void MOUSE_setlimits(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    g_limits.left = left;
    g_limits.top = top;
    g_limits.right = right;
    g_limits.bottom = bottom;
    // Sends the stored position through the new limits, so a pointer left outside them is pulled
    // in at once; notify 0 keeps the button hook quiet.
    MOUSE_event(g_x, g_y, g_buttons, 0);
}

void MOUSE_getlimits(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    if (left) *left = g_limits.left;
    if (top) *top = g_limits.top;
    if (right) *right = g_limits.right;
    if (bottom) *bottom = g_limits.bottom;
}

int32_t MOUSE_poll() {
    MOUSE_State.x = g_x.load();
    MOUSE_State.y = g_y.load();
    MOUSE_State.buttons = g_buttons.load();
    return MOUSE_State.buttons;
}

int32_t MOUSE_read() {
    MOUSE_Hook hook = MOUSE_readhook;
    return hook ? hook() : 0;
}

void MOUSE_get(int32_t* buttons, int32_t* x, int32_t* y) {
    if (buttons) *buttons = g_buttons;
    if (x) *x = g_x;
    if (y) *y = g_y;
}

namespace {

// Both ends are inclusive, and the right limit is applied last, so it wins if the limits cross.
int32_t clamp_x(int32_t x) { return std::min(std::max(x, g_limits.left.load()), g_limits.right.load()); }

int32_t clamp_y(int32_t y) { return std::min(std::max(y, g_limits.top.load()), g_limits.bottom.load()); }

}  // namespace

void MOUSE_setpos(int32_t x, int32_t y) {
    x = clamp_x(x);
    y = clamp_y(y);
    MOUSE_State.x = x;
    MOUSE_State.y = y;
    g_x = x;
    g_y = y;
    // Moving the cursor touches the display state, which other threads share; the main
    // thread lets go of a locked page around the move instead.
    if (THREAD_iscurrent(nullptr)) {
        WINDOW_SAVE save;
        WINDOW_savestate(&save);
        WINDOW_unset();
        GRAPH_setcursorpos(&GRAPH_display, x, y);
        WINDOW_restorestate(&save);
    } else {
        // The application lock is made on first use, so a call from another thread can come before
        // any explicit THREAD_init.
        if (!SYS_applock) THREAD_init(0);
        LOCK_enter(SYS_applock);
        GRAPH_setcursorpos(&GRAPH_display, x, y);
        LOCK_leave(SYS_applock);
    }
}

void MOUSE_event(int32_t x, int32_t y, int32_t buttons, int32_t notify) {
    LOCK_Record* lock = GRAPH_messagelock(0);
    if (!g_enabled || !lock) return;
    int32_t cx = clamp_x(x), cy = clamp_y(y);
    LOCK_enter(lock);
    g_buttons = buttons;
    // The system cursor is moved only when clamping changed the position; otherwise it already
    // stands there.
    if (cx != x || cy != y) {
        GRAPH_setcursorpos(&GRAPH_display, cx, cy);
    }
    if (cx != g_x || cy != g_y) {
        g_x = cx;
        g_y = cy;
    }
    LOCK_leave(lock);
    if (notify) {
        // The hook runs after the lock is released, so it doesn't hold up other threads, and the
        // local copy keeps the test and the call on one pointer.
        MOUSE_ButtonHook hook = MOUSE_buttonhook;
        if (hook) hook(buttons);
    }
}

int32_t MOUSE_show() { return ++g_showcount; }

int32_t MOUSE_hide() { return --g_showcount; }

int32_t MOUSE_showcount() { return g_showcount; }
