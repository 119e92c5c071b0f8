// Arbitrary bytes through PACK_decode18.
#include "fuzz/driver/seeds.h"
#include "fuzz/pack_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return pack_fuzz_one(data, size, PACK_decode18);
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    for (const auto& input : pack_seed_inputs()) {
        // Any bytes make colour blocks; the header picks width and size.
        for (uint16_t width : {4, 8, 32})
            out.push_back(packwriter::colour_blocks(width, uint32_t(input.size() / 2),
                                                    packwriter::Bytes(input.begin(), input.end())));
    }
}
