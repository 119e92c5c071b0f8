// The network block codec beside zlib's deflate and inflate on the same blocks: rate
// of the block bytes and the coded size as a share of the block.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "game/netplay/huffman.h"
#include "tests/tolm/cmn/testheap.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Blocks the network layer codes: small records of small numbers, a larger state
// block, a mostly zero snapshot and noise.
const Bytes& sample(int which) {
    // Built once on the first call from a fixed seed, so every codec gets identical blocks. All
    // blocks share one generator, so an added or reordered draw changes the contents of those made
    // after it.
    static const std::vector<Bytes> blocks = [] {
        std::mt19937 rng(79);
        auto record = [&](size_t n) {
            Bytes b(n);
            // Every fourth byte ranges over 0 to 199 and the other three over 0 to 5, which gives
            // an uneven byte distribution for the coder to exploit.
            for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i % 4 == 0 ? rng() % 200 : rng() % 6);
            return b;
        };
        Bytes mostlyzero(15700, 0);
        // Positions can repeat and the value can be zero, so at most 500 of the 15,700 bytes are
        // nonzero.
        for (int i = 0; i < 500; ++i) mostlyzero[rng() % mostlyzero.size()] = uint8_t(rng() % 64);
        Bytes random(4096);
        for (auto& x : random) x = uint8_t(rng());
        return std::vector<Bytes>{record(123), record(124), record(1252), mostlyzero, random};
    }();
    return blocks[size_t(which)];
}

void report(benchmark::State& state, size_t in, size_t out) {
    // Encoding and decoding are both rated by the plain block's bytes, not the coded ones, so
    // their speeds can be compared. A block of 1,252 bytes coded in 626 would report a ratio of
    // 0.5.
    state.SetBytesProcessed(int64_t(state.iterations() * in));
    state.counters["ratio"] = double(out) / double(in);
}

Bytes encoded(const Bytes& in) {
    // Brings the heap up here, so BM_Decodehuf gets it by preparing its input through this
    // function.
    test_heap_up();
    // The 1024 spare bytes leave room for a block that grows when coded, as noise can. The resize
    // below then trims the buffer to the coded length.
    Bytes out(in.size() + 1024);
    out.resize(size_t(encodehuf(in.data(), int32_t(in.size()), out.data(), int32_t(out.size()), nullptr)));
    return out;
}

Bytes deflated(const Bytes& in) {
    // n goes in as the buffer's capacity, sized for zlib's worst case, and comes back as the
    // compressed length.
    uLongf n = compressBound(uLong(in.size()));
    Bytes out(n);
    compress2(out.data(), &n, in.data(), uLong(in.size()), Z_DEFAULT_COMPRESSION);
    out.resize(n);
    return out;
}

void BM_Encodehuf(benchmark::State& state) {
    test_heap_up();
    const Bytes& in = sample(int(state.range(0)));
    Bytes out(in.size() + 1024);
    int32_t n = 0;
    for (auto _ : state) {
        n = encodehuf(in.data(), int32_t(in.size()), out.data(), int32_t(out.size()), nullptr);
        if (n <= 0) state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, in.size(), size_t(n));
}

void BM_Decodehuf(benchmark::State& state) {
    const Bytes& in = sample(int(state.range(0)));
    const Bytes coded = encoded(in);
    Bytes out(in.size());
    for (auto _ : state) {
        // Success means the returned length equals the original block's size; the bytes themselves
        // are not compared.
        if (decodehuf(coded.data(), int32_t(coded.size()), out.data(), int32_t(out.size())) !=
            int32_t(in.size()))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, in.size(), coded.size());
}

void BM_ZlibDeflate(benchmark::State& state) {
    const Bytes& in = sample(int(state.range(0)));
    Bytes out(compressBound(uLong(in.size())));
    uLongf n = 0;
    for (auto _ : state) {
        // compress2 overwrites n with the compressed length, so the capacity must be restored on
        // each pass, or the next call would be offered a smaller buffer.
        n = uLongf(out.size());
        if (compress2(out.data(), &n, in.data(), uLong(in.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
            state.SkipWithError("deflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, in.size(), n);
}

void BM_ZlibInflate(benchmark::State& state) {
    const Bytes& in = sample(int(state.range(0)));
    const Bytes packed = deflated(in);
    Bytes out(in.size());
    for (auto _ : state) {
        // Capacity on entry and decoded length on return, hence a fresh value for each call.
        uLongf n = uLongf(out.size());
        if (uncompress(out.data(), &n, packed.data(), uLong(packed.size())) != Z_OK || n != in.size())
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, in.size(), packed.size());
}

// 0: 123 bytes, 1: 124 bytes, 2: 1,252 bytes, 3: 15,700 mostly zero, 4: 4,096 random.
#define BLOCKS ->DenseRange(0, 4)
// BLOCKS begins with the arrow, so it chains onto the registration and runs the codec once for
// each sample index.
BENCHMARK(BM_Encodehuf) BLOCKS;
BENCHMARK(BM_ZlibDeflate) BLOCKS;
BENCHMARK(BM_Decodehuf) BLOCKS;
BENCHMARK(BM_ZlibInflate) BLOCKS;

}  // namespace

BENCHMARK_MAIN();
