/*
 * Runs the program's window on its own thread and turns its messages into key, mouse and display
 * state. GRAPH_init starts GRAPH_windowthread and meets it through the event in g_handshake, so
 * that an earlier window is gone before the new one is published in GRAPH_display. The thread then
 * dispatches messages one at a time under the message lock, and GRAPH_windowproc finds the handler
 * in a table sorted by message number. Key handlers fill GRAPH_keyring, which GRAPH_getkey and
 * GRAPH_peekkey read. GRAPH_destroywindow only posts a request; the window thread itself destroys
 * the window and ends.
 */
#include "tolm/pc/startup.h"

#include "platform/window/keyboard.h"
#include "platform/window/keymap.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/systask.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/pc/mouse.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/thread.h"

#include <algorithm>
#include <cerrno>

GRAPH_KEYRING GRAPH_keyring = {};
// Indexed by scan code after remapping. GRAPH_onkeydown sets an entry to 1; GRAPH_onkeyup and the
// loss of activation set it back to 0.
std::atomic<uint8_t> GRAPH_keydown[128] = {};
// Null means scan codes are used as they come. A table set here is indexed with 0..127, so it
// needs at least 128 entries.
const uint8_t* GRAPH_scanremap = nullptr;
std::atomic<int32_t> GRAPH_rawkeys{0};
void (*GRAPH_quithook)() = nullptr;
void (*GRAPH_repainthook)() = GRAPH_countrepaint;
std::atomic<uint32_t> GRAPH_repaintcount{0};

