/*
 * Runs the windows on top of SDL and gives each window's thread a message queue. The owner thread
 * loops in window_get_message, which pumps SDL when its queue is empty, turns events into messages
 * through convert and deliver, and hands them out for translation and dispatch to the window
 * procedure. Other threads never call SDL on a window directly; they queue requests that the owner
 * carries out inside the same loop. The registry g_windows decides whether a handle is alive, and
 * its mutex is released before a window procedure is called or a queue is locked.
 */
#include "platform/window/window.h"

#include "platform/input/joystick.h"
#include "platform/window/keyboard.h"
#include "platform/window/keymap.h"
#include "platform/winmm/vclock.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace {

// Requests carried out by the owner thread inside window_get_message.
enum : uint32_t {
    // run_request recognises these by the range from REQUEST_PLACE to REQUEST_LAST, so a new
    // request must continue the sequence and REQUEST_LAST must move with it. Ordinary messages
    // have to stay out of this range, or they would be consumed instead of returned.
    REQUEST_PLACE = 0xF0000001,
    REQUEST_WARP = 0xF0000002,
    REQUEST_RAISE = 0xF0000003,
    REQUEST_MINIMISE = 0xF0000004,
    REQUEST_PRESENT = 0xF0000005,
    REQUEST_SHOW = 0xF0000006,
    REQUEST_CALL = 0xF0000007,
    REQUEST_LAST = REQUEST_CALL,
};

// A call another thread waits for (window_run_on_owner). The owner thread takes it only
// while the caller still waits; the caller waits for a call taken until it has returned.
struct OwnerCall {
    // The state goes from WAITING to RUNNING to DONE, or from WAITING to DROPPED when the caller
    // gives up. Both ways out of WAITING are taken under the mutex, so only one of them can win.
    enum State { WAITING, RUNNING, DONE, DROPPED };
    std::mutex mutex;
    std::condition_variable changed;
    State state = WAITING;
    // Stays false when the owner found the window gone and ended the wait without making the call.
    bool ran = false;
    std::function<void(SDL_Window*)> call;
};

// Text from a single event beyond this many characters is cut off.
constexpr int kMaxChars = 8;

// One queue entry, either a message or a request. Sharing a queue keeps requests in order with the
// messages around them. The characters of a key press travel with it until
// window_translate_message releases them.
struct Item {
    WindowMessage msg{};
    bool from_keyboard = false;
    uint8_t nchars = 0;
    uint8_t chars[kMaxChars] = {};
    int32_t data[4] = {};
    std::shared_ptr<OwnerCall> call;  // REQUEST_CALL only
};

// Held by shared pointer from both the thread and its windows, so a sender that has already
// fetched the queue can still push to it after the window has gone.
struct ThreadQueue {
    std::mutex mutex;
    std::deque<Item> items;
    // Reported only once items is empty, so messages queued before the quit are still delivered.
    bool quit = false;
    int quit_code = 0;
    // What this thread's calls added to the cursor show count: given back when its
    // last window goes, so a hidden full-screen cursor does not outlive its window.
    std::atomic<int> show_count{0};
};

// The image a window shows. present() fills the waiting image from any thread; the
// owner thread takes it, uploads it and keeps it to show again on exposure.
struct Presenter {
    // Guards the waiting image, its size and format, and the queued flag. The renderer, texture
    // and taken buffer need no lock because one thread alone uses them.
    std::mutex mutex;
    std::vector<uint8_t> waiting;  // rows packed, width x bytes per pixel apart
    int32_t width = 0, height = 0, format = 0;
    bool queued = false;  // a present request is on its way to the owner thread
    std::atomic<uint32_t> shown{0};
    // Owner thread only.
    std::vector<uint8_t> taken;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int32_t texture_width = 0, texture_height = 0, texture_format = 0;
};

bool page_present(WindowHandle window, const WindowImage* image);
uint32_t page_presented(WindowHandle window);
const WindowPageOps g_page_ops = {sizeof(WindowPageOps), page_present,           page_presented,
                                  window_post_message,   window_on_owner_thread, window_raise,
                                  window_client_size};

}  // namespace

// The SDL window, procedure, queue, style and frame are filled in before the window enters the
// registry and stay fixed afterwards. The fields that change later are atomic, since several
// threads read them.
struct PlatformWindow {
    // First, so that a module reaches the page routines from the bare handle.
    const WindowPageOps* page_ops = &g_page_ops;
    SDL_Window* sdl = nullptr;
    uint32_t sdl_id = 0;
    WindowProc proc = nullptr;
    std::shared_ptr<ThreadQueue> queue;
    uint32_t style = 0;
    std::atomic<int32_t> x{0}, y{0}, width{0}, height{0};
    std::atomic<bool> minimised{false};
    std::atomic<bool> visible{true};
    // Border thickness on the four sides, not a rectangle on the screen; window_place uses it to
    // convert outer to client size.
    WindowRect frame{0, 0, 0, 0};
    std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
};
// offsetof is only sure to work on standard-layout types, and users of the bare handle depend on
// the offset being zero.
static_assert(std::is_standard_layout_v<PlatformWindow> && offsetof(PlatformWindow, page_ops) == 0);

