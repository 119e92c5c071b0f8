/*
 * Tests the window layer from outside the window's thread, as well as cursor state and key
 * mapping. PumpedWindow creates a window on a second thread that pumps messages into record_proc,
 * which appends them to g_seen. The test thread injects input or posts messages, blocks in
 * wait_for until the last one it needs has arrived, then checks the copy it gets. g_mutex guards
 * what the two threads share and g_changed announces each change. Some tests stop the pumping
 * thread with kHoldMessage to see what happens while it is busy.
 */
#include "platform/input/inject.h"
#include "platform/input/joystick.h"
#include "platform/window/keymap.h"
#include "platform/window/window.h"
#include "tests/platform/window/surface_pixels.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::mutex g_mutex;
// Shared by waits with different conditions (window created, message seen, hold cleared), so
// changes are announced with notify_all and each waiter rechecks its own.
std::condition_variable g_changed;
// Messages in the order record_proc received them, emptied by SetUp for each test.
std::vector<WindowMessage> g_seen;

// The window's thread stops in this message until g_held is cleared.
constexpr uint32_t kHoldMessage = WINMSG_USER + 2;
// Must be set before kHoldMessage is posted, or the window's thread could pass through without
// stopping.
bool g_held = false;

// Records the message and wakes the waiters before it holds, so a test's wait_for(kHoldMessage)
// returns while this thread is stopped. The default handling comes last, after any hold.
intptr_t record_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    {
        std::lock_guard lock(g_mutex);
        g_seen.push_back({window, message, wparam, lparam});
    }
    g_changed.notify_all();
    if (message == kHoldMessage) {
        std::unique_lock lock(g_mutex);
        // Waiting releases g_mutex, so the test can go on and clear g_held. After 20 seconds the
        // thread continues anyway, and a failed test does not hang.
        g_changed.wait_for(lock, std::chrono::seconds(20), [] { return !g_held; });
    }
    return window_default_proc(window, message, wparam, lparam);
}

// A window on a thread of its own, pumped like the program's window thread.
class PumpedWindow : public ::testing::Test {
  protected:
    // Returns only when the thread has reported its window. A failed creation also sets created_,
    // so it ends the wait at once and is caught by the null check instead of running into the
    // timeout.
    void SetUp() override {
        g_seen.clear();
        thread_ = std::thread([this] {
            WindowDesc desc{"test", record_proc, 100, 50, 320, 200, 0};
            WindowHandle w = window_create(desc);
            {
                std::lock_guard lock(g_mutex);
                window_ = w;
                created_ = true;
            }
            g_changed.notify_all();
            if (!w) return;
            WindowMessage msg;
            while (window_get_message(&msg)) {
                // TearDown's request to stop. It leaves the loop before dispatch, so it does not
                // show up in g_seen.
                if (msg.message == WINMSG_USER + 1) break;
                if (msg.message == WINMSG_KEYDOWN || msg.message == WINMSG_SYSKEYDOWN)
                    window_translate_message(&msg);
                window_dispatch_message(&msg);
            }
            {
                std::lock_guard lock(g_mutex);
                quit_seen_ = msg.message == WINMSG_QUIT;
            }
            // Destroyed on the thread that created and pumped it, after the loop has ended.
            window_destroy(w);
        });
        std::unique_lock lock(g_mutex);
        ASSERT_TRUE(g_changed.wait_for(lock, std::chrono::seconds(20), [this] { return created_; }));
        ASSERT_NE(window_, nullptr);
    }
    // Runs even when SetUp failed. Without a window the thread has already returned and needs no
    // message, but it must still be joined, since destroying a joinable std::thread ends the
    // program.
    void TearDown() override {
        if (window_) window_post_message(window_, WINMSG_USER + 1, 0, 0);
        thread_.join();
    }
    // Waits until a message of that number has been seen count times; the messages seen.
    std::vector<WindowMessage> wait_for(uint32_t message, size_t count = 1) {
        // After a timeout the messages seen so far are still returned, so a missing one fails in
        // the caller's checks. Messages that arrive after the awaited one are not in the copy;
        // wait for the last one the test needs.
        std::unique_lock lock(g_mutex);
        g_changed.wait_for(lock, std::chrono::seconds(20), [&] {
            size_t n = 0;
            for (auto& m : g_seen) n += m.message == message;
            return n >= count;
        });
        // Copied while the lock is held, so callers can read the result while the window's thread
        // goes on recording.
        return g_seen;
    }
    static std::vector<WindowMessage> only(const std::vector<WindowMessage>& all, uint32_t message) {
        std::vector<WindowMessage> out;
        for (auto& m : all)
            if (m.message == message) out.push_back(m);
        return out;
    }