namespace {

struct HandlerPair {
    uint32_t message;
    GRAPH_MSGHANDLER handler;
};

// Sort key given to an entry being removed, so that sorting moves it to the end. Real message
// numbers must stay below it.
constexpr uint32_t kRemoved = 0x7FFFFFFF;

// The first g_handlercount entries are in use, in ascending message order with no message twice.
// The message lock guards both the table and the count.
HandlerPair g_handlers[GRAPH_MAXHANDLERS];
int32_t g_handlercount = 0;
std::atomic<LOCK_Record*> g_msglock{nullptr};

int32_t g_classcount = 0;
bool g_handlersinstalled = false;
bool g_hadwindow = false;
// Holds the new window thread's event from the moment its window is created until that window is
// published; null at other times.
std::atomic<SYS_Handle> g_handshake{nullptr};
// Set by GRAPH_ondestroyrequest during dispatch and acted on by the message loop once the dispatch
// has returned.
std::atomic<int32_t> g_destroyrequest{0};
uint8_t g_lastscan = 0;
int32_t g_activation = 0;

// Screen-saver and monitor power-off values to restore; SDL keeps both off while a
// window exists, so there is never anything to restore on Linux.
int32_t g_savedscreensaver = 0;
int32_t g_savedpoweroff = 0;

std::atomic<int32_t> g_hookinstalled{0};
// Outlives deactivation: the hook is removed while the window is inactive, and this flag tells
// GRAPH_onactivate to put it back.
std::atomic<int32_t> g_hookrequested{0};
std::atomic<int32_t> g_altkeys{0};
std::atomic<GRAPH_KEYHOOK> g_keyhook{nullptr};

// Binary search for the first entry not below message; the caller holds the message lock. When
// nothing matches, the index is where the message would be inserted: with messages 2, 5, 16, a
// search for 5 gives 1 and found, a search for 7 gives 2 and not found.
int find_handler(uint32_t message, bool* found) {
    int lo = 0, hi = g_handlercount;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (g_handlers[mid].message < message)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = lo < g_handlercount && g_handlers[lo].message == message;
    return lo;
}

void sort_handlers() {
    std::stable_sort(g_handlers, g_handlers + g_handlercount,
                     [](const HandlerPair& a, const HandlerPair& b) { return a.message < b.message; });
}

void install_defaults() {
    struct Default {
        uint32_t message;
        GRAPH_MSGHANDLER handler;
    };
    static constexpr Default kDefaults[] = {
        {WINMSG_ACTIVATEAPP, GRAPH_onactivateapp},
        {WINMSG_ACTIVATE, GRAPH_onactivate},
        {WINMSG_SIZE, GRAPH_onmove},
        {WINMSG_MOVE, GRAPH_onmove},
        {WINMSG_CLOSE, GRAPH_onclose},
        {WINMSG_DESTROY, GRAPH_ondestroy},
        {WINMSG_PAINT, GRAPH_onpaint},
        {WINMSG_ERASEBKGND, GRAPH_onerasebkgnd},
        {WINMSG_SETTINGCHANGE, GRAPH_onsettingchange},
        {WINMSG_SYSCOMMAND, GRAPH_onsyscommand},
        {GRAPH_DESTROYREQUEST, GRAPH_ondestroyrequest},
        {WINMSG_CHAR, GRAPH_onchar},
        {WINMSG_KEYDOWN, GRAPH_onkeydown},
        {WINMSG_SYSKEYDOWN, GRAPH_onkeydown},
        {WINMSG_KEYUP, GRAPH_onkeyup},
        {WINMSG_SYSKEYUP, GRAPH_onkeyup},
        {WINMSG_LBUTTONDOWN, GRAPH_onbuttondown},
        {WINMSG_LBUTTONDBLCLK, GRAPH_onbuttondown},
        {WINMSG_RBUTTONDOWN, GRAPH_onbuttondown},
        {WINMSG_RBUTTONDBLCLK, GRAPH_onbuttondown},
        {WINMSG_MBUTTONDOWN, GRAPH_onbuttondown},
        {WINMSG_MBUTTONDBLCLK, GRAPH_onbuttondown},
        {WINMSG_LBUTTONUP, GRAPH_onbuttonup},
        {WINMSG_RBUTTONUP, GRAPH_onbuttonup},
        {WINMSG_MBUTTONUP, GRAPH_onbuttonup},
        {WINMSG_MOUSEMOVE, GRAPH_onbuttonup},
        {WINMSG_POWERBROADCAST, GRAPH_onpowerbroadcast},
    };
    // Going through GRAPH_setmsghandler keeps the table sorted whatever the order above. It also
    // replaces a handler that was set for one of these messages before the first GRAPH_init.
    for (const Default& d : kDefaults) GRAPH_setmsghandler(d.message, d.handler);
}

// Also false for messages that arrive while a window is still being created, because
// display->window is stored only after the handshake.
bool is_main(GRAPH_DISPLAY* display, WindowHandle window) {
    return display && window && window == display->window.load();
}

// Fields of a key message's lParam: the repeat count, limited to the ring length.
int32_t repeat_count(intptr_t lparam) {
    int32_t repeat = static_cast<int32_t>(static_cast<uint32_t>(lparam) & KEYPARAM_REPEAT_MASK);
    // More repeats than the ring has entries would only overwrite one another.
    return std::min(repeat, GRAPH_keyring.length.load());
}

uint8_t raw_scan(intptr_t lparam) {
    return static_cast<uint8_t>((static_cast<uint32_t>(lparam) >> KEYPARAM_SCAN_SHIFT) & 0x7F);
}

uint8_t remapped_scan(intptr_t lparam) {
    uint8_t scan = raw_scan(lparam);
    // The index is at most 127 because raw_scan keeps seven bits, but the table may answer with a
    // higher value; set_keydown ignores those.
    return GRAPH_scanremap ? GRAPH_scanremap[scan] : scan;
}

uint8_t extended_flag(intptr_t lparam) { return (static_cast<uint32_t>(lparam) & KEYPARAM_EXTENDED) ? 1 : 0; }

void queue_key(uint16_t code, uint8_t scan, uint8_t extended, int32_t repeat) {
    for (int32_t i = 0; i < repeat; ++i) GRAPH_putkey(code, scan, extended);
}

// The held-key table covers scan codes 0..127; remapped codes above that are not held keys.
void set_keydown(uint8_t scan, uint8_t value) {
    if (scan < 128) GRAPH_keydown[scan] = value;
}

void clear_keydown() {
    for (auto& k : GRAPH_keydown) k = 0;
}

// Reads the next key that has a code and packs it as scan << 16 | code, so scan 0x49 with code
// 0x4900 gives 0x00494900. Without the ring lock, which GRAPH_init creates, there are no keys and
// the answer is 0.
uint32_t take_key(bool remove) {
    GRAPH_KEYRING& ring = GRAPH_keyring;
    if (!ring.lock) return 0;
    LOCK_enter(ring.lock);
    uint32_t scan = 0, code = 0;
    while (ring.read != ring.write) {
        const GRAPH_KEYENTRY& entry = ring.entries[ring.read];
        scan = entry.scan;
        // Entries queued in raw mode carry code 0 and are translated only now, from their scan
        // code and extended flag.
        code = entry.code ? entry.code : KEY_translate(entry.scan, entry.extended) & 0xFFFF;
        // A peek leaves a key with a code in place. Entries that translate to 0 are dropped even
        // by a peek, or they would block the keys behind them.
        if (code != 0 && !remove) break;
        ring.read = (ring.read + 1) % ring.length;
        if (code != 0) break;
    }
    LOCK_leave(ring.lock);
    return (scan << 16) | code;
}

const char* program_name() {
    return program_invocation_name && *program_invocation_name ? program_invocation_name : nullptr;
}

// Sync tasks keep running on the calling thread while it waits, so a slow window start does not
// hold them up.
void wait_with_tasks(const std::atomic<SYS_Handle>& word, bool until_set) {
    while ((word.load() != nullptr) != until_set) {
        SYNCTASK_run(0);
        THREAD_sleep(0);
    }
}

// A window thread is over only once its routine has returned: the next start must not
// overlap it.
void wait_window_thread_end(const THREAD_Record& record) {
    // No handle means that no thread was started with this record, so there is nothing to wait
    // for.
    if (!record.handle) return;
    while (!THREAD_wait(&record, 1)) SYNCTASK_run(0);
}

}  // namespace

