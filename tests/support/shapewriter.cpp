/*
 * Builds shape files in memory. The records are laid out in a body first, noting where each one
 * starts, and only then are the file header and directory written, since both need the finished
 * sizes.
 */
#include "tests/support/shapewriter.h"

#include <cstring>

namespace shapewriter {

namespace {
void put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}
// Writes exactly four bytes: longer text is cut and shorter text is filled with spaces.
void put4(Bytes& out, const std::string& text) {
    for (size_t i = 0; i < 4; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
}
}  // namespace

// The type byte and the low 24 bits of attach share the first four bytes, so an attach distance
// must fit in 24 bits.
Bytes header(uint8_t type, int32_t attach, uint16_t width, uint16_t height, int16_t centrex, int16_t centrey,
             uint32_t position) {
    Bytes out;
    auto a = static_cast<uint32_t>(attach);
    out.push_back(type);
    out.push_back(static_cast<uint8_t>(a));
    out.push_back(static_cast<uint8_t>(a >> 8));
    out.push_back(static_cast<uint8_t>(a >> 16));
    put16(out, width);
    put16(out, height);
    put16(out, static_cast<uint16_t>(centrex));
    put16(out, static_cast<uint16_t>(centrey));
    put32(out, position);
    return out;
}

Bytes write(const std::vector<Shape>& shapes, const char* signature, const char* identifier) {
    Bytes body;
    std::vector<uint32_t> offsets;
    // Offsets count from the start of the file; with two shapes the first record lies at 16 + 8 x
    // 2 = 32.
    const uint32_t start = 16 + 8 * static_cast<uint32_t>(shapes.size());
    for (const Shape& s : shapes) {
        while (body.size() % 4) body.push_back(0);
        offsets.push_back(start + static_cast<uint32_t>(body.size()));
        uint32_t pixelbytes = static_cast<uint32_t>((s.pixels.size() + 3) & ~size_t{3});
        // Distance from the shape's own header to its table: 10 pixel bytes are padded to 12,
        // giving 16 + 12 = 28. This agrees with the padding of the body only because each shape
        // starts on a multiple of four.
        int32_t attach = s.cluttype ? static_cast<int32_t>(16 + pixelbytes) : 0;
        Bytes h = header(s.type, attach, s.width, s.height, s.centrex, s.centrey, s.position);
        body.insert(body.end(), h.begin(), h.end());
        body.insert(body.end(), s.pixels.begin(), s.pixels.end());
        while (body.size() % 4) body.push_back(0);
        if (s.cluttype) {
            // The table's header carries the entry count as its width, with height 1.
            Bytes c = header(s.cluttype, 0, s.clutcount, 1);
            body.insert(body.end(), c.begin(), c.end());
            body.insert(body.end(), s.clut.begin(), s.clut.end());
        }
    }
    Bytes out;
    put4(out, signature);
    put32(out, start + static_cast<uint32_t>(body.size()));
    put32(out, static_cast<uint32_t>(shapes.size()));
    put4(out, identifier);
    for (size_t i = 0; i < shapes.size(); ++i) {
        put4(out, shapes[i].tag);
        put32(out, offsets[i]);
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace shapewriter
