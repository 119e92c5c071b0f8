// Arbitrary bytes as TIFF files read through the image library (libtiff underneath).
#include "fuzz/imvex_target.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    // Colour, colour with alpha, and an image written from palette indices.
    imvex_table_seeds(IMVEX_TIFF,
                      {{13, 7, 24, 0, 0, 0, false}, {9, 5, 32, 0, 8, 0, false}, {11, 6, 8, 0, 0, 50, false}},
                      out);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imvex_fuzz_one(IMVEX_TIFF, data, size);
    return 0;
}
