// Seeded stand-in for libFuzzer's driver: feeds a fuzz target a bounded,
// reproducible run of inputs (empty, random, and mutations of the target's own
// well-formed seeds) so that every target runs under the sanitizers in the tests.
#include "fuzz/driver/seeds.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

void run_one(const Bytes& input) {
    // A copy of exactly the input's size, so that reads past its end are caught.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(input.size() ? input.size() : 1));
    if (!input.empty()) std::memcpy(copy, input.data(), input.size());
    LLVMFuzzerTestOneInput(copy, input.size());
    std::free(copy);
}

Bytes mutate(const Bytes& seed, std::mt19937& rng) {
    Bytes out = seed;
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        switch (rng() % 6) {
        case 0:  // flip a bit
            if (!out.empty()) out[rng() % out.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1:  // set a byte to an interesting value
            if (!out.empty()) {
                static const uint8_t values[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, 0x10, 0x40};
                out[rng() % out.size()] = values[rng() % sizeof values];
            }
            break;
        case 2:  // truncate
            if (!out.empty()) out.resize(rng() % out.size());
            break;
        case 3:  // append random bytes
            for (unsigned n = rng() % 32; n > 0; --n) out.push_back(static_cast<uint8_t>(rng()));
            break;
        case 4:  // overwrite a 32-bit word with a large or small number
            if (out.size() >= 4) {
                const uint32_t words[] = {0,
                                          1,
                                          0x7FFFFFFF,
                                          0x80000000u,
                                          0xFFFFFFFFu,
                                          0x00FFFFFF,
                                          static_cast<uint32_t>(out.size())};
                uint32_t w = words[rng() % (sizeof words / sizeof words[0])];
                std::memcpy(&out[rng() % (out.size() - 3)], &w, 4);
            }
            break;
        default:  // random byte
            if (!out.empty()) out[rng() % out.size()] = static_cast<uint8_t>(rng());
            break;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long runs = 4000;
    unsigned long seed = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::strtoul(argv[i] + 7, nullptr, 10);
        if (std::strncmp(argv[i], "--seed=", 7) == 0) seed = std::strtoul(argv[i] + 7, nullptr, 10);
    }
    if (fuzz_setup) fuzz_setup();

    std::vector<Bytes> seeds;
    if (fuzz_seeds) fuzz_seeds(seeds);
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));

    run_one(Bytes{});
    for (const Bytes& s : seeds) run_one(s);
    for (unsigned long i = 0; i < runs; ++i) {
        if (!seeds.empty() && (i % 4) != 0) {
            run_one(mutate(seeds[rng() % seeds.size()], rng));
        } else {
            Bytes random(rng() % 4096);
            for (auto& b : random) b = static_cast<uint8_t>(rng());
            run_one(random);
        }
    }
    std::printf("fuzz driver: %lu inputs, %zu seeds, no finding\n", runs + 1 + seeds.size(), seeds.size());
    return 0;
}
