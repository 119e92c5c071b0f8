#pragma once
// A 640 x 480 x 16 display (or another size) on the recording module, for tests of drawing that goes
// through the render module; the log of module calls since the last mark.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/tolm/modules/vexrec.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/set3d.h"

namespace recdisplay {

struct Call {
    std::string entry;
    intptr_t args[5];
    std::vector<VEXHAL_VERTEX> vertices;
};

template <typename T>
T routine(const char* name) {
    return reinterpret_cast<T>(dlsym(VEXHAL_module(), name));
}

class Display {
  public:
    // Opens the mode and leaves the visible page selected, not locked. Another module
    // (a path with the loader's '!' prefix) may stand in for the recording one.
    bool open(const char* module = VEXREC_MODULE, int32_t pages = 2, int32_t width = 640,
              int32_t height = 480) {
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        unsetenv("VEXHAL_DRIVERNAME");
        saved = GRAPH_MODESETTINGS;
        GRAPH_MODESETTINGS.flags = 0x14;  // windowed
        if (VEXHAL_setdriver(module) != 1) return false;
        if (auto reset = routine<VEXREC_RESET>("vexrec_reset")) reset();
        if (GRAPH_setmode(width, height, 16, pages, 0) != 1) return false;
        opened = true;
        if (VEXHAL_procs.window(1) != 1) return false;
        mark();
        return true;
    }
    ~Display() {
        if (!opened) return;
        WINDOW_unset();
        GRAPH_closemode();
        VEXHAL_stopdisplay(1);
        VEXHAL_setdriver(nullptr);
        GRAPH_MODESETTINGS = saved;
        SYS_abortrelease = nullptr;
    }
    void mark() {
        if (auto count = routine<VEXREC_CALLCOUNT>("vexrec_callcount")) from = count();
    }
    // Calls since the mark; state reads and writes only when asked for.
    std::vector<Call> calls(bool states = false) const {
        std::vector<Call> out;
        int32_t n = routine<VEXREC_CALLCOUNT>("vexrec_callcount")();
        auto get = routine<VEXREC_GETCALL>("vexrec_call");
        auto vertex = routine<VEXREC_GETVERTEX>("vexrec_vertex");
        for (int32_t i = from; i < n; ++i) {
            const VEXREC_CALL* c = get(i);
            std::string entry = c->entry;
            if (!states && (entry == "_VEXHAL_setstate@8" || entry == "_VEXHAL_getstate@4")) continue;
            Call call{entry, {}, {}};
            std::memcpy(call.args, c->args, sizeof call.args);
            for (int32_t v = 0; v < c->vertexcount; ++v) call.vertices.push_back(*vertex(c->firstvertex + v));
            out.push_back(call);
        }
        return out;
    }
    std::vector<Call> named(const char* entry) const {
        std::vector<Call> out;
        for (const Call& c : calls(true))
            if (c.entry == entry) out.push_back(c);
        return out;
    }
    // The module's value of a state now.
    intptr_t state(int32_t id) const { return VEXHAL_procs.getstate(id); }

  private:
    GRAPH_ModeSettings saved{};
    bool opened = false;
    int32_t from = 0;
};

}  // namespace recdisplay
