/*
 * Keeps a SHAPE header and its pixel rows in one vector, sized once from type, width and height,
 * so tests can write pixels by coordinate; the setters check no bounds.
 */
#pragma once
// A shape in a plain buffer for drawing tests: header, then rows of pitch bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "tolm/cmn/loadshp.h"

struct TestShape {
    TestShape(uint8_t type, int w, int h) : bytes(16 + SHAPE_pitch(type, w) * h) {
        SHAPE* s = shape();
        s->type = type;
        s->width = static_cast<uint16_t>(w);
        s->height = static_cast<uint16_t>(h);
    }
    SHAPE* shape() { return reinterpret_cast<SHAPE*>(bytes.data()); }
    uint8_t* row(int y) { return bytes.data() + 16 + SHAPE_pitch(shape()->type, shape()->width) * y; }
    void set8(int x, int y, uint8_t v) { row(y)[x] = v; }
    // memcpy avoids a typed store to an address that may be unaligned.
    void set16(int x, int y, uint16_t v) { std::memcpy(row(y) + 2 * x, &v, 2); }
    void set32(int x, int y, uint32_t v) { std::memcpy(row(y) + 4 * x, &v, 4); }
    std::vector<uint8_t> bytes;
};