namespace {

// The window threads read the registry until the process ends: it is never destroyed.
std::mutex& g_registry_mutex = *new std::mutex;
std::vector<PlatformWindow*>& g_windows = *new std::vector<PlatformWindow*>;

// Also serves as the thread's identity: a window belongs to the calling thread when its queue is
// this one.
thread_local std::shared_ptr<ThreadQueue> t_queue;
// Characters made by window_translate_message. They are handed out ahead of the queue, so they
// directly follow their key press.
thread_local std::deque<Item> t_translated;
thread_local Item t_last_key;
thread_local bool t_last_key_valid = false;

// Zero until the first start of video has registered the event type; until then wake has nothing
// to send.
std::atomic<uint32_t> g_wake_event{0};
std::atomic<uint32_t> g_mouse_buttons{0};

// The cursor may show while this is zero or more, so one hide from the initial state is enough to
// remove it.
std::atomic<int> g_show_count{0};
std::atomic<bool> g_shape_arrow{true};
// Starts true so that the first window_get_message with video running brings SDL in line with the
// state here.
std::atomic<bool> g_cursor_dirty{true};
std::atomic<int32_t> g_cursor_x{0}, g_cursor_y{0};
std::atomic<uint32_t> g_cursor_moves{0};

std::atomic<KeyHookProc> g_key_hook{nullptr};

// SDL keeps a warped pointer inside the window and reports the move; a warp to a
// point outside the client area must not come back as a move to its edge.
std::atomic<bool> g_drop_motion{false};
std::atomic<int32_t> g_drop_x{0}, g_drop_y{0};

std::atomic<int32_t> g_screen_w{640}, g_screen_h{480};
std::atomic<int32_t> g_work_l{0}, g_work_t{0}, g_work_r{640}, g_work_b{480};

ThreadQueue& my_queue() {
    if (!t_queue) t_queue = std::make_shared<ThreadQueue>();
    return *t_queue;
}

// The caller must hold g_registry_mutex. The handle is only compared and never dereferenced, so a
// null or stale one can be passed in.
bool alive_locked(WindowHandle window) {
    return window && std::find(g_windows.begin(), g_windows.end(), window) != g_windows.end();
}

// Id 0 matches no registered window, since SDL numbers real windows from 1, and so it always
// reaches the fallback below.
PlatformWindow* window_of_id(uint32_t id) {
    std::lock_guard lock(g_registry_mutex);
    for (PlatformWindow* w : g_windows) {
        if (w->sdl_id == id) return w;
    }
    // Keyboard events without a focus window go to a window of this thread.
    if (id == 0) {
        for (PlatformWindow* w : g_windows) {
            if (w->queue == t_queue) return w;
        }
    }
    return nullptr;
}

// Other threads push events while a window's thread may be stopping video (and with it
// SDL's event queue); the two never overlap.
std::mutex g_video_mutex;

// SDL_PushEvent returns 1 only when the event was added, so a filtered event counts as failure
// just as an error does.
bool push_event(SDL_Event* ev) {
    std::lock_guard lock(g_video_mutex);
    return SDL_WasInit(SDL_INIT_EVENTS) != 0 && SDL_PushEvent(ev) == 1;
}

// Each call must pair with one successful start_video, because SDL shuts video down when its count
// reaches zero.
void stop_video() {
    std::lock_guard lock(g_video_mutex);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void wake() {
    uint32_t type = g_wake_event.load();
    if (type == 0) return;
    // The zeroed event has code 0, which convert_carried ignores; its only effect is to end the
    // owner's wait in SDL.
    SDL_Event ev{};
    ev.type = type;
    push_event(&ev);
}

bool deliver(WindowHandle window, const Item& item) {
    std::shared_ptr<ThreadQueue> queue;
    {
        // The registry lock covers only the check and the copy of the queue pointer. The queue is
        // locked afterwards, so the two mutexes are never held together here.
        std::lock_guard lock(g_registry_mutex);
        if (!alive_locked(window)) return false;
        queue = window->queue;
    }
    {
        std::lock_guard lock(queue->mutex);
        queue->items.push_back(item);
    }
    // The calling thread will look at its own queue anyway. Another thread may be sleeping in
    // SDL_WaitEventTimeout and would otherwise notice the item only after the time-out.
    if (queue != t_queue) wake();
    return true;
}

Item make_item(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    Item item;
    item.msg = {window, message, wparam, lparam};
    return item;
}

void post(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    deliver(window, make_item(window, message, wparam, lparam));
}

intptr_t pack_point(int32_t x, int32_t y) {
    // Each coordinate keeps its low 16 bits: x = -1, y = 2 gives 0x0002FFFF. A reader must
    // sign-extend each half to get a negative coordinate back.
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                                 ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}

// Needs video running. If the desktop mode cannot be read, the previous size stays, which is 640
// by 480 at first, and the work area falls back to the whole screen when its bounds are
// unavailable.
void init_screen_metrics() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        g_screen_w = mode.w;
        g_screen_h = mode.h;
    }
    SDL_Rect work;
    if (SDL_GetDisplayUsableBounds(0, &work) == 0) {
        g_work_l = work.x;
        g_work_t = work.y;
        // SDL gives a position and a size, while the work area is kept as edges.
        g_work_r = work.x + work.w;
        g_work_b = work.y + work.h;
    } else {
        g_work_l = 0;
        g_work_t = 0;
        g_work_r = g_screen_w.load();
        g_work_b = g_screen_h.load();
    }
}

// Video is started by each window's thread and stopped when its window goes; SDL
// counts the starts. Without a display the dummy driver takes over.
bool start_video() {
    // Without this SDL would turn SIGINT and SIGTERM into quit events, which convert ignores, and
    // the process would no longer end on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Pages are shown by the software renderer straight into the window's frame buffer;
    // without this SDL would first start OpenGL to see whether it is faster.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Held until the function returns, so nothing called below may lock g_video_mutex again;
    // std::mutex is not recursive.
    std::lock_guard lock(g_video_mutex);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // A driver chosen through the environment is respected: its failure is reported rather
        // than hidden behind the dummy driver.
        if (std::getenv("SDL_VIDEODRIVER") != nullptr) return false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    }
    // The event queue stays up for the life of the process once started: other threads
    // post wake-ups at any time, and a queue torn down with the last window under a
    // concurrent push leaves that thread on a destroyed lock.
    static std::once_flag registered;
    std::call_once(registered, [] {
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        g_wake_event = SDL_RegisterEvents(1);
    });
    // Started here, before this thread's first pump; a device that fails to start leaves
    // the window without joysticks, not without video.
    joystick_start();
    init_screen_metrics();
    return true;
}

bool is_key_message(uint32_t message) {
    return message == WINMSG_KEYDOWN || message == WINMSG_KEYUP || message == WINMSG_SYSKEYDOWN ||
           message == WINMSG_SYSKEYUP;
}

