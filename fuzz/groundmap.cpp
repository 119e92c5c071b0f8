// Arbitrary bytes as a ground-map file: the shapes are checked against the map's set-up, and a
// map that is taken is painted from inside the field.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/broadcast/camdef.h"
#include "game/match/ballwall.h"
#include "game/render/groundmap.h"
#include "game/render/view.h"
#include "game/shell/vmode.h"
#include "tests/support/groundmapwriter.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"

namespace {

// Offers the input to the ground-map loader and, if it is accepted, draws one view of it into a
// 640 by 480 window. The window and the heap are made on the first run and kept, while walls, map
// and abort hook are undone before each run returns. The map is set up before the file is offered,
// and the walls are in place before the drawing.
void quiet(const char*, ...) {}

WallPoint walls[4] = {
    {-4000, -4000, 100, 0}, {4000, -4000, 100, 0}, {4000, 4000, 100, 0}, {-4000, 4000, 100, 0}};

// MEM_startup comes before the window is created, and the caller needs this function to have run
// before its own MEM_alloc.
WINDOW* screen() {
    static WINDOW* window = nullptr;
    if (window == nullptr) {
        MEM_startup();
        window = WINDOW_createdefault(640, 480, 16, 0);
    }
    return window;
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    groundmapwriter::Map map;
    map.infield = [](int32_t x, int32_t z) { return static_cast<uint16_t>(x ^ z); };
    out.push_back(groundmapwriter::write(map));
    map.withOutfield = false;
    out.push_back(groundmapwriter::write(map));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    WINDOW* window = screen();
    const SYS_AbortHook saved = SYS_aborthook;
    SYS_aborthook = quiet;
    VMODE_Screen.depth = 16;
    STADIUM_SetupGroundMap(0, 4);
    // An empty input still asks for one byte, so the loader gets a real block to look at.
    void* block = MEM_alloc("fuzzmap", static_cast<int32_t>(size > 0 ? size : 1), MEM_defaultflags);
    if (block != nullptr) std::memcpy(block, data, size);
    if (block != nullptr && STADIUM_UseGroundMap(block, "sld565_4.qfs")) {
        STADIUM_Walls = {4, walls};
        WINDOW_set(window);
        CameraView eye{};
        eye.yaw = 8192, eye.pitch = -1000, eye.pos[1] = 300, eye.pos[2] = -1000;
        eye.scale[0] = eye.scale[1] = 8192;
        ViewRecord view{};
        // One 65536th of a full turn in radians: 8192 becomes an eighth of a turn, about 0.785,
        // and the pitch of -1000 about -0.096. VIEW_Build takes radians where CameraView holds the
        // whole units, so the two describe the same eye.
        constexpr float TURN = 9.587379924285257e-05f;
        VIEW_Build(&view, -1000 * TURN, 8192 * TURN, 0, 0, 300, -1000, 640, 480, 0, 0, 8192 * TURN,
                   8192 * TURN);
        SCENE_DrawGroundMap(&view, eye);
        WINDOW_unset();
        STADIUM_Walls = {};
        STADIUM_FreeGroundMap();
    }
    SYS_aborthook = saved;
    return 0;
}