LOCK_Record* GRAPH_messagelock(int32_t create) {
    LOCK_Record* lock = g_msglock.load();
    if (!lock && create) {
        LOCK_Record* made = LOCK_create();
        // Two threads may get here together. Only one exchange succeeds; the loser destroys its
        // own lock, and the failed exchange has already loaded the winner's lock into the variable
        // that is returned.
        if (g_msglock.compare_exchange_strong(lock, made))
            lock = made;
        else
            LOCK_destroy(made);
    }
    return lock;
}

// While a caller holds this lock the window thread cannot dispatch a message, so handlers do not
// run there until GRAPH_unlockmessages.
void GRAPH_lockmessages() { LOCK_enter(GRAPH_messagelock(1)); }

void GRAPH_unlockmessages() { LOCK_leave(GRAPH_messagelock(1)); }

// Sets, replaces or, with a null handler, removes the handler of a message. It returns 0 when the
// table is full or when there is nothing to remove.
int32_t GRAPH_setmsghandler(uint32_t message, GRAPH_MSGHANDLER handler) {
    LOCK_Record* lock = GRAPH_messagelock(1);
    LOCK_enter(lock);
    bool found = false;
    int index = find_handler(message, &found);
    int32_t ok = 1;
    if (handler) {
        if (found) {
            g_handlers[index].handler = handler;
        } else if (g_handlercount >= GRAPH_MAXHANDLERS) {
            ok = 0;
        } else {
            // Moves the tail up by one from the back, so that no entry is overwritten before it
            // has been copied. The check for a full table above guarantees the extra slot.
            std::copy_backward(g_handlers + index, g_handlers + g_handlercount,
                               g_handlers + g_handlercount + 1);
            g_handlers[index] = {message, handler};
            ++g_handlercount;
        }
    } else if (!found) {
        ok = 0;
    } else {
        g_handlers[index].message = kRemoved;
        // The sort must still cover the marked entry, so the count drops only afterwards and cuts
        // off what is now the last place.
        sort_handlers();
        --g_handlercount;
    }
    LOCK_leave(lock);
    return ok;
}

GRAPH_MSGHANDLER GRAPH_getmsghandler(uint32_t message) {
    LOCK_Record* lock = GRAPH_messagelock(1);
    LOCK_enter(lock);
    bool found = false;
    int index = find_handler(message, &found);
    GRAPH_MSGHANDLER handler = found ? g_handlers[index].handler : nullptr;
    LOCK_leave(lock);
    return handler;
}

intptr_t GRAPH_windowproc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // The window thread holds the handler-table lock while it dispatches.
    bool found = false;
    int index = find_handler(message, &found);
    if (found) {
        intptr_t result = 0;
        // A handler that returns 0 lets the default procedure run as well, and its stored result
        // is then ignored.
        if (g_handlers[index].handler(&GRAPH_display, window, message, wparam, lparam, &result))
            return result;
    }
    return window_default_proc(window, message, wparam, lparam);
}

// Adds a key and, when the ring is full, gives up the oldest one. One slot stays free to tell full
// from empty: with length 32, read 0 and write 31, the new write position is 0, so read moves to 1
// and 31 keys remain.
void GRAPH_putkey(uint16_t code, uint8_t scan, uint8_t extended) {
    GRAPH_KEYRING& ring = GRAPH_keyring;
    if (!ring.lock) return;
    LOCK_enter(ring.lock);
    ring.entries[ring.write] = {extended, scan, code};
    ring.write = (ring.write + 1) % ring.length;
    if (ring.write == ring.read) ring.read = (ring.read + 1) % ring.length;
    LOCK_leave(ring.lock);
}

