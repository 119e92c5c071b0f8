// Merging one game's hits into a season hit store of 200,000 codes (rate of store codes
// merged), as the season does after every played or simulated game.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "game/ingame/chartstore.h"
#include "tests/support/chartwriter.h"

namespace {

// Merges a small batch of hit records into a large, fixed store and times the merge alone. store()
// fills random cells, turns them into bytes and reads those back as codes, once per process;
// gameHits() makes the 70 new records. Both use fixed seeds, and the old store is never changed,
// so every pass merges the same data.
const std::vector<uint16_t>& store() {
    static const std::vector<uint16_t> codes = [] {
        std::mt19937 rng(73);
        chartwriter::Cells cells = chartwriter::emptyCells();
        // Counts codes, with one placeholder for each empty cell. The first hit in a cell replaces
        // its placeholder and leaves the total as it was; each later hit adds one.
        size_t total = cells.size();
        while (total < 200000) {
            auto& cell = cells[rng() % cells.size()];
            if (cell.empty()) --total;  // its placeholder goes
            cell.push_back(chartwriter::code(uint16_t(rng() % 1000), uint8_t(rng() % 10)));
            ++total;
        }
        const std::vector<uint8_t> bytes = chartwriter::storeBytes(cells);
        return CHART_CodesOfBytes(bytes.data(), bytes.size());
    }();
    return codes;
}

std::vector<SprayHitRecord> gameHits() {
    std::mt19937 rng(2001);
    std::vector<SprayHitRecord> hits;
    for (int i = 0; i < 70; ++i)
        hits.push_back(CHART_MakeHitRecord(uint16_t(rng() % 1000), int8_t(int(rng() % 255) - 127),
                                           uint8_t(rng() % 256), uint8_t(rng() % 10)));
    return hits;
}

void BM_MergeGameIntoStore(benchmark::State& state) {
    const std::vector<uint16_t>& old = store();
    const std::vector<SprayHitRecord> hits = gameHits();
    std::vector<uint16_t> merged;
    for (auto _ : state) {
        if (!CHART_MergeStore(old, hits.data(), hits.size(), &merged)) state.SkipWithError("merge stopped");
        benchmark::DoNotOptimize(merged.data());
    }
    // The rate counts the codes of the old store, not the 70 new hits; a code is two bytes.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(old.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(old.size() * 2));
    state.counters["codes"] = double(old.size());
}
BENCHMARK(BM_MergeGameIntoStore)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