    std::thread thread_;
    // Written by the window's thread under g_mutex; tests read it without the lock because SetUp
    // has already seen created_ and nothing writes it later.
    WindowHandle window_ = nullptr;
    bool created_ = false;
    bool quit_seen_ = false;
};

TEST_F(PumpedWindow, KeyWithTextBecomesKeyDownThenCharWithScanCode) {
    ASSERT_TRUE(input_key_text(window_, SDL_SCANCODE_A, "a"));
    ASSERT_TRUE(input_key(window_, SDL_SCANCODE_A, false));
    auto seen = wait_for(WINMSG_KEYUP);
    auto downs = only(seen, WINMSG_KEYDOWN);
    auto chars = only(seen, WINMSG_CHAR);
    auto ups = only(seen, WINMSG_KEYUP);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(chars.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(downs[0].wparam, static_cast<uintptr_t>('A'));
    EXPECT_EQ(static_cast<uint32_t>(downs[0].lparam), key_param(1, 0x1E, false));
    EXPECT_EQ(chars[0].wparam, static_cast<uintptr_t>('a'));
    // The character carries the same key details as the press it came from, scan code 0x1E
    // included.
    EXPECT_EQ(chars[0].lparam, downs[0].lparam);
    // A release reports the key as previously down and now let go, on top of the same count and
    // scan code.
    EXPECT_EQ(static_cast<uint32_t>(ups[0].lparam),
              key_param(1, 0x1E, false) | KEYPARAM_WASDOWN | KEYPARAM_RELEASED);
}

TEST_F(PumpedWindow, ExtendedKeysRepeatsAndControlCharacters) {
    input_key(window_, SDL_SCANCODE_UP, true);
    input_key(window_, SDL_SCANCODE_UP, true, true);
    input_key(window_, SDL_SCANCODE_UP, false);
    input_key(window_, SDL_SCANCODE_RETURN, true);
    input_key(window_, SDL_SCANCODE_RETURN, false);
    // The second release is Enter's, the last event injected, so everything before it has been
    // recorded.
    auto seen = wait_for(WINMSG_KEYUP, 2);
    auto downs = only(seen, WINMSG_KEYDOWN);
    // Two for the arrow, counting its repeat, and one for Enter.
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0].wparam, VKEY_UP);
    EXPECT_EQ(static_cast<uint32_t>(downs[0].lparam), key_param(1, 0x48, true));
    // The repeat arrives as a message of its own with a count of 1; only the was-down bit tells it
    // from the first press.
    EXPECT_EQ(static_cast<uint32_t>(downs[1].lparam), key_param(1, 0x48, true) | KEYPARAM_WASDOWN);
    auto chars = only(seen, WINMSG_CHAR);
    ASSERT_EQ(chars.size(), 1u);  // the Enter key's carriage return, nothing for the arrow
    EXPECT_EQ(chars[0].wparam, 0x0Du);
}

TEST_F(PumpedWindow, AltMakesSystemKeysAndSystemCharacters) {
    input_key(window_, SDL_SCANCODE_LALT, true);
    input_key_text(window_, SDL_SCANCODE_X, "x");
    input_key(window_, SDL_SCANCODE_X, false);
    input_key(window_, SDL_SCANCODE_LALT, false);
    // With Alt held the release of X is a system key too, so the second one is that of Alt itself.
    auto seen = wait_for(WINMSG_SYSKEYUP, 2);
    auto downs = only(seen, WINMSG_SYSKEYDOWN);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[1].wparam, static_cast<uintptr_t>('X'));
    EXPECT_TRUE(static_cast<uint32_t>(downs[1].lparam) & KEYPARAM_ALT);
    EXPECT_EQ(only(seen, WINMSG_CHAR).size(), 0u);
    EXPECT_EQ(only(seen, WINMSG_SYSCHAR).size(), 1u);
}

