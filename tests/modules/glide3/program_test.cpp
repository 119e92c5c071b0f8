// The program's own display start on the Glide 3 module: the loader finds it under its
// Windows name beside the program, the mode opens on the main window's thread, and a
// flipped page reaches the window (its frame buffer under SDL's dummy driver).
#include <SDL.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/window/window.h"
#include "tests/modules/glide3/glide3_fixture.h"
#include "tests/platform/window/surface_pixels.h"
#include "tests/support/xvfb.h"
#include "tolm/pc/startup.h"

// X11's short macro names collide with the test framework's.
#undef None
#undef Bool

namespace glide3_test {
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

// What the window shows, as 565, when its frame buffer holds a whole page.
bool shown(WindowHandle window, std::vector<uint16_t>* out) {
    ShownPixels shot;
    if (!shown_pixels(window, &shot) || shot.width != W || shot.height != H) return false;
    out->resize(shot.rgb.size());
    for (size_t i = 0; i < shot.rgb.size(); ++i) {
        uint32_t rgb = shot.rgb[i];
        (*out)[i] =
            static_cast<uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
    }
    return true;
}

using Screenshot = std::function<bool(WindowHandle, std::vector<uint16_t>*)>;

// The program's own mode setting on the module named by the environment, a drawn frame
// flipped, and the window's picture (as `shoot` reads it) awaited.
void setmodeandflip(const Screenshot& shoot) {
    GRAPH_ModeSettings saved = GRAPH_MODESETTINGS;
    GRAPH_MODESETTINGS.flags = 0x14;  // windowed
    ASSERT_EQ(GRAPH_setmode(W, H, 16, 2, 1), 1);
    EXPECT_EQ(GRAPH_MODESETTINGS.width, W);
    EXPECT_EQ(GRAPH_MODESETTINGS.height, H);
    EXPECT_EQ(GRAPH_MODESETTINGS.depth, 16);
    EXPECT_STREQ(VEXHAL_procs.about()->name, "3Dfx Voodoo 2");
    WindowHandle window = GRAPH_display.window;
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window_on_owner_thread(window)) << "the mode opened on the window's own thread";

    const uint32_t before = window_presented(window);
    VEXHAL_procs.window(2);
    VEXHAL_procs.setstate(STATE_DITHER, 0);
    VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, 0xFF203040);
    VEXHAL_procs.clearwindow();
    VEXHAL_VERTEX a = {0, 0, 0.5f, 1, 0xFFFF0000, 0, 0, 0}, b = {W, 0, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                  c = {W, H, 0.5f, 1, 0xFF0000FF, 0, 0, 0};
    VEXHAL_procs.drawtri(&a, &b, &c);
    EXPECT_EQ(VEXHAL_procs.pageflip(), 1);
    EXPECT_TRUE(wait_until([&] { return window_presented(window) > before; }));

    std::vector<uint16_t> page(static_cast<size_t>(W) * H), shot;
    VEXHAL_procs.window(1);
    ASSERT_EQ(VEXHAL_procs.readrect(0, 0, W, H, page.data()), 1);
    EXPECT_NE(page[10 * W + 600], page[10 * W + 300]) << "the frame has colours";
    EXPECT_TRUE(wait_until([&] { return shoot(window, &shot) && shot == page; }, 10));
    GRAPH_closemode();
    VEXHAL_setdriver(nullptr);
    GRAPH_MODESETTINGS = saved;
}

TEST_F(Glide3, ProgramSetsTheModeAndAFlippedFrameReachesTheWindow) {
    env_.set("VEXHAL_DRIVERNAME", "hwglide3.dll");
    setmodeandflip(shown);
}

TEST_F(Glide3, FlippedFrameAppearsInTheRealWindowUnderXvfb) {
    using namespace xvfb;
    std::string program = findprogram("Xvfb");
    if (program.empty()) GTEST_SKIP() << "Xvfb is not installed";
    X11 x;
    if (!x.load()) GTEST_SKIP() << "libX11 is not installed";
    Xvfb server;
    ASSERT_TRUE(server.start(program));
    env_.set("DISPLAY", server.display());
    env_.set("SDL_VIDEODRIVER", "x11");
    // SDL's X11 driver would open a session-bus connection that is never freed.
    env_.set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    env_.set("VEXHAL_DRIVERNAME", "hwglide3.dll");
    Display* connection = x.open(server.display().c_str());
    ASSERT_NE(connection, nullptr);
    // A window not (yet) on the screen fails the read; the default handler would exit.
    x.seterrorhandler([](Display*, XErrorEvent*) { return 0; });
    setmodeandflip([&](WindowHandle window, std::vector<uint16_t>* out) {
        return picture(x, connection, window, W, H, out);
    });
    x.close(connection);
}

}  // namespace
}  // namespace glide3_test
