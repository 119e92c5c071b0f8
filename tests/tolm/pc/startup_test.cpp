/*
 * Exercises the window layer: the message handler table, starting and stopping the window thread,
 * placement, the default handlers, the key ring and process exit. Messages are handled on the
 * window's own thread, so the fixture tests inject or post an event, call settle() and then read
 * the shared display and key state. Much of that state is global and outlives a window, which is
 * why tests put back the hooks, flags and handlers they change. The tests of styles, load and exit
 * start their windows themselves through GRAPH_init.
 */
#include "tolm/pc/startup.h"

#include "tests/tolm/pc/main_window.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/thread.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Returning 1 marks the message as handled and makes *result the answer of the window procedure.
// The values 11 and 22 tell which of the two handlers ran.
int32_t handler_a(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t* result) {
    *result = 11;
    return 1;
}

int32_t handler_b(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t* result) {
    *result = 22;
    return 1;
}

TEST(HandlerTable, SetReplaceRemoveAndTheLimit) {
    // Messages far above any default handler's number.
    const uint32_t base = 0x10000;
    EXPECT_EQ(GRAPH_setmsghandler(base, nullptr), 0);  // nothing to remove
    std::vector<uint32_t> added;
    // Inserted out of order: the lookup must still find each.
    for (uint32_t i = 0; i < 200; ++i) {
        // 37 and 200 have no common factor, so the products visit 200 different messages in
        // scrambled order: 0, 37, 74, 111, 148, 185, 22 and so on.
        uint32_t message = base + ((i * 37) % 200);
        // The first refusal marks the table's limit, so the test needs no copy of its size.
        if (!GRAPH_setmsghandler(message, handler_a)) break;
        added.push_back(message);
    }
    // If all 200 had fitted, the table would never have been full and the checks below would prove
    // nothing.
    ASSERT_LT(added.size(), 200u);
    const uint32_t refused = base + 300;
    EXPECT_EQ(GRAPH_setmsghandler(refused, handler_a), 0);
    EXPECT_EQ(GRAPH_getmsghandler(refused), nullptr);
    for (uint32_t m : added) ASSERT_EQ(GRAPH_getmsghandler(m), handler_a) << m;
    // Replacing needs no room; removing makes room for one more.
    EXPECT_EQ(GRAPH_setmsghandler(added[0], handler_b), 1);
    EXPECT_EQ(GRAPH_getmsghandler(added[0]), handler_b);
    EXPECT_EQ(GRAPH_setmsghandler(added[5], nullptr), 1);
    EXPECT_EQ(GRAPH_getmsghandler(added[5]), nullptr);
    EXPECT_EQ(GRAPH_setmsghandler(refused, handler_a), 1);
    // The one freed place is taken again by the line above, so the next new message is refused.
    EXPECT_EQ(GRAPH_setmsghandler(refused + 1, handler_a), 0);
    for (uint32_t m : added) {
        if (m != added[5]) {
            EXPECT_NE(GRAPH_getmsghandler(m), nullptr) << m;
        }
    }
    // added[0] had its handler replaced, so 22 shows that dispatch uses the replacement rather
    // than the first handler.
    intptr_t result = GRAPH_windowproc(nullptr, added[0], 0, 0);
    EXPECT_EQ(result, 22);
    // The table is global; entries left here would leave it full for the tests that follow.
    for (uint32_t m : added) GRAPH_setmsghandler(m, nullptr);
    GRAPH_setmsghandler(refused, nullptr);
    EXPECT_EQ(GRAPH_getmsghandler(refused), nullptr);
}