uint32_t GRAPH_getkey() { return take_key(true); }

uint32_t GRAPH_peekkey() { return take_key(false); }

// Changes the usable length and discards queued keys, since old positions could lie beyond a
// shorter ring. The lower limit of 1 keeps the modulo in the ring arithmetic from dividing by
// zero.
void GRAPH_setkeybuffer(int32_t length) {
    length = std::clamp(length, 1, GRAPH_KEYRINGSIZE);
    GRAPH_KEYRING& ring = GRAPH_keyring;
    if (ring.lock) LOCK_enter(ring.lock);
    ring.length = length;
    ring.read = 0;
    ring.write = 0;
    if (ring.lock) LOCK_leave(ring.lock);
}

// Gives the code for keys that GRAPH_onkeydown queues itself, or 0 for the rest. Number pad digits
// share the codes of the navigation keys. The window thread asks the same question to decide
// whether a message still needs translating, so both must agree.
int32_t GRAPH_specialkey(uint32_t message, uintptr_t vkey) {
    if (message != WINMSG_KEYDOWN && message != WINMSG_SYSKEYDOWN) return 0;
    switch (vkey) {
    case VKEY_PAGEUP:
    case VKEY_NUMPAD0 + 9: return 0x4900;
    case VKEY_PAGEDOWN:
    case VKEY_NUMPAD0 + 3: return 0x5100;
    case VKEY_END:
    case VKEY_NUMPAD0 + 1: return 0x4F00;
    case VKEY_HOME:
    case VKEY_NUMPAD0 + 7: return 0x4700;
    case VKEY_LEFT:
    case VKEY_NUMPAD0 + 4: return 0x4B00;
    case VKEY_UP:
    case VKEY_NUMPAD0 + 8: return 0x4800;
    case VKEY_RIGHT:
    case VKEY_NUMPAD0 + 6: return 0x4D00;
    case VKEY_DOWN:
    case VKEY_NUMPAD0 + 2: return 0x5000;
    case VKEY_INSERT:
    case VKEY_NUMPAD0: return 0x5200;
    case VKEY_DELETE: return 0x5300;
    case VKEY_NUMPAD0 + 5: return 0x4C00;
    case VKEY_F11: return 0x8700;
    case VKEY_F12: return 0x8800;
    default: break;
    }
    // F1 to F10 are consecutive: F5 gives 0x3B00 + 4 * 0x100 = 0x3F00.
    if (vkey >= VKEY_F1 && vkey <= VKEY_F10) return static_cast<int32_t>(0x3B00 + (vkey - VKEY_F1) * 0x100);
    return 0;
}

void GRAPH_setkeyhook(int32_t altkeys, GRAPH_KEYHOOK callback) {
    g_altkeys = altkeys;
    g_keyhook = callback;
    // A later call only swaps the callback and the Alt setting; the installed hook reads both
    // afresh for each key.
    if (!g_hookinstalled) {
        window_set_key_hook(GRAPH_keyhookproc);
        g_hookinstalled = 1;
        g_hookrequested = 1;
    }
}

void GRAPH_releasekeyhook() {
    if (!GRAPH_display.fullscreen) return;
    if (g_hookinstalled) {
        window_remove_key_hook();
        g_hookinstalled = 0;
    }
    g_hookrequested = 0;
}

// Picks out system key combinations while the window is active. It answers 1 when there is no
// callback or the callback accepts the key, and 0 for everything else.
intptr_t GRAPH_keyhookproc(int code, uintptr_t vkey, intptr_t lparam) {
    if (code != 0 || !GRAPH_isactive()) return 0;
    // A modifier of -1 means no match. Combinations are reported as scan codes, while keys pressed
    // alone come with modifier 0 and their virtual key code.
    int32_t modifier = -1, key = 0;
    bool alt = (static_cast<uint32_t>(lparam) & KEYPARAM_ALT) != 0;
    // With Alt handling on, a held Alt takes this branch alone: Ctrl+Alt+Escape is reported as
    // Alt+Escape, and the keys in the last branch are not looked at.
    if (g_altkeys && alt) {
        if (vkey == VKEY_TAB)
            modifier = SCAN_ALT, key = SCAN_TAB;
        else if (vkey == VKEY_ESCAPE)
            modifier = SCAN_ALT, key = SCAN_ESCAPE;
        else if (vkey == VKEY_SPACE && keyboard_ctrl_held())
            modifier = SCAN_ALT, key = SCAN_SPACE;
    } else if (keyboard_ctrl_held()) {
        if (vkey == VKEY_ESCAPE) modifier = SCAN_CONTROL, key = SCAN_ESCAPE;
    } else if (vkey == VKEY_LSUPER || vkey == VKEY_RSUPER || vkey == VKEY_MENU || vkey == VKEY_PRINTSCREEN) {
        modifier = 0, key = static_cast<int32_t>(vkey);
    }
    if (modifier < 0) return 0;
    GRAPH_KEYHOOK callback = g_keyhook;
    return (!callback || callback(modifier, key)) ? 1 : 0;
}

