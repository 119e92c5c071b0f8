// MPEG audio from outside: the frame loop (parse a header, read the frame, decode it) over
// arbitrary bytes reads only inside each frame and the reservoir and writes only the
// frame's samples. Input: 4 bytes of starting reservoir count, then the stream.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "sonmor/mpeg.h"
#include "tests/support/mpegwriter.h"

// Walks the input as a run of frames, where the parser turns each four-byte header into the count
// of bytes that follow it. A zero count moves one byte on, and a good frame moves past header and
// body. One reservoir serves the whole input, so layer 3 state carries from frame to frame, while
// the body and sample vectors are made anew at exact size for each frame.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 65536) return 0;
    auto reservoir = std::make_unique<SONMOR_STATE>();
    std::memcpy(&reservoir->count, data, 4);
    // The starting count may claim bytes that no frame has stored, so the area gets a fixed
    // pattern and a run repeats exactly.
    std::memset(reservoir->area, 0x5A, sizeof reservoir->area);
    size_t at = 4;
    while (at + 4 <= size) {
        const uint32_t word = mpegfix::word(data + at);
        SMPEGFRAME f;
        const uint32_t remaining = SONMOR_mpegparseheader(word, &f);
        if (!remaining) {
            ++at;  // look for the next sync
            continue;
        }
        // A frame cut off by the end of the input stops the run: with size 100, at 60 and
        // remaining 40, 104 is past the end.
        if (at + 4 + remaining > size) break;
        const std::vector<uint8_t> body(data + at + 4, data + at + 4 + remaining);
        std::vector<int16_t> left(f.samples), right(f.samples);
        int16_t* outputs[2] = {left.data(), f.channels == 2 ? right.data() : nullptr};
        if (f.layer == 1)
            SONMOR_mpegdecodelayer1(&f, body.data(), outputs);
        else if (f.layer == 2)
            SONMOR_mpegdecodelayer2(&f, body.data(), outputs);
        else
            SONMOR_mpegdecodelayer3(&f, reservoir.get(), body.data(), outputs);
        // The decoders advance the output pointers in place, so the left one must end exactly
        // f.samples further on.
        if (outputs[0] != left.data() + f.samples) __builtin_trap();
        // The count comes raw from the input and layers 1 and 2 are never handed the reservoir, so
        // a bad count is a failure only after a layer 3 frame.
        if (reservoir->count < 0 || reservoir->count > int32_t(sizeof reservoir->area)) {
            if (f.layer == 3) __builtin_trap();
        }
        at += 4 + remaining;
    }
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    const auto withcount = [](int32_t count, const std::vector<uint8_t>& stream) {
        std::vector<uint8_t> input(4);
        std::memcpy(input.data(), &count, 4);
        input.insert(input.end(), stream.begin(), stream.end());
        return input;
    };
    mpegfix::Layer1Stream l1;
    l1.frames = 2;
    l1.mode = 1;
    l1.value = [](int, int ch, int block, int sb) { return sb < 6 ? 0.3 * (block - 6 + ch) / 6.0 : 0.0; };
    out.push_back(withcount(0, mpegfix::layer1(l1)));
    mpegfix::Layer3Granule g;
    g.part23 = 40;
    g.bigvalues = 8;
    g.globalgain = 190;
    g.scfcompress = 7;
    g.tables[0] = 24;
    g.tables[1] = 13;
    g.tables[2] = 1;
    const mpegfix::Layer3Granule granules[2] = {g, g};
    const std::vector<uint8_t> main = mpegfix::bitstring("1011001110001111011100101010101111000011110101");
    std::vector<uint8_t> two = mpegfix::layer3mono(9, 0, granules, main, 0xC3);
    const std::vector<uint8_t> next = mpegfix::layer3mono(9, 300, granules, main, 0x3C);
    two.insert(two.end(), next.begin(), next.end());
    out.push_back(withcount(0, two));
    out.push_back(withcount(8000, two));
    // The same two frames start from a negative count, which the layer 3 decoder must bring back
    // into range.
    out.push_back(withcount(-5, two));
}