// The window's thread starts SDL's joysticks; the program's main loop scans and reads them
// while that thread goes on pumping.
TEST_F(PumpedWindow, JoysticksReadFromAnotherThreadWhileTheWindowPumps) {
    for (int round = 0; round < 20; ++round) {
        // This is also the number of kHoldMessage, but g_held is false here, so the thread records
        // it and goes on.
        window_post_message(window_, WINMSG_USER + 2, static_cast<uintptr_t>(round), 0);
        int id = joystick_attach_virtual("Dugout Stick", 2, 4, 0);
        ASSERT_GE(id, 0) << round;
        // Counts on no other joystick being connected to the machine.
        ASSERT_EQ(joystick_scan(), 1) << round;
        ASSERT_TRUE(joystick_set_axis(id, 0, 32767));
        ASSERT_TRUE(joystick_set_button(id, 2, true));
        JoystickState state;
        ASSERT_TRUE(joystick_read(0, &state)) << round;
        // The signed axis range is moved up to start at zero: 32767 + 32768 = 65535.
        EXPECT_EQ(state.axes[0], 65535u) << round;
        // Button 2 is bit 2, 1 << 2 = 4.
        EXPECT_EQ(state.buttons, 0x4u) << round;
        ASSERT_TRUE(joystick_detach_virtual(id)) << round;
        EXPECT_EQ(joystick_scan(), 0) << round;
    }
    // All twenty posts arrived, so the window kept pumping during the joystick calls.
    EXPECT_EQ(only(wait_for(WINMSG_USER + 2, 20), WINMSG_USER + 2).size(), 20u);
}

TEST_F(PumpedWindow, MouseMessagesCarryPointAndButtons) {
    input_mouse_button(window_, 1, true, 10, 20);
    input_mouse_move(window_, -1, 30);
    input_mouse_button(window_, 1, false, 11, 21);
    // The last argument is the click count; 2 turns the press into a double click.
    input_mouse_button(window_, 3, true, 12, 22, 2);
    auto seen = wait_for(WINMSG_RBUTTONDBLCLK);
    auto down = only(seen, WINMSG_LBUTTONDOWN);
    auto move = only(seen, WINMSG_MOUSEMOVE);
    auto up = only(seen, WINMSG_LBUTTONUP);
    ASSERT_EQ(down.size(), 1u);
    ASSERT_EQ(move.size(), 1u);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(down[0].lparam, 10 | (20 << 16));
    EXPECT_EQ(down[0].wparam, MOUSEKEY_LEFT);
    // x and y are packed as 16-bit halves. A point left of the window, x = -1, becomes 0xFFFF in
    // the low half and must not spill its sign into y.
    EXPECT_EQ(move[0].lparam, 0xFFFF | (30 << 16));
    // The left button is still held during the move, while its own release below no longer counts
    // it.
    EXPECT_EQ(move[0].wparam, MOUSEKEY_LEFT);
    EXPECT_EQ(up[0].wparam, 0u);
    // The left press, the move and the right double click; the release adds none.
    EXPECT_EQ(only(seen, WINMSG_SETCURSOR).size(), 3u);  // before each move and press
}

