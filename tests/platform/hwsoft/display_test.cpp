// Pages flipped by the module appear in the program's main window: read back from the
// window's own frame buffer under SDL's dummy driver, and from the X server under Xvfb.
#include "tests/platform/hwsoft/hwsoft_fixture.h"
#include "tests/platform/window/surface_pixels.h"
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
    VEXHAL_VERTEX a = vertex(0, 0, 0xFFFF0000), b = vertex(W, 0, 0xFF00FF00),
                  c = vertex(W, H, 0xFF0000FF), d = vertex(0, H, 0xFFFFFFFF);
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
                ADD_FAILURE() << "pixel " << i % W << "," << i / W << ": window " << std::hex
                              << shot[i] << " page " << page[i];
                ++reported;
            }
        }
    }
    stopmodule();
    GRAPH_destroywindow();
}

SDL_Window* sdlwindow(WindowHandle window) {
    return SDL_GetWindowFromID(window_sdl_id(window));
}

// The dummy driver keeps the window's frame buffer in memory: the software renderer
// draws there.
bool framebuffer(WindowHandle window, std::vector<uint16_t>* out) {
    SDL_Window* sdl = sdlwindow(window);
    SDL_Surface* surface = sdl ? SDL_GetWindowSurface(sdl) : nullptr;
    if (surface == nullptr || surface->w != W || surface->h != H) return false;
    out->assign(static_cast<size_t>(W) * H, 0);
    SDL_LockSurface(surface);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            uint32_t rgb = surface_rgb(surface, x, y);
            (*out)[static_cast<size_t>(y) * W + x] = rgbto565(
                static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
        }
    }
    SDL_UnlockSurface(surface);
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
    SDL_Surface* surface = SDL_GetWindowSurface(sdlwindow(window));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, sw);
    EXPECT_EQ(surface->h, sh);
    auto at = [surface](int x, int y) { return 0xFF000000u | surface_rgb(surface, x, y); };
    // The empty page of the mode may still be on its way: wait for the flipped one.
    auto corners = [&] {
        return at(2, 2) == colours[0] && at(sw - 3, 2) == colours[1] &&
               at(2, sh - 3) == colours[2] && at(sw - 3, sh - 3) == colours[3];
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

// ---- Xvfb ----

// libX11 through dlopen, so the test program needs no X link of its own.
struct X11 {
    void* library = nullptr;
    decltype(&XOpenDisplay) open;
    decltype(&XCloseDisplay) close;
    decltype(&XGetImage) getimage;
    decltype(&XSync) sync;
    decltype(&XSetErrorHandler) seterrorhandler;

    bool load() {
        library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return false;
        open = reinterpret_cast<decltype(open)>(dlsym(library, "XOpenDisplay"));
        close = reinterpret_cast<decltype(close)>(dlsym(library, "XCloseDisplay"));
        getimage = reinterpret_cast<decltype(getimage)>(dlsym(library, "XGetImage"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(library, "XSync"));
        seterrorhandler =
            reinterpret_cast<decltype(seterrorhandler)>(dlsym(library, "XSetErrorHandler"));
        return open && close && getimage && sync && seterrorhandler;
    }
    ~X11() {
        if (library != nullptr) dlclose(library);
    }
};

std::string findprogram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// An Xvfb server of the test's own; it picks a free display number and reports it.
class Xvfb {
public:
    bool start(const std::string& program) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {program.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                              "1024x768x24", "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr,
                                 const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (failed != 0) {
            pid_ = 0;
            close(fds[0]);
            return false;
        }
        // The number arrives once the server accepts connections (or never, when it fails).
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        return true;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1); else unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(HwsoftDisplay, FlippedPageAppearsInTheRealWindowUnderXvfb) {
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
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_Window* sdl = sdlwindow(window);
        if (sdl == nullptr || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11)
            return false;
        x.sync(connection, False);
        XImage* image = x.getimage(connection, info.info.x11.window, 0, 0, W, H, AllPlanes, ZPixmap);
        if (image == nullptr) return false;
        out->assign(static_cast<size_t>(W) * H, 0);
        for (int yy = 0; yy < H; ++yy) {
            for (int xx = 0; xx < W; ++xx) {
                unsigned long v = image->f.get_pixel(image, xx, yy);
                auto channel = [v](unsigned long mask) {
                    int shift = 0;
                    while (mask != 0 && (mask & 1) == 0) {
                        mask >>= 1;
                        ++shift;
                    }
                    return static_cast<uint8_t>(((v >> shift) & mask) * 255 / (mask ? mask : 1));
                };
                (*out)[static_cast<size_t>(yy) * W + xx] =
                    rgbto565(channel(image->red_mask), channel(image->green_mask),
                             channel(image->blue_mask));
            }
        }
        image->f.destroy_image(image);
        return true;
    });
    x.close(connection);
}

}  // namespace
