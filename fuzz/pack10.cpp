// Arbitrary bytes through PACK_decode10.
#include "fuzz/driver/seeds.h"
#include "fuzz/pack_target.h"

// Runs the shared pack_fuzz_one with PACK_decode10 as its decoder, seeded with each sample packed
// twice, once with packwriter::lz's second argument true.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return pack_fuzz_one(data, size, PACK_decode10);
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    for (const auto& input : pack_seed_inputs()) {
        out.push_back(packwriter::lz(input));
        out.push_back(packwriter::lz(input, true));
    }
}
