#include <gtest/gtest.h>

#include <atomic>

#include "game/shell/winhooks.h"
#include "platform/window/messages.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

// Stands in for the handlers the shell finds installed before its own.
std::atomic<int> g_previousCalls{0};
// The return value 5 and the result 77 are arbitrary marks that tell this handler's answer apart
// from the shell's own 0 or 1.
int32_t previous_handler(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t* result) {
    ++g_previousCalls;
    *result = 77;
    return 5;
}

class WindowHooks : public ::testing::Test {
  protected:
    void SetUp() override {
        for (uint32_t m : kMessages) saved_[index(m)] = GRAPH_getmsghandler(m);
        savedQuit_ = GRAPH_quithook;
        GRAPH_setmsghandler(WINMSG_ACTIVATEAPP, previous_handler);
        GRAPH_setmsghandler(WINMSG_SYSCOMMAND, previous_handler);
        APP_InstallWindowHooks();
        display_.window = game_;
        display_.fullscreen = 0;
        g_previousCalls = 0;
    }
    void TearDown() override {
        // Leave the shell active for whoever runs next.
        display_.fullscreen = 0;
        call(WINMSG_ACTIVATEAPP, 1);
        for (uint32_t m : kMessages) GRAPH_setmsghandler(m, saved_[index(m)]);
        GRAPH_quithook = savedQuit_;
    }
    static constexpr uint32_t kMessages[4] = {WINMSG_ACTIVATEAPP, WINMSG_SETCURSOR, WINMSG_SYSCOMMAND,
                                              WINMSG_POWERBROADCAST};
    // Maps a message to its slot in saved_. It is called with entries of kMessages alone, so the
    // final 0 is never used as an answer for an unknown message.
    static int index(uint32_t m) {
        for (int i = 0; i < 4; ++i)
            if (kMessages[i] == m) return i;
        return 0;
    }
    // Calls the installed handler the way the window procedure does.
    int32_t call(uint32_t message, uintptr_t wparam, WindowHandle window = nullptr) {
        result_ = 0;
        GRAPH_MSGHANDLER h = GRAPH_getmsghandler(message);
        return h ? h(&display_, window ? window : game_, message, wparam, 0, &result_) : -1;
    }

    GRAPH_DISPLAY display_{};
    // These handles are invented numbers that stand for two different windows.
    WindowHandle game_ = reinterpret_cast<WindowHandle>(uintptr_t{0x1000});
    WindowHandle other_ = reinterpret_cast<WindowHandle>(uintptr_t{0x2000});
    intptr_t result_ = 0;
    GRAPH_MSGHANDLER saved_[4] = {};
    void (*savedQuit_)() = nullptr;
};

TEST_F(WindowHooks, InstallsTheQuitHookAndItsHandlers) {
    EXPECT_EQ(GRAPH_quithook, APP_OnQuit);
    EXPECT_EQ(GRAPH_getmsghandler(WINMSG_ACTIVATEAPP), APP_OnActivateApp);
    EXPECT_EQ(GRAPH_getmsghandler(WINMSG_SETCURSOR), APP_OnSetCursor);
    EXPECT_EQ(GRAPH_getmsghandler(WINMSG_SYSCOMMAND), APP_OnSysCommand);
    EXPECT_EQ(GRAPH_getmsghandler(WINMSG_POWERBROADCAST), APP_OnPowerBroadcast);
}

TEST_F(WindowHooks, ActivationInAWindowAndInFullScreen) {
    struct Step {
        uint8_t fullscreen;
        uintptr_t active;
        bool gameWindow;
        int32_t handled;
        int isActive;
    };
    // The steps build on one another. Activation in full screen does not make the shell active
    // again, so the state stays 0 until the last step activates it in a window.
    const Step steps[] = {
        {0, 0, true, 5, 0},                       // switched away: the previous handler still answers
        {0, 1, true, 5, 1},                       // back in a window: active again
        {1, 0, true, 5, 0},  {1, 1, true, 5, 0},  // full screen stays lost
        {0, 1, false, 0, 0},                      // another window's message changes nothing
        {0, 1, true, 5, 1},
    };
    int calls = 0;
    for (const Step& s : steps) {
        display_.fullscreen = s.fullscreen;
        EXPECT_EQ(call(WINMSG_ACTIVATEAPP, s.active, s.gameWindow ? game_ : other_), s.handled);
        EXPECT_EQ(APP_IsActive(), s.isActive);
        // A message for another window is not passed to the previous handler, so it must not raise
        // the count.
        if (s.gameWindow) ++calls;
        EXPECT_EQ(g_previousCalls.load(), calls);
    }
}

TEST_F(WindowHooks, SystemCommandsCursorAndPower) {
    // The screen saver reaches the default procedure without asking the previous handler.
    EXPECT_EQ(call(WINMSG_SYSCOMMAND, SYSCMD_SCREENSAVE), 0);
    EXPECT_EQ(g_previousCalls.load(), 0);
    EXPECT_EQ(call(WINMSG_SYSCOMMAND, SYSCMD_CLOSE), 5);
    EXPECT_EQ(result_, 77);
    EXPECT_EQ(g_previousCalls.load(), 1);
    // Suspension is refused; other power events go on.
    EXPECT_EQ(call(WINMSG_POWERBROADCAST, 0), 1);
    EXPECT_EQ(result_, GRAPH_QUERYDENY);
    EXPECT_EQ(call(WINMSG_POWERBROADCAST, 7), 0);
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(call(WINMSG_SETCURSOR, reinterpret_cast<uintptr_t>(game_)), 1);
    EXPECT_EQ(result_, 1);
    EXPECT_EQ(call(WINMSG_SETCURSOR, 0, other_), 1);
    EXPECT_EQ(result_, 1);
    EXPECT_EQ(APP_True(3, 4), 1);
}

TEST_F(WindowHooks, LostDisplayEndsOnlyAFullScreenGameThatWasLeft) {
    // Two display records are involved: the handler reads the one passed with the message, while
    // APP_LostResourceExit looks at the global one. Each has to be set for the case wanted.
    GRAPH_display.fullscreen = 0;
    display_.fullscreen = 0;
    call(WINMSG_ACTIVATEAPP, 0);
    APP_LostResourceExit();  // a window waits and goes on
    GRAPH_display.fullscreen = 1;
    call(WINMSG_ACTIVATEAPP, 1);
    APP_LostResourceExit();  // still active
    GRAPH_display.fullscreen = 0;
    // In this style the child starts the test program afresh and runs this test from its
    // beginning, so the calls above are repeated there before the exit is reached. What the block
    // changes stays in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            GRAPH_display.fullscreen = 1;
            display_.fullscreen = 1;
            call(WINMSG_ACTIVATEAPP, 0);
            APP_LostResourceExit();
        },
        ::testing::ExitedWithCode(1), "Corvane 2001 has lost access to a vital system resource");
}

}  // namespace