void GRAPH_setcursorpos(GRAPH_DISPLAY* display, int32_t x, int32_t y) {
    if (!display) display = &GRAPH_display;
    WindowHandle window = display->window;
    int32_t sx = x, sy = y;
    if (!window_client_to_screen(window, &sx, &sy)) {
        sx = x;
        sy = y;
    }
    window_set_cursor_pos(window, sx, sy);
    window_set_cursor_shape(false);
}

// Places the window so that its client area, not its frame, has the given position and size. A
// zero width or height keeps the current client size. With borders of 4 and a top of 24, a 640x480
// area at 100,100 needs a 648x508 window at 96,76.
void GRAPH_placewindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    WindowHandle window = GRAPH_display.window;
    if (!window) return;
    if (width == 0 || height == 0) window_client_size(window, &width, &height);
    WindowRect frame = window_frame(window);
    int32_t left = -frame.left, top = -frame.top;
    int32_t outer_w = width + frame.left + frame.right;
    int32_t outer_h = height + frame.top + frame.bottom;
    int32_t ox, oy;
    // A zero in either coordinate means centring in the work area on both axes.
    if (x != 0 && y != 0) {
        ox = x + left;
        oy = y + top;
    } else {
        WindowRect work = window_work_area();
        // A window wider than the work area gets a negative offset: 8 too many gives -8 >> 1 = -4,
        // so it sticks out equally on both sides.
        ox = work.left + (((work.right - work.left) - outer_w) >> 1);
        oy = work.top + (((work.bottom - work.top) - outer_h) >> 1);
    }
    window_place(window, ox, oy, outer_w, outer_h);
    GRAPH_display.x = ox;
    GRAPH_display.y = oy;
    int32_t client_w = width, client_h = height;
    // The size is read back so that the display record holds what the window really got, not what
    // was asked for.
    window_client_size(window, &client_w, &client_h);
    GRAPH_display.width = client_w;
    GRAPH_display.height = client_h;
}

void GRAPH_centrewindow(int32_t width, int32_t height) {
    int32_t sw, sh;
    window_screen_size(&sw, &sh);
    // On a 1920x1080 screen a 640x480 window goes to 640,300. If it is as wide or as high as the
    // screen, a coordinate becomes 0 and GRAPH_placewindow centres it in the work area instead.
    GRAPH_placewindow((sw - width) / 2, (sh - height) / 2, width, height);
}

void GRAPH_fullwindow() {
    int32_t sw, sh;
    window_screen_size(&sw, &sh);
    GRAPH_placewindow(0, 0, sw, sh);
}

// Takes lparam before wparam, the reverse of window_post_message. Returns 0 when there is no
// window.
int32_t GRAPH_postmessage(uint32_t message, intptr_t lparam, uintptr_t wparam) {
    WindowHandle window = GRAPH_display.window;
    if (!window) return 0;
    return window_post_message(window, message, wparam, lparam) ? 1 : 0;
}

int32_t GRAPH_isactive() { return GRAPH_display.active && GRAPH_display.window.load() ? 1 : 0; }

void GRAPH_countrepaint() { ++GRAPH_repaintcount; }

int32_t GRAPH_quittask(int32_t, int32_t) {
    WINDOW_unset();
    SYNCTASK_remove(GRAPH_quittask);
    SYS_exit();
}

