// Arbitrary bytes through decodehuf, into a destination of exactly the capacity the
// first two bytes name.
#include <cstdlib>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "fuzz/pack_target.h"
#include "game/netplay/huffman.h"
#include "tests/tolm/cmn/testheap.h"

// Decodes what follows a two-byte big-endian capacity (01 00 gives 256) and aborts unless the
// result is -1 or lies between 0 and that capacity. The seeds are encodehuf output under the same
// header, holding the source length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    test_heap_up();
    const int32_t capacity = int32_t(data[0] << 8 | data[1]);
    const std::vector<uint8_t> block(data + 2, data + size);  // exactly as long as given
    auto* out = static_cast<uint8_t*>(std::malloc(capacity ? size_t(capacity) : 1));
    // An empty vector may return a null data(), so a zero-length block is passed as the end of the
    // input instead.
    const int32_t r =
        decodehuf(block.empty() ? data + 2 : block.data(), int32_t(block.size()), out, capacity);
    if (r < -1 || r > capacity) std::abort();
    std::free(out);
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    test_heap_up();
    for (const auto& input : pack_seed_inputs()) {
        for (int32_t passes : {0, 1, 2}) {
            std::vector<uint8_t> coded(input.size() + 1024 + 2);
            // Coding starts at offset 2, leaving room for the capacity bytes filled in below.
            const int32_t n = encodehuf(input.data(), int32_t(input.size()), coded.data() + 2,
                                        int32_t(coded.size() - 2), &passes);
            if (n <= 0) continue;
            coded.resize(size_t(n) + 2);
            coded[0] = uint8_t(input.size() >> 8);
            coded[1] = uint8_t(input.size());
            out.push_back(coded);
        }
    }
}