TEST_F(PumpedWindow, FocusAndCloseEvents) {
    input_window_event(window_, SDL_WINDOWEVENT_FOCUS_LOST);
    input_window_event(window_, SDL_WINDOWEVENT_FOCUS_GAINED);
    input_window_event(window_, SDL_WINDOWEVENT_CLOSE);
    // The close request is injected last, so both focus changes are already recorded when it is
    // seen.
    auto seen = wait_for(WINMSG_CLOSE);
    auto app = only(seen, WINMSG_ACTIVATEAPP);
    ASSERT_EQ(app.size(), 2u);
    EXPECT_EQ(app[0].wparam, 0u);
    EXPECT_EQ(app[1].wparam, 1u);
    auto act = only(seen, WINMSG_ACTIVATE);
    ASSERT_EQ(act.size(), 2u);
    EXPECT_EQ(act[1].wparam, ACTIVATE_ACTIVE);
}

TEST_F(PumpedWindow, SystemCloseCommandSendsClose) {
    window_post_message(window_, WINMSG_SYSCOMMAND, SYSCMD_CLOSE, 0);
    // record_proc only passes the command on to window_default_proc, so the close message has to
    // come from the window layer.
    auto seen = wait_for(WINMSG_CLOSE);
    EXPECT_EQ(only(seen, WINMSG_CLOSE).size(), 1u);
}

TEST_F(PumpedWindow, PlacementAndCursorMovesAreSeenAtOnce) {
    int32_t x = 0, y = 0, w = 0, h = 0;
    // The rectangle is the outer one, frame included. With a frame of 4 on the left and right, the
    // client area would start at x = 34 and be 192 wide. The new values are read straight away,
    // without waiting for a message.
    window_place(window_, 30, 40, 200, 100);
    ASSERT_TRUE(window_client_to_screen(window_, &x, &y));
    ASSERT_TRUE(window_client_size(window_, &w, &h));
    WindowRect f = window_frame(window_);
    EXPECT_EQ(x, 30 + f.left);
    EXPECT_EQ(y, 40 + f.top);
    EXPECT_EQ(w, 200 - f.left - f.right);
    EXPECT_EQ(h, 100 - f.top - f.bottom);
    uint32_t before = 0, after = 0;
    // The counter is compared by difference, since earlier moves may already have raised it; the
    // position is not wanted here, so both pointers are null.
    window_cursor_moves(nullptr, nullptr, &before);
    ASSERT_TRUE(window_set_cursor_pos(window_, x + 5, y + 6));
    int32_t cx = 0, cy = 0;
    window_cursor_moves(&cx, &cy, &after);
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(cx, x + 5);
    EXPECT_EQ(cy, y + 6);
}

TEST_F(PumpedWindow, PostedMessagesGoFirstUnlessPostedBehindInput) {
    input_key(window_, SDL_SCANCODE_B, true);
    ASSERT_TRUE(window_post_behind_input(window_, WINMSG_USER + 7, 5));
    auto seen = wait_for(WINMSG_USER + 7);
    // seen.size() stands for "not found yet"; key then keeps the first key press, not a later one.
    size_t key = seen.size(), behind = seen.size();
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].message == WINMSG_KEYDOWN && key == seen.size()) key = i;
        if (seen[i].message == WINMSG_USER + 7) behind = i;
    }
    ASSERT_LT(key, seen.size());
    EXPECT_LT(key, behind);
    EXPECT_EQ(seen[behind].wparam, 5u);
}

