/*
 * Builds ground-map shape files by asking a texel function for each pixel of the infield map and
 * the outfield tile. write collects the shapes the Map asks for, serialises them and packs the
 * result when told to.
 */
#include "tests/support/groundmapwriter.h"

#include <cstdio>

#include "tests/support/packwriter.h"
#include "tests/support/shapewriter.h"
#include "tolm/cmn/loadshp.h"

namespace groundmapwriter {

namespace {

shapewriter::Shape square(const char* tag, int32_t side, int32_t depth, const Texel& texel) {
    shapewriter::Shape s;
    s.tag = tag;
    // Any depth other than 16 is written as 555.
    s.type = static_cast<uint8_t>(SHAPE_typefordepth(depth == 16 ? 565 : 555));
    s.width = s.height = static_cast<uint16_t>(side);
    s.pixels.reserve(size_t(side) * size_t(side) * 2);
    // Row by row, low byte first; the texel function must already return pixels in the chosen
    // format.
    for (int32_t z = 0; z < side; ++z)
        for (int32_t x = 0; x < side; ++x) {
            const uint16_t p = texel(x, z);
            s.pixels.push_back(static_cast<uint8_t>(p));
            s.pixels.push_back(static_cast<uint8_t>(p >> 8));
        }
    return s;
}

}  // namespace

Bytes write(const Map& map) {
    std::vector<shapewriter::Shape> shapes;
    if (map.withInfield) shapes.push_back(square("infl", map.size, map.depth, map.infield));
    if (map.withOutfield)
        shapes.push_back(
            square("outf", map.writtenTile ? map.writtenTile : map.tile, map.depth, map.outfield));
    Bytes file = shapewriter::write(shapes);
    return map.packed ? packwriter::lz(file) : file;
}

const char* name(int32_t depth, bool largeMemory, int32_t number) {
    // The buffer is shared by all calls, so copy a name before asking for the next. Depth 16 with
    // large memory and number 3 gives "fld565_3.qfs".
    static char out[32];
    std::snprintf(out, sizeof out, "%sld%s_%d.qfs", largeMemory ? "f" : "s", depth == 16 ? "565" : "555",
                  number);
    return out;
}

}  // namespace groundmapwriter