// Writes to lock only when it returns true.
bool is_lock_key(uint32_t vkey, KeyboardLock* lock) {
    switch (vkey) {
    case VKEY_CAPSLOCK: *lock = KeyboardLock::caps; return true;
    case VKEY_NUMLOCK: *lock = KeyboardLock::num; return true;
    case VKEY_SCROLLLOCK: *lock = KeyboardLock::scroll; return true;
    default: return false;
    }
}

// The characters a key makes without text from SDL: the control characters.
int control_char(uint32_t vkey, bool ctrl) {
    if (ctrl) {
        // Letters have their ASCII capitals as virtual keys, so Ctrl+C is 0x43 - 0x40 = 3.
        if (vkey >= 'A' && vkey <= 'Z') return static_cast<int>(vkey - 0x40);
        if (vkey == VKEY_LBRACKET) return 0x1B;
        if (vkey == VKEY_BACKSLASH) return 0x1C;
        if (vkey == VKEY_RBRACKET) return 0x1D;
        if (vkey == VKEY_BACK) return 0x7F;
        if (vkey == VKEY_RETURN) return 0x0A;
    }
    // Also reached with Ctrl held by keys not handled above, so Ctrl+Tab still gives 0x09.
    switch (vkey) {
    case VKEY_BACK: return 0x08;
    case VKEY_TAB: return 0x09;
    case VKEY_RETURN: return 0x0D;
    case VKEY_ESCAPE: return 0x1B;
    default: return 0;
    }
}

// Decodes UTF-8; characters above 255 have no single-byte code and are left out.
void append_text(Item* item, const char* text) {
    // Bytes above 0x7F would be negative where char is signed, and the comparisons below would
    // then fail.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p && item->nchars < kMaxChars) {
        uint32_t c = *p++;
        // The lead byte tells how many continuation bytes follow.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // Strips the length marker from the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two
        // or three continuation bytes.
        if (extra) c &= 0x3Fu >> extra;
        // For the bytes C3 A9, c starts as 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9. The loop
        // stops at the first byte that is not a continuation, so it cannot run past the
        // terminating zero.
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra) c = (c << 6) | (*p++ & 0x3F);
        // A nonzero extra means that the sequence broke off early, and the character is dropped.
        if (extra == 0 && c < 256 && c != 0) item->chars[item->nchars++] = static_cast<uint8_t>(c);
    }
}

void take_following_text(Item* item) {
    SDL_Event next;
    // Only text that is the very next event is taken as belonging to the key. Anything else stays
    // in SDL's queue and reaches convert_text by itself.
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 ||
        next.type != SDL_TEXTINPUT)
        return;
    // The peek showed that the first event is text, so this filtered removal takes that same
    // event.
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    append_text(item, next.text.text);
}

// Updates the shared key state first and then builds the message from it. The state therefore
// changes when the event is pumped, even if the key hook later swallows the message.
void convert_key(const SDL_KeyboardEvent& ev) {
    PlatformWindow* window = window_of_id(ev.windowID);
    if (!window) return;
    KeyCodes codes = keymap_from_sdl(ev.keysym.scancode, keyboard_lock_on(KeyboardLock::num));
    if (codes.scan == 0 && codes.vkey == VKEY_NONE) return;
    uint8_t index = keymap_state_index(codes.scan, codes.extended);
    // Read before the state is updated; this is what separates a first press from an auto-repeat.
    bool was_down = keyboard_is_held(index);
    bool down = ev.type == SDL_KEYDOWN;
    // Sampled before a release is noted, so letting go of Alt itself still carries the Alt bit.
    // For a press it is sampled again below, once the key counts as held.
    bool alt = keyboard_alt_held();
    if (down) {
        keyboard_note(index, true);
        alt = keyboard_alt_held();
        KeyboardLock lock;
        // padding2 marks a press whose toggle was already applied by its sender.
        if (!was_down && ev.padding2 == 0 && is_lock_key(codes.vkey, &lock)) keyboard_toggle_lock(lock);
    } else {
        keyboard_note(index, false);
    }
    bool ctrl = keyboard_ctrl_held();
    // Alt makes a system key only without Ctrl, so Ctrl+Alt combinations stay ordinary keys. F10
    // and Alt itself are system keys in any case.
    bool sys = (alt && !ctrl) || codes.vkey == VKEY_F10 || codes.vkey == VKEY_ALT;
    // Pressing Alt+Enter gives 0x001C0001 for repeat count 1 and scan code 0x1C, plus bit 29 for
    // Alt, which makes 0x201C0001.
    uint32_t lparam = key_param(1, codes.scan, codes.extended) | (alt ? KEYPARAM_ALT : 0);
    uint32_t message;
    if (down) {
        message = sys ? WINMSG_SYSKEYDOWN : WINMSG_KEYDOWN;
        if (was_down) lparam |= KEYPARAM_WASDOWN;
    } else {
        message = sys ? WINMSG_SYSKEYUP : WINMSG_KEYUP;
        lparam |= KEYPARAM_WASDOWN | KEYPARAM_RELEASED;
    }
    Item item = make_item(window, message, codes.vkey, static_cast<intptr_t>(lparam));
    item.from_keyboard = true;
    if (down) {
        take_following_text(&item);
        // Text from SDL takes precedence; the control character is only a substitute, so a key
        // never produces both.
        if (item.nchars == 0) {
            int c = control_char(codes.vkey, ctrl);
            if (c) item.chars[item.nchars++] = static_cast<uint8_t>(c);
        }
    }
    deliver(window, item);
}

// Handles text that did not directly follow a key press. No stored key exists for it, so the
// characters are posted at once, each with a repeat count of 1.
void convert_text(const SDL_TextInputEvent& ev) {
    PlatformWindow* window = window_of_id(ev.windowID);
    if (!window) return;
    Item chars;
    append_text(&chars, ev.text);
    for (int i = 0; i < chars.nchars; ++i) post(window, WINMSG_CHAR, chars.chars[i], 1);
}

