// Output rate of each packed-data decoder, and of zlib's inflate on the same data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>

#include "tests/support/packwriter.h"
#include "tolm/cmn/loadpack.h"
#include "ratio.h"

namespace {

using packwriter::Bytes;

// Game-like data: words, runs, small-valued tables and some noise.
const Bytes& sample() {
    // Built once from a fixed seed, so the general decoders and zlib unpack the same bytes.
    static const Bytes data = [] {
        std::mt19937 rng(99);
        const char* words[] = {"shortstop ", "pitcher ", "double play ", "inning ", "RBI ", "ERA 3.21\n"};
        Bytes out;
        while (out.size() < (256u << 10)) {
            // Cases 3, 4 and 5 fall to the default, so about half the draws add a word.
            switch (rng() % 6) {
            // A run of 3 to 42 equal bytes, the material that run-length coding gains from.
            case 0: out.insert(out.end(), rng() % 40 + 3, uint8_t(rng() % 200)); break;
            case 1:
                // The length, 0 to 63, is drawn once at the start of the loop; the values stay
                // between 0 and 11.
                for (int i = rng() % 64; i > 0; --i) out.push_back(uint8_t(rng() % 12));
                break;
            case 2:
                for (int i = rng() % 8; i > 0; --i) out.push_back(uint8_t(rng() % 200));
                break;
            default: {
                const char* w = words[rng() % 6];
                out.insert(out.end(), w, w + std::strlen(w));
            }
            }
        }
        // The last item can overshoot, by up to 62 bytes, so the data is cut to exactly 262,144.
        out.resize(256u << 10);
        return out;
    }();
    return data;
}

// size is the expected unpacked length. It sizes the output buffer, which is reused by every pass,
// and a decoder returning any other count is reported as failed.
void run(benchmark::State& state, const Bytes& block, size_t size) {
    Bytes out(size);
    for (auto _ : state) {
        const int32_t n = PACK_unpack(block.data(), int32_t(block.size()), out.data(), int32_t(out.size()));
        if (n != int32_t(size)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
    // The library multiplies this by the passes and divides by the time: at 0.262144 MB a pass,
    // 1000 passes a second show as 262.144.
    state.counters["MB"] =
        benchmark::Counter(double(size) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    // Packed size over unpacked size, so smaller means tighter packing.
    state.counters["ratio"] = double(block.size()) / double(size);
}

void BM_Lz10(benchmark::State& s) {
    // Static because the library may call this function several times while it settles on a pass
    // count; packing happens only on the first call.
    static const Bytes b = packwriter::lz(sample());
    run(s, b, sample().size());
}
void BM_Huffman30(benchmark::State& s) {
    static const Bytes b = packwriter::huffman(sample());
    run(s, b, sample().size());
}
void BM_Huffman34(benchmark::State& s) {
    // The same packer as BM_Huffman30, with 0x34 passed in place of the default.
    static const Bytes b = packwriter::huffman(sample(), 0x34);
    run(s, b, sample().size());
}
void BM_Pairs46(benchmark::State& s) {
    static const Bytes b = packwriter::pairs(sample());
    run(s, b, sample().size());
}
void BM_Runs4a(benchmark::State& s) {
    static const Bytes b = packwriter::runs(sample());
    run(s, b, sample().size());
}

void BM_Colour18(benchmark::State& s) {
    // A 512 x 256 picture of random blocks.
    static const Bytes b = [] {
        std::mt19937 rng(5);
        // Evaluated from left to right this is 128 * 64 blocks of 8 bytes, 65,536 in all. They
        // unpack to 512 * 256 * 2 = 262,144 bytes, the same output size as the shared sample.
        Bytes blocks(512 / 4 * 256 / 4 * 8);
        for (auto& x : blocks) x = uint8_t(rng());
        return packwriter::colour_blocks(512, 512 * 256 * 2, blocks);
    }();
    run(s, b, 512 * 256 * 2);
}

void BM_ZlibInflate(benchmark::State& state) {
    const Bytes& data = sample();
    // Packed once at zlib's highest level, outside the timed loop.
    static const Bytes packed = [&] {
        uLongf n = compressBound(uLong(data.size()));
        Bytes out(n);
        compress2(out.data(), &n, data.data(), uLong(data.size()), 9);
        out.resize(n);
        return out;
    }();
    Bytes out(data.size());
    for (auto _ : state) {
        // uncompress replaces n with the decoded length, so each pass has to give it the full
        // capacity again.
        uLongf n = uLongf(out.size());
        if (uncompress(out.data(), &n, packed.data(), uLong(packed.size())) != Z_OK || n != data.size())
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * data.size()));
    state.counters["MB"] =
        benchmark::Counter(double(data.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ratio"] = double(packed.size()) / double(data.size());
}

}  // namespace

BENCHMARK(BM_Lz10);
BENCHMARK(BM_Huffman30);
BENCHMARK(BM_Huffman34);
BENCHMARK(BM_Pairs46);
BENCHMARK(BM_Runs4a);
BENCHMARK(BM_Colour18);
BENCHMARK(BM_ZlibInflate);

int main(int argc, char** argv) {
    // Each pair names a decoder and then zlib's inflate as its yardstick.
    return bench::run_with_ratios(argc, argv,
                                  {
                                      {"BM_Lz10", "BM_ZlibInflate"},
                                      {"BM_Huffman30", "BM_ZlibInflate"},
                                      {"BM_Huffman34", "BM_ZlibInflate"},
                                      {"BM_Pairs46", "BM_ZlibInflate"},
                                      {"BM_Runs4a", "BM_ZlibInflate"},
                                      {"BM_Colour18", "BM_ZlibInflate"},
                                  });
}
