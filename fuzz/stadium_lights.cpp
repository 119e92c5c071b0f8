// Arbitrary light banks: refused unless every block and palette index lies inside the
// image; an accepted bank colours the standard objects or is refused as too short.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/render/stadiumobj.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/stadiumwriter.h"
#include "tolm/cmn/mem.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    out.push_back(stadiumwriter::standard().lights[0]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> objects;
    if (objects.empty()) {
        MEM_startup();
        objects = stadiumwriter::objectFile(stadiumwriter::standardObjects());
    }
    AbortCapture quiet;
    const std::vector<uint8_t> image(data, data + size);
    LightBank* bank = STADIUM_LoadLightBank(image.data(), image.size());
    if (bank != nullptr) {
        if (STADIUM_LoadObjects(objects.data(), objects.size(), &STADIUM_Objects, STADIUM_WallHeaders))
            STADIUM_BuildPolygons(&STADIUM_Objects, bank, nullptr, 0);
        STADIUM_FreePolygons();
        STADIUM_FreeObjects(&STADIUM_Objects);
        STADIUM_FreeLightBank(bank);
    }
    return 0;
}
