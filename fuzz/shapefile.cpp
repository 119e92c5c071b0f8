// Arbitrary bytes as a shape file: every tag of its directory is located, the
// colour-table chain of each shape found is followed within the file, and packed
// shapes are unpacked within it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "tests/support/packwriter.h"
#include "tests/support/shapewriter.h"
#include "tolm/cmn/loadpack.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/cmn/mem.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    shapewriter::Shape a;
    a.tag = "ball";
    a.type = 0x7B;
    a.width = 3;
    a.height = 2;
    a.pixels.assign(6, 1);
    a.cluttype = 0x2A;
    a.clutcount = 2;
    a.clut.assign(8, 0xEE);
    shapewriter::Shape b = a;
    b.tag = "bat ";
    b.type = 0x78;
    b.pixels.assign(12, 2);
    b.cluttype = 0;
    out.push_back(shapewriter::write({a, b, a}));
    out.push_back(shapewriter::write({b}, "SHPS"));
    shapewriter::Shape packed = a;
    packed.tag = "pack";
    packed.type = 0xF8;
    packed.width = 8;
    packed.height = 4;
    packed.pixels = packwriter::lz(std::vector<uint8_t>(64, 0x5A));
    out.push_back(shapewriter::write({packed, b}));
}

namespace {

// Unpacks within the file and checks the new block holds at least the pixels.
void unpack(const SHAPEFILE* file, size_t size, SHAPE* shape) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(shape);
    size_t left = size - static_cast<size_t>(bytes - reinterpret_cast<const uint8_t*>(file));
    if (left < sizeof(SHAPE) ||
        PACK_getsize(bytes + sizeof(SHAPE), int32_t(left - sizeof(SHAPE))) > (1 << 20))
        return;
    SHAPE* out = SHAPE_unpackin(file, size, shape);
    if (out == nullptr) return;
    if (out->type & 0x80) __builtin_trap();
    if (int64_t{MEM_size(out)} < int64_t{SHAPE_pitch(out->type, out->width)} * out->height + 16)
        __builtin_trap();
    MEM_free(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // The loader's blocks are aligned; the fuzzer's bytes need not be.
    std::vector<uint32_t> words((size + 3) / 4 + 1);
    std::memcpy(words.data(), data, size);
    const auto* file = reinterpret_cast<const SHAPEFILE*>(words.data());
    if (size < sizeof(SHAPEFILE)) return 0;
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{8} << 20);
    for (size_t at = sizeof(SHAPEFILE); at + sizeof(SHAPEDIRENTRY) <= size && at < 4096; at += 8) {
        SHAPE* shape = SHAPE_locatein(file, size, data + at);
        if (shape == nullptr) continue;
        const auto* bytes = reinterpret_cast<const uint8_t*>(shape);
        const auto* base = reinterpret_cast<const uint8_t*>(words.data());
        if (bytes < base || bytes + sizeof(SHAPE) > base + size) __builtin_trap();
        uint8_t type;
        std::memcpy(&type, shape, 1);
        if (SHAPE_depth(type) != 0) SHAPE_clutin(file, size, shape);
        if (type & 0x80) unpack(file, size, shape);
    }
    return 0;
}
