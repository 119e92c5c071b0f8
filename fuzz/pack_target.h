#pragma once
// Shared body of the packed-data fuzz targets: decode into a buffer of exactly the
// declared size (capped) and check that the answer is 0 or fits that buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <initializer_list>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "tests/support/packwriter.h"
#include "tolm/cmn/loadpack.h"

using PackDecoder = int32_t (*)(const void*, int32_t, void*, int32_t);

// Larger declared sizes are cut to this room, which the decoders must then refuse.
constexpr int32_t kPackFuzzLargest = 1 << 16;

inline int32_t pack_fuzz_capacity(const uint8_t* data, int32_t n) {
    int32_t declared = PACK_getsize(data, n);
    if (!declared && n >= 8)
        declared = int32_t((uint32_t(data[5]) << 16) | (uint32_t(data[6]) << 8) | data[7]);
    if (!declared) declared = PACK_headersize(data, n);
    return declared < kPackFuzzLargest ? declared : kPackFuzzLargest;
}

inline int pack_fuzz_one(const uint8_t* data, size_t size, PackDecoder decode) {
    if (size > (1u << 24)) return 0;
    const int32_t n = int32_t(size);
    const int32_t at2 = PACK_headersize(data, n);
    for (int32_t capacity : {pack_fuzz_capacity(data, n), at2 < kPackFuzzLargest ? at2 : 0}) {
        auto* out = static_cast<uint8_t*>(std::malloc(capacity ? size_t(capacity) : 1));
        const int32_t r = decode(data, n, out, capacity);
        if (r < 0 || r > capacity) std::abort();
        if (decode == PACK_decodeany && r != 0 && r != PACK_getsize(data, n)) std::abort();
        std::free(out);
    }
    return 0;
}

// A few small inputs of different character for the writers to pack as seeds.
inline std::vector<std::vector<uint8_t>> pack_seed_inputs() {
    std::vector<std::vector<uint8_t>> inputs;
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return uint8_t(state >> 16);
    };
    std::vector<uint8_t> text;
    const char* words[] = {"catcher ", "glove ", "bat ", "base ", "foul "};
    for (int i = 0; i < 300; ++i) {
        const char* w = words[next() % 5];
        while (*w) text.push_back(uint8_t(*w++));
    }
    inputs.push_back(text);
    std::vector<uint8_t> runs;
    for (int i = 0; i < 60; ++i) runs.insert(runs.end(), next() % 20 + 1, uint8_t(next() & 0x3F));
    inputs.push_back(runs);
    std::vector<uint8_t> noise(400);
    for (auto& b : noise) b = next();
    inputs.push_back(noise);
    inputs.push_back({7});
    return inputs;
}
