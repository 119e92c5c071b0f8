#pragma once
// The window layer: top-level windows on SDL2, each owned by the thread that created
// it. That thread pumps SDL and reads the window's messages with window_get_message;
// SDL's window, keyboard and mouse events arrive as the messages of messages.h.
// Other threads post messages and ask for moves, cursor warps and cursor visibility;
// those requests are carried out by the owner thread, since SDL video is only
// touched there. With no display the layer runs on SDL's dummy video driver.
#include "platform/window/messages.h"

#include <cstdint>
#include <cstring>
#include <functional>

struct PlatformWindow;
struct SDL_Window;
using WindowHandle = PlatformWindow*;
using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

struct WindowMessage {
    WindowHandle window;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};

enum WindowStyle : uint32_t {
    WINDOW_STYLE_FULLSCREEN = 1,  // borderless, covering the screen (position and size ignored)
    WINDOW_STYLE_RESIZABLE = 2,   // sizing frame
};

struct WindowRect {
    int32_t left, top, right, bottom;
};

struct WindowDesc {
    const char* title;
    WindowProc proc;
    int32_t x, y;           // client origin on the screen
    int32_t width, height;  // client size
    uint32_t style;
};

// Windows. window_create runs on the thread that will pump the window.
WindowHandle window_create(const WindowDesc& desc);
void window_destroy(WindowHandle window);  // sends WINMSG_DESTROY first
bool window_is_window(WindowHandle window);

// Messages of the calling thread's windows. window_get_message waits for the next
// one and answers 0 when it is the quit message, else 1.
int window_get_message(WindowMessage* msg);
// Turns a key-down message that came from the keyboard into its character messages.
void window_translate_message(const WindowMessage* msg);
intptr_t window_dispatch_message(const WindowMessage* msg);
intptr_t window_default_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
bool window_post_message(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Posted messages are read before input; this one keeps its place behind the input
// already queued (lParam 0).
bool window_post_behind_input(WindowHandle window, uint32_t message, uintptr_t wparam);
void window_post_quit(int code);

// Geometry. Positions are screen coordinates; the outer rectangle includes the frame.
bool window_client_to_screen(WindowHandle window, int32_t* x, int32_t* y);
bool window_client_size(WindowHandle window, int32_t* width, int32_t* height);
// Frame thickness on each side (left, top, right, bottom as positive numbers).
WindowRect window_frame(WindowHandle window);
void window_place(WindowHandle window, int32_t outer_x, int32_t outer_y, int32_t outer_width,
                  int32_t outer_height);
bool window_is_minimised(WindowHandle window);
void window_raise(WindowHandle window);
void window_minimise(WindowHandle window);
// Shows or hides the window; answers whether it was visible before.
bool window_show(WindowHandle window, bool show);
bool window_is_visible(WindowHandle window);
// The style the window was made with (0 once it is gone).
uint32_t window_style(WindowHandle window);
void window_screen_size(int32_t* width, int32_t* height);
// The desktop's mode as the display reports it now, starting video for the question when
// no window has; both 0 when it cannot be read.
void window_desktop_mode(int32_t* width, int32_t* height);
// Bits per pixel of the desktop as the program sees it: that of the surface pages are
// presented through (16), whatever the screen itself holds.
int32_t window_desktop_depth();
WindowRect window_work_area();

// Displays, one call each (index, description, driver name, context) until the
// procedure answers 0; answers 0.
using DisplayEnumProc = int (*)(int32_t index, const char* description, const char* name, void* context);
int32_t window_enum_displays(DisplayEnumProc proc, void* context);

// Cursor. The cursor shows while the show count is at least 0 and a shape is set.
int window_show_cursor(bool show);
void window_set_cursor_shape(bool arrow);
bool window_cursor_visible();
bool window_set_cursor_pos(WindowHandle window, int32_t screen_x, int32_t screen_y);
// The last position the cursor was moved to and how many moves were asked for.
void window_cursor_moves(int32_t* x, int32_t* y, uint32_t* count);

// Keyboard hook: called with (0, virtual key, key lParam) for each key message the
// keyboard delivers, before the message is returned; non-zero swallows the key.
using KeyHookProc = intptr_t (*)(int code, uintptr_t vkey, intptr_t lparam);
bool window_set_key_hook(KeyHookProc hook);
bool window_remove_key_hook();

// The first live window (the main window of the program), or null.
WindowHandle window_first();
uint32_t window_sdl_id(WindowHandle window);

// Runs `call` with the window's SDL window on the thread that pumps it (SDL's window state
// is that thread's alone) and waits until it returns; on that thread itself it runs at once.
// False, without a call, for a window that is gone or a thread that does not take the call
// within `timeout_ms`: a call not taken by then never runs.
bool window_run_on_owner(WindowHandle window, const std::function<void(SDL_Window*)>& call,
                         int32_t timeout_ms = 10000);

// ---- Showing pages --------------------------------------------------------------------
// A render module draws into pages of its own memory and hands the page to show to the
// window; the window's thread puts it on the screen, scaled to the client area, and
// shows it again whenever the window is exposed. The module is loaded at run time and
// has no link to this layer, so it reaches these routines through the handle it is
// given: every handle starts with a pointer to the table below.

enum WindowPixels : int32_t {
    WINDOW_PIXELS_565 = 1,   // 16-bit RGB 565
    WINDOW_PIXELS_8888 = 2,  // 32-bit words 0xAARRGGBB, alpha ignored
};

struct WindowImage {
    const void* pixels;
    int32_t pitch;  // bytes from one row to the next
    int32_t width, height;
    int32_t format;  // WindowPixels
};

struct WindowPageOps {
    uint32_t size;  // sizeof(WindowPageOps): later additions stay detectable
    // Copies the image and asks the window's thread to show it; false for a window
    // that is gone or an image it cannot take. Images given faster than the thread
    // shows them replace each other.
    bool (*present)(WindowHandle window, const WindowImage* image);
    // How many of the images given the window is done with: put on the screen, or replaced by
    // a later one before their turn. It catches up with the count given.
    uint32_t (*presented)(WindowHandle window);
    // For modules that change the display on the window's own thread.
    bool (*post)(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
    bool (*onthread)(WindowHandle window);  // the caller is the thread that pumps the window
    void (*raise)(WindowHandle window);
    // The client area's size, for a board that draws into the window as it stands.
    bool (*clientsize)(WindowHandle window, int32_t* width, int32_t* height);
};

bool window_present(WindowHandle window, const WindowImage* image);
uint32_t window_presented(WindowHandle window);
bool window_on_owner_thread(WindowHandle window);

// The table a live handle starts with (null for a null handle).
inline const WindowPageOps* window_page_ops(WindowHandle window) {
    const WindowPageOps* ops = nullptr;
    if (window != nullptr) std::memcpy(&ops, static_cast<const void*>(window), sizeof ops);
    return ops;
}
