/*
 * Turns wall quads into the vertex and face bytes of a stadium object. The foot points that ring
 * computes go to walls, which joins each to its neighbour through wall. build then writes the
 * quads out and, once both byte arrays have stopped growing, points the header at them.
 */
#include "tests/support/wallmodel.h"

#include <cmath>

namespace wallmodel {

namespace {

// Writes the low byte first. A negative coordinate keeps its two's complement bits, so -2 is
// stored as FE FF.
void put16(std::vector<uint8_t>& out, int32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

}  // namespace

void build(Object& o, const std::vector<Quad>& quads) {
    o.vertices.clear();
    o.faces.clear();
    std::vector<Corner> corners;
    // Shared corners are stored once, so many faces fit the 8-bit vertex indices.
    auto indexOf = [&](const Corner& c) {
        // An index is the corner's place in order of first use, which is also the place of its 8
        // bytes in o.vertices.
        for (size_t i = 0; i < corners.size(); ++i)
            if (corners[i] == c) return static_cast<uint8_t>(i);
        corners.push_back(c);
        for (int16_t v : c) put16(o.vertices, v);
        // Fills the three coordinates up to 8 bytes, the size that the vertex count below divides
        // by.
        put16(o.vertices, 0);
        return static_cast<uint8_t>(corners.size() - 1);
    };
    for (const Quad& q : quads) {
        put16(o.faces, q.flags);
        put16(o.faces, 0);
        o.faces.push_back(q.count);
        o.faces.push_back(0);
        o.faces.push_back(0);
        o.faces.push_back(0);
        for (const Corner& c : q.corners) o.faces.push_back(indexOf(c));
        for (int k = 0; k < 4; ++k) o.faces.push_back(0);
    }
    // The pointers are taken last because a push_back can move a vector's bytes and leave an
    // earlier data() pointer dangling.
    o.header = {};
    o.header.kind = 0x100;
    o.header.nv = static_cast<uint8_t>(o.vertices.size() / 8);
    o.header.nf = static_cast<uint8_t>(quads.size());
    o.header.vertices = o.vertices.data();
    o.header.faces = o.faces.data();
}

Quad wall(int16_t ax, int16_t az, int16_t bx, int16_t bz, int16_t height) {
    Quad q;
    q.corners = {Corner{ax, 0, az}, Corner{bx, 0, bz}, Corner{bx, height, bz}, Corner{ax, height, az}};
    return q;
}

std::vector<std::array<int16_t, 2>> ring(int n, int cx, int cz, int radius) {
    std::vector<std::array<int16_t, 2>> out;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * M_PI * k / n;
        // Rounds to the nearest unit: ring(4, 0, 0, 100) gives (100, 0), (0, 100), (-100, 0) and
        // (0, -100).
        out.push_back({static_cast<int16_t>(cx + std::lround(radius * std::cos(a))),
                       static_cast<int16_t>(cz + std::lround(radius * std::sin(a)))});
    }
    return out;
}

std::vector<Quad> walls(const std::vector<std::array<int16_t, 2>>& c, int16_t height) {
    std::vector<Quad> out;
    for (size_t k = 0; k < c.size(); ++k) {
        const auto& a = c[k];
        const auto& b = c[(k + 1) % c.size()];
        out.push_back(wall(a[0], a[1], b[0], b[1], height));
    }
    return out;
}

}  // namespace wallmodel
