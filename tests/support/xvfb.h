#pragma once
// An X server of a test's own (Xvfb) and what a window shows on it, for the tests that
// check a picture reaches a real window. libX11 is loaded at run time.
#include <SDL.h>
#include <SDL_syswm.h>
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

    bool load() {
        library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return false;
        open = reinterpret_cast<decltype(open)>(dlsym(library, "XOpenDisplay"));
        close = reinterpret_cast<decltype(close)>(dlsym(library, "XCloseDisplay"));
        getimage = reinterpret_cast<decltype(getimage)>(dlsym(library, "XGetImage"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(library, "XSync"));
        seterrorhandler = reinterpret_cast<decltype(seterrorhandler)>(dlsym(library, "XSetErrorHandler"));
        return open && close && getimage && sync && seterrorhandler;
    }
    ~X11() {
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
inline bool picture(X11& x, Display* connection, SDL_Window* sdl, int width, int height,
                    std::vector<uint16_t>* out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdl == nullptr || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    x.sync(connection, False);
    XImage* image = x.getimage(connection, info.info.x11.window, 0, 0, unsigned(width), unsigned(height),
                               AllPlanes, ZPixmap);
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

}  // namespace xvfb