WindowHandle GRAPH_createwindow(GRAPH_DISPLAY* display) {
    WindowDesc desc{SYS_appname, GRAPH_windowproc, 0, 0, display->width, display->height, 0};
    if (display->fullscreen) {
        desc.style = WINDOW_STYLE_FULLSCREEN;
    } else {
        if (GRAPH_MODESETTINGS.flags & GRAPH_SIZINGFRAME) desc.style = WINDOW_STYLE_RESIZABLE;
        // Later windows open where the display record says the previous one was.
        if (g_hadwindow) {
            desc.x = display->x;
            desc.y = display->y;
        } else {
            // Off screen until GRAPH_init centres it.
            desc.x = -8192;
            desc.y = -8192;
        }
    }
    WindowHandle window = window_create(desc);
    if (!window) return nullptr;
    g_hadwindow = true;
    if (!display->fullscreen) {
        WindowRect frame = window_frame(window);
        display->x = desc.x - frame.left;
        display->y = desc.y - frame.top;
    }
    window_set_cursor_shape(false);
    if (display->fullscreen) window_show_cursor(false);
    KEY_capslock = 0;
    // With a remap table in place the lock keys are left as the user has them.
    if (!GRAPH_scanremap) {
        for (int32_t lock = 0; lock < 3; ++lock) KEY_setlock(lock, 0);
    }
    return window;
}

void GRAPH_windowthread() {
    GRAPH_DISPLAY& display = GRAPH_display;
    // This window's mode, taken once: the start that replaces it sets the next one while
    // this thread still runs.
    const bool fullscreen = display.fullscreen != 0;
    WindowHandle window = GRAPH_createwindow(&display);
    SYS_Handle event = EVENT_create();
    g_handshake = event;
    // Waits until GRAPH_init has got rid of any earlier window, because both threads share
    // GRAPH_display and g_destroyrequest.
    EVENT_wait(event);
    EVENT_close(event);
    g_destroyrequest = 0;
    // The window is in place before the waiting thread is let go: it reads it next.
    display.window = window;
    g_handshake = nullptr;
    if (!window) return;
    if (fullscreen) {
        window_raise(window);
        display.x = 0;
        display.y = 0;
    } else {
        int32_t x = 0, y = 0;
        window_client_to_screen(window, &x, &y);
        display.x = x;
        display.y = y;
    }
    display.active = 1;
    LOCK_Record* lock = GRAPH_messagelock(1);
    WindowMessage msg;
    while (display.window.load() == window) {
        if (!window_get_message(&msg)) {
            if (GRAPH_quithook)
                GRAPH_quithook();
            else
                SYNCTASK_add(GRAPH_quittask, 1, 10);
        } else {
            // Held for each message in turn, so the handler table cannot change during a dispatch
            // but other threads can change it between messages.
            LOCK_enter(lock);
            // Translation is skipped for the keys that GRAPH_onkeydown queues itself, in raw mode
            // or as special keys. Other keys reach the ring through WINMSG_CHAR.
            if (!GRAPH_rawkeys && !GRAPH_specialkey(msg.message, msg.wparam)) window_translate_message(&msg);
            window_dispatch_message(&msg);
            LOCK_leave(lock);
        }
        // Checked after the dispatch and outside the lock, so the window is not destroyed from
        // inside its own handler. The display is released while its window still exists, and
        // clearing display.window last lets GRAPH_destroywindow go on.
        if (g_destroyrequest) {
            g_destroyrequest = 0;
            if (display.directdraw && display.modelist) GRAPH_releasedisplay(&display);
            window_destroy(window);
            display.window = nullptr;
            break;
        }
        if (fullscreen) {
            if (GRAPH_isactive()) {
                // Hidden once: the show count must not sink with every message.
                if (!SYS_islockedbydriver() && window_cursor_visible()) window_show_cursor(false);
            } else if (!window_is_minimised(window)) {
                window_raise(window);
            }
        }
    }
}

WindowHandle GRAPH_init(int32_t width, int32_t height, uint8_t fullscreen) {
    GRAPH_messagelock(1);
    if (g_classcount++ == 0) {
        if (!SYS_appname) SYS_appname = program_name() ? program_name() : "DLL";
    }
    // Done once per process, so handlers changed by other modules survive a restart of the window.
    if (!g_handlersinstalled) {
        GRAPH_keyring.lock = LOCK_create();
        GRAPH_setkeybuffer(GRAPH_KEYRINGSIZE);
        install_defaults();
        g_handlersinstalled = true;
    }
    GRAPH_DISPLAY& display = GRAPH_display;
    display.active = 1;
    display.width = width;
    display.height = height;
    display.fullscreen = fullscreen;
    THREAD_Record record{};
    if (!THREAD_create(GRAPH_windowthread, 0, THREAD_ABOVENORMAL, &record)) return nullptr;
    // From here the new thread waits with its window ready. The old window is destroyed first,
    // then the event lets the new thread publish its own, and a cleared g_handshake shows that
    // display.window can be read.
    wait_with_tasks(g_handshake, true);
    if (display.window.load()) GRAPH_destroywindow();
    EVENT_set(g_handshake.load());
    wait_with_tasks(g_handshake, false);
    // Stored only now, because GRAPH_destroywindow above still needs the old thread's record to
    // wait for its end.
    GRAPH_windowthreadrecord = record;
    WindowHandle window = display.window;
    if (!window) {
        wait_window_thread_end(record);
        return nullptr;
    }
    if (fullscreen) {
        g_savedscreensaver = 0;
        g_savedpoweroff = 0;
    } else {
        window_raise(window);
        GRAPH_centrewindow(width, height);
        g_savedscreensaver = 0;
        g_savedpoweroff = 0;
    }
    return window;
}

