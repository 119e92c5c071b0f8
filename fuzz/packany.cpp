// Arbitrary bytes through PACK_decodeany.
#include "fuzz/driver/seeds.h"
#include "fuzz/pack_target.h"

// Puts each input through the shared check with PACK_decodeany, for which a nonzero result must
// also equal PACK_getsize. Every sample input is seeded in five packed forms.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return pack_fuzz_one(data, size, PACK_decodeany);
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    for (const auto& input : pack_seed_inputs()) {
        out.push_back(packwriter::lz(input));
        out.push_back(packwriter::huffman(input, 0x32));
        out.push_back(packwriter::pairs(input));
        out.push_back(packwriter::runs(input));
        // Rounds down to a multiple of four, so a one-byte input declares 0.
        out.push_back(packwriter::colour_blocks(8, uint32_t(input.size() / 4 * 4),
                                                packwriter::Bytes(input.begin(), input.end())));
    }
}