TEST(SpecialKeys, VirtualKeysGiveExtendedCodes) {
    // The result is the key's scan code in the high byte with a zero low byte. F1 to F10 run on
    // from 0x3B, so 0x79 (F10) gives 0x3B + 9 = 0x44, but F11 and F12 jump to 0x87 and 0x88.
    // Keypad keys share the code of their navigation twin. Keys that produce ordinary characters
    // give 0.
    const std::pair<uint32_t, int32_t> cases[] = {
        {0x21, 0x4900}, {0x69, 0x4900}, {0x22, 0x5100}, {0x23, 0x4F00}, {0x24, 0x4700},
        {0x25, 0x4B00}, {0x26, 0x4800}, {0x68, 0x4800}, {0x27, 0x4D00}, {0x28, 0x5000},
        {0x2D, 0x5200}, {0x60, 0x5200}, {0x2E, 0x5300}, {0x65, 0x4C00}, {0x70, 0x3B00},
        {0x79, 0x4400}, {0x7A, 0x8700}, {0x7B, 0x8800}, {0x41, 0},      {0x6E, 0},
    };
    for (auto [vkey, code] : cases) {
        EXPECT_EQ(GRAPH_specialkey(WINMSG_KEYDOWN, vkey), code) << vkey;
        EXPECT_EQ(GRAPH_specialkey(WINMSG_SYSKEYDOWN, vkey), code) << vkey;
        EXPECT_EQ(GRAPH_specialkey(WINMSG_KEYUP, vkey), 0) << vkey;
    }
}

TEST_F(MainWindow, InitStartsTheThreadAndDestroyEndsIt) {
    EXPECT_EQ(GRAPH_display.window.load(), window_);
    EXPECT_TRUE(window_is_window(window_));
    EXPECT_EQ(GRAPH_isactive(), 1);
    EXPECT_EQ(GRAPH_display.fullscreen, 0);
    EXPECT_FALSE(THREAD_isdone(&GRAPH_windowthreadrecord));
    // Windowed: centred on the screen, the client size as asked.
    int32_t sw, sh;
    window_screen_size(&sw, &sh);
    WindowRect frame = window_frame(window_);
    // The client area is centred, while the stored position is the outer corner, so the border is
    // taken off. On a screen 1920 wide with a left border of 8 this is 640 - 8 = 632.
    EXPECT_EQ(GRAPH_display.x.load(), (sw - 640) / 2 - frame.left);
    EXPECT_EQ(GRAPH_display.y.load(), (sh - 480) / 2 - frame.top);
    EXPECT_EQ(GRAPH_display.width.load(), 640);
    EXPECT_EQ(GRAPH_display.height.load(), 480);

    // The record is copied because the next GRAPH_init stores its own thread in the global one,
    // and the first thread could then no longer be asked about.
    THREAD_Record first = GRAPH_windowthreadrecord;
    GRAPH_destroywindow();
    EXPECT_EQ(GRAPH_display.window.load(), nullptr);
    EXPECT_EQ(GRAPH_isactive(), 0);
    EXPECT_FALSE(window_is_window(window_));
    EXPECT_TRUE(wait_until([&] { return THREAD_isdone(&first) != 0; }));
    // With no window left, posting reports failure through its return value.
    EXPECT_EQ(GRAPH_postmessage(WINMSG_USER, 0, 0), 0);

    // A second window for the next display mode keeps the handlers installed meanwhile.
    window_ = GRAPH_init(320, 200, 0);
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(GRAPH_getmsghandler(kFence), on_fence);
    settle();
}

TEST_F(MainWindow, InitOverAnExistingWindowReplacesIt) {
    WindowHandle old = window_;
    THREAD_Record first = GRAPH_windowthreadrecord;
    // There is no GRAPH_destroywindow before this call: GRAPH_init itself has to end the old
    // window and its thread.
    window_ = GRAPH_init(320, 240, 0);
    ASSERT_NE(window_, nullptr);
    EXPECT_FALSE(window_is_window(old));
    EXPECT_TRUE(window_is_window(window_));
    EXPECT_TRUE(wait_until([&] { return THREAD_isdone(&first) != 0; }));
    settle();
}

