#pragma once
// An X server of a test's own (Xvfb), what a window shows on it and input sent to it through
// the server's XTEST extension, for the tests that check a picture reaches a real window and
// that a program answers real keys and clicks. libX11 and libXtst are loaded at run time.
#include "platform/window/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace xvfb {

// libX11 through dlopen, so the test program needs no X link of its own.
struct X11 {
    void* library = nullptr;
    decltype(&XOpenDisplay) open;
    decltype(&XCloseDisplay) close;
    decltype(&XGetImage) getimage;
    decltype(&XSync) sync;
    decltype(&XSetErrorHandler) seterrorhandler;
    decltype(&XDefaultRootWindow) root;
    decltype(&XQueryTree) querytree;
    decltype(&XGetWindowAttributes) attributes;
    decltype(&XTranslateCoordinates) translate;
    decltype(&XKeysymToKeycode) keycode;
    decltype(&XFree) free;
    decltype(&XInternAtom) atom;
    decltype(&XSendEvent) send;

    bool load() {
        library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return false;
        return bind(library, "XOpenDisplay", &open) && bind(library, "XCloseDisplay", &close) &&
               bind(library, "XGetImage", &getimage) && bind(library, "XSync", &sync) &&
               bind(library, "XSetErrorHandler", &seterrorhandler) &&
               bind(library, "XDefaultRootWindow", &root) && bind(library, "XQueryTree", &querytree) &&
               bind(library, "XGetWindowAttributes", &attributes) &&
               bind(library, "XTranslateCoordinates", &translate) &&
               bind(library, "XKeysymToKeycode", &keycode) && bind(library, "XFree", &free) &&
               bind(library, "XInternAtom", &atom) && bind(library, "XSendEvent", &send);
    }
    ~X11() {
        if (library != nullptr) dlclose(library);
    }
    template <typename Entry>
    static bool bind(void* library, const char* name, Entry* entry) {
        *entry = reinterpret_cast<Entry>(dlsym(library, name));
        return *entry != nullptr;
    }
};

// The server's XTEST extension through libXtst, loaded the same way: keys and pointer moves
// as if from the server's own devices, so they reach a program like a user's.
struct XTest {
    void* library = nullptr;
    decltype(&XTestQueryExtension) query;
    decltype(&XTestFakeKeyEvent) key;
    decltype(&XTestFakeButtonEvent) button;
    decltype(&XTestFakeMotionEvent) motion;

    bool load() {
        library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return false;
        return X11::bind(library, "XTestQueryExtension", &query) &&
               X11::bind(library, "XTestFakeKeyEvent", &key) &&
               X11::bind(library, "XTestFakeButtonEvent", &button) &&
               X11::bind(library, "XTestFakeMotionEvent", &motion);
    }
    // Whether the server has the extension.
    bool available(Display* connection) const {
        int event = 0, error = 0, major = 0, minor = 0;
        return query(connection, &event, &error, &major, &minor) != False;
    }
    ~XTest() {
        if (library != nullptr) dlclose(library);
    }
};

inline std::string findprogram(const char* name) {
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
                              "1024x768x24",   "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        int failed =
            posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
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
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// The picture an X window shows, as 565 pixels, read from the server; false while
// the window is not on the screen.
inline bool capture(X11& x, Display* connection, Window window, int width, int height,
                    std::vector<uint16_t>* out) {
    x.sync(connection, False);
    XImage* image =
        x.getimage(connection, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    out->assign(static_cast<size_t>(width) * height, 0);
    for (int yy = 0; yy < height; ++yy) {
        for (int xx = 0; xx < width; ++xx) {
            unsigned long v = image->f.get_pixel(image, xx, yy);
            auto channel = [v](unsigned long mask) {
                int shift = 0;
                while (mask != 0 && (mask & 1) == 0) {
                    mask >>= 1;
                    ++shift;
                }
                return static_cast<uint32_t>(((v >> shift) & mask) * 255 / (mask ? mask : 1));
            };
            (*out)[static_cast<size_t>(yy) * width + xx] = static_cast<uint16_t>(
                ((channel(image->red_mask) >> 3) << 11) | ((channel(image->green_mask) >> 2) << 5) |
                (channel(image->blue_mask) >> 3));
        }
    }
    image->f.destroy_image(image);
    return true;
}

// The same for a window of this process's own: its X window is looked up on the window's
// own thread, the only one that touches its SDL state.
inline bool picture(X11& x, Display* connection, WindowHandle window, int width, int height,
                    std::vector<uint16_t>* out) {
    Window id = 0;
    window_run_on_owner(window, [&id](SDL_Window* sdl) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(sdl, &info) && info.subsystem == SDL_SYSWM_X11) id = info.info.x11.window;
    });
    return id != 0 && capture(x, connection, id, width, height, out);
}

// A top-level window on the screen and where its inside lies on the root window.
struct Shown {
    Window id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// The largest top-level window on the screen of a server the test has to itself: the one
// of the program it started. id 0 while there is none.
inline Shown shown_window(X11& x, Display* connection) {
    Shown best;
    Window root = x.root(connection), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (x.querytree(connection, root, &root, &parent, &children, &count) == 0) return best;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        Window child = 0;
        Shown w{children[i], 0, 0, 0, 0};
        if (x.attributes(connection, w.id, &a) == 0 || a.map_state != IsViewable ||
            a.width * a.height <= best.width * best.height ||
            !x.translate(connection, w.id, root, 0, 0, &w.x, &w.y, &child))
            continue;
        w.width = a.width;
        w.height = a.height;
        best = w;
    }
    if (children != nullptr) x.free(children);
    return best;
}

// Input through XTEST, each request waited for by the server before the call returns.
class Input {
  public:
    Input(X11& x, XTest& t, Display* connection) : x_(x), t_(t), connection_(connection) {}
    bool key(KeySym symbol, bool down) {
        const KeyCode code = x_.keycode(connection_, symbol);
        return code != 0 && t_.key(connection_, code, down ? True : False, CurrentTime) && done();
    }
    // The pointer to a point inside the window.
    bool move(const Shown& window, int x, int y) {
        return t_.motion(connection_, -1, window.x + x, window.y + y, CurrentTime) && done();
    }
    bool button(unsigned number, bool down) {
        return t_.button(connection_, number, down ? True : False, CurrentTime) && done();
    }

    // Asks a window to close as a window manager does (WM_DELETE_WINDOW).
    bool close(const Shown& window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window.id;
        event.xclient.message_type = x_.atom(connection_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(x_.atom(connection_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        return x_.send(connection_, window.id, False, NoEventMask, &event) != 0 && done();
    }

  private:
    bool done() {
        x_.sync(connection_, False);
        return true;
    }
    X11& x_;
    XTest& t_;
    Display* connection_;
};

}  // namespace xvfb