// Must be called from a thread other than the window thread, which alone takes the request from
// its queue and clears display.window; on that thread the loop would wait for itself.
void GRAPH_destroywindow() {
    g_savedscreensaver = 0;
    g_savedpoweroff = 0;
    if (GRAPH_display.window.load()) {
        GRAPH_postmessage(GRAPH_DESTROYREQUEST, 0, 0);
        while (GRAPH_display.window.load()) {
            SYNCTASK_run(0);
            THREAD_sleep(0);
        }
        wait_window_thread_end(GRAPH_windowthreadrecord);
    }
    if (g_classcount > 0) --g_classcount;
}

// ---- Default handlers ------------------------------------------------------------------

int32_t GRAPH_onactivateapp(GRAPH_DISPLAY* display, WindowHandle, uint32_t, uintptr_t wparam, intptr_t,
                            intptr_t*) {
    if (display) display->active = static_cast<int32_t>(wparam);
    return 0;
}

int32_t GRAPH_onactivate(GRAPH_DISPLAY* display, WindowHandle window, uint32_t message, uintptr_t wparam,
                         intptr_t lparam, intptr_t* result) {
    if (!is_main(display, window)) return 1;
    // The low word says whether the window is being activated, the high word whether it is
    // minimised. A wparam of 0x00010001 therefore counts as inactive.
    bool active = (wparam & 0xFFFF) != 0 && ((wparam >> 16) & 0xFFFF) == 0;
    if (active) {
        *result = window_default_proc(window, message, wparam, lparam);
        g_activation = 1;
        if (g_hookrequested && !g_hookinstalled) {
            window_set_key_hook(GRAPH_keyhookproc);
            g_hookinstalled = 1;
        }
    } else {
        g_activation = 0;
        if (g_hookrequested && g_hookinstalled) {
            window_remove_key_hook();
            g_hookinstalled = 0;
        }
        window_show_cursor(true);
        // Key releases may go to another window from now on, so held keys would otherwise stay
        // marked as down.
        clear_keydown();
        *result = window_default_proc(window, message, wparam, lparam);
    }
    return 1;
}

int32_t GRAPH_onmove(GRAPH_DISPLAY* display, WindowHandle window, uint32_t, uintptr_t, intptr_t, intptr_t*) {
    if (!is_main(display, window)) return 1;
    // Serves both size and move messages. Returning 0 afterwards lets the default procedure see
    // them too.
    if (!display->fullscreen) {
        int32_t x = 0, y = 0;
        window_client_to_screen(window, &x, &y);
        display->x = x;
        display->y = y;
        if (GRAPH_repainthook) GRAPH_repainthook();
    }
    return 0;
}

int32_t GRAPH_onclose(GRAPH_DISPLAY* display, WindowHandle window, uint32_t, uintptr_t, intptr_t, intptr_t*) {
    if (!is_main(display, window)) return 1;
    // Closing asks the message loop to quit instead of letting the default procedure act on the
    // window; the loop then calls the quit hook or schedules GRAPH_quittask.
    window_post_quit(0);
    return 1;
}

int32_t GRAPH_ondestroy(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*) { return 0; }

int32_t GRAPH_onpaint(GRAPH_DISPLAY* display, WindowHandle window, uint32_t, uintptr_t, intptr_t,
                      intptr_t* result) {
    if (!is_main(display, window)) return 1;
    if (display->fullscreen) window_raise(window);
    // Painting waits while a page is locked.
    if (!SYS_applock) THREAD_init(0);
    // Entering and leaving at once only waits for the current holder; the lock is not kept during
    // the repaint hook.
    LOCK_enter(SYS_applock);
    LOCK_leave(SYS_applock);
    if (!display->fullscreen && GRAPH_repainthook) GRAPH_repainthook();
    *result = 1;
    return 1;
}