TEST_F(MainWindow, FullScreenCoversTheScreenAndHidesTheCursor) {
    GRAPH_destroywindow();
    window_ = GRAPH_init(640, 480, 1);
    ASSERT_NE(window_, nullptr);
    settle();
    int32_t sw, sh, w = 0, h = 0, x = 0, y = 0;
    window_screen_size(&sw, &sh);
    // The real client area covers the screen, while GRAPH_display keeps the 640 x 480 that was
    // asked for; the two must not be confused.
    window_client_size(window_, &w, &h);
    EXPECT_EQ(w, sw);
    EXPECT_EQ(h, sh);
    window_client_to_screen(window_, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(GRAPH_display.x.load(), 0);
    EXPECT_EQ(GRAPH_display.width.load(), 640);  // the size asked of the display
    EXPECT_EQ(GRAPH_display.fullscreen, 1);
    EXPECT_FALSE(window_cursor_visible());
    // Losing the focus gives the cursor back once; regaining it hides it again.
    input_window_event(window_, SDL_WINDOWEVENT_FOCUS_LOST);
    settle();
    // No mouse moves in the test, so it makes the call that a mouse message over the window would
    // make before looking at the cursor.
    window_set_cursor_shape(true);
    EXPECT_TRUE(window_cursor_visible());
    input_window_event(window_, SDL_WINDOWEVENT_FOCUS_GAINED);
    settle();
    EXPECT_FALSE(window_cursor_visible());
}

// The full-screen window's hidden cursor goes with it: the windowed one after it shows
// the cursor again, whether the full-screen window was closed first or replaced.
TEST_F(MainWindow, AWindowAfterAFullScreenOneShowsTheCursor) {
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        // On the second pass this closes the windowed window left by the first, so both passes
        // start with no window.
        GRAPH_destroywindow();
        window_ = GRAPH_init(640, 480, 1);
        ASSERT_NE(window_, nullptr);
        settle();
        EXPECT_FALSE(window_cursor_visible());
        THREAD_Record first = GRAPH_windowthreadrecord;
        if (!replace) GRAPH_destroywindow();
        window_ = GRAPH_init(640, 480, 0);
        ASSERT_NE(window_, nullptr);
        // The old thread must have ended first, so that the cursor is judged after everything that
        // thread does to it.
        ASSERT_TRUE(wait_until([&] { return THREAD_isdone(&first) != 0; }));
        settle();
        window_set_cursor_shape(true);  // what a mouse message over the window does
        EXPECT_TRUE(window_cursor_visible());
    }
}

TEST_F(MainWindow, PlacementCentresInTheWorkAreaWithoutAPosition) {
    // A position of 0, 0 asks for centring, here within the work area rather than the whole
    // screen.
    GRAPH_placewindow(0, 0, 300, 200);
    WindowRect work = window_work_area();
    WindowRect frame = window_frame(window_);
    int32_t outer_w = 300 + frame.left + frame.right;
    // Centring uses the outer width. With borders of 8 and a work area from 0 to 1920, the outer
    // width is 316 and x is (1920 - 316) >> 1 = 802.
    EXPECT_EQ(GRAPH_display.x.load(), work.left + (((work.right - work.left) - outer_w) >> 1));
    EXPECT_EQ(GRAPH_display.width.load(), 300);
    EXPECT_EQ(GRAPH_display.height.load(), 200);
    GRAPH_placewindow(50, 60, 0, 0);  // size from the current client rectangle
    int32_t x = 0, y = 0;
    window_client_to_screen(window_, &x, &y);
    // A given position is where the client area's corner lands, not the frame's.
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
    EXPECT_EQ(GRAPH_display.width.load(), 300);
}

// Atomic because the quit hook counts on the window thread while the test reads.
std::atomic<int> g_quits{0};

