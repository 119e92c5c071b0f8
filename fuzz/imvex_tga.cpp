// Arbitrary bytes as Targa files read through the image library.
#include "fuzz/imvex_target.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    imvex_fuzz_seeds(IMVEX_TGA, out);
    IMVEX_INFO map = imvexfiles::info(6, 4, 8);
    map.redbits = map.greenbits = map.bluebits = 5;
    map.alphabits = 1;
    map.firstindex = 3;
    out.push_back(imvexfiles::encode(IMVEX_TGA, map, images::indexed(map, 30, false)));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imvex_fuzz_one(IMVEX_TGA, data, size);
    return 0;
}
