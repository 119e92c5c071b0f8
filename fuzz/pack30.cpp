// Arbitrary bytes through PACK_decode30.
#include "fuzz/driver/seeds.h"
#include "fuzz/pack_target.h"

// Runs each input through the shared pack_fuzz_one check with PACK_decode30 as the decoder; the
// seeds are Huffman streams packed with default and two explicit argument sets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return pack_fuzz_one(data, size, PACK_decode30);
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    for (const auto& input : pack_seed_inputs()) {
        out.push_back(packwriter::huffman(input));
        out.push_back(packwriter::huffman(input, 0x34, 0xFB, 0));
        out.push_back(packwriter::huffman(input, 0x32, '2', 4));
    }
}
