#pragma once
// Stadium objects made of wall quads, laid out as the object file holds them (8-byte
// vertices, 16-byte faces), with the loader's header over them for the wall builder.
#include <array>
#include <cstdint>
#include <vector>

#include "game/render/stadiumobj.h"

namespace wallmodel {

using Corner = std::array<int16_t, 3>;  // x, y, z

struct Quad {
    std::array<Corner, 4> corners;
    uint16_t flags = 64;
    uint8_t count = 4;
};

// One object; the header points into the vectors, so keep the object where it was made.
struct Object {
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> faces;
    StadiumObjectHeader header{};
};

void build(Object& object, const std::vector<Quad>& quads);

// A standing wall quad from foot a to foot b: feet first, then the tops above b and a.
Quad wall(int16_t ax, int16_t az, int16_t bx, int16_t bz, int16_t height);

// The n corners of a regular polygon around (cx, cz), corner k at angle k x 360 / n degrees.
std::vector<std::array<int16_t, 2>> ring(int n, int cx, int cz, int radius);
// Wall quads joining the corners in order, closing the ring.
std::vector<Quad> walls(const std::vector<std::array<int16_t, 2>>& corners, int16_t height);

}  // namespace wallmodel
