#pragma once
// Writer of ground-map files: a shape file with the 16-bit "infl" map and "outf" tile, plain
// or packed, in 565 or 555 pixels.
#include <cstdint>
#include <functional>
#include <vector>

namespace groundmapwriter {

using Bytes = std::vector<uint8_t>;
// The texel at (x, z) of a shape.
using Texel = std::function<uint16_t(int32_t x, int32_t z)>;

struct Map {
    int32_t size = 512;  // infield side
    int32_t tile = 64;   // outfield side
    int32_t depth = 16;  // 16: 565 pixels, 15: 555
    Texel infield = [](int32_t, int32_t) { return uint16_t{0x07E0}; };
    Texel outfield = [](int32_t, int32_t) { return uint16_t{0x001F}; };
    bool packed = false;
    // Overrides for malformed files: the tile's side on disk, and leaving a shape out.
    int32_t writtenTile = 0;
    bool withInfield = true, withOutfield = true;
};

Bytes write(const Map& map);
// The file name the loader looks for.
const char* name(int32_t depth, bool largeMemory, int32_t number);

}  // namespace groundmapwriter