TEST_F(MainWindow, CloseRunsTheQuitHookAndTheThreadGoesOn) {
    // The counter is not reset between runs, so the check is relative to its value now.
    int before = g_quits;
    GRAPH_quithook = [] { ++g_quits; };
    ASSERT_TRUE(input_window_event(window_, SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(wait_until([before] { return g_quits.load() == before + 1; }));
    settle();  // still pumping after the quit
    // The hook is global and would otherwise run when a later test closes its window.
    GRAPH_quithook = nullptr;
}

TEST_F(MainWindow, DefaultHandlersAnswerAsDesigned) {
    GRAPH_DISPLAY* d = &GRAPH_display;
    intptr_t result = 0;
    // The handlers are called directly, without the queue. A return of 1 means handled, with the
    // answer in result; 0 passes the message on to default processing.
    EXPECT_EQ(GRAPH_onpowerbroadcast(d, window_, WINMSG_POWERBROADCAST, 0, 0, &result), 1);
    EXPECT_EQ(result, GRAPH_QUERYDENY);
    // Cleared so that the second check cannot pass on the value left by the first.
    result = 0;
    EXPECT_EQ(GRAPH_onpowerbroadcast(d, window_, WINMSG_POWERBROADCAST, 7, 0, &result), 1);
    EXPECT_EQ(result, GRAPH_QUERYDENY);
    // Windowed: system commands pass on; full screen swallows the screen saver only.
    EXPECT_EQ(GRAPH_onsyscommand(d, window_, WINMSG_SYSCOMMAND, SYSCMD_SCREENSAVE, 0, &result), 0);
    // Only the flag changes, not the window: that is enough to reach the full-screen branches, and
    // it is put back below.
    d->fullscreen = 1;
    EXPECT_EQ(GRAPH_onsyscommand(d, window_, WINMSG_SYSCOMMAND, SYSCMD_SCREENSAVE, 0, &result), 1);
    EXPECT_EQ(GRAPH_onsyscommand(d, window_, WINMSG_SYSCOMMAND, SYSCMD_CLOSE, 0, &result), 0);
    EXPECT_EQ(GRAPH_onerasebkgnd(d, window_, WINMSG_ERASEBKGND, 0, 0, &result), 1);
    d->fullscreen = 0;
    EXPECT_EQ(GRAPH_onerasebkgnd(d, window_, WINMSG_ERASEBKGND, 0, 0, &result), 0);
    // Other windows: handled and left alone (erase background: not handled).
    EXPECT_EQ(GRAPH_onsyscommand(d, nullptr, WINMSG_SYSCOMMAND, SYSCMD_SCREENSAVE, 0, &result), 1);
    EXPECT_EQ(GRAPH_onerasebkgnd(nullptr, window_, WINMSG_ERASEBKGND, 0, 0, &result), 0);
    // Activation follows the application's activation message.
    EXPECT_EQ(GRAPH_onactivateapp(d, window_, WINMSG_ACTIVATEAPP, 0, 0, &result), 0);
    EXPECT_EQ(GRAPH_isactive(), 0);
    // Activating again also leaves the shared state as the test found it.
    GRAPH_onactivateapp(d, window_, WINMSG_ACTIVATEAPP, 1, 0, &result);
    EXPECT_EQ(GRAPH_isactive(), 1);
}

TEST_F(MainWindow, MovesAndPaintsRunTheRepaintHook) {
    uint32_t before = GRAPH_repaintcount;
    ASSERT_TRUE(input_window_event(window_, SDL_WINDOWEVENT_EXPOSED));
    settle();
    // One expose gives exactly one repaint, so a handler that repainted twice would be caught.
    EXPECT_EQ(GRAPH_repaintcount.load(), before + 1);
    GRAPH_postmessage(WINMSG_MOVE, 0, 0);
    settle();
    EXPECT_EQ(GRAPH_repaintcount.load(), before + 2);
    int32_t x = 0, y = 0;
    window_client_to_screen(window_, &x, &y);
    // The posted message carries zeros, so the position has to come from the window itself.
    EXPECT_EQ(GRAPH_display.x.load(), x);  // the move handler stores the client origin
}

// ---- Key ring -------------------------------------------------------------------------

TEST_F(MainWindow, RingLengthLimitsAndDropsTheOldest) {
    GRAPH_setkeybuffer(0);
    // Lengths are clamped to the range 1 to 32: 0 becomes 1, and 100 below becomes 32.
    EXPECT_EQ(GRAPH_keyring.length.load(), 1);
    GRAPH_putkey('a', 0x1E, 0);
    EXPECT_EQ(GRAPH_getkey(), 0u);  // a ring of one never holds a key
    GRAPH_setkeybuffer(100);
    EXPECT_EQ(GRAPH_keyring.length.load(), 32);
    for (int i = 0; i < 40; ++i) GRAPH_putkey(static_cast<uint16_t>(0x100 + i), 2, 0);
    // One place in the ring stays empty, so 32 places hold 31 keys. Of the 40 put in, the first 40
    // - 31 = 9 are lost and reading starts at 0x109.
    for (int i = 9; i < 40; ++i) ASSERT_EQ(GRAPH_getkey() & 0xFFFF, 0x100u + i) << i;
    EXPECT_EQ(GRAPH_getkey(), 0u);
}

TEST_F(MainWindow, ReadingTranslatesDropsAndPeeks) {
    // Caps Lock affects translation, so it is cleared to make the A key read as 0x61.
    KEY_capslock = 0;
    GRAPH_putkey(0, 0x1D, 0);       // Ctrl alone: no code, dropped
    GRAPH_putkey(0, 0x1E, 0);       // A, translated when read
    GRAPH_putkey(0x4800, 0x48, 1);  // stored code used as it is
    // The scan code is in the upper half and the character below, here 0x001E0061. Peeking already
    // skips the Ctrl entry, and the repeated peek shows that it removes nothing.
    EXPECT_EQ(GRAPH_peekkey(), (0x1Eu << 16) | 0x61);
    EXPECT_EQ(GRAPH_peekkey(), (0x1Eu << 16) | 0x61);
    EXPECT_EQ(GRAPH_getkey(), (0x1Eu << 16) | 0x61);
    EXPECT_EQ(GRAPH_getkey(), (0x48u << 16) | 0x4800);
    EXPECT_EQ(GRAPH_getkey(), 0u);
}

// ---- Keys through the window ----------------------------------------------------------

TEST_F(MainWindow, InjectedKeysComeOutAsKeyCodes) {
    KEY_init();
    // Keys left over from an earlier test would otherwise come out first.
    KEY_flush();
    // A letter is injected together with its text, while F1 and the arrows are injected as bare
    // key presses.
    input_key_text(window_, SDL_SCANCODE_A, "a");
    input_key(window_, SDL_SCANCODE_A, false);
    input_key(window_, SDL_SCANCODE_F1, true);
    input_key(window_, SDL_SCANCODE_F1, false);
    input_key(window_, SDL_SCANCODE_UP, true);
    input_key(window_, SDL_SCANCODE_UP, true, true);  // auto-repeat
    input_key(window_, SDL_SCANCODE_UP, false);
    input_key(window_, SDL_SCANCODE_RETURN, true);
    input_key(window_, SDL_SCANCODE_RETURN, false);
    input_key(window_, SDL_SCANCODE_LSHIFT, true);
    input_key_text(window_, SDL_SCANCODE_A, "A");
    input_key(window_, SDL_SCANCODE_A, false);
    input_key(window_, SDL_SCANCODE_LSHIFT, false);
    settle();
    // Releases and the Shift key itself yield nothing, and the auto-repeat yields a second 0x4800.
    // KEY_get returns the code without the scan code that GRAPH_getkey leaves in the upper half.
    const uint32_t expected[] = {0x61, 0x3B00, 0x4800, 0x4800, 0x0D, 0x41};
    for (uint32_t code : expected) EXPECT_EQ(KEY_get(), code);
    EXPECT_EQ(KEY_get(), 0u);
}

TEST_F(MainWindow, RawKeysTranslateWithTheModifiersHeldWhenRead) {
    KEY_init();
    KEY_flush();
    // In this mode translation waits until the key is read, so the order of reads and releases
    // below matters.
    GRAPH_rawkeys = 1;
    input_key(window_, SDL_SCANCODE_LSHIFT, true);
    input_key(window_, SDL_SCANCODE_F1, true);
    input_key(window_, SDL_SCANCODE_F1, false);
    input_key(window_, SDL_SCANCODE_Q, true);
    input_key(window_, SDL_SCANCODE_Q, false);
    settle();
    // This read has to come before Shift is released; afterwards F1 would read as 0x3B00.
    EXPECT_EQ(KEY_get(), 0x5400u);  // Shift+F1; the Shift entry itself yields nothing
    input_key(window_, SDL_SCANCODE_LSHIFT, false);
    settle();
    // Q was pressed while Shift was down, but the modifiers count at the time of reading.
    EXPECT_EQ(KEY_get(), 0x71u);  // read after Shift was released: plain q
    EXPECT_EQ(KEY_get(), 0u);
    // The flag is global and would change how later tests read their keys.
    GRAPH_rawkeys = 0;
}

TEST_F(MainWindow, RepeatCountFillsTheRingAndHeldKeysFollowShift) {
    KEY_init();
    KEY_flush();
    // A single message with a repeat count of 40 stands for 40 presses of F1, more than the ring
    // can hold. No release follows, so F1 also counts as held from here on.
    GRAPH_postmessage(WINMSG_KEYDOWN, static_cast<intptr_t>(key_param(40, 0x3B, false)), 0x70);
    settle();
    int n = 0;
    while (KEY_get() == 0x3B00) ++n;
    EXPECT_EQ(n, 31);
    EXPECT_EQ(KEY_isdown(0x3B), 1);
    // Both Shift keys arrive with virtual key 0x10; the scan code, 0x2A for left and 0x36 for
    // right, tells them apart.
    GRAPH_postmessage(WINMSG_KEYDOWN, static_cast<intptr_t>(key_param(1, 0x2A, false)), 0x10);
    GRAPH_postmessage(WINMSG_KEYDOWN, static_cast<intptr_t>(key_param(1, 0x36, false)), 0x10);
    settle();
    EXPECT_EQ(KEY_isdown(0x2A), 1);
    EXPECT_EQ(KEY_isdown(0x36), 1);
    GRAPH_postmessage(WINMSG_KEYUP, static_cast<intptr_t>(key_param(1, 0x36, false)), 0x10);
    settle();
    EXPECT_EQ(KEY_isdown(0x2A), 0);  // releasing either Shift clears both
    EXPECT_EQ(KEY_isdown(0x36), 0);
    // Clearing the Shift keys must not disturb other held keys.
    EXPECT_EQ(KEY_isdown(0x3B), 1);
    input_window_event(window_, SDL_WINDOWEVENT_FOCUS_LOST);
    settle();
    EXPECT_EQ(KEY_isdown(0x3B), 0);  // deactivation forgets every held key
    EXPECT_EQ(GRAPH_isactive(), 0);
}

// The hook stores what it saw here. The values are atomic because the hook need not run on the
// test's thread.
std::atomic<int> g_hooked{0};
std::atomic<int32_t> g_hookmod{0}, g_hookkey{0};

TEST_F(MainWindow, KeyHookSwallowsTrappedSystemKeys) {
    // The lambda captures nothing, as a plain function pointer requires, so its results go through
    // the globals. Returning 1 swallows the key.
    GRAPH_setkeyhook(1, [](int32_t modifier, int32_t key) -> int32_t {
        g_hookmod = modifier;
        g_hookkey = key;
        ++g_hooked;
        return 1;
    });
    KEY_init();
    KEY_flush();
    input_key(window_, SDL_SCANCODE_LALT, true);
    input_key(window_, SDL_SCANCODE_TAB, true);
    input_key(window_, SDL_SCANCODE_TAB, false);
    input_key(window_, SDL_SCANCODE_LALT, false);
    settle();
    // At least one call is required rather than an exact number, so it does not matter whether the
    // release of Tab reaches the hook too.
    EXPECT_GE(g_hooked.load(), 1);
    // These are scan codes: 0x38 for Alt as the modifier and 0x0F for Tab as the key.
    EXPECT_EQ(g_hookmod.load(), 0x38);
    EXPECT_EQ(g_hookkey.load(), 0x0F);
    EXPECT_EQ(KEY_isdown(0x0F), 0);  // swallowed before the window saw it
    // The hook is not tied to one window's test, so it is taken out before others send keys.
    window_remove_key_hook();
}

TEST(MainWindowStyle, SizingFrameFollowsTheModeSettings) {
    uint32_t saved = GRAPH_MODESETTINGS.flags;
    // The two values differ in the single bit 0x20; the expectation is worked out from
    // GRAPH_SIZINGFRAME instead of being written down.
    for (uint32_t flags : {0x14u, 0x34u}) {
        GRAPH_MODESETTINGS.flags = flags;
        WindowHandle window = GRAPH_init(320, 240, 0);
        ASSERT_NE(window, nullptr);
        bool sizing = (flags & GRAPH_SIZINGFRAME) != 0;
        EXPECT_EQ((window_style(window) & WINDOW_STYLE_RESIZABLE) != 0, sizing) << flags;
        uint32_t sdlflags = 0;
        // SDL is asked on the thread that owns the window. This checks that the style the window
        // layer reports matches the real window's flags.
        ASSERT_TRUE(window_run_on_owner(
            window, [&sdlflags](SDL_Window* sdl) { sdlflags = SDL_GetWindowFlags(sdl); }));
        EXPECT_EQ((sdlflags & SDL_WINDOW_RESIZABLE) != 0, sizing) << flags;
        GRAPH_destroywindow();
    }
    // Full screen never takes the frame.
    GRAPH_MODESETTINGS.flags = 0x35;
    WindowHandle window = GRAPH_init(320, 240, 1);
    ASSERT_NE(window, nullptr);
    // Comparing the whole style, not one bit, catches a frame bit set alongside full screen.
    EXPECT_EQ(window_style(window), uint32_t{WINDOW_STYLE_FULLSCREEN});
    GRAPH_destroywindow();
    GRAPH_MODESETTINGS.flags = saved;
}

// Busy threads on every processor make the window thread lose its processor at any
// point of the start and the stop; each start must still hand over its window, and no
// window thread may outlive the stop or the start that replaces it.
TEST(MainWindowStart, StartsAndStopsRepeatedlyUnderLoad) {
    std::atomic<bool> done{false};
    std::vector<std::thread> load;
    // hardware_concurrency may return 0 when the count is unknown, so at least two threads are
    // started.
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        load.emplace_back([&done] {
            // Relaxed order is enough because the flag guards no other data; the loop only has to
            // notice it in the end.
            while (!done.load(std::memory_order_relaxed)) {
            }
        });
    THREAD_Record previous{};
    for (int round = 0; round < 120; ++round) {
        WindowHandle window = GRAPH_init(320, 200, 0);
        EXPECT_NE(window, nullptr) << round;
        EXPECT_EQ(GRAPH_display.window.load(), window) << round;
        // The first round has no earlier thread to ask about.
        if (round > 0) {
            EXPECT_TRUE(THREAD_isdone(&previous)) << round;
        }
        // Copied because the next start overwrites the global record.
        previous = GRAPH_windowthreadrecord;
        // The loop is left without returning, so the load threads are still joined below;
        // destroying a joinable std::thread would end the process.
        if (!window) break;
        // Every third window is replaced by the next start instead of being stopped.
        if (round % 3 == 2) continue;
        GRAPH_destroywindow();
        EXPECT_EQ(GRAPH_display.window.load(), nullptr) << round;
        EXPECT_TRUE(THREAD_isdone(&previous)) << round;
    }
    // The last round is 119, and 119 % 3 is 2, so its window is still open here.
    if (GRAPH_display.window.load()) GRAPH_destroywindow();
    // Must come before the joins, or the spinning threads would never finish.
    done = true;
    for (std::thread& t : load) t.join();
}

// The exit routines end the process while the window thread, a thread posting to it and
// two runtime threads passing an event back and forth are all still running: nothing
// they use may be gone under them (the sanitizers fail the child if it is).
std::atomic<uint32_t> g_exitpings{0}, g_exitposts{0};

// Runs for the life of the process. Two threads share one event, and the wait is limited to one
// tick, so a missed signal does not stop the traffic.
void exit_ping(void* event) {
    for (;;) {
        EVENT_set(static_cast<SYS_Handle>(event));
        EVENT_waitticks(static_cast<SYS_Handle>(event), 1);
        ++g_exitpings;
    }
}

// Runs in the child process of an exit test, and leave has to end that process. A failed setup
// goes out through std::_Exit, which skips the exit handlers; codes 5 and 6 tell whether the
// window or the threads failed.
void start_threads_then(void (*leave)()) {
    WindowHandle window = GRAPH_init(320, 200, 0);
    if (!window) std::_Exit(5);
    GRAPH_setmsghandler(
        WINMSG_USER + 300,
        [](GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*) -> int32_t {
            ++g_exitposts;
            return 1;
        });
    // Detached because the loop has no end to join. The window handle is captured by value, so the
    // thread does not depend on this function's variables.
    std::thread([window] {
        for (;;) {
            window_post_message(window, WINMSG_USER + 300, 0, 0);
            THREAD_sleep(0);
        }
    }).detach();
    SYS_Handle event = EVENT_create();
    THREAD_Record a{}, b{};
    if (!THREAD_createarg(exit_ping, event, 0, THREAD_NORMAL, &a) ||
        !THREAD_createarg(exit_ping, event, 0, THREAD_NORMAL, &b))
        std::_Exit(6);
    while (g_exitpings.load() < 100 || g_exitposts.load() < 100) THREAD_sleep(0);
    // Both counters have reached 100, so the exit meets traffic that is already flowing.
    leave();
}

TEST(MainWindowExit, ExitRoutinesLeaveRunningThreadsAlone) {
    // This style runs the test binary afresh for the child instead of continuing from a bare fork,
    // which suits code that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(start_threads_then([] { SYS_exit(); }), ::testing::ExitedWithCode(0), "");
    // The message must reach the error output and the exit code must be the abort one, even with
    // the other threads running.
    EXPECT_EXIT(start_threads_then([] { SYS_abort("exit under load\n"); }),
                ::testing::ExitedWithCode(SYS_ABORTEXIT), "exit under load");
}

TEST(MainWindowQuit, QuitTaskLetsGoOfTheCurrentWindowBeforeExiting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit handler prints the width of whatever window is current at exit. The window made
    // here is 8 wide, so a width of 0 shows that the quit task let go of it before the exit
    // handlers ran.
    EXPECT_EXIT(
        {
            if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{4} << 20);
            WINDOW* w = WINDOW_createquiet(8, 8, 16, 0);
            if (w == nullptr || !WINDOW_set(w)) std::_Exit(5);
            std::atexit([] { std::fprintf(stderr, "current width %d\n", WINDOW_current()->width); });
            GRAPH_quittask(0, 0);
        },
        ::testing::ExitedWithCode(0), "current width 0");
}

}  // namespace
