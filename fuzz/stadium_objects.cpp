// Arbitrary stadium object files: the loader refuses what does not fit its image, and
// whatever it accepts builds polygons, effects and collision meshes that can be traced
// and moved.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/render/moveobj.h"
#include "game/render/polyfx.h"
#include "game/render/stadiumobj.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/stadiumwriter.h"
#include "tolm/cmn/mem.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    out.push_back(stadiumwriter::objectFile(stadiumwriter::standardObjects()));
    out.push_back(stadiumwriter::objectFile({}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        MEM_startup();
        started = true;
    }
    AbortCapture quiet;
    const std::vector<uint8_t> image(data, data + size);
    if (STADIUM_LoadObjects(image.data(), image.size(), &STADIUM_Objects, STADIUM_WallHeaders) &&
        STADIUM_BuildPolygons(&STADIUM_Objects, nullptr, nullptr, 0)) {
        PolyEffects* fx = STADIUM_BuildPolyEffects();
        if (fx != nullptr) {
            POLYFX_Animate(fx);
            STADIUM_FreePolyEffects(fx);
        }
        StadiumContact contact{};
        const int32_t from[3] = {0, 4000, 0}, to[3] = {0, -4000, 0};
        STADIUM_TraceMesh(from, to, &contact);
        STADIUM_MoveObjects(0, 1);
    }
    STADIUM_FreePolygons();
    STADIUM_FreeObjects(&STADIUM_Objects);
    return 0;
}
