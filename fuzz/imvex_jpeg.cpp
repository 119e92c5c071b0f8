// Arbitrary bytes as JPEG files read through the image library (libjpeg underneath).
#include "fuzz/imvex_target.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    // Grey, colour, and four components carrying alpha.
    imvex_table_seeds(IMVEX_JPEG,
                      {{13, 7, 8, 0, 0, 256, true}, {13, 7, 24, 0, 0, 0, false}, {9, 17, 32, 1, 8, 0, false}},
                      out);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imvex_fuzz_one(IMVEX_JPEG, data, size);
    return 0;
}
