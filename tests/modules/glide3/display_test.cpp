// Display modes of the Glide 3 module: opening directly or on the window's thread.
#include <atomic>
#include <thread>

#include "tests/modules/glide3/glide3_fixture.h"
#include "tolm/pc/startup.h"

namespace glide3_test {
namespace {

const int32_t* displaydesc() { return reinterpret_cast<const int32_t*>(VEXHAL_procs.getstate(29)); }

TEST_F(Glide3, WithoutAWindowTheModeOpensDirectly) {
    ASSERT_TRUE(start());
    library_.calls();
    ASSERT_TRUE(open(1, 2, 1));
    auto calls = library_.calls();
    EXPECT_TRUE(has(calls, "grSstWinOpen 7 0 0 0 2 1")) << "640 x 480, two pages and depth";
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_DISPLAYMODE), 1);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_DEPTHBUFFER), 2);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_DEPTHCMP), 3);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_PAGE), 0);
    const int32_t* desc = displaydesc();
    ASSERT_NE(desc, nullptr);
    const int32_t expected[5] = {0, 1280, TEXTURE_RGB_565, 640, 480};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(desc[i], expected[i]) << i;
    EXPECT_EQ(host_log.locks, 0);  // the lock of the description was given back
}

TEST_F(Glide3, TooFewPagesWithDepthOpenWithoutIt) {
    // Room for three 800 x 600 pages, or two with a depth buffer.
    env_.set("GLIDE3X_FBMEM", std::to_string(3 * 800 * 600 * 2));
    ASSERT_TRUE(start());
    ASSERT_EQ(VEXHAL_procs.about()->modelist[2].depthpages, 2);
    library_.calls();
    ASSERT_TRUE(open(2, 3, 1));
    EXPECT_TRUE(has(library_.calls(), "grSstWinOpen 8 0 0 0 3 0"));
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_DEPTHBUFFER), 0);
    EXPECT_EQ(displaydesc()[3], 800);
}

TEST_F(Glide3, NoPagesClosesTheBoard) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(open());
    library_.calls();
    EXPECT_EQ(VEXHAL_procs.setvideomode(1, 0, 0), 0);
    auto calls = library_.calls();
    EXPECT_EQ(count(calls, "grSstWinClose"), 1);
    EXPECT_EQ(count(calls, "grSstWinOpen"), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(displaydesc()[i], 0);
}

TEST_F(Glide3, ModeChangesAreCounted) {
    ASSERT_TRUE(start());
    intptr_t before = VEXHAL_procs.getstate(62);
    ASSERT_TRUE(open());
    ASSERT_TRUE(open());
    EXPECT_EQ(VEXHAL_procs.getstate(62), before + 2);
    EXPECT_GE(VEXHAL_procs.getstate(55), 2);  // each opening resets texture memory
}

// The program's main window on the dummy video driver, with the program's host
// services; the handler the module installs is wrapped to see which thread runs it.
std::atomic<std::thread::id> handler_thread;
GRAPH_MSGHANDLER module_handler = nullptr;

int32_t wrapped(GRAPH_DISPLAY* display, WindowHandle window, uint32_t message, uintptr_t wparam,
                intptr_t lparam, intptr_t* result) {
    handler_thread = std::this_thread::get_id();
    return module_handler(display, window, message, wparam, lparam, result);
}

int32_t wrapping_setmsghandler(uint32_t message, void* handler) {
    module_handler = reinterpret_cast<GRAPH_MSGHANDLER>(handler);
    return GRAPH_setmsghandler(message, handler != nullptr ? wrapped : nullptr);
}

TEST_F(Glide3, InTheProgramsWindowTheModeOpensOnTheWindowsThread) {
    WindowHandle window = GRAPH_init(640, 480, 0);
    ASSERT_NE(window, nullptr);
    VEXHAL_HOST host = VEXHAL_host;
    host.setmsghandler = wrapping_setmsghandler;
    ASSERT_TRUE(load());
    VEXHAL_procs.setstate(STATE_HOSTWINDOW, GRAPH_getwindowhandle());
    VEXHAL_procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&host));
    ASSERT_EQ(VEXHAL_procs.init(), 1);
    handler_thread = std::thread::id();

    EXPECT_TRUE(open(1, 2, 1));
    EXPECT_NE(handler_thread.load(), std::thread::id());
    EXPECT_NE(handler_thread.load(), std::this_thread::get_id());
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_DISPLAYMODE), 1);
    EXPECT_EQ(displaydesc()[3], 640);

    // The module takes its handler back before it can be unloaded.
    stop();
    EXPECT_EQ(GRAPH_getmsghandler(1125), nullptr);
    GRAPH_destroywindow();
}

}  // namespace
}  // namespace glide3_test
