// The match itself: the first half-inning between two computer sides played tick by tick
// without drawing, from the same starting block each time, for a fixed number of ticks (the
// walks and the run they force in); game ticks a second. At normal speed a
// second of play is 60 ticks, so 60,000 ticks a second is a thousand times real time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "tests/game/match/flow_fixture.h"
#include "tests/game/match/halfinning.h"

namespace {

constexpr int64_t kTicks = 7000;

// The tests' prepared match (sample league, animation set in memory, both sides computer).
struct PreparedMatch : flowtest::MatchFlow {
    void TestBody() override {}
};

void BM_HalfInning(benchmark::State& state) {
    auto match = std::make_unique<PreparedMatch>();
    match->SetUp();
    std::vector<uint8_t> start(sizeof(MatchState));
    std::memcpy(start.data(), &MATCH_state, start.size());
    uint32_t seed[6];
    MATCH_RandomGetState(seed);
    int64_t ticks = 0, halves = 0;
    for (auto _ : state) {
        std::memcpy(&MATCH_state, start.data(), start.size());
        MATCH_RandomSetState(seed);
        const halfinning::Result r = halfinning::playHalf(kTicks, false);
        if (MATCH_state.totals[1].runs != 1) {
            state.SkipWithError("the walks did not force in their run");
            break;
        }
        ticks += r.ticks;
        ++halves;
    }
    match->TearDown();
    state.counters["game ticks/s"] =
        benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["plays/s"] = benchmark::Counter(static_cast<double>(halves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HalfInning)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