// An image handed over from another thread is scaled to the client area by the window's
// thread; under the dummy driver its frame buffer is readable memory.
TEST_F(PumpedWindow, PresentedImagesFillTheClientArea) {
    const WindowPageOps* ops = window_page_ops(window_);
    ASSERT_NE(ops, nullptr);
    EXPECT_EQ(ops->size, sizeof(WindowPageOps));
    // In 5-6-5 bits these are red and green above blue and white, so each corner of the window
    // should show its own colour.
    const uint16_t pixels[2 * 2] = {0xF800, 0x07E0, 0x001F, 0xFFFF};  // rows 4 bytes apart
    WindowImage image{pixels, 4, 2, 2, WINDOW_PIXELS_565};
    // Read before presenting: the window's thread could otherwise finish the image first, and the
    // loop below would wait for an increase that had already happened.
    uint32_t before = ops->presented(window_);
    ASSERT_TRUE(ops->present(window_, &image));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ops->presented(window_) == before && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(ops->presented(window_), before);
    ShownPixels shot;
    ASSERT_TRUE(shown_pixels(window_, &shot));
    // The points sampled below reach (310, 190), and ShownPixels::at does not check its range.
    ASSERT_GE(shot.width, 320);
    ASSERT_GE(shot.height, 200);
    auto at = [&shot](int x, int y) { return shot.at(x, y); };
    EXPECT_EQ(at(10, 10), 0xFF0000u);
    EXPECT_EQ(at(310, 10), 0x00FF00u);
    EXPECT_EQ(at(10, 190), 0x0000FFu);
    EXPECT_EQ(at(310, 190), 0xFFFFFFu);

    WindowImage bad = image;
    // A row of two 16-bit pixels needs 4 bytes, so a pitch of 2 must be refused.
    bad.pitch = 2;
    EXPECT_FALSE(ops->present(window_, &bad));
    bad = image;
    bad.format = 3;
    EXPECT_FALSE(ops->present(window_, &bad));
    EXPECT_FALSE(ops->present(window_, nullptr));
}

// Images given while the window's thread is busy replace each other; the replaced ones count as
// done, so a renderer waiting for its pages to be taken catches up instead of waiting for ever.
TEST_F(PumpedWindow, ReplacedImagesCountAsDone) {
    const WindowPageOps* ops = window_page_ops(window_);
    ASSERT_NE(ops, nullptr);
    const uint32_t before = ops->presented(window_);
    {
        std::lock_guard lock(g_mutex);
        g_held = true;
    }
    ASSERT_TRUE(window_post_message(window_, kHoldMessage, 0, 0));
    // The presents may start only once the thread is known to be stopped; before that it could
    // take an image between two of them.
    wait_for(kHoldMessage);
    uint16_t pixel = 0xF800;
    const WindowImage image{&pixel, 2, 1, 1, WINDOW_PIXELS_565};
    constexpr uint32_t kGiven = 5;
    for (uint32_t i = 0; i < kGiven; ++i) ASSERT_TRUE(ops->present(window_, &image));
    // Each new image replaces the one still waiting, so after five calls four are done and the
    // fifth is pending.
    EXPECT_EQ(ops->presented(window_) - before, kGiven - 1) << "four replaced while the thread is held";
    {
        std::lock_guard lock(g_mutex);
        g_held = false;
    }
    // The held thread sleeps on g_changed; without this it would notice the cleared flag only when
    // its wait times out.
    g_changed.notify_all();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ops->presented(window_) - before < kGiven && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    EXPECT_EQ(ops->presented(window_) - before, kGiven);
}

