// Pages flipped by the module appear in the program's main window: read back from the
// window's own frame buffer under SDL's dummy driver, and from the X server under Xvfb.
#include "tests/platform/hwsoft/hwsoft_fixture.h"
#include "tests/platform/window/surface_pixels.h"
#include "tests/support/xvfb.h"
#include "tolm/pc/startup.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

// X11's short macro names collide with the test framework's.
#undef None
#undef Bool

extern char** environ;

using namespace hwsoft_test;

namespace {

constexpr int W = 640, H = 480;

bool wait_until(const std::function<bool()>& done, int seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A picture where every pixel differs from its neighbours' colours: gradients of
// Gouraud triangles over a cleared page.
void drawscene() {
    VEXHAL_procs.setstate(STATE_DITHER, 0);
    VEXHAL_procs.setstate(STATE_CULL, 0);
    VEXHAL_procs.window(2);
    VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, 0xFF203040);
    VEXHAL_procs.clearwindow();
    VEXHAL_VERTEX a = vertex(0, 0, 0xFFFF0000), b = vertex(W, 0, 0xFF00FF00), c = vertex(W, H, 0xFF0000FF),
                  d = vertex(0, H, 0xFFFFFFFF);
    VEXHAL_procs.drawtri(&a, &b, &c);
    VEXHAL_VERTEX e = vertex(100, 300, 0xFF00FFFF), f = vertex(400, 470, 0xFFFFFF00);
    VEXHAL_procs.drawtri(&d, &e, &f);
}

std::vector<uint16_t> frontpage() {
    std::vector<uint16_t> page(static_cast<size_t>(W) * H);
    VEXHAL_procs.window(1);
    EXPECT_EQ(VEXHAL_procs.readrect(0, 0, W, H, page.data()), 1);
    VEXHAL_procs.window(2);
    return page;
}

uint16_t rgbto565(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

using Screenshot = std::function<bool(WindowHandle, std::vector<uint16_t>*)>;

// Starts the main window and the module on it, sets 640 x 480 in the given depth, flips
// a drawn page and waits until the screenshot equals the visible page.
void flipandcompare(const Screenshot& shoot, int32_t depth = 16) {
    WindowHandle window = GRAPH_init(W, H, 0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(startmodule("hwsoft", reinterpret_cast<intptr_t>(window)));
    int32_t mode = VEXHAL_findmode(W, H, depth, 2, 0);
    ASSERT_EQ(VEXHAL_procs.about()->modelist[mode].depth, depth);
    ASSERT_EQ(VEXHAL_procs.setvideomode(mode, 2, 0), 1);
    // The empty page of the new mode is shown first.
    ASSERT_TRUE(wait_until([&] { return window_presented(window) >= 1; }));
    uint32_t shown = window_presented(window);
    drawscene();
    EXPECT_EQ(VEXHAL_procs.pageflip(), 1);
    EXPECT_TRUE(wait_until([&] { return window_presented(window) > shown; }));
    std::vector<uint16_t> page = frontpage(), shot;
    EXPECT_NE(page[10 * W + 600], page[10 * W + 300]) << "the scene has colours";
    bool same = wait_until([&] { return shoot(window, &shot) && shot == page; }, 10);
    EXPECT_TRUE(same);
    if (!same && shot.size() == page.size()) {
        for (size_t i = 0, reported = 0; i < page.size() && reported < 5; ++i) {
            if (shot[i] != page[i]) {
                ADD_FAILURE() << "pixel " << i % W << "," << i / W << ": window " << std::hex << shot[i]
                              << " page " << page[i];
                ++reported;
            }
        }
    }
    stopmodule();
    GRAPH_destroywindow();
}

// The dummy driver keeps the window's frame buffer in memory: the software renderer
// draws there.
bool framebuffer(WindowHandle window, std::vector<uint16_t>* out) {
    ShownPixels shown;
    if (!shown_pixels(window, &shown) || shown.width != W || shown.height != H) return false;
    out->resize(shown.rgb.size());
    for (size_t i = 0; i < shown.rgb.size(); ++i) {
        uint32_t rgb = shown.rgb[i];
        (*out)[i] = rgbto565(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                             static_cast<uint8_t>(rgb));
    }
    return true;
}

TEST(HwsoftDisplay, FlippedPageReachesTheWindowFrameBuffer) {
    for (int32_t depth : {16, 32}) {
        SCOPED_TRACE(depth);
        flipandcompare(framebuffer, depth);
    }
}

// A full-screen display covers the screen: the page is stretched over all of it.
TEST(HwsoftDisplay, FullScreenPagesAreScaledToTheScreen) {
    GRAPH_ModeSettings saved = GRAPH_MODESETTINGS;
    GRAPH_MODESETTINGS.flags = 0x15;
    ASSERT_EQ(VEXHAL_setdriver(modulepath("hwsoft").c_str()), 1);
    ASSERT_EQ(GRAPH_setmode(640, 480, 16, 2, 0), 1);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_HOSTWINDOWED), 0);
    WindowHandle window = GRAPH_display.window;
    ASSERT_NE(window, nullptr);
    uint32_t shown = window_presented(window);
    VEXHAL_procs.window(2);
    const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (int i = 0; i < 4; ++i) {
        VEXHAL_procs.clip((i & 1) * W / 2, (i >> 1) * H / 2, (i & 1) * W / 2 + W / 2,
                          (i >> 1) * H / 2 + H / 2);
        VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, colours[i]);
        VEXHAL_procs.clearwindow();
    }
    VEXHAL_procs.pageflip();
    ASSERT_TRUE(wait_until([&] { return window_presented(window) > shown; }));
    int32_t sw = 0, sh = 0;
    window_screen_size(&sw, &sh);
    ShownPixels shot;
    ASSERT_TRUE(shown_pixels(window, &shot));
    EXPECT_EQ(shot.width, sw);
    EXPECT_EQ(shot.height, sh);
    auto at = [&shot](int x, int y) { return 0xFF000000u | shot.at(x, y); };
    // The empty page of the mode may still be on its way: wait for the flipped one.
    auto corners = [&] {
        return shown_pixels(window, &shot) && shot.width == sw && shot.height == sh &&
               at(2, 2) == colours[0] && at(sw - 3, 2) == colours[1] && at(2, sh - 3) == colours[2] &&
               at(sw - 3, sh - 3) == colours[3];
    };
    EXPECT_TRUE(wait_until(corners, 10));
    GRAPH_closemode();
    VEXHAL_setdriver(nullptr);
    GRAPH_MODESETTINGS = saved;
}