uintptr_t mouse_wparam() {
    uintptr_t w = g_mouse_buttons.load();
    if (keyboard_shift_held()) w |= MOUSEKEY_SHIFT;
    if (keyboard_ctrl_held()) w |= MOUSEKEY_CONTROL;
    return w;
}

void post_setcursor(PlatformWindow* window, uint32_t mouse_message) {
    // The low word is always 1 and the high word names the mouse message that caused this, so a
    // move (0x200) gives 0x02000001.
    post(window, WINMSG_SETCURSOR, reinterpret_cast<uintptr_t>(window),
         static_cast<intptr_t>(1u | (mouse_message << 16)));
}

void convert_motion(const SDL_MouseMotionEvent& ev) {
    PlatformWindow* window = window_of_id(ev.windowID);
    if (!window) return;
    // The exchange clears the flag whether or not the position matches, so a warp can suppress at
    // most the next motion event.
    if (g_drop_motion.exchange(false) && ev.x == g_drop_x && ev.y == g_drop_y) return;
    post_setcursor(window, WINMSG_MOUSEMOVE);
    post(window, WINMSG_MOUSEMOVE, mouse_wparam(), pack_point(ev.x, ev.y));
}

void convert_button(const SDL_MouseButtonEvent& ev) {
    PlatformWindow* window = window_of_id(ev.windowID);
    if (!window) return;
    uint32_t bit, base;
    switch (ev.button) {
    case SDL_BUTTON_LEFT:
        bit = MOUSEKEY_LEFT;
        base = WINMSG_LBUTTONDOWN;
        break;
    case SDL_BUTTON_RIGHT:
        bit = MOUSEKEY_RIGHT;
        base = WINMSG_RBUTTONDOWN;
        break;
    case SDL_BUTTON_MIDDLE:
        bit = MOUSEKEY_MIDDLE;
        base = WINMSG_MBUTTONDOWN;
        break;
    default: return;
    }
    uint32_t message;
    if (ev.type == SDL_MOUSEBUTTONDOWN) {
        g_mouse_buttons |= bit;
        // The up and double-click numbers follow each down number: the left button has 0x201,
        // 0x202 and 0x203. Only a count of exactly 2 is a double click, so a third quick click is
        // a plain press again.
        message = ev.clicks == 2 ? base + 2 : base;
        post_setcursor(window, message);
    } else {
        g_mouse_buttons &= ~bit;
        message = base + 1;
    }
    // The button bits were updated above, so a press reports its own button as held and a release
    // no longer does.
    post(window, message, mouse_wparam(), pack_point(ev.x, ev.y));
}

int32_t pixel_bytes(int32_t format) {
    // Zero marks an unknown format, which page_present uses to refuse the image.
    return format == WINDOW_PIXELS_565 ? 2 : format == WINDOW_PIXELS_8888 ? 4 : 0;
}

void show_presenter(Presenter& p) {
    // Nothing has been shown yet, or the renderer or texture could not be created.
    if (!p.renderer || !p.texture) return;
    SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
    SDL_RenderClear(p.renderer);
    // Null rectangles stretch the whole texture over the whole window, so the image need not match
    // the window's size.
    SDL_RenderCopy(p.renderer, p.texture, nullptr, nullptr);
    SDL_RenderPresent(p.renderer);
}

// Owner thread: uploads the image taken and shows it.
void show_taken(PlatformWindow* window, int32_t width, int32_t height, int32_t format) {
    Presenter& p = *window->presenter;
    if (!p.renderer) {
        p.renderer = SDL_CreateRenderer(window->sdl, -1, SDL_RENDERER_SOFTWARE);
        if (!p.renderer) return;
    }
    // The texture is reused while size and format stay the same. After a failed creation it is
    // null, so the next image tries again.
    if (!p.texture || width != p.texture_width || height != p.texture_height || format != p.texture_format) {
        if (p.texture) SDL_DestroyTexture(p.texture);
        uint32_t sdl_format = format == WINDOW_PIXELS_565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
        p.texture = SDL_CreateTexture(p.renderer, sdl_format, SDL_TEXTUREACCESS_STREAMING, width, height);
        p.texture_width = width;
        p.texture_height = height;
        p.texture_format = format;
        if (!p.texture) return;
    }
    // Rows are packed, so the pitch is simply width times bytes: 640 pixels in 565 format take
    // 1280 bytes.
    SDL_UpdateTexture(p.texture, nullptr, p.taken.data(), width * pixel_bytes(format));
    show_presenter(p);
}

// Owner thread: shows the waiting image. It counts as done even when it could not be shown, so
// a caller waiting for its images to be taken never waits on one that never will be.
void present_waiting(PlatformWindow* window) {
    Presenter& p = *window->presenter;
    int32_t width, height, format;
    {
        // Only the swap happens under the lock; the slower upload runs after it, so a thread
        // presenting the next image is not held up.
        std::lock_guard lock(p.mutex);
        if (!p.queued) return;
        // Cleared together with the swap, so an image arriving after this point posts a request of
        // its own.
        p.queued = false;
        // Swapping hands the old buffer back, and its memory can be reused for the next image.
        p.taken.swap(p.waiting);
        width = p.width;
        height = p.height;
        format = p.format;
    }
    show_taken(window, width, height, format);
    ++p.shown;
}

void show_again(PlatformWindow* window) { show_presenter(*window->presenter); }

// The texture goes before the renderer that owns it, and both must go before the SDL window. The
// Presenter itself may live on while another thread is still copying an image into it.
void drop_presenter(PlatformWindow* window) {
    Presenter& p = *window->presenter;
    if (p.texture) SDL_DestroyTexture(p.texture);
    if (p.renderer) SDL_DestroyRenderer(p.renderer);
    p.texture = nullptr;
    p.renderer = nullptr;
}