// SDL's window state is read on the window's own thread: a call from another thread runs there
// and is waited for; one the thread cannot take in time is dropped and never runs later.
TEST_F(PumpedWindow, CallsFromOtherThreadsRunOnTheWindowThread) {
    std::thread::id ran_on;
    SDL_Window* given = nullptr;
    // Capturing locals by reference works because the call returns true only after the function
    // has run.
    ASSERT_TRUE(window_run_on_owner(window_, [&](SDL_Window* sdl) {
        ran_on = std::this_thread::get_id();
        given = sdl;
    }));
    EXPECT_EQ(ran_on, thread_.get_id());
    EXPECT_EQ(SDL_GetWindowID(given), window_sdl_id(window_));
    {
        std::lock_guard lock(g_mutex);
        g_held = true;
    }
    ASSERT_TRUE(window_post_message(window_, kHoldMessage, 0, 0));
    wait_for(kHoldMessage);
    // Shared ownership, because the function might outlive the call that gave up on it; a
    // reference to a local could then dangle.
    auto late = std::make_shared<std::atomic<int>>(0);
    EXPECT_FALSE(window_run_on_owner(
        window_, [late](SDL_Window*) { ++*late; }, 50));
    {
        std::lock_guard lock(g_mutex);
        g_held = false;
    }
    g_changed.notify_all();
    int calls = 0;
    // This later call gets through only when the thread is running again, which gives a dropped
    // call its chance to run by mistake before late is checked.
    EXPECT_TRUE(window_run_on_owner(window_, [&calls](SDL_Window*) { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(late->load(), 0) << "the dropped call stays dropped";
    EXPECT_FALSE(window_run_on_owner(nullptr, [&calls](SDL_Window*) { ++calls; }));
    EXPECT_EQ(calls, 1);
}

TEST(WindowLayer, PostToNoWindowFailsAndQuitEndsTheLoop) {
    EXPECT_FALSE(window_post_message(nullptr, WINMSG_USER, 0, 0));
    uint16_t pixel = 0;
    WindowImage image{&pixel, 2, 1, 1, WINDOW_PIXELS_565};
    EXPECT_FALSE(window_present(nullptr, &image));
    EXPECT_EQ(window_presented(nullptr), 0u);
    EXPECT_EQ(window_page_ops(nullptr), nullptr);
    window_post_quit(3);
    WindowMessage msg;
    // A result of 0 is what ends loops written as in PumpedWindow; the message is still filled in,
    // with the exit code in wparam.
    EXPECT_EQ(window_get_message(&msg), 0);
    EXPECT_EQ(msg.message, WINMSG_QUIT);
    EXPECT_EQ(msg.wparam, 3u);
}

// Showing and hiding is a count from 0: hiding gives -1 and showing brings it back to 0. The
// cursor is visible only if the count is not negative and a shape is set, so removing the shape
// hides it even at 0. The test relies on that starting state and restores it.
TEST(WindowLayer, CursorShowCountAndShape) {
    EXPECT_TRUE(window_cursor_visible());
    EXPECT_EQ(window_show_cursor(false), -1);
    EXPECT_FALSE(window_cursor_visible());
    EXPECT_EQ(window_show_cursor(true), 0);
    window_set_cursor_shape(false);
    EXPECT_FALSE(window_cursor_visible());
    window_set_cursor_shape(true);
    EXPECT_TRUE(window_cursor_visible());
}

TEST(Keymap, SetOneScanCodesAndVirtualKeys) {
    struct Case {
        int sdl;
        bool numlock;
        // 0 means the key has no scan code, as for F13.
        uint8_t scan;
        // Tells apart keys that share a scan code: 0x48 is keypad 8 without it and the Up arrow
        // with it.
        bool extended;
        uint32_t vkey;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, false, 0x01, false, VKEY_ESCAPE},
        {SDL_SCANCODE_Q, false, 0x10, false, 'Q'},
        {SDL_SCANCODE_F1, false, 0x3B, false, VKEY_F1},
        {SDL_SCANCODE_F11, false, 0x57, false, VKEY_F11},
        {SDL_SCANCODE_RSHIFT, false, 0x36, false, VKEY_SHIFT},
        {SDL_SCANCODE_KP_8, false, 0x48, false, VKEY_UP},
        {SDL_SCANCODE_KP_8, true, 0x48, false, VKEY_NUMPAD0 + 8},
        {SDL_SCANCODE_UP, true, 0x48, true, VKEY_UP},
        {SDL_SCANCODE_RCTRL, false, 0x1D, true, VKEY_CONTROL},
        {SDL_SCANCODE_NUMLOCKCLEAR, false, 0x45, true, VKEY_NUMLOCK},
        {SDL_SCANCODE_LGUI, false, 0x5B, true, VKEY_LSUPER},
        {SDL_SCANCODE_F13, false, 0, false, VKEY_NONE},
    };
    for (const Case& c : cases) {
        KeyCodes k = keymap_from_sdl(c.sdl, c.numlock);
        EXPECT_EQ(k.scan, c.scan) << c.sdl;
        EXPECT_EQ(k.extended, c.extended) << c.sdl;
        EXPECT_EQ(k.vkey, c.vkey) << c.sdl;
        // The way back takes no Num Lock state, so rows with it on are left out, as are keys
        // without a scan code.
        if (c.scan && !c.numlock) {
            EXPECT_EQ(keymap_to_sdl(c.scan, c.extended), c.sdl);
        }
    }
}

}  // namespace
