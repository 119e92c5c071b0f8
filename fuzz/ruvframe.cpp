// Arbitrary bytes decoded as a key frame and then as a predicted frame of 48 x 32
// pixels (the key frame its reference); the first byte gives the quality. Every sample
// written must stay 7-bit.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "tests/support/ruvwriter.h"
#include "tolm/pc/video.h"

namespace {

// Decodes the same bytes twice, first as a key frame and then as a predicted frame that reads the
// first result, and aborts if any output byte has its top bit set. The seeds are one written key
// frame and one predicted frame mixing three macroblock kinds.
constexpr int32_t W = 48, H = 32;

void decodeframe(const uint8_t* data, size_t size, int32_t predicted, int32_t quality,
                 const std::vector<VIDEO_FRAME>* reference, std::vector<VIDEO_FRAME>& out) {
    // Must come before the macroblock calls, which are given no data pointer of their own.
    VIDEO_beginframe(data, size, predicted, quality, W, H);
    for (int32_t y = 0; y < H; y += 16)
        for (int32_t x = 0; x < W; x += 16) {
            // A word spans two pixels, so x 32, y 16 starts at word (48 * 16 + 32) / 2 = 400.
            const size_t at = static_cast<size_t>((W * y + x) / 2);
            VIDEO_decodeframe(reference ? reference->data() + at : nullptr, out.data() + at, W);
        }
    for (VIDEO_FRAME word : out)
        if (word & 0x80808080u) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Signed, so 0xFF gives quality -1.
    const int32_t quality = static_cast<int8_t>(data[0]);
    std::vector<VIDEO_FRAME> key(static_cast<size_t>(W / 2) * H), next(key.size());
    // The exact-size copies let the sanitizer see any read past the data.
    std::vector<uint8_t> body(data + 1, data + size);
    decodeframe(body.data(), body.size(), 0, quality, nullptr, key);
    decodeframe(body.data(), body.size(), 1, quality, &key, next);
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    const int32_t macroblocks = (W / 16) * (H / 16);
    ruvwriter::Frame key;
    for (int32_t mb = 0; mb < macroblocks; ++mb)
        for (int32_t k = 0; k < 6; ++k) key.intra(mb * 9 - 30 + k, {{0, 3}, {2, -1}, {5, 200, true}, {1, 1}});
    ruvwriter::Frame predicted;
    for (int32_t mb = 0; mb < macroblocks; ++mb) {
        if (mb % 3 == 0) {
            predicted.allpredicted(mb - 3, 16 - mb);
            for (int32_t k = 0; k < 6; ++k) predicted.predicted(k * 3 - 8);
        } else if (mb % 3 == 1) {
            // Bits 0, 3 and 5 are set, so the loop must write blocks 0, 3 and 5 as predicted and
            // 1, 2 and 4 as intra.
            predicted.somepredicted(0b101001, -16, 7);
            for (int32_t k = 0; k < 6; ++k)
                (0b101001 >> k & 1) ? predicted.predicted(5) : predicted.intra(k, {{40, -2}});
        } else {
            predicted.allintra();
            for (int32_t k = 0; k < 6; ++k) predicted.intra(-k, {{0, -40}, {62, 1, true}});
        }
    }
    for (const ruvwriter::Frame* f : {&key, &predicted}) {
        // The leading 6 is the quality byte that the target strips off.
        std::vector<uint8_t> seed{6};
        const std::vector<uint8_t> bytes = f->bytes();
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        out.push_back(seed);
    }
}
