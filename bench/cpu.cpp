// Block copy and fill against the C library, and the CRC-16 rate.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "tolm/pc/cpu.h"
#include "ratio.h"

namespace {

// Times block copies, fills and a CRC over a range of sizes. One template body serves all copies
// and another all fills, with the routine as the template argument, so each runs under the same
// conditions as its C library counterpart. CPU_detect() runs once per process, before the first
// copy or fill is timed.
void detectOnce() {
    static const bool done = (CPU_detect(), true);
    (void)done;
}

template <void (*Copy)(void*, const void*, size_t)>
void BM_copy(benchmark::State& state) {
    detectOnce();
    const size_t n = static_cast<size_t>(state.range(0));
    // The 64 spare bytes leave room for the source to start one byte in, which puts source and
    // target at different alignments.
    std::vector<unsigned char> src(n + 64, 0x5A), dst(n + 64);
    for (auto _ : state) {
        Copy(dst.data(), src.data() + 1, n);
        // Nothing reads the target, so this keeps the compiler from dropping the writes.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void libcCopy(void* d, const void* s, size_t n) { std::memcpy(d, s, n); }

template <void (*Fill)(void*, uint32_t, size_t)>
void BM_fill(benchmark::State& state) {
    detectOnce();
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<unsigned char> dst(n + 64);
    for (auto _ : state) {
        // Starts three bytes in, so the fill does not begin on a word boundary.
        Fill(dst.data() + 3, 0x3C3C3C3Cu, n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// memset repeats one byte, so this equals a pattern fill only when all four bytes of the pattern
// are the same, as in 0x3C3C3C3C.
void libcFill(void* d, uint32_t p, size_t n) { std::memset(d, static_cast<int>(p & 0xFF), n); }

void BM_crc16(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<unsigned char> data(n);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<unsigned char>(i * 31);
    for (auto _ : state) benchmark::DoNotOptimize(CRC_calc16(data.data(), n));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// Gives 4 KB, 64 KB, 1 MB and 16 MB.
#define SIZES RangeMultiplier(16)->Range(4 << 10, 16 << 20)
BENCHMARK(BM_copy<MEM_copy>)->Name("copy/MEM_copy")->SIZES;
BENCHMARK(BM_copy<libcCopy>)->Name("copy/memcpy")->SIZES;
BENCHMARK(BM_copy<MEM_copyint>)->Name("copy/MEM_copyint")->SIZES;
BENCHMARK(BM_copy<MEM_copymmx>)->Name("copy/MEM_copymmx")->SIZES;
BENCHMARK(BM_fill<MEM_fillpattern>)->Name("fill/MEM_fillpattern")->SIZES;
BENCHMARK(BM_fill<libcFill>)->Name("fill/memset")->SIZES;
BENCHMARK(BM_fill<MEM_fillint>)->Name("fill/MEM_fillint")->SIZES;
// With the default multiplier of 8 the sizes are 4 KB, 32 KB, 256 KB and 1 MB.
BENCHMARK(BM_crc16)->Name("crc16/CRC_calc16")->Range(4 << 10, 1 << 20);

}  // namespace

int main(int argc, char** argv) {
    // The pairs use the names given through Name(), without the size, so renaming a benchmark
    // means changing it here too.
    return bench::run_with_ratios(argc, argv,
                                  {
                                      {"copy/MEM_copy", "copy/memcpy"},
                                      {"copy/MEM_copyint", "copy/memcpy"},
                                      {"copy/MEM_copymmx", "copy/memcpy"},
                                      {"fill/MEM_fillpattern", "fill/memset"},
                                      {"fill/MEM_fillint", "fill/memset"},
                                  });
}
