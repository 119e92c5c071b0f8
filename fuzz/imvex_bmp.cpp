// Arbitrary bytes as Windows and OS/2 bitmaps read through the image library.
#include "fuzz/imvex_target.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    imvex_fuzz_seeds(IMVEX_BMP, out);
    // 4-bit and 16-bit bit-field files, and 4-bit run-length
    IMVEX_INFO four = imvexfiles::info(9, 5, 8);
    four.depth = 4;
    out.push_back(imvexfiles::encode(IMVEX_BMP, four, images::indexed(four, 16, false)));
    IMVEX_INFO fields = imvexfiles::info(9, 5, 32);
    fields.depth = 16, fields.subtype = 3, fields.redbits = 5, fields.greenbits = 6, fields.bluebits = 5;
    out.push_back(imvexfiles::encode(IMVEX_BMP, fields, images::argb(fields, false)));
    out.push_back({'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0,   0,   40,  0, 0, 0,    5, 0, 0, 0, 1,
                   0,   0,   0,  1, 0, 4, 0, 2, 0, 0, 0,  8, 0,   0,   0,   0, 0, 0,    0, 0, 0, 0, 0,
                   2,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 255, 255, 255, 0, 5, 0x12, 0, 0, 0, 1});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imvex_fuzz_one(IMVEX_BMP, data, size);
    return 0;
}
