// Arbitrary texture lists against the standard stadium's shapes: the table is refused
// unless it fits its image, and every accepted entry gets a shape.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/render/stadium.h"
#include "game/render/stadiumobj.h"
#include "game/render/stadtex.h"
#include "tests/support/stadiumwriter.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/dyntexture.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) { out.push_back(stadiumwriter::standard().list); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> shapes;
    if (shapes.empty()) {
        MEM_startup();
        DTEX_init(1 << 22);
        shapes = stadiumwriter::standard().shapes;
        STADIUM_MipLevels = 3;
    }
    const std::vector<uint8_t> image(data, data + size);
    if (STADIUM_LoadTextures(image.data(), image.size(), reinterpret_cast<const SHAPEFILE*>(shapes.data()),
                             shapes.size())) {
        for (int32_t i = 0; i < STADIUM_TextureTotal; ++i)
            if (STADIUM_Textures[i].shape == nullptr) __builtin_trap();
    }
    STADIUM_FreeTextures();
    DTEX_reset();
    return 0;
}