void convert_window_event(const SDL_WindowEvent& ev) {
    PlatformWindow* window = window_of_id(ev.windowID);
    if (!window) return;
    switch (ev.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        // Repaints from the kept texture at once, without waiting for the window procedure to
        // handle the paint message.
        show_again(window);
        post(window, WINMSG_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_MOVED:
        window->x = ev.data1;
        window->y = ev.data2;
        post(window, WINMSG_MOVE, 0, pack_point(ev.data1, ev.data2));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        window->width = ev.data1;
        window->height = ev.data2;
        post(window, WINMSG_SIZE, 0, pack_point(ev.data1, ev.data2));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        window->minimised = true;
        // For the size message, wparam is 1 when minimised, 2 when maximised and 0 otherwise.
        post(window, WINMSG_SIZE, 1, 0);
        post(window, WINMSG_ACTIVATE, ACTIVATE_INACTIVE | (1u << 16), 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        window->minimised = false;
        post(window, WINMSG_SIZE, ev.event == SDL_WINDOWEVENT_MAXIMIZED ? 2 : 0,
             pack_point(window->width, window->height));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        post(window, WINMSG_ACTIVATEAPP, 1, 0);
        post(window, WINMSG_ACTIVATE, ACTIVATE_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Releases that happen while another window has the focus never arrive here, so keys and
        // buttons held now would otherwise stay held.
        keyboard_release_all();
        g_mouse_buttons = 0;
        post(window, WINMSG_ACTIVATE, ACTIVATE_INACTIVE, 0);
        post(window, WINMSG_ACTIVATEAPP, 0, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE: post(window, WINMSG_CLOSE, 0, 0); break;
    default: break;
    }
}

void convert_carried(const SDL_UserEvent& ev) {
    PlatformWindow* window = window_of_id(ev.windowID);
    // Code 1 marks a message sent by window_post_behind_input; a plain wake-up has code 0 and ends
    // here.
    if (!window || ev.code != 1) return;
    post(window, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ev.data1)),
         reinterpret_cast<uintptr_t>(ev.data2), 0);
}

void convert(const SDL_Event& ev) {
    if (ev.type == g_wake_event.load() && g_wake_event.load() != 0) {
        convert_carried(ev.user);
        return;
    }
    switch (ev.type) {
    case SDL_WINDOWEVENT: convert_window_event(ev.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: convert_key(ev.key); break;
    case SDL_TEXTINPUT: convert_text(ev.text); break;
    case SDL_MOUSEMOTION: convert_motion(ev.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: convert_button(ev.button); break;
    default: break;  // the wake-up event and everything the game does not use
    }
}

void pump_once() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // Without video there are no events to wait for, and the short sleep keeps the caller's
        // loop from spinning.
        SDL_Delay(1);
        return;
    }
    SDL_Event ev;
    // Changes to the cursor set a flag without waking anyone, so the 20 ms limit bounds how long
    // an idle window takes to apply them.
    if (SDL_WaitEventTimeout(&ev, 20)) convert(ev);
}

void apply_cursor() {
    // The flag is cleared before the state is read, so a change made meanwhile sets it again and
    // is applied on the next pass.
    if (!g_cursor_dirty.exchange(false)) return;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        g_cursor_dirty = true;
        return;
    }
    SDL_ShowCursor(window_cursor_visible() ? SDL_ENABLE : SDL_DISABLE);
}

// Owner thread: runs a waiting call, or ends the wait without it for a window that is gone.
void run_owner_call(OwnerCall& call, SDL_Window* sdl) {
    {
        std::lock_guard lock(call.mutex);
        if (call.state != OwnerCall::WAITING) return;
        call.state = OwnerCall::RUNNING;
    }
    // Runs without the mutex, so a caller whose time-out expires can lock it, see RUNNING and go
    // on waiting for the end.
    if (sdl) call.call(sdl);
    std::lock_guard lock(call.mutex);
    call.state = OwnerCall::DONE;
    call.ran = sdl != nullptr;
    call.changed.notify_all();
}

bool run_request(const Item& item) {
    // False means an ordinary message that the caller should return. Requests give true even when
    // their window has gone, so they never reach the program.
    if (item.msg.message < REQUEST_PLACE || item.msg.message > REQUEST_LAST) return false;
    SDL_Window* sdl = nullptr;
    {
        std::lock_guard lock(g_registry_mutex);
        if (alive_locked(item.msg.window)) sdl = item.msg.window->sdl;
    }
    // Comes before the null check because a waiting caller must be released even when the window
    // no longer exists.
    if (item.call) run_owner_call(*item.call, sdl);
    if (!sdl) return true;
    // Only the owner thread destroys its windows, so the window outlives this request.
    switch (item.msg.message) {
    case REQUEST_PLACE:
        SDL_SetWindowPosition(sdl, item.data[0], item.data[1]);
        SDL_SetWindowSize(sdl, item.data[2], item.data[3]);
        break;
    case REQUEST_WARP: {
        int w = 1, h = 1;
        SDL_GetWindowSize(sdl, &w, &h);
        int32_t x = std::clamp(item.data[0], 0, std::max(w - 1, 0));
        int32_t y = std::clamp(item.data[1], 0, std::max(h - 1, 0));
        // In a window 640 wide, a warp to x = 700 is reported as a move to 639; that point is
        // remembered so that convert_motion can discard it.
        if (x != item.data[0] || y != item.data[1]) {
            g_drop_x = x;
            g_drop_y = y;
            g_drop_motion = true;
        }
        SDL_WarpMouseInWindow(sdl, item.data[0], item.data[1]);
        break;
    }
    case REQUEST_RAISE: SDL_RaiseWindow(sdl); break;
    case REQUEST_MINIMISE: SDL_MinimizeWindow(sdl); break;
    case REQUEST_PRESENT: present_waiting(item.msg.window); break;
    case REQUEST_SHOW:
        if (item.data[0])
            SDL_ShowWindow(sdl);
        else
            SDL_HideWindow(sdl);
        break;
    default: break;
    }
    return true;
}

bool hook_swallows(const Item& item) {
    KeyHookProc hook = g_key_hook.load();
    // A nonzero result from the hook swallows the key.
    return hook && hook(0, item.msg.wparam, item.msg.lparam) != 0;
}

// Does nothing when the window is gone. It must be called without the registry lock, which deliver
// takes itself.
void request(WindowHandle window, uint32_t what, int32_t a, int32_t b, int32_t c, int32_t d) {
    Item item = make_item(window, what, 0, 0);
    item.data[0] = a;
    item.data[1] = b;
    item.data[2] = c;
    item.data[3] = d;
    deliver(window, item);
}

// A window that goes takes its thread's changes of the show count along when no other
// window of that thread is left, and with no window left the shape is the arrow again.
void give_back_cursor(const std::shared_ptr<ThreadQueue>& queue) {
    // The window must already be out of the registry, or it would count as one of the others and
    // nothing would be given back.
    bool others = false, any = false;
    {
        std::lock_guard lock(g_registry_mutex);
        any = !g_windows.empty();
        for (PlatformWindow* w : g_windows) others = others || w->queue == queue;
    }
    // A thread that hid the cursor twice has -2 recorded, and subtracting that raises the shared
    // count by 2. The exchange to zero keeps it from being given back again.
    if (!others) g_show_count -= queue->show_count.exchange(0);
    if (!any) g_shape_arrow = true;
    g_cursor_dirty = true;
}

}  // namespace

