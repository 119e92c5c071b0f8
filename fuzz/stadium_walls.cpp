// Arbitrary wall-face lists: the wall builder chains and smooths whatever faces it is given,
// within its table and its sweep bound, and the walls it keeps can be traced.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/match/ballwall.h"
#include "game/render/stadiumobj.h"
#include "game/shell/vmode.h"
#include "tests/support/wallmodel.h"
#include "tolm/cmn/mem.h"

namespace {

// Input: objects one after another, each a byte of vertices (nv), a byte of faces (nf), then
// nv vertices of 8 bytes and nf faces of 16 bytes as the object file holds them.
std::vector<uint8_t> encode(const std::vector<std::vector<wallmodel::Quad>>& objects) {
    std::vector<uint8_t> out;
    for (const auto& quads : objects) {
        wallmodel::Object o;
        wallmodel::build(o, quads);
        out.push_back(o.header.nv);
        out.push_back(o.header.nf);
        out.insert(out.end(), o.vertices.begin(), o.vertices.end());
        out.insert(out.end(), o.faces.begin(), o.faces.end());
    }
    return out;
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    out.push_back(encode({wallmodel::walls(wallmodel::ring(8, -720, 720, 4000), 200)}));
    out.push_back(encode({wallmodel::walls({{-3000, -3000}, {3000, 3000}, {3000, -3000}, {-3000, 3000}}, 200),
                          wallmodel::walls(wallmodel::ring(5, 0, 0, 900), 50)}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        MEM_startup();
        started = true;
    }
    RenderClass = RENDERCLASS_SOFTWARE;
    StadiumObjectHeader headers[STADIUM_WALLHEADERS]{};
    StadiumObjectHeader* table[STADIUM_WALLHEADERS]{};
    size_t at = 0;
    int32_t count = 0;
    while (count < STADIUM_WALLHEADERS && size - at >= 2) {
        const uint8_t nv = data[at], nf = data[at + 1];
        const size_t body = 8 * size_t{nv} + 16 * size_t{nf};
        if (size - at - 2 < body) break;
        StadiumObjectHeader& h = headers[count];
        h.nv = nv;
        h.nf = nf;
        h.vertices = data + at + 2;
        h.faces = h.vertices + 8 * size_t{nv};
        table[count++] = &h;
        at += 2 + body;
    }
    STADIUM_BuildWalls(table, count);
    const int32_t a[3] = {-720, 50, 720}, b[3] = {-6000, 50, 6000}, c[3] = {4000, 300, -4000};
    int32_t normal[3], point[3];
    STADIUM_IntersectWalls(a, b, normal, point);
    STADIUM_IntersectWalls(a, c, normal, point);
    STADIUM_FreeWalls();
    return 0;
}
