#pragma once
// The scene-capture module bound by the older-set host over the stand-in library beside
// it. A window of the test's own (a handle whose table counts the pages shown) and a
// host record that notes what the module tells it; the stand-in's call log shows what
// the module asked of it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sgl/sgl.h"
#include "platform/window/window.h"
#include "tests/modules/glide3/glide3_fixture.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/oldhost.h"
#include "tolm/pc/set3d.h"

namespace sgl_test {

inline std::string modulepath() { return std::string(MODULES_DIR) + "/hwsgl.so"; }

struct HostLog {
    std::vector<std::pair<int32_t, std::string>> messages;
    std::vector<std::pair<int32_t, intptr_t>> events;
    int locks = 0;
    int yields = 0;
    int renders = 0;  // end-of-render calls
    int shown = 0;    // pages handed to the window
};
inline HostLog host_log;

inline void host_yield() { ++host_log.yields; }
inline void host_message(int32_t severity, const char* text) {
    host_log.messages.emplace_back(severity, text);
}
inline void host_displaylock(int32_t enter) { host_log.locks += enter ? 1 : -1; }
inline void host_event(int32_t event, intptr_t value) { host_log.events.emplace_back(event, value); }
inline void host_endofrender() { ++host_log.renders; }
inline VEXHAL_HOST host_record = {host_yield, nullptr,          nullptr,      nullptr,
                                  nullptr,    host_displaylock, host_message, host_event};

// A window handle of the test's: its table counts the pages shown and runs every
// display change on the caller's thread.
inline bool shown_present(WindowHandle, const WindowImage* image) {
    host_log.shown += image != nullptr;
    return true;
}
inline uint32_t shown_count(WindowHandle) { return static_cast<uint32_t>(host_log.shown); }
inline bool shown_post(WindowHandle, uint32_t, uintptr_t, intptr_t) { return false; }
inline bool shown_onthread(WindowHandle) { return true; }
inline void shown_raise(WindowHandle) {}
inline bool shown_clientsize(WindowHandle, int32_t* w, int32_t* h) {
    *w = 640;
    *h = 480;
    return true;
}
inline const WindowPageOps window_table = {sizeof(WindowPageOps), shown_present, shown_count,     shown_post,
                                           shown_onthread,        shown_raise,   shown_clientsize};
struct TestWindow {
    const WindowPageOps* ops = &window_table;
};
inline TestWindow test_window;

// The program's loader refuses the module at `path` as not of its set; the older-set host
// binds it (left loaded) with the 34 names and none of the newer forms.
inline void expectolderset(const std::string& path) {
    {
        AbortCapture capture;
        EXPECT_EQ(VEXHAL_setdriver(("!" + path).c_str()), 0);
        ASSERT_EQ(AbortCapture::reports().size(), 1u);
        EXPECT_EQ(AbortCapture::reports()[0], "VEXHAL_opendll - not a Vexhal DLL");
        EXPECT_EQ(VEXHAL_module(), nullptr);
    }
    ASSERT_TRUE(oldhost::load(path.c_str()));
    for (const char* name : VEXHAL_OLDNAMES) EXPECT_NE(oldhost::exported(name), nullptr) << name;
    for (const char* newer :
         {"_VEXHAL_getstate@4", "_VEXHAL_tfree@4", "_VEXHAL_drawtristrip@12", "_VEXHAL_drawsprite@8"})
        EXPECT_EQ(oldhost::exported(newer), nullptr) << newer;
}

// The stand-in library, held open for the test so its test entries stay reachable.
class Library {
  public:
    Library() : handle_(dlopen((std::string(MODULES_DIR) + "/sgl.so").c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) return;
        auto exports = reinterpret_cast<SGL_EXPORTS>(dlsym(handle_, SGL_EXPORTSNAME));
        if (exports == nullptr) return;
        for (const SGL_EXPORT* e = exports(); e->name != nullptr; ++e) {
            if (std::string(e->name) == SGL_CALLLOGNAME) log_ = reinterpret_cast<SGL_CALLLOG>(e->entry);
            if (std::string(e->name) == SGL_PENDINGNAME) pending_ = reinterpret_cast<SGL_PENDING>(e->entry);
        }
    }
    ~Library() {
        if (log_ != nullptr) log_(0);
        if (pending_ != nullptr) pending_(0);
        if (handle_ != nullptr) dlclose(handle_);
    }
    bool ok() const { return log_ != nullptr && pending_ != nullptr; }
    std::vector<std::string> calls() {
        std::vector<std::string> lines;
        std::istringstream in(log_(1));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    void pendingpolls(int32_t polls) { pending_(polls); }

  private:
    void* handle_;
    SGL_CALLLOG log_ = nullptr;
    SGL_PENDING pending_ = nullptr;
};

using glide3_test::count;
using glide3_test::has;

class Sgl : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library_.ok());
        env_.unset("POWER_IS");
        env_.unset("DDRAW_VIDEOMEMORY");
        env_.unset("SGL_STANDIN_VERSION");
        host_log = {};
    }
    void TearDown() override {
        if (oldhost::procs.restore != nullptr) oldhost::procs.restore();
        oldhost::unload();
    }
    bool load(const std::string& path = modulepath()) { return oldhost::load(path.c_str()); }
    bool start() {
        if (!load()) return false;
        oldhost::procs.setstate(STATE_HOSTWINDOW, reinterpret_cast<intptr_t>(&test_window));
        oldhost::procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&host_record));
        oldhost::procs.setstate(207, reinterpret_cast<intptr_t>(&host_endofrender));
        return oldhost::procs.init() == 1;
    }
    // 640 x 480 with two pages, the back page selected.
    bool open(int32_t mode = 1, int32_t pages = 2) {
        return oldhost::procs.setvideomode(mode, pages, 0) == 1 && oldhost::procs.window(2) == 1;
    }

    glide3_test::Env env_;
    Library library_;
};

// A started module in 640 x 480 with the back page selected, the log taken.
class SglOpen : public Sgl {
  protected:
    void SetUp() override {
        Sgl::SetUp();
        ASSERT_TRUE(start());
        ASSERT_TRUE(open());
        library_.calls();
    }
};

inline VEXHAL_VERTEX vertex(float x, float y, uint32_t colour = 0xFFFFFFFF, float u = 0, float v = 0) {
    return {x, y, 0.5f, 1.0f, colour, 0, u, v};
}

}  // namespace sgl_test