int32_t GRAPH_onerasebkgnd(GRAPH_DISPLAY* display, WindowHandle window, uint32_t, uintptr_t, intptr_t,
                           intptr_t*) {
    if (!is_main(display, window)) return 0;
    // In fullscreen the message counts as handled, so the default procedure does not erase the
    // background.
    return display->fullscreen ? 1 : 0;
}

int32_t GRAPH_onsettingchange(GRAPH_DISPLAY* display, WindowHandle window, uint32_t, uintptr_t, intptr_t,
                              intptr_t*) {
    if (!is_main(display, window)) return 1;
    // The screen saver and power-off stay off while SDL shows a window: nothing to redo.
    return 0;
}

int32_t GRAPH_onsyscommand(GRAPH_DISPLAY* display, WindowHandle window, uint32_t, uintptr_t wparam, intptr_t,
                           intptr_t*) {
    if (!is_main(display, window)) return 1;
    switch (wparam) {
    case SYSCMD_CLOSE:
    case SYSCMD_MINIMIZE:
    case SYSCMD_MAXIMIZE:
    case SYSCMD_RESTORE: return 0;
    // In fullscreen all system commands but the four above are swallowed; in a window they go to
    // the default procedure.
    default: return display->fullscreen ? 1 : 0;
    }
}

int32_t GRAPH_ondestroyrequest(GRAPH_DISPLAY* display, WindowHandle window, uint32_t, uintptr_t, intptr_t,
                               intptr_t*) {
    if (!is_main(display, window)) return 1;
    g_destroyrequest = 1;
    return 1;
}

int32_t GRAPH_onchar(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t wparam, intptr_t lparam, intptr_t*) {
    // The scan code is queued without remapping here, unlike in GRAPH_onkeydown.
    queue_key(static_cast<uint16_t>(wparam), raw_scan(lparam), extended_flag(lparam), repeat_count(lparam));
    return 1;
}

int32_t GRAPH_onkeydown(GRAPH_DISPLAY*, WindowHandle, uint32_t message, uintptr_t wparam, intptr_t lparam,
                        intptr_t*) {
    uint8_t scan = remapped_scan(lparam);
    uint8_t extended = extended_flag(lparam);
    g_lastscan = scan;
    set_keydown(scan, 1);
    if (GRAPH_rawkeys) {
        // Code 0 leaves the translation to the reader of the ring.
        queue_key(0, scan, extended, repeat_count(lparam));
        return 1;
    }
    int32_t code = GRAPH_specialkey(message, wparam);
    if (code == 0) return 0;
    queue_key(static_cast<uint16_t>(code), scan, extended, repeat_count(lparam));
    return 1;
}

int32_t GRAPH_onkeyup(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t lparam, intptr_t*) {
    uint8_t scan = remapped_scan(lparam);
    if (scan == SCAN_LSHIFT || scan == SCAN_RSHIFT) {
        // Releasing either Shift key clears both entries, so neither is left marked as held.
        set_keydown(SCAN_LSHIFT, 0);
        set_keydown(SCAN_RSHIFT, 0);
    } else {
        set_keydown(scan, 0);
    }
    return 0;
}

namespace {

void report_mouse(uintptr_t wparam, intptr_t lparam, int32_t notify) {
    // The position is packed as y << 16 | x: 0x00F00140 means x 320, y 240. Buttons come from the
    // state in wparam, not from the message, so left and middle together give 1 | 4 = 5.
    uint32_t point = static_cast<uint32_t>(lparam);
    int32_t buttons =
        static_cast<int32_t>((wparam & MOUSEKEY_LEFT ? 1 : 0) | (wparam & MOUSEKEY_RIGHT ? 2 : 0) |
                             (wparam & MOUSEKEY_MIDDLE ? 4 : 0));
    MOUSE_event(static_cast<int32_t>(point & 0xFFFF), static_cast<int32_t>(point >> 16), buttons, notify);
}

}  // namespace

int32_t GRAPH_onbuttondown(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t wparam, intptr_t lparam,
                           intptr_t*) {
    report_mouse(wparam, lparam, 1);
    return 0;
}

int32_t GRAPH_onbuttonup(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t wparam, intptr_t lparam,
                         intptr_t*) {
    // Also serves mouse moves; only button presses pass 1 as the last argument.
    report_mouse(wparam, lparam, 0);
    return 0;
}

int32_t GRAPH_onpowerbroadcast(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t,
                               intptr_t* result) {
    *result = GRAPH_QUERYDENY;
    // Every power message gets the same answer, and the default procedure is not asked.
    return 1;
}
