#pragma once
// Writer of stadium archives: shapes, texture list, light banks and object files, packed
// into "x<stem>.viv" for tests and the sample data.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/wallmodel.h"

namespace stadiumwriter {

using Bytes = std::vector<uint8_t>;

struct Texture {
    uint16_t flags = 0;
    std::string name;  // four characters
};

struct Face {
    uint16_t flags = 0;
    uint8_t count = 4;
    uint8_t layer = 0;
    uint8_t texture = 0;
    std::array<uint8_t, 4> v{0, 1, 2, 3};
    std::array<uint8_t, 4> t{0, 1, 2, 3};
};

struct Motion {
    uint16_t flags = 0;
    int16_t speed = 0;
    std::array<int16_t, 3> axis{0, 0, 0};  // x 32768
    int16_t lower = 0, upper = 0;
    uint16_t delay = 0;
};

struct Object {
    uint32_t kind = 0x2;
    std::vector<std::array<int16_t, 3>> vertices;
    std::vector<std::array<float, 2>> uv;
    std::vector<Face> faces;
    uint8_t firstEntries = 0;
    Motion motion;
};

struct LightBlock {
    uint32_t kind = 0;
    Bytes data;  // one palette index per polygon vertex
};

Bytes textureList(const std::vector<Texture>& textures);
Bytes lightBank(const std::vector<std::array<uint8_t, 4>>& colours, const std::vector<LightBlock>& blocks);
Bytes objectFile(const std::vector<Object>& objects, uint32_t magic = 0xABCDEF02u);

// A flat quad (y = height) with corners (x0, z0) .. (x1, z1), wound so that its normal
// points up; one face with the given flags.
Object quad(uint32_t kind, int16_t x0, int16_t z0, int16_t x1, int16_t z1, int16_t height,
            uint16_t flags = 0);
// The light blocks the objects need, all with palette index `colour`, one per object in
// file order.
std::vector<LightBlock> lightsFor(const std::vector<Object>& objects, uint8_t colour = 0);

// A 16-bit ARGB 1555 shape of one colour.
struct ShapeSpec {
    std::string tag;
    uint16_t side = 32;
    uint16_t colour = 0x801F;
    int16_t centrex = 0;
    uint32_t position = 0;
};
Bytes shapeFile(const std::vector<ShapeSpec>& shapes);

// The standard synthetic stadium: every kind of object, tile page, piece, own, night and
// play-off textures; all four files for each of D, L and N.
struct Stadium {
    Bytes shapes, list;
    Bytes lights[3], objects[3];  // D, L, N
};
Stadium standard();
// A stadium with one shape and nothing else: no textures, no objects, so it loads without
// a render module.
Stadium bare();
std::vector<Object> standardObjects();
// Standing quads (feet first, then the tops, as wallmodel lays them) as one object.
Object standing(uint32_t kind, const std::vector<wallmodel::Quad>& quads, uint16_t flags,
                uint8_t texture = 0);
// The outfield wall of the sample park: a ring of wall faces (flagged 64) around the diamond,
// home plate well inside it.
Object parkWall();
// What stops a ball hit over the wall: a ring of stands behind it, faces that end a flight.
Object parkStands();
// The standard stadium closed by the park's wall and stands, so that every ball in play
// comes to rest inside and a ball hit out lands somewhere.
Stadium park();
// The archive of a stadium under its stem; `omit` names one entry to leave out.
Bytes archive(const std::string& stem, const Stadium& stadium, const std::string& omit = "");

}  // namespace stadiumwriter
