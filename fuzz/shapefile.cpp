// Arbitrary bytes as a shape file: every tag of its directory is located and the
// colour-table chain of each shape found is followed within the file.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "tests/support/shapewriter.h"
#include "tolm/cmn/loadshp.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out)
{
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
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    // The loader's blocks are aligned; the fuzzer's bytes need not be.
    std::vector<uint32_t> words((size + 3) / 4 + 1);
    std::memcpy(words.data(), data, size);
    const auto* file = reinterpret_cast<const SHAPEFILE*>(words.data());
    if (size < sizeof(SHAPEFILE)) return 0;
    for (size_t at = sizeof(SHAPEFILE); at + sizeof(SHAPEDIRENTRY) <= size && at < 4096; at += 8) {
        const SHAPE* shape = SHAPE_locatein(file, size, data + at);
        if (shape == nullptr) continue;
        const auto* bytes = reinterpret_cast<const uint8_t*>(shape);
        const auto* base = reinterpret_cast<const uint8_t*>(words.data());
        if (bytes < base || bytes + sizeof(SHAPE) > base + size) __builtin_trap();
        uint8_t type;
        std::memcpy(&type, shape, 1);
        if (SHAPE_depth(type) != 0) SHAPE_clutin(file, size, shape);
    }
    return 0;
}
