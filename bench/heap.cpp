// Named heaps against the C library's allocator on the same workload: a live set of
// blocks of mixed sizes, one replaced at random each step.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "tolm/cmn/mem.h"
#include "ratio.h"

namespace {

// The same sequence of frees and allocations runs through a private heap in three placement modes
// and through malloc. A step list is made before timing, and each step frees one slot's block and
// puts a new one there. The heap lives in memory owned by the benchmark, so its blocks have to be
// released before the range object goes away. The main function pairs each heap mode with malloc.
constexpr int kHeap = 5;
constexpr size_t kRange = 32u << 20;

struct Step {
    uint32_t slot;
    int32_t size;
};

// The same steps for both allocators: a fixed generator, sizes 16..2063 bytes.
std::vector<Step> workload(size_t live, size_t steps) {
    std::vector<Step> out(steps);
    uint32_t state = 12345;
    for (Step& s : out) {
        state = state * 214013u + 2531011u;
        // The low bits of this generator repeat quickly: without the shift, 64 slots would see the
        // same slot order every 32 steps.
        s.slot = (state >> 8) % live;
        state = state * 214013u + 2531011u;
        s.size = 16 + static_cast<int32_t>((state >> 16) % 2048);
    }
    return out;
}

struct HeapRange {
    // Being a member, this memory exists before the constructor body creates the heap and is freed
    // only after the destructor body has destroyed it. 64-bit elements keep it 8-byte aligned.
    std::vector<uint64_t> memory = std::vector<uint64_t>(kRange / 8);
    explicit HeapRange(uint32_t) { MEM_createheap(kHeap, "BENCH", memory.data(), kRange, 8, 64, 0, 0, 0, 1); }
    ~HeapRange() { MEM_destroyheap(kHeap); }
};

template <typename Alloc, typename Free>
void run(benchmark::State& state, Alloc alloc, Free release) {
    const size_t live = static_cast<size_t>(state.range(0));
    const std::vector<Step> steps = workload(live, 1 << 16);
    // Slots start null, so release must accept null on the first visit to a slot. Blocks stay live
    // from one timed pass to the next.
    std::vector<void*> slots(live, nullptr);
    for (auto _ : state) {
        for (const Step& s : steps) {
            release(slots[s.slot]);
            slots[s.slot] = alloc(s.size);
            benchmark::DoNotOptimize(slots[s.slot]);
        }
    }
    // Empties the live set while the caller's HeapRange still exists.
    for (void*& p : slots) release(p);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(steps.size()));
}

void BM_HeapBottom(benchmark::State& state) {
    HeapRange range(0);
    run(
        state, [](int32_t size) { return MEM_alloc(nullptr, size, kHeap); }, [](void* p) { MEM_free(p); });
}

void BM_HeapTop(benchmark::State& state) {
    HeapRange range(0);
    run(
        state, [](int32_t size) { return MEM_alloc(nullptr, size, kHeap | MEM_TOP); },
        [](void* p) { MEM_free(p); });
}

void BM_HeapLargest(benchmark::State& state) {
    HeapRange range(0);
    run(
        state, [](int32_t size) { return MEM_alloc(nullptr, size, kHeap | MEM_LARGEST); },
        [](void* p) { MEM_free(p); });
}

void BM_Malloc(benchmark::State& state) {
    run(
        state, [](int32_t size) { return std::malloc(static_cast<size_t>(size)); },
        [](void* p) { std::free(p); });
}

}  // namespace

// The argument is the number of live blocks. Even 1024 blocks of 2063 bytes need only about 2.1 MB
// of the 32 MB range.
BENCHMARK(BM_HeapBottom)->Arg(64)->Arg(1024);
BENCHMARK(BM_HeapTop)->Arg(64)->Arg(1024);
BENCHMARK(BM_HeapLargest)->Arg(64)->Arg(1024);
BENCHMARK(BM_Malloc)->Arg(64)->Arg(1024);

int main(int argc, char** argv) {
    return bench::run_with_ratios(argc, argv,
                                  {
                                      {"BM_HeapBottom", "BM_Malloc"},
                                      {"BM_HeapTop", "BM_Malloc"},
                                      {"BM_HeapLargest", "BM_Malloc"},
                                  });
}
