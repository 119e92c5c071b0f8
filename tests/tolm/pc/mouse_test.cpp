#include "tolm/pc/mouse.h"

#include "tests/tolm/pc/main_window.h"

namespace {

std::atomic<int> g_notified{0};
std::atomic<int32_t> g_notifiedbuttons{0};

TEST_F(MainWindow, MouseLimitsClampAndMoveTheCursorBack) {
    if (MOUSE_readhook == SYS_nullhook) {
        // Before MOUSE_init reports change nothing.
        MOUSE_event(5, 6, 1, 0);
        int32_t b = -1, x = -1, y = -1;
        MOUSE_get(&b, &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(b, 0);
    }
    ASSERT_EQ(MOUSE_init(), 1);
    int32_t l, t, r, b;
    MOUSE_getlimits(&l, &t, &r, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 640);
    EXPECT_EQ(b, 480);
    MOUSE_event(640, 480, 0, 0);  // the right and bottom limits are reachable
    int32_t x, y;
    MOUSE_get(nullptr, &x, &y);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 480);

    MOUSE_setlimits(10, 10, 100, 100);  // the position is clamped into the new limits
    MOUSE_get(nullptr, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);

    uint32_t moves = 0, after = 0;
    int32_t cx, cy;
    window_cursor_moves(nullptr, nullptr, &moves);
    MOUSE_event(200, 5, 3, 0);
    MOUSE_get(&b, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(b, 3);
    window_cursor_moves(&cx, &cy, &after);
    EXPECT_EQ(after, moves + 1);
    int32_t ox = 0, oy = 0;
    window_client_to_screen(window_, &ox, &oy);
    EXPECT_EQ(cx, ox + 100);
    EXPECT_EQ(cy, oy + 10);
    // Moving the cursor sets no shape; the move the window then reports brings the
    // class arrow back, as any mouse message over the window does. The window thread may
    // carry out the warp only after the first fence is queued, and its move then lands
    // behind that fence: the second fence comes after the move.
    settle();
    settle();
    EXPECT_TRUE(window_cursor_visible());

    MOUSE_event(50, 50, 0, 0);
    window_cursor_moves(nullptr, nullptr, &moves);
    EXPECT_EQ(moves, after);  // inside the limits nothing is moved

    // The public state changes only when polled.
    MOUSE_State.x = -1;
    EXPECT_EQ(MOUSE_read(), 0);
    EXPECT_EQ(MOUSE_State.x.load(), 50);
    EXPECT_EQ(MOUSE_State.y.load(), 50);
}

TEST_F(MainWindow, WindowMouseMessagesReachTheMouseAndItsHook) {
    MOUSE_init();
    g_notified = 0;
    MOUSE_buttonhook = [](int32_t buttons) -> int32_t {
        g_notifiedbuttons = buttons;
        ++g_notified;
        return 0;
    };
    input_mouse_button(window_, 3, true, 20, 30);
    settle();
    int32_t b, x, y;
    MOUSE_get(&b, &x, &y);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(g_notified.load(), 1);
    EXPECT_EQ(g_notifiedbuttons.load(), 2);
    input_mouse_move(window_, 700, 500);  // outside the display: clamped, cursor moved back
    settle();
    MOUSE_get(&b, &x, &y);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 480);
    EXPECT_EQ(g_notified.load(), 1);  // moves do not notify
    input_mouse_button(window_, 3, false, 1, 2);
    input_mouse_button(window_, 2, true, 1, 2);
    settle();
    MOUSE_get(&b, nullptr, nullptr);
    EXPECT_EQ(b, 4);
    input_mouse_button(window_, 2, false, 1, 2);
    settle();
    MOUSE_buttonhook = [](int32_t) -> int32_t { return 0; };
}

TEST_F(MainWindow, SetPosClampsAndPublishes) {
    MOUSE_init();
    MOUSE_setlimits(0, 0, 320, 200);
    MOUSE_setpos(500, -4);
    EXPECT_EQ(MOUSE_State.x.load(), 320);
    EXPECT_EQ(MOUSE_State.y.load(), 0);
    int32_t x, y, cx, cy;
    MOUSE_get(nullptr, &x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 0);
    window_cursor_moves(&cx, &cy, nullptr);
    int32_t ox = 0, oy = 0;
    window_client_to_screen(window_, &ox, &oy);
    EXPECT_EQ(cx, ox + 320);
    EXPECT_EQ(cy, oy);
    // From another thread the move is made under the application lock.
    std::thread([] { MOUSE_setpos(7, 8); }).join();
    EXPECT_EQ(MOUSE_State.x.load(), 7);
    EXPECT_EQ(MOUSE_State.y.load(), 8);
    EXPECT_EQ(MOUSE_show(), 1);
    EXPECT_EQ(MOUSE_hide(), 0);
}

}  // namespace