// The calling thread becomes the owner and has to be the one that pumps messages and destroys the
// window.
WindowHandle window_create(const WindowDesc& desc) {
    if (!start_video()) return nullptr;
    uint32_t flags = SDL_WINDOW_SHOWN;
    int32_t x = desc.x, y = desc.y, width = desc.width, height = desc.height;
    if (desc.style & WINDOW_STYLE_FULLSCREEN) {
        // A borderless window over the whole screen; the render module sets the mode.
        flags |= SDL_WINDOW_BORDERLESS;
        x = 0;
        y = 0;
        width = g_screen_w;
        height = g_screen_h;
    }
    if (desc.style & WINDOW_STYLE_RESIZABLE) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* sdl =
        SDL_CreateWindow(desc.title ? desc.title : "", x, y, std::max(width, 1), std::max(height, 1), flags);
    if (!sdl) {
        // Undoes the start above, as no window exists whose destruction would do it.
        stop_video();
        return nullptr;
    }
    auto* window = new PlatformWindow;
    window->sdl = sdl;
    window->sdl_id = SDL_GetWindowID(sdl);
    window->proc = desc.proc;
    window->style = desc.style;
    // Called for its side effect: it makes sure that t_queue exists before the next line copies
    // it.
    my_queue();
    window->queue = t_queue;
    int w, h;
    // Read back because the window system may not have granted the position and size asked for.
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &w, &h);
    window->x = x;
    window->y = y;
    window->width = w;
    window->height = h;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(sdl, &top, &left, &bottom, &right) == 0)
        window->frame = {left, top, right, bottom};
    std::lock_guard lock(g_registry_mutex);
    // Registered last, so other threads can find the window only once its fields are complete.
    g_windows.push_back(window);
    return window;
}

// Must run on the owner thread. The procedure hears of the destruction while the handle still
// works; after that the window leaves the registry, and only then are its resources released.
void window_destroy(WindowHandle window) {
    WindowProc proc;
    {
        std::lock_guard lock(g_registry_mutex);
        if (!alive_locked(window)) return;
        proc = window->proc;
    }
    // Called without the lock, because the procedure may use window functions that take the
    // registry mutex.
    if (proc) proc(window, WINMSG_DESTROY, 0, 0);
    {
        std::lock_guard lock(g_registry_mutex);
        g_windows.erase(std::find(g_windows.begin(), g_windows.end(), window));
    }
    // Needs the window erased from the registry but not yet deleted, since it reads the queue
    // through it.
    give_back_cursor(window->queue);
    drop_presenter(window);
    SDL_DestroyWindow(window->sdl);
    delete window;
    stop_video();
    // The owner thread ends with its window; SDL keeps per-thread data until told.
    SDL_TLSCleanup();
}

bool window_is_window(WindowHandle window) {
    std::lock_guard lock(g_registry_mutex);
    return alive_locked(window);
}

bool window_on_owner_thread(WindowHandle window) {
    std::lock_guard lock(g_registry_mutex);
    return alive_locked(window) && t_queue != nullptr && window->queue == t_queue;
}

int window_get_message(WindowMessage* msg) {
    ThreadQueue& queue = my_queue();
    // A key press can be translated only until the next message is fetched.
    t_last_key_valid = false;
    for (;;) {
        apply_cursor();
        if (!t_translated.empty()) {
            *msg = t_translated.front().msg;
            t_translated.pop_front();
            return 1;
        }
        Item item;
        bool have = false;
        {
            std::lock_guard lock(queue.mutex);
            if (!queue.items.empty()) {
                item = queue.items.front();
                queue.items.pop_front();
                have = true;
            } else if (queue.quit) {
                // Cleared when reported, so one window_post_quit ends one message loop and the
                // thread can run another afterwards.
                queue.quit = false;
                *msg = {nullptr, WINMSG_QUIT, static_cast<uintptr_t>(queue.quit_code), 0};
                return 0;
            }
        }
        if (!have) {
            // The queue mutex is free again here; converting an event calls deliver, which locks
            // it.
            pump_once();
            continue;
        }
        if (run_request(item)) continue;
        // The hook sees only keys that came from SDL, not key messages posted by the program.
        if (item.from_keyboard && is_key_message(item.msg.message) && hook_swallows(item)) continue;
        if (item.from_keyboard && item.nchars > 0) {
            t_last_key = item;
            t_last_key_valid = true;
        }
        *msg = item.msg;
        return 1;
    }
}

