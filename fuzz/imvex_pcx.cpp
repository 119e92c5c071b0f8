// Arbitrary bytes as PCX pages and DCX files read through the image library.
#include "fuzz/imvex_target.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    imvex_fuzz_seeds(IMVEX_PCX, out);
    IMVEX_INFO a = imvexfiles::info(5, 3, 8), b = imvexfiles::info(4, 2, 32);
    std::vector<uint8_t> pa = images::indexed(a, 9, false), pb = images::argb(b, false);
    out.push_back(imvexfiles::encode_pages({a, b}, {pa, pb}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imvex_fuzz_one(IMVEX_PCX, data, size);
    return 0;
}
