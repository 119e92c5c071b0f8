#pragma once
// The software render module bound through the program's loader, connected to a host
// record of the test's own that counts what the module asks of it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tolm/pc/set3d.h"
#include "tolm/pc/vexhal.h"

namespace hwsoft_test {

inline std::string modulepath(const char* name) {
    return std::string("!") + HWSOFT_MODULEDIR + "/" + name + ".so";
}

struct HostLog {
    int enters = 0;
    int leaves = 0;
    int yields = 0;
    std::vector<std::pair<int32_t, intptr_t>> changes;  // state-change callback
    std::vector<std::string> messages;
};
inline HostLog host_log;

inline void host_yield() { ++host_log.yields; }
inline intptr_t host_windowhandle() { return 0; }
inline int32_t host_setmsghandler(uint32_t, void*) { return 1; }
inline void* host_getmsghandler(uint32_t) { return nullptr; }
inline void host_directdraw(void*) {}
inline void host_displaylock(int32_t enter) { enter ? ++host_log.enters : ++host_log.leaves; }
inline void host_message(int32_t, const char* text) { host_log.messages.emplace_back(text); }
inline void host_event(int32_t, intptr_t) {}
inline void host_statechanged(int32_t state, intptr_t value) { host_log.changes.emplace_back(state, value); }
inline VEXHAL_HOST host_record = {host_yield,      host_windowhandle, host_setmsghandler, host_getmsghandler,
                                  host_directdraw, host_displaylock,  host_message,       host_event};

// Loads a module by name, connects the host the way the display start does and
// initialises it; window: the handle given as the main window (0: none).
inline bool startmodule(const char* name, intptr_t window = 0) {
    if (!VEXHAL_setdriver(modulepath(name).c_str())) return false;
    host_log = {};
    VEXHAL_procs.setstate(STATE_HOSTWINDOWED, 1);
    VEXHAL_procs.setstate(STATE_HOSTWINDOW, window);
    VEXHAL_procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&host_record));
    if (!VEXHAL_procs.init()) return false;
    VEXHAL_procs.setstate(STATE_CALLBACK, reinterpret_cast<intptr_t>(&host_statechanged));
    return true;
}

// An entry of the loaded module's export table, bound or not.
inline void* exported(const char* name) {
    void* exports = dlsym(VEXHAL_module(), VEXHAL_EXPORTSNAME);
    return exports ? VEXHAL_findexport(reinterpret_cast<VEXHAL_EXPORTS>(exports)(), name) : nullptr;
}

inline void stopmodule() {
    if (VEXHAL_procs.restore) VEXHAL_procs.restore();
    VEXHAL_setdriver(nullptr);
}

// A started module in a display mode with states that make pixels exact.
class Hwsoft : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(startmodule("hwsoft"));
        setmode(640, 480, 16, 1);
    }
    void TearDown() override { stopmodule(); }

    void setmode(int32_t width, int32_t height, int32_t depth, int32_t depthrequest) {
        int32_t mode = VEXHAL_findmode(width, height, depth, 2, depthrequest);
        ASSERT_NE(mode, 0);
        ASSERT_EQ(VEXHAL_procs.setvideomode(mode, 2, depthrequest), 1);
        VEXHAL_procs.setstate(STATE_DITHER, 0);
        VEXHAL_procs.setstate(STATE_CULL, 0);
        VEXHAL_procs.setstate(STATE_FILTER, 0);
        VEXHAL_procs.window(2);
    }
};

inline VEXHAL_VERTEX vertex(float x, float y, uint32_t colour, float u = 0, float v = 0, float z = 0.5f,
                            float oow = 1.0f) {
    return {x, y, z, oow, colour, 0, u, v};
}

inline uint16_t to565(uint32_t argb) {
    return static_cast<uint16_t>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

// One pixel of the selected page, as 565.
inline uint16_t pixel(int32_t x, int32_t y) {
    uint16_t p = 0xDEAD;
    EXPECT_EQ(VEXHAL_procs.readrect(x, y, 1, 1, &p), 1);
    return p;
}

// The selected page of a 32-bit mode, one word a pixel, through a page lock.
inline std::vector<uint32_t> page32() {
    VEXHAL_LOCK* lock = VEXHAL_procs.lockwindow();
    std::vector<uint32_t> out;
    if (lock == nullptr) return out;
    out.resize(static_cast<size_t>(lock->width) * lock->height);
    for (int32_t y = 0; y < lock->height; ++y)
        for (int32_t x = 0; x < lock->width; ++x)
            out[static_cast<size_t>(y) * lock->width + x] =
                static_cast<const uint32_t*>(lock->pixels)[static_cast<size_t>(y) * (lock->pitch / 4) + x];
    VEXHAL_procs.unlockwindow(lock);
    return out;
}

}  // namespace hwsoft_test