// Queues the characters stored with the last key press, provided msg is that same message.
// Messages posted by the program have no stored characters and produce none.
void window_translate_message(const WindowMessage* msg) {
    if (!t_last_key_valid || msg->window != t_last_key.msg.window || msg->message != t_last_key.msg.message ||
        msg->lparam != t_last_key.msg.lparam)
        return;
    // Cleared at once, so translating the same message twice does not double its characters.
    t_last_key_valid = false;
    uint32_t message = msg->message == WINMSG_SYSKEYDOWN ? WINMSG_SYSCHAR : WINMSG_CHAR;
    if (msg->message != WINMSG_KEYDOWN && msg->message != WINMSG_SYSKEYDOWN) return;
    for (int i = 0; i < t_last_key.nchars; ++i)
        t_translated.push_back(make_item(msg->window, message, t_last_key.chars[i], msg->lparam));
}

intptr_t window_dispatch_message(const WindowMessage* msg) {
    WindowProc proc = nullptr;
    {
        std::lock_guard lock(g_registry_mutex);
        if (alive_locked(msg->window)) proc = msg->window->proc;
    }
    // The lock is released first, since the procedure may call back into the window functions or
    // destroy the window. A message for a window that is gone gives 0.
    return proc ? proc(msg->window, msg->message, msg->wparam, msg->lparam) : 0;
}

intptr_t window_default_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    (void)lparam;
    if (!window_is_window(window)) return 0;
    switch (message) {
    case WINMSG_SYSCOMMAND:
        // The low four bits are not part of the command, so 0xF063 is treated as SYSCMD_CLOSE,
        // 0xF060.
        switch (wparam & 0xFFF0) {
        case SYSCMD_CLOSE:
            if (window->proc) window->proc(window, WINMSG_CLOSE, 0, 0);
            break;
        case SYSCMD_MINIMIZE: SDL_MinimizeWindow(window->sdl); break;
        case SYSCMD_MAXIMIZE: SDL_MaximizeWindow(window->sdl); break;
        case SYSCMD_RESTORE: SDL_RestoreWindow(window->sdl); break;
        default: break;
        }
        return 0;
    case WINMSG_SETCURSOR: window_set_cursor_shape(true); return 0;
    default: return 0;
    }
}

bool window_post_message(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return deliver(window, make_item(window, message, wparam, lparam));
}

// Sends the message through SDL's event queue instead of the thread's own, so input already
// waiting there is converted first. There is no room for an lparam, which arrives as 0.
bool window_post_behind_input(WindowHandle window, uint32_t message, uintptr_t wparam) {
    uint32_t id = window_sdl_id(window);
    uint32_t type = g_wake_event.load();
    if (id == 0 || type == 0) return false;
    SDL_Event ev{};
    ev.type = type;
    ev.user.windowID = id;
    ev.user.code = 1;
    ev.user.data1 = reinterpret_cast<void*>(static_cast<uintptr_t>(message));
    ev.user.data2 = reinterpret_cast<void*>(wparam);
    return push_event(&ev);
}

void window_post_quit(int code) {
    // Sets the quit on the calling thread's own queue, so no wake-up is needed.
    ThreadQueue& queue = my_queue();
    std::lock_guard lock(queue.mutex);
    queue.quit = true;
    queue.quit_code = code;
}

bool window_client_to_screen(WindowHandle window, int32_t* x, int32_t* y) {
    std::lock_guard lock(g_registry_mutex);
    if (!alive_locked(window)) return false;
    *x += window->x;
    *y += window->y;
    return true;
}

bool window_client_size(WindowHandle window, int32_t* width, int32_t* height) {
    std::lock_guard lock(g_registry_mutex);
    if (!alive_locked(window)) return false;
    *width = window->width;
    *height = window->height;
    return true;
}

WindowRect window_frame(WindowHandle window) {
    std::lock_guard lock(g_registry_mutex);
    return alive_locked(window) ? window->frame : WindowRect{0, 0, 0, 0};
}

void window_place(WindowHandle window, int32_t outer_x, int32_t outer_y, int32_t outer_width,
                  int32_t outer_height) {
    int32_t x, y, w, h;
    {
        std::lock_guard lock(g_registry_mutex);
        if (!alive_locked(window)) return;
        const WindowRect& f = window->frame;
        // With borders of 4 left, right and bottom and 23 on top, an outer rectangle at (100, 50)
        // of 648 by 507 becomes a client area at (104, 73) of 640 by 480.
        x = outer_x + f.left;
        y = outer_y + f.top;
        w = std::max(outer_width - f.left - f.right, 1);
        h = std::max(outer_height - f.top - f.bottom, 1);
        // Callers read the new geometry at once; SDL catches up on the window's thread.
        window->x = x;
        window->y = y;
        window->width = w;
        window->height = h;
    }
    request(window, REQUEST_PLACE, x, y, w, h);
}

bool window_is_minimised(WindowHandle window) {
    std::lock_guard lock(g_registry_mutex);
    return alive_locked(window) && window->minimised;
}

void window_raise(WindowHandle window) { request(window, REQUEST_RAISE, 0, 0, 0, 0); }

void window_minimise(WindowHandle window) { request(window, REQUEST_MINIMISE, 0, 0, 0, 0); }

// Returns whether the window was visible before, and false also for a window that is gone.
bool window_show(WindowHandle window, bool show) {
    bool was;
    {
        std::lock_guard lock(g_registry_mutex);
        if (!alive_locked(window)) return false;
        was = window->visible.exchange(show);
    }
    request(window, REQUEST_SHOW, show ? 1 : 0, 0, 0, 0);
    return was;
}

bool window_is_visible(WindowHandle window) {
    std::lock_guard lock(g_registry_mutex);
    return alive_locked(window) && window->visible;
}

int32_t window_enum_displays(DisplayEnumProc proc, void* context) {
    const bool video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    // Reports at least one display, even without video or when SDL cannot count them.
    const int count = video ? std::max(SDL_GetNumVideoDisplays(), 1) : 1;
    for (int i = 0; i < count; ++i) {
        const char* name = video ? SDL_GetDisplayName(i) : nullptr;
        if (!proc(i, name != nullptr ? name : "Primary Display", "display", context)) break;
    }
    return 0;
}

uint32_t window_style(WindowHandle window) {
    std::lock_guard lock(g_registry_mutex);
    return alive_locked(window) ? window->style : 0;
}

