// Arbitrary blocks through encodehuf and back through decodehuf: the first byte
// chooses the delta passes, the rest is the block.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "fuzz/pack_target.h"
#include "game/netplay/huffman.h"
#include "tests/tolm/cmn/testheap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    test_heap_up();
    const int32_t passes = data[0] % 4;  // 3 codes without passes under type 0
    const int32_t n = int32_t(size - 1);
    std::vector<uint8_t> coded(size_t(n) + 1024);
    const int32_t length = encodehuf(data + 1, n, coded.data(), int32_t(coded.size()), &passes);
    if (length <= 0 || length > int32_t(coded.size())) std::abort();
    coded.resize(size_t(length));
    std::vector<uint8_t> back(size_t(n) + 1);
    if (decodehuf(coded.data(), length, back.data(), n) != n) std::abort();
    if (n && std::memcmp(back.data(), data + 1, size_t(n)) != 0) std::abort();
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    for (const auto& input : pack_seed_inputs()) {
        for (uint8_t passes : {0, 1, 2, 3}) {
            std::vector<uint8_t> seed = {passes};
            seed.insert(seed.end(), input.begin(), input.end());
            out.push_back(seed);
        }
    }
}
