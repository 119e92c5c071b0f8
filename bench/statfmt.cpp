// Statistic columns formatted per second: STATFMT_Column over a league of 750 players and the
// sixteen columns of a card page, beside snprintf printing the same integers, with the heap
// allocations made while formatting counted (the formatter makes none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/ratio.h"
#include "game/screens/statfmt.h"

namespace {

// Both are constant-initialised, so they are ready for allocations made before main runs; atomic
// because any thread may allocate.
std::atomic<bool> counting{false};
std::atomic<int64_t> allocations{0};

}  // namespace

// Every allocation goes through malloc (operator new too); where a sanitizer owns malloc
// nothing is counted.
#if !defined(__SANITIZE_ADDRESS__)
constexpr bool kCounted = true;
// Must not allocate, as it would re-enter malloc. Relaxed order is enough for a plain count.
static void note_allocation() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
extern "C" {
// The C library's own entry points; calling malloc from the replacements would recurse without
// end. free needs no replacement, since the blocks still come from the same allocator.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t size) {
    note_allocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    note_allocation();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    note_allocation();
    return __libc_realloc(p, size);
}
}
#else
// Makes the counter read -1, which can't be mistaken for a measured zero.
constexpr bool kCounted = false;
#endif

namespace {

constexpr int kPlayers = 750;
// The item counts below repeat the 16 as a literal, so change them with this table.
constexpr int32_t kColumns[16] = {2, 0, 3, 4, 8, 9, 6, 7, 18, 16, 13, 14, 10, 12, 57, 59};

struct League {
    std::vector<BattingStats> batting = std::vector<BattingStats>(kPlayers);
    std::vector<PlayerRecord> records = std::vector<PlayerRecord>(kPlayers);
    // One value per player and column in the formatting loop's order, 12,000 in all, for the
    // snprintf benchmark to print.
    std::vector<int32_t> raws;
    League() {
        uint32_t seed = 39;
        // A fixed seed gives the same league every run. The result is taken from the high 16 bits,
        // as the low bits of such a generator repeat quickly; range must not be zero.
        auto next = [&seed](uint32_t range) {
            seed = seed * 214013u + 2531011u;
            return (seed >> 16) % range;
        };
        for (int p = 0; p < kPlayers; ++p) {
            BattingStats& b = batting[static_cast<size_t>(p)];
            // From 50 to 649, so the quarter used as a range below is at least 12 and never zero.
            const uint32_t atBats = 50 + next(600);
            const int fields[][2] = {
                {1, static_cast<int>(atBats)},     {2, static_cast<int>(next(atBats / 4))},
                {3, static_cast<int>(next(40))},   {4, static_cast<int>(next(10))},
                {5, static_cast<int>(next(50))},   {6, static_cast<int>(next(90))},
                {10, static_cast<int>(next(120))}, {11, static_cast<int>(next(110))},
                {12, static_cast<int>(next(60))},  {13, static_cast<int>(next(20))},
                {14, static_cast<int>(next(200))}};
            for (const auto& f : fields)
                STATS_SetBattingRecordField(&b, f[0], static_cast<uint32_t>(f[1]), 0);
            STATS_SetBattingRecordField(&b, 20, next(20), 0);
            STATS_SetBattingRecordField(&b, 21, next(300), 0);
            STATS_SetBattingRecordField(&b, 22, next(100), 0);
            for (int32_t c : kColumns) {
                int32_t raw = 0;
                // With no text buffer, this call serves only to collect the raw value.
                STATFMT_Column(nullptr, c, &b, nullptr, &records[static_cast<size_t>(p)], &raw, 0);
                raws.push_back(raw);
            }
        }
    }
};

// Built on first use and shared by both benchmarks. BM_statcolumns calls it before turning
// counting on, so the league's own vectors are not counted.
const League& league() {
    static const League l;
    return l;
}

void BM_statcolumns(benchmark::State& state) {
    const League& l = league();
    char text[STATFMT_TEXTSIZE];
    allocations = 0;
    counting = true;
    for (auto _ : state) {
        for (int p = 0; p < kPlayers; ++p)
            for (int32_t c : kColumns) {
                int32_t raw = 0;
                STATFMT_Column(text, c, &l.batting[static_cast<size_t>(p)], nullptr,
                               &l.records[static_cast<size_t>(p)], &raw, 0);
                benchmark::DoNotOptimize(text);
                benchmark::DoNotOptimize(raw);
            }
    }
    // Turned off before the counters are touched, because adding one to their map allocates.
    counting = false;
    state.counters["allocations"] = kCounted ? static_cast<double>(allocations.load()) : -1.0;
    if (allocations.load() != 0) state.SkipWithError("the formatter allocated");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPlayers * 16);
}
BENCHMARK(BM_statcolumns);

// The floor: the same integers printed with snprintf alone.
void BM_snprintf(benchmark::State& state) {
    const League& l = league();
    char text[STATFMT_TEXTSIZE];
    for (auto _ : state) {
        for (int32_t raw : l.raws) {
            std::snprintf(text, sizeof text, "%d", raw);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPlayers * 16);
}
BENCHMARK(BM_snprintf);

}  // namespace

int main(int argc, char** argv) {
    // These are the registered function names; renaming a benchmark means changing its string
    // here.
    return bench::run_with_ratios(argc, argv, {{"BM_statcolumns", "BM_snprintf"}});
}