void window_screen_size(int32_t* width, int32_t* height) {
    *width = g_screen_w;
    *height = g_screen_h;
}

void window_desktop_mode(int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    // Under the video lock: a window thread may be starting or stopping video meanwhile.
    std::lock_guard lock(g_video_mutex);
    // Video is started only for this query if no window has it running, and only in that case
    // stopped again below.
    bool start = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (start && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    }
    if (start) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

WindowRect window_work_area() { return {g_work_l, g_work_t, g_work_r, g_work_b}; }

int32_t window_desktop_depth() { return 16; }

int window_show_cursor(bool show) {
    // Recorded per thread so that give_back_cursor can undo it. A thread without a queue has no
    // record, and its changes stay in the shared count.
    if (t_queue) t_queue->show_count += show ? 1 : -1;
    int count = show ? ++g_show_count : --g_show_count;
    g_cursor_dirty = true;
    return count;
}

void window_set_cursor_shape(bool arrow) {
    g_shape_arrow = arrow;
    g_cursor_dirty = true;
}

bool window_cursor_visible() { return g_show_count.load() >= 0 && g_shape_arrow.load(); }

bool window_set_cursor_pos(WindowHandle window, int32_t screen_x, int32_t screen_y) {
    int32_t x, y;
    {
        std::lock_guard lock(g_registry_mutex);
        if (!alive_locked(window)) return false;
        // SDL warps in client coordinates, while the position kept for window_cursor_moves stays
        // in screen coordinates.
        x = screen_x - window->x;
        y = screen_y - window->y;
    }
    g_cursor_x = screen_x;
    g_cursor_y = screen_y;
    // Rises on every call, so a reader can notice a move even when the target is the same point
    // again.
    ++g_cursor_moves;
    request(window, REQUEST_WARP, x, y, 0, 0);
    return true;
}

void window_cursor_moves(int32_t* x, int32_t* y, uint32_t* count) {
    if (x) *x = g_cursor_x;
    if (y) *y = g_cursor_y;
    if (count) *count = g_cursor_moves;
}

bool window_set_key_hook(KeyHookProc hook) {
    g_key_hook = hook;
    return hook != nullptr;
}

bool window_remove_key_hook() { return g_key_hook.exchange(nullptr) != nullptr; }

WindowHandle window_first() {
    std::lock_guard lock(g_registry_mutex);
    return g_windows.empty() ? nullptr : g_windows.front();
}

uint32_t window_sdl_id(WindowHandle window) {
    std::lock_guard lock(g_registry_mutex);
    return alive_locked(window) ? window->sdl_id : 0;
}

bool window_run_on_owner(WindowHandle window, const std::function<void(SDL_Window*)>& call,
                         int32_t timeout_ms) {
    // On the owner thread the call is made directly; waiting would block the very thread that has
    // to run it.
    if (window_on_owner_thread(window)) {
        call(window->sdl);
        return true;
    }
    auto waiting = std::make_shared<OwnerCall>();
    // The function is copied because the queued item can outlive this call after a time-out.
    waiting->call = call;
    Item item = make_item(window, REQUEST_CALL, 0, 0);
    item.call = waiting;
    if (!deliver(window, item)) return false;
    std::unique_lock lock(waiting->mutex);
    // The time-out limits only the wait for the call to begin. When it expires during a run, the
    // condition already holds and the code goes on below.
    if (!waiting->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                   [&] { return waiting->state != OwnerCall::WAITING; })) {
        // Tells the owner to skip the call when it later reaches the item, so nothing the function
        // refers to is used after this return.
        waiting->state = OwnerCall::DROPPED;
        return false;
    }
    // No time limit here, since the running call may still use objects on this thread's stack.
    waiting->changed.wait(lock, [&] { return waiting->state == OwnerCall::DONE; });
    return waiting->ran;
}

namespace {

bool page_present(WindowHandle window, const WindowImage* image) {
    int32_t bytes = image ? pixel_bytes(image->format) : 0;
    // A null image has already given bytes = 0. The pitch check also rejects negative pitches, and
    // the size limit keeps the width at 16384 x 4 = 65536 bytes, far from overflow.
    if (bytes == 0 || image->pixels == nullptr || image->width < 1 || image->height < 1 ||
        image->width > 16384 || image->height > 16384 || image->pitch < image->width * bytes)
        return false;
    std::shared_ptr<Presenter> presenter;
    {
        std::lock_guard lock(g_registry_mutex);
        if (!alive_locked(window)) return false;
        // The shared pointer keeps the presenter alive if the window is destroyed during the copy.
        presenter = window->presenter;
    }
    bool post_request;
    {
        std::lock_guard lock(presenter->mutex);
        size_t row = static_cast<size_t>(image->width) * bytes;
        // Padding at the end of each row is dropped: 640 pixels in 565 format with a pitch of 1536
        // are stored 1280 bytes apart.
        presenter->waiting.resize(row * image->height);
        const auto* from = static_cast<const uint8_t*>(image->pixels);
        for (int32_t y = 0; y < image->height; ++y)
            std::memcpy(&presenter->waiting[row * y], from + static_cast<size_t>(image->pitch) * y, row);
        presenter->width = image->width;
        presenter->height = image->height;
        presenter->format = image->format;
        // A request already on its way will pick up whatever image is waiting when it runs, so
        // only the first one posts it.
        post_request = !presenter->queued;
        presenter->queued = true;
    }
    // An image still waiting is replaced: the window is done with it.
    if (!post_request) ++presenter->shown;
    if (post_request) request(window, REQUEST_PRESENT, 0, 0, 0, 0);
    // A run on the virtual clock sees time pass only with the pages it shows.
    MMTIMER_presented();
    return true;
}

uint32_t page_presented(WindowHandle window) {
    std::lock_guard lock(g_registry_mutex);
    return alive_locked(window) ? window->presenter->shown.load() : 0;
}

}  // namespace

bool window_present(WindowHandle window, const WindowImage* image) { return page_present(window, image); }

uint32_t window_presented(WindowHandle window) { return page_presented(window); }