// The program's own display start: the loader finds the module under its Windows name
// (".dll" becomes ".so"), starts the main window and sets 640 x 480 x 16.
TEST(HwsoftDisplay, ProgramSetsTheModeThroughTheModuleUnderEitherName) {
    GRAPH_ModeSettings saved = GRAPH_MODESETTINGS;
    GRAPH_MODESETTINGS.flags = 0x14;  // windowed
    unsetenv("VEXHAL_DRIVERNAME");
    for (const char* name : {"hwsoft.dll", "hwdx6.dll"}) {
        SCOPED_TRACE(name);
        std::string path = std::string("!") + HWSOFT_MODULEDIR + "/" + name;
        ASSERT_EQ(VEXHAL_setdriver(path.c_str()), 1);
        ASSERT_EQ(GRAPH_setmode(640, 480, 16, 2, 1), 1);
        EXPECT_EQ(GRAPH_getmode(), 1);
        EXPECT_EQ(GRAPH_MODESETTINGS.width, 640);
        EXPECT_EQ(GRAPH_MODESETTINGS.height, 480);
        EXPECT_EQ(GRAPH_MODESETTINGS.depth, 16);
        WindowHandle window = GRAPH_display.window;
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(VEXHAL_procs.getstate(STATE_HOSTWINDOW), reinterpret_cast<intptr_t>(window));
        uint32_t shown = window_presented(window);
        drawscene();
        EXPECT_EQ(VEXHAL_procs.pageflip(), 1);
        EXPECT_TRUE(wait_until([&] { return window_presented(window) > shown; }));
        std::vector<uint16_t> page = frontpage(), shot;
        EXPECT_TRUE(wait_until([&] { return framebuffer(window, &shot) && shot == page; }, 10));
        GRAPH_closemode();
        EXPECT_EQ(GRAPH_getmode(), 0);
        VEXHAL_setdriver(nullptr);
    }
    GRAPH_MODESETTINGS = saved;
}

TEST(HwsoftDisplay, FlippedPageAppearsInTheRealWindowUnderXvfb) {
    using namespace xvfb;
    std::string program = findprogram("Xvfb");
    if (program.empty()) GTEST_SKIP() << "Xvfb is not installed";
    X11 x;
    if (!x.load()) GTEST_SKIP() << "libX11 is not installed";
    Xvfb server;
    ASSERT_TRUE(server.start(program));
    ScopedEnv display("DISPLAY", server.display());
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    // SDL's X11 driver would open a session-bus connection that is never freed.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    Display* connection = x.open(server.display().c_str());
    ASSERT_NE(connection, nullptr);
    // A window not (yet) on the screen fails the read; the default handler would exit.
    x.seterrorhandler([](Display*, XErrorEvent*) { return 0; });

    flipandcompare([&](WindowHandle window, std::vector<uint16_t>* out) {
        return xvfb::picture(x, connection, window, W, H, out);
    });
    x.close(connection);
}

}  // namespace
